/*
 * Encodes records into one growing byte buffer, with integers in little-endian order whatever the
 * host's. Class and ClassArray write only the opening of a record, so the caller must follow with
 * exactly the member values or elements announced, in order; nothing here counts them. The list of
 * specs already written carries over between Class calls and decides whether metadata is repeated.
 */
#include "catalogue/NrbfWriter.h"

#include <bit>
#include <cstring>

namespace tb {

void NrbfWriter::U32(uint32_t v) {
  uint8_t* at = Grow(4);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

void NrbfWriter::U64(uint64_t v) {
  uint8_t* at = Grow(8);
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes the byte count in groups of seven bits, lowest first, with the high bit set while more
// follow: 300 becomes AC 02. Empty text is a single 0 byte.
void NrbfWriter::Lps(std::string_view text) {
  auto length = static_cast<uint32_t>(text.size());
  while (length >= 0x80) {
    Byte(static_cast<uint8_t>(length | 0x80));
    length >>= 7;
  }
  Byte(static_cast<uint8_t>(length));
  if (!text.empty()) std::memcpy(Grow(text.size()), text.data(), text.size());
}

void NrbfWriter::Single(float v) { U32(std::bit_cast<uint32_t>(v)); }

void NrbfWriter::Header(int32_t root_id) {
  Byte(0);
  Int32(root_id);
  Int32(-1);  // header id
  Int32(1);   // major version
  Int32(0);   // minor version
}

int32_t NrbfWriter::Library(std::string_view name) {
  const int32_t id = NextId();
  Byte(12);
  Int32(id);
  Lps(name);
  return id;
}

// Takes two passes because the format puts all the type bytes before the extra details; types in
// the default case have no details.
void NrbfWriter::MemberTypes(std::span<const Member> members, int32_t library) {
  for (const Member& m : members) Byte(static_cast<uint8_t>(m.type));
  for (const Member& m : members) {
    switch (m.type) {
      case NrbfBinaryType::Primitive:
      case NrbfBinaryType::PrimitiveArray:
        Byte(static_cast<uint8_t>(m.primitive));
        break;
      case NrbfBinaryType::SystemClass:
        Lps(m.className);
        break;
      case NrbfBinaryType::Class:
        Lps(m.className);
        Int32(library);
        break;
      default:
        break;
    }
  }
}

void NrbfWriter::Class(int32_t id, const ClassSpec& spec, int32_t library, int32_t member_library) {
  for (const auto& [written, first_id] : written_) {
    // Compares addresses, so an equal copy of a spec would be written in full again.
    if (written == &spec) {
      Byte(1);  // ClassWithId
      Int32(id);
      Int32(first_id);
      return;
    }
  }
  written_.emplace_back(&spec, id);
  Byte(library == 0 ? 4 : 5);  // (System)ClassWithMembersAndTypes
  Int32(id);
  Lps(spec.name);
  Int32(static_cast<int32_t>(spec.members.size()));
  for (const Member& m : spec.members) Lps(m.name);
  // A negative member_library falls back to the class's own library.
  MemberTypes(spec.members, member_library < 0 ? library : member_library);
  if (library != 0) Int32(library);
}

void NrbfWriter::Reference(int32_t id) {
  Byte(9);
  Int32(id);
}

void NrbfWriter::Null() { Byte(10); }

// Picks the shortest form: one byte for a single null, two for 2 to 255, five from 256 up.
void NrbfWriter::Nulls(int32_t count) {
  if (count <= 0) return;
  if (count == 1) {
    Null();
  } else if (count < 256) {
    Byte(13);
    Byte(static_cast<uint8_t>(count));
  } else {
    Byte(14);
    Int32(count);
  }
}

void NrbfWriter::String(int32_t id, std::string_view text) {
  Byte(6);
  Int32(id);
  Lps(text);
}

void NrbfWriter::ClassArray(int32_t id, int32_t length, std::string_view element_class,
                            int32_t library) {
  Byte(7);
  Int32(id);
  Byte(0);   // single
  Int32(1);  // rank
  Int32(length);
  if (library == 0) {
    Byte(static_cast<uint8_t>(NrbfBinaryType::SystemClass));
    Lps(element_class);
  } else {
    Byte(static_cast<uint8_t>(NrbfBinaryType::Class));
    Lps(element_class);
    Int32(library);
  }
}

}  // namespace tb
