#pragma once
// NrbfWriter: emits the records of one MS-NRBF message. It knows the record layouts; the order
// of objects is the caller's (NrbfGameData lays the record graph out as .NET's BinaryFormatter
// does, so that our files read like native ones).

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/DateTime.h"
#include "catalogue/Nrbf.h"

namespace tb {

class NrbfWriter {
 public:
  struct Member {
    std::string_view name;
    NrbfBinaryType type = NrbfBinaryType::Primitive;
    NrbfPrimitive primitive = NrbfPrimitive::Null;  // Primitive
    std::string_view className;                     // SystemClass, Class
  };
  // A class's metadata. The first instance written carries it in full; later ones refer to
  // that first instance (ClassWithId). Specs are identified by address: keep them alive for
  // the writer's lifetime (static tables).
  struct ClassSpec {
    std::string_view name;
    std::span<const Member> members;
  };

  explicit NrbfWriter(size_t reserve = 0) { out_.resize(reserve); }

  // The next object (or library) id: one counter for both, as .NET's writer has.
  int32_t NextId() { return ++counter_; }

  void Header(int32_t root_id);
  // Declares a library and returns its id.
  int32_t Library(std::string_view name);
  // Starts a class instance; its member values follow. `library` is 0 for a system class, else
  // the id Library returned; `member_library` is the library of the Class-typed members in `spec`
  // (by default the class's own).
  void Class(int32_t id, const ClassSpec& spec, int32_t library, int32_t member_library = -1);

  // Member values of primitive members are written bare.
  void Bool(bool v) { Byte(v ? 1 : 0); }
  void Int32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Single(float v);
  void Date(const DateTime& v) { U64(v.ToBinary()); }
  // Records in member and element positions.
  void Reference(int32_t id);
  void Null();
  void Nulls(int32_t count);  // a run of nulls in an array
  void String(int32_t id, std::string_view text);
  // A one-dimensional array of `length` objects of a class; its elements follow.
  void ClassArray(int32_t id, int32_t length, std::string_view element_class, int32_t library);

  void End() { Byte(11); }

  std::vector<uint8_t> Take() {
    out_.resize(size_);
    size_ = 0;
    return std::move(out_);
  }

 private:
  // Room for `n` more bytes at the end; returns where they go.
  uint8_t* Grow(size_t n) {
    if (size_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, size_ + n + 256));
    uint8_t* at = out_.data() + size_;
    size_ += n;
    return at;
  }
  void Byte(uint8_t v) { *Grow(1) = v; }
  void U32(uint32_t v);
  void U64(uint64_t v);
  void Lps(std::string_view text);
  void MemberTypes(std::span<const Member> members, int32_t library);

  std::vector<uint8_t> out_;  // the bytes written are the first size_
  size_t size_ = 0;
  int32_t counter_ = 0;
  std::vector<std::pair<const ClassSpec*, int32_t>> written_;  // spec -> id of its first instance
};

}  // namespace tb
