#include "catalogue/NrbfReader.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace tb {
namespace {

enum RecordType : uint8_t {
  kSerializedStreamHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
};

// Fixed size of a primitive's value in bytes; 0 for the variable-size Char and Decimal, -1 for
// types that cannot appear as a value.
int PrimitiveSize(uint8_t type) {
  // By NrbfPrimitive value: Boolean 1, Byte 1, Char *, (4 unused), Decimal *, Double 8, Int16 2,
  // Int32 4, Int64 8, SByte 1, Single 4, TimeSpan 8, DateTime 8, UInt16 2, UInt32 4, UInt64 8.
  static constexpr int8_t kSizes[17] = {-1, 1, 1, 0, -1, 0, 8, 2, 4, 8, 1, 4, 8, 8, 2, 4, 8};
  return type < 17 ? kSizes[type] : -1;
}

// The little-endian value of `N` bytes at `p`.
template <size_t N>
uint64_t LoadLe(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t v = 0;
    std::memcpy(&v, p, N);
    return v;
  } else {
    uint64_t v = 0;
    for (size_t i = 0; i < N; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
  }
}

// Where a record is being read: a class member may not be a run of nulls, an array element may.
enum class Slot { Member, Element };

class Parser {
 public:
  explicit Parser(std::span<const uint8_t> in) : in_(in), dense_limit_(2 * in.size() + 64) {
    graph_.bytes = in;
    // Room for a save's graph at once, from the sizes its records take on average (growing
    // beyond these when a file is denser).
    graph_.objects.reserve(in.size() / 24);
    graph_.values.reserve(in.size() / 12);
    graph_.elements.reserve(in.size() / 40);
    graph_.dense.assign(std::min<size_t>(dense_limit_, in.size() / 12 + 16), -1);
  }

  ReadResult<NrbfGraph> Run() {
    if (!Message()) return ReadError{error_};
    if (!IndexObjects()) return ReadError{error_};
    const NrbfObject* root = graph_.Root();
    if (root == nullptr) {
      return ReadError{"the root object " + std::to_string(graph_.rootId) + " is missing"};
    }
    if (root->kind != NrbfObject::Kind::Class) return ReadError{"the root object is not a class"};
    return std::move(graph_);
  }

 private:
  // The sparse ids, sorted at the end; the dense ones are checked as they come.
  bool IndexObjects() {
    auto& index = graph_.index;
    if (index.empty()) return true;
    std::sort(index.begin(), index.end());
    for (size_t i = 1; i < index.size(); ++i) {
      if (index[i].first == index[i - 1].first) return Duplicate(index[i].first);
    }
    return true;
  }

  [[gnu::cold, gnu::noinline]] bool Duplicate(int32_t id) {
    if (error_.empty()) error_ = "object id " + std::to_string(id) + " is used twice";
    return false;
  }

  // --- Failure ---
  // Failures are rare: kept out of line so that the readers below stay small and inlined.
  [[gnu::cold, gnu::noinline]] bool Fail(const std::string& what) {
    if (error_.empty()) error_ = "at byte " + std::to_string(pos_) + ": " + what;
    failed_ = true;
    return false;
  }
  [[gnu::cold, gnu::noinline]] bool Fail(const char* what) { return Fail(std::string(what)); }
  // "what number after".
  [[gnu::cold, gnu::noinline]] bool Fail(const char* what, int64_t number, const char* after = "") {
    return Fail(what + std::to_string(number) + after);
  }
  size_t Remaining() const { return in_.size() - pos_; }

  // --- Scalars ---
  [[gnu::cold, gnu::noinline]] bool EndOfData() { return Fail("unexpected end of data"); }
  [[gnu::always_inline]] bool U8(uint8_t& v) {
    if (Remaining() < 1) [[unlikely]]
      return EndOfData();
    v = in_[pos_++];
    return true;
  }
  [[gnu::always_inline]] bool I32(int32_t& v) {
    if (Remaining() < 4) [[unlikely]]
      return EndOfData();
    v = static_cast<int32_t>(static_cast<uint32_t>(LoadLe<4>(in_.data() + pos_)));
    pos_ += 4;
    return true;
  }
  // A count that must be at least 0 and, with `min_bytes` per entry, fit in what is left.
  bool Count(int32_t& v, size_t min_bytes, const char* what) {
    if (!I32(v)) return false;
    if (v < 0) return Fail(std::string("negative ") + what);
    if (static_cast<uint64_t>(v) * min_bytes > Remaining()) {
      return Fail(std::string(what) + " larger than the data left");
    }
    return true;
  }
  bool Bytes(size_t n, std::string_view& out) {
    if (Remaining() < n) return Fail("unexpected end of data");
    out = std::string_view(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  // LengthPrefixedString: a 7-bit encoded length (at most 5 bytes) and UTF-8 bytes.
  bool Lps(std::string_view& out) {
    uint32_t length = 0;
    for (int i = 0;; ++i) {
      uint8_t b = 0;
      if (!U8(b)) return false;
      if (i == 4 && (b & 0xF8) != 0) return Fail("bad string length");
      length |= uint32_t{b & 0x7Fu} << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    if (length > Remaining()) return Fail("string longer than the data left");
    return Bytes(length, out);
  }

  // Values are returned by value (in registers): a value built in memory field by field and
  // then copied whole stalls the copy. Failure sets failed_.
  static NrbfValue MakeValue(NrbfValue::Kind kind, NrbfPrimitive type, uint32_t length,
                             uint64_t bits) {
    NrbfValue v;
    v.kind = kind;
    v.type = type;
    v.length = length;
    v.bits = bits;
    return v;
  }

  NrbfValue Primitive(uint8_t type) {
    switch (PrimitiveSize(type)) {
      case 1:
        return Fixed<1>(type);
      case 2:
        return Fixed<2>(type);
      case 4:
        return Fixed<4>(type);
      case 8:
        return Fixed<8>(type);
      case 0:
        return CharOrDecimal(type);
      default:
        Fail("bad primitive type ", type);
        return {};
    }
  }

  template <size_t N>
  NrbfValue Fixed(uint8_t type) {
    if (Remaining() < N) [[unlikely]] {
      EndOfData();
      return {};
    }
    const uint64_t bits = LoadLe<N>(in_.data() + pos_);
    pos_ += N;
    return MakeValue(NrbfValue::Kind::Primitive, static_cast<NrbfPrimitive>(type), 0, bits);
  }

  // A fixed-size primitive known to be within the data.
  [[gnu::always_inline]] NrbfValue KnownFixed(uint8_t type) {
    const uint8_t* at = in_.data() + pos_;
    uint64_t bits = 0;
    switch (PrimitiveSize(type)) {
      case 1:
        bits = LoadLe<1>(at);
        pos_ += 1;
        break;
      case 2:
        bits = LoadLe<2>(at);
        pos_ += 2;
        break;
      case 4:
        bits = LoadLe<4>(at);
        pos_ += 4;
        break;
      default:
        bits = LoadLe<8>(at);
        pos_ += 8;
        break;
    }
    return MakeValue(NrbfValue::Kind::Primitive, static_cast<NrbfPrimitive>(type), 0, bits);
  }

  // Decimal and Char: a view of their text.
  [[gnu::noinline]] NrbfValue CharOrDecimal(uint8_t type) {
    const auto t = static_cast<NrbfPrimitive>(type);
    if (t == NrbfPrimitive::Decimal) {
      std::string_view text;
      if (!Lps(text)) return {};
      return MakeValue(
          NrbfValue::Kind::Primitive, t, static_cast<uint32_t>(text.size()),
          static_cast<uint64_t>(text.data() - reinterpret_cast<const char*>(in_.data())));
    }
    // Char: one UTF-8 character.
    if (Remaining() < 1) {
      Fail("unexpected end of data");
      return {};
    }
    const uint8_t lead = in_[pos_];
    const size_t n = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
    if (n == 0) {
      Fail("bad UTF-8 character");
      return {};
    }
    if (Remaining() < n) {
      Fail("unexpected end of data");
      return {};
    }
    const size_t at = pos_;
    pos_ += n;
    return MakeValue(NrbfValue::Kind::Primitive, t, static_cast<uint32_t>(n), at);
  }

  // --- Message ---
  bool Message() {
    uint8_t type = 0;
    if (!U8(type)) return false;
    if (type != kSerializedStreamHeader) {
      pos_ = 0;
      return Fail("not an MS-NRBF message (no stream header)");
    }
    int32_t header_id = 0, major = 0, minor = 0;
    if (!I32(graph_.rootId) || !I32(header_id) || !I32(major) || !I32(minor)) return false;
    if (major != 1 || minor != 0) {
      return Fail("unsupported format version " + std::to_string(major) + "." +
                  std::to_string(minor));
    }
    // About what a save file needs: its objects take some 25 bytes each, with 1.5 values.
    graph_.objects.reserve(Remaining() / 24);
    graph_.values.reserve(Remaining() / 12);
    graph_.elements.reserve(Remaining() / 48);
    // Ids run to about the number of objects, either sign.
    graph_.dense.assign(std::min<size_t>(dense_limit_, Remaining() / 12 + 16), -1);
    // A save has a dozen classes.
    graph_.layouts.reserve(16);
    graph_.members.reserve(64);
    fixed_sizes_.reserve(16);
    metadata_.reserve(16);
    for (;;) {
      if (Remaining() == 0) return Fail("the message has no end record");
      const size_t at = pos_;
      if (!U8(type)) return false;
      if (type == kMessageEnd) return true;
      if (type == kBinaryLibrary) {
        if (!Library()) return false;
        continue;
      }
      int32_t id = 0;
      if (!IsObjectRecord(type)) {
        pos_ = at;
        return Fail("unexpected record type ", type, " at the top level");
      }
      // Most top-level records are instances of a class met before.
      if (type == kClassWithId ? !ClassWithId(0, id) : !Object(type, 0, id)) return false;
    }
  }

  static bool IsObjectRecord(uint8_t type) {
    return (type >= kClassWithId && type <= kBinaryArray) ||
           (type >= kArraySinglePrimitive && type <= kArraySingleString);
  }

  [[gnu::noinline]] bool Library() {
    int32_t id = 0;
    std::string_view name;
    if (!I32(id) || !Lps(name)) return false;
    if (!libraries_.emplace(id, name).second) {
      return Fail("library id ", id, " is declared twice");
    }
    return true;
  }

  // A record in a member or element position. A null run (in an array) is a null value
  // whose bits hold the run's length; a single null has length 1.
  [[gnu::always_inline]] NrbfValue Value(int depth, Slot slot) {
    // References are most of these records, and boxed enumeration values (an inline class of
    // one fixed-size member, its metadata met before) most of the rest: both taken at once.
    if (Remaining() >= 5) {
      const uint8_t* at = in_.data() + pos_;
      if (at[0] == kMemberReference) {
        pos_ += 5;
        return MakeValue(NrbfValue::Kind::Reference, NrbfPrimitive::Null, 0, LoadLe<4>(at + 1));
      }
      uint32_t layout = 0;
      if (at[0] == kClassWithId && Remaining() >= 9 && depth < NrbfReader::kMaxDepth &&
          FindMetadata(static_cast<int32_t>(LoadLe<4>(at + 5)), layout) &&
          fixed_sizes_[layout] <= Remaining() - 9) {
        const uint64_t id = LoadLe<4>(at + 1);
        pos_ += 9;
        if (!FixedValues(static_cast<int32_t>(id), layout)) return {};
        return MakeValue(NrbfValue::Kind::Reference, NrbfPrimitive::Null, 0, id);
      }
    }
    return OtherValue(depth, slot);
  }

  [[gnu::noinline]] NrbfValue OtherValue(int depth, Slot slot) {
    uint8_t type = 0;
    for (;;) {
      if (!U8(type)) return {};
      if (type != kBinaryLibrary) break;
      if (!Library()) return {};
    }
    switch (type) {
      case kObjectNull:
        return MakeValue(NrbfValue::Kind::Null, NrbfPrimitive::Null, 0, 1);
      case kObjectNullMultiple256:
      case kObjectNullMultiple: {
        if (slot != Slot::Element) {
          Fail("a run of nulls outside an array");
          return {};
        }
        int32_t nulls = 0;
        if (type == kObjectNullMultiple256) {
          uint8_t n = 0;
          if (!U8(n)) return {};
          nulls = n;
        } else if (!I32(nulls)) {
          return {};
        }
        if (nulls <= 0) {
          Fail("empty run of nulls");
          return {};
        }
        return MakeValue(NrbfValue::Kind::Null, NrbfPrimitive::Null, 0,
                         static_cast<uint64_t>(nulls));
      }
      case kMemberReference: {
        int32_t id = 0;
        if (!I32(id)) return {};
        return MakeValue(NrbfValue::Kind::Reference, NrbfPrimitive::Null, 0,
                         static_cast<uint32_t>(id));
      }
      case kMemberPrimitiveTyped: {
        uint8_t prim = 0;
        if (!U8(prim)) return {};
        return Primitive(prim);
      }
      default: {
        if (!IsObjectRecord(type)) {
          pos_ -= 1;
          Fail("unexpected record type ", type, " in a value");
          return {};
        }
        int32_t id = 0;
        if (!Object(type, depth + 1, id)) return {};
        return MakeValue(NrbfValue::Kind::Reference, NrbfPrimitive::Null, 0,
                         static_cast<uint32_t>(id));
      }
    }
  }

  bool Object(uint8_t type, int depth, int32_t& id) {
    if (depth > NrbfReader::kMaxDepth) return Fail("objects nested too deeply");
    switch (type) {
      case kBinaryObjectString:
        return String(id);
      case kClassWithId:
        return ClassWithId(depth, id);
      case kSystemClassWithMembers:
      case kClassWithMembers:
      case kSystemClassWithMembersAndTypes:
      case kClassWithMembersAndTypes:
        return Class(type, depth, id);
      case kBinaryArray:
        return BinaryArray(depth, id);
      case kArraySinglePrimitive:
        return ArraySinglePrimitive(id);
      case kArraySingleObject:
      case kArraySingleString: {
        int32_t length = 0;
        if (!I32(id) || !Count(length, 0, "array length")) return false;
        NrbfMember element;
        element.type = type == kArraySingleObject ? NrbfBinaryType::Object : NrbfBinaryType::String;
        return ArrayElements(depth, id, length, element);
      }
      default:
        return Fail("unexpected record type ", type);
    }
  }

  [[gnu::noinline]] bool String(int32_t& id) {
    NrbfObject o;
    o.kind = NrbfObject::Kind::String;
    if (!I32(o.id) || !Lps(o.text)) return false;
    id = o.id;
    return Add(o);
  }

  // MemberTypeInfo: the binary types of `count` members, then their extra information.
  bool MemberTypes(uint32_t first, uint32_t count) {
    auto& m = graph_.members;
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t t = 0;
      if (!U8(t)) return false;
      if (t > static_cast<uint8_t>(NrbfBinaryType::PrimitiveArray)) {
        return Fail("bad member type ", t);
      }
      m[first + i].type = static_cast<NrbfBinaryType>(t);
    }
    for (uint32_t i = 0; i < count; ++i) {
      if (!TypeExtra(m[first + i])) return false;
    }
    return true;
  }

  bool TypeExtra(NrbfMember& member) {
    switch (member.type) {
      case NrbfBinaryType::Primitive:
      case NrbfBinaryType::PrimitiveArray: {
        uint8_t prim = 0;
        if (!U8(prim)) return false;
        if (PrimitiveSize(prim) < 0) return Fail("bad primitive type ", prim);
        member.primitive = static_cast<NrbfPrimitive>(prim);
        return true;
      }
      case NrbfBinaryType::SystemClass:
        return Lps(member.className);
      case NrbfBinaryType::Class: {
        int32_t library = 0;
        return Lps(member.className) && I32(library);
      }
      default:
        return true;
    }
  }

  // Rare next to ClassWithId records (once per class): out of line, as the other rare ones.
  [[gnu::noinline]] bool Class(uint8_t type, int depth, int32_t& id) {
    NrbfClassLayout layout;
    int32_t count = 0;
    if (!I32(id) || !Lps(layout.name) || !Count(count, 1, "member count")) return false;
    layout.firstMember = static_cast<uint32_t>(graph_.members.size());
    layout.memberCount = static_cast<uint32_t>(count);
    graph_.members.resize(graph_.members.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      if (!Lps(graph_.members[layout.firstMember + static_cast<uint32_t>(i)].name)) return false;
    }
    const bool typed = type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
    if (typed && !MemberTypes(layout.firstMember, layout.memberCount)) return false;
    if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
      if (!I32(layout.libraryId)) return false;
      if (libraries_.find(layout.libraryId) == libraries_.end()) {
        return Fail("class " + std::string(layout.name) + " names an undeclared library");
      }
    }
    const uint32_t layout_index = static_cast<uint32_t>(graph_.layouts.size());
    graph_.layouts.push_back(layout);
    fixed_sizes_.push_back(typed ? FixedSize(layout) : kNotFixed);
    member_sizes_.resize(graph_.members.size(), -1);
    if (typed) {
      for (uint32_t i = 0; i < layout.memberCount; ++i) {
        const NrbfMember& m = graph_.members[layout.firstMember + i];
        if (m.type == NrbfBinaryType::Primitive) {
          member_sizes_[layout.firstMember + i] =
              static_cast<int8_t>(PrimitiveSize(static_cast<uint8_t>(m.primitive)));
        }
      }
    }
    uint32_t existing = 0;
    if (FindMetadata(id, existing)) return Fail("object id ", id, " is used twice");
    metadata_.emplace_back(id, layout_index);
    if (metadata_.size() > kFewLayouts) metadata_map_.emplace(id, layout_index);
    if (metadata_.size() == kFewLayouts + 1) {
      for (const auto& [mid, l] : metadata_) metadata_map_.emplace(mid, l);
    }
    return ClassValues(depth, id, layout_index);
  }

  [[gnu::always_inline]] bool ClassWithId(int depth, int32_t& id) {
    int32_t metadata_id = 0;
    if (!I32(id) || !I32(metadata_id)) return false;
    uint32_t layout = 0;
    if (!FindMetadata(metadata_id, layout)) {
      return Fail("class record refers to unknown metadata ", metadata_id);
    }
    return ClassValues(depth, id, layout);
  }

  // Files hold a handful of classes: a short list is faster than a map until there are many.
  static constexpr size_t kFewLayouts = 32;
  [[gnu::always_inline]] bool FindMetadata(int32_t id, uint32_t& layout) {
    // Runs of ClassWithId records alternate between a few classes: remember the latest.
    Recent& recent = recent_[static_cast<uint32_t>(id) & 7u];
    if (recent.valid && recent.id == id) {
      layout = recent.layout;
      return true;
    }
    if (metadata_.size() > kFewLayouts) {
      auto it = metadata_map_.find(id);
      if (it == metadata_map_.end()) return false;
      layout = it->second;
    } else {
      auto it = std::find_if(metadata_.begin(), metadata_.end(),
                             [id](const auto& m) { return m.first == id; });
      if (it == metadata_.end()) return false;
      layout = it->second;
    }
    recent = {true, id, layout};
    return true;
  }

  // The bytes of an object's values when every member is a fixed-size primitive (as in the
  // boxed enumeration values that make up much of a save); else kNotFixed.
  static constexpr size_t kNotFixed = SIZE_MAX;
  size_t FixedSize(const NrbfClassLayout& layout) const {
    size_t bytes = 0;
    for (uint32_t i = 0; i < layout.memberCount; ++i) {
      const NrbfMember& m = graph_.members[layout.firstMember + i];
      const int size = PrimitiveSize(static_cast<uint8_t>(m.primitive));
      if (m.type != NrbfBinaryType::Primitive || size <= 0) return kNotFixed;
      bytes += static_cast<size_t>(size);
    }
    return bytes;
  }

  // A class whose members are all fixed-size primitives, all within the data: nothing to
  // check on the way.
  [[gnu::always_inline]] bool FixedValues(int32_t id, uint32_t layout_index) {
    const NrbfClassLayout& layout = graph_.layouts[layout_index];
    NrbfObject o;
    o.kind = NrbfObject::Kind::Class;
    o.id = id;
    o.layout = layout_index;
    o.first = static_cast<uint32_t>(graph_.values.size());
    o.count = layout.memberCount;
    for (uint32_t i = 0; i < layout.memberCount; ++i) {
      const auto type = static_cast<uint8_t>(graph_.members[layout.firstMember + i].primitive);
      graph_.values.push_back(KnownFixed(type));
    }
    return Add(o);
  }

  bool ClassValues(int depth, int32_t id, uint32_t layout_index) {
    // Copies: inline objects in the values add layouts and members.
    const uint32_t first_member = graph_.layouts[layout_index].firstMember;
    const uint32_t member_count = graph_.layouts[layout_index].memberCount;
    // Every value takes at least one byte.
    if (member_count > Remaining()) return Fail("member values larger than the data left");
    if (fixed_sizes_[layout_index] <= Remaining()) return FixedValues(id, layout_index);
    NrbfObject o;
    o.kind = NrbfObject::Kind::Class;
    o.id = id;
    o.layout = layout_index;
    o.count = member_count;
    if (member_count <= kFewMembers) {
      // Gathered here, then appended after the values of inline objects among them.
      union Local {
        Local() {}
        NrbfValue v[kFewMembers];
      } local;
      for (uint32_t i = 0; i < member_count; ++i) {
        const int size = member_sizes_[first_member + i];
        const auto type = static_cast<uint8_t>(graph_.members[first_member + i].primitive);
        if (size > 0 && Remaining() >= static_cast<size_t>(size)) {
          std::construct_at(&local.v[i], KnownFixed(type));
        } else {
          std::construct_at(&local.v[i], size < 0 ? Value(depth, Slot::Member) : Primitive(type));
          if (failed_) return false;
        }
      }
      o.first = static_cast<uint32_t>(graph_.values.size());
      graph_.values.insert(graph_.values.end(), local.v, local.v + member_count);
      return Add(o);
    }
    // The slots first, as inline objects nested in the values append their own. (One at a
    // time: resize() costs more than the handful of slots a class has.)
    o.first = static_cast<uint32_t>(graph_.values.size());
    for (uint32_t i = 0; i < member_count; ++i) graph_.values.emplace_back();
    for (uint32_t i = 0; i < member_count; ++i) {
      const int size = member_sizes_[first_member + i];
      const auto type = static_cast<uint8_t>(graph_.members[first_member + i].primitive);
      NrbfValue v;
      if (size > 0 && Remaining() >= static_cast<size_t>(size)) {
        v = KnownFixed(type);
      } else {
        v = size < 0 ? Value(depth, Slot::Member) : Primitive(type);
        if (failed_) return false;
      }
      graph_.values[o.first + i] = v;
    }
    return Add(o);
  }

  [[gnu::noinline]] bool BinaryArray(int depth, int32_t& id) {
    uint8_t shape = 0;
    int32_t rank = 0;
    if (!I32(id) || !U8(shape) || !I32(rank)) return false;
    if (shape > 5) return Fail("bad array shape ", shape);
    const bool single = shape == 0 || shape == 3;
    if (rank < 1 || rank > 32 || (single && rank != 1)) return Fail("bad array rank");
    int64_t total = 1;
    for (int32_t r = 0; r < rank; ++r) {
      int32_t length = 0;
      if (!Count(length, 0, "array length")) return false;
      total *= length;
      if (total > INT32_MAX) return Fail("array too large");
    }
    if (shape >= 3) {
      for (int32_t r = 0; r < rank; ++r) {
        int32_t lower_bound = 0;
        if (!I32(lower_bound)) return false;
      }
    }
    NrbfMember element;
    uint8_t t = 0;
    if (!U8(t)) return false;
    if (t > static_cast<uint8_t>(NrbfBinaryType::PrimitiveArray)) {
      return Fail("bad array element type ", t);
    }
    element.type = static_cast<NrbfBinaryType>(t);
    if (!TypeExtra(element)) return false;
    return ArrayElements(depth, id, static_cast<int32_t>(total), element);
  }

  [[gnu::noinline]] bool ArraySinglePrimitive(int32_t& id) {
    int32_t length = 0;
    uint8_t prim = 0;
    if (!I32(id) || !Count(length, 0, "array length") || !U8(prim)) return false;
    const int size = PrimitiveSize(prim);
    if (size < 0) return Fail("bad primitive type ", prim);
    NrbfMember element;
    element.type = NrbfBinaryType::Primitive;
    element.primitive = static_cast<NrbfPrimitive>(prim);
    return ArrayElements(0, id, length, element);
  }

  [[gnu::noinline]] bool ArrayElements(int depth, int32_t id, int32_t length,
                                       const NrbfMember& element) {
    const bool primitive = element.type == NrbfBinaryType::Primitive;
    if (primitive) {
      const int size = std::max(1, PrimitiveSize(static_cast<uint8_t>(element.primitive)));
      if (static_cast<uint64_t>(length) * static_cast<uint64_t>(size) > Remaining()) {
        return Fail("array larger than the data left");
      }
    }
    // Elements are gathered per nesting depth (an element may hold an inline array of its
    // own), then appended together.
    if (scratch_.size() <= static_cast<size_t>(depth))
      scratch_.resize(static_cast<size_t>(depth) + 1);
    std::vector<NrbfArrayElement> elements = std::move(scratch_[static_cast<size_t>(depth)]);
    elements.clear();
    for (int32_t i = 0; i < length;) {
      // Runs of references (a list's entries) at once.
      while (!primitive && i < length && Remaining() >= 5 && in_[pos_] == kMemberReference) {
        const uint64_t ref = LoadLe<4>(in_.data() + pos_ + 1);
        pos_ += 5;
        elements.push_back({i, MakeValue(NrbfValue::Kind::Reference, NrbfPrimitive::Null, 0, ref)});
        ++i;
      }
      if (i == length) break;
      const NrbfValue v = primitive ? Primitive(static_cast<uint8_t>(element.primitive))
                                    : Value(depth, Slot::Element);
      if (failed_) return false;
      if (v.IsNull()) {
        const auto nulls = static_cast<int64_t>(v.bits);
        if (nulls > length - i) return Fail("run of nulls past the end of the array");
        i += static_cast<int32_t>(nulls);
        continue;
      }
      elements.push_back({i, v});
      ++i;
    }
    NrbfObject o;
    o.kind = NrbfObject::Kind::Array;
    o.id = id;
    o.first = static_cast<uint32_t>(graph_.elements.size());
    o.count = static_cast<uint32_t>(elements.size());
    o.length = length;
    graph_.elements.insert(graph_.elements.end(), elements.begin(), elements.end());
    scratch_[static_cast<size_t>(depth)] = std::move(elements);
    return Add(o);
  }

  [[gnu::always_inline]] bool Add(const NrbfObject& o) {
    const auto position = static_cast<int32_t>(graph_.objects.size());
    graph_.objects.push_back(o);
    const uint32_t z = NrbfGraph::ZigZag(o.id);
    auto& dense = graph_.dense;
    if (z >= dense.size()) {
      // The table grows only up to twice the message's size (ids past that are sparse).
      if (z >= dense_limit_) {
        graph_.index.emplace_back(o.id, static_cast<uint32_t>(position));
        return true;
      }
      dense.resize(std::min<size_t>(dense_limit_, std::max<size_t>(z + 1, 2 * dense.size())), -1);
    }
    if (dense[z] >= 0) [[unlikely]] {
      failed_ = true;
      return Duplicate(o.id);
    }
    dense[z] = position;
    return true;
  }

  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  std::string error_;
  bool failed_ = false;
  NrbfGraph graph_;
  size_t dense_limit_;
  // Class object id -> layout of the records that carry metadata; the map once there are many.
  std::vector<std::pair<int32_t, uint32_t>> metadata_;
  std::unordered_map<int32_t, uint32_t> metadata_map_;
  struct Recent {
    bool valid = false;
    int32_t id = 0;
    uint32_t layout = 0;
  };
  Recent recent_[8];
  std::unordered_map<int32_t, std::string_view> libraries_;
  std::vector<std::vector<NrbfArrayElement>> scratch_;  // by depth
  std::vector<size_t> fixed_sizes_;                     // by layout
  // By member: a primitive's fixed size, 0 for Char and Decimal, -1 for any other member.
  std::vector<int8_t> member_sizes_;
  static constexpr uint32_t kFewMembers = 8;
};

}  // namespace

ReadResult<NrbfGraph> NrbfReader::Parse(std::span<const uint8_t> bytes) {
  return Parser(bytes).Run();
}

}  // namespace tb
