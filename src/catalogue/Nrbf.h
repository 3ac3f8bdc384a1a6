#pragma once
// The object graph of one MS-NRBF message (the .NET binary serialization format our save files
// use), as NrbfReader parses it: every object (class instance, string, array) by its id, with
// member and element values that are nulls, primitives or references to other objects. Objects
// written inline are references too, so cycles and forward references need no special case.
//
// Texts (names, strings) are views into the parsed bytes: a graph is valid only while those
// bytes live.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tb {

enum class NrbfPrimitive : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

enum class NrbfBinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

// 16 bytes: a graph holds one per member value and array element.
struct NrbfValue {
  enum class Kind : uint8_t { Null, Primitive, Reference };
  Kind kind = Kind::Null;
  NrbfPrimitive type = NrbfPrimitive::Null;  // Primitive
  uint32_t length = 0;                       // Primitive Char and Decimal: the length of their text
  // Primitive: the little-endian bits of a fixed-size value, or for Char (UTF-8) and Decimal
  // the offset of their text in the parsed bytes (NrbfGraph::Text); Reference: the id.
  uint64_t bits = 0;

  bool IsNull() const { return kind == Kind::Null; }
  bool Is(NrbfPrimitive t) const { return kind == Kind::Primitive && type == t; }
  int32_t Id() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
};

struct NrbfMember {
  std::string_view name;
  // Without member types (ClassWithMembers records) every member is Object.
  NrbfBinaryType type = NrbfBinaryType::Object;
  NrbfPrimitive primitive = NrbfPrimitive::Null;  // Primitive and PrimitiveArray
  std::string_view className;                     // SystemClass and Class
};

struct NrbfClassLayout {
  std::string_view name;
  int32_t libraryId = 0;  // 0 for system classes
  uint32_t firstMember = 0;
  uint32_t memberCount = 0;
};

struct NrbfArrayElement {
  int32_t index = 0;  // position in the flattened array
  NrbfValue value;    // never null: null elements are not stored
};

struct NrbfObject {
  enum class Kind : uint8_t { Class, String, Array };
  Kind kind = Kind::Class;
  int32_t id = 0;
  uint32_t layout = 0;    // Class: index into NrbfGraph::layouts
  uint32_t first = 0;     // Class: first of its values; Array: first of its elements
  uint32_t count = 0;     // number of values / stored (non-null) elements
  int32_t length = 0;     // Array: element count including nulls
  std::string_view text;  // String
};

struct NrbfGraph {
  std::span<const uint8_t> bytes;  // the parsed message
  int32_t rootId = 0;
  std::vector<NrbfObject> objects;
  std::vector<NrbfClassLayout> layouts;
  std::vector<NrbfMember> members;         // of all layouts
  std::vector<NrbfValue> values;           // of all class objects, in member order
  std::vector<NrbfArrayElement> elements;  // of all arrays, by index
  // Object positions by id. Writers number objects from one counter (inline objects with the
  // counter negated), so ids near zero go to a table by ZigZag(id); any other id goes to
  // (id, position) pairs sorted by id.
  std::vector<int32_t> dense;
  std::vector<std::pair<int32_t, uint32_t>> index;

  static uint32_t ZigZag(int32_t id) {
    return (static_cast<uint32_t>(id) << 1) ^ static_cast<uint32_t>(id >> 31);
  }
  const NrbfObject* Find(int32_t id) const {
    const uint32_t z = ZigZag(id);
    if (z < dense.size()) {
      const int32_t at = dense[z];
      return at >= 0 ? &objects[static_cast<size_t>(at)] : nullptr;
    }
    if (index.empty()) return nullptr;
    auto it = std::lower_bound(index.begin(), index.end(), std::pair<int32_t, uint32_t>(id, 0));
    return it != index.end() && it->first == id ? &objects[it->second] : nullptr;
  }
  const NrbfObject* Root() const { return Find(rootId); }
  // The object a reference value points to; nothing for other values or a dangling reference.
  const NrbfObject* Resolve(const NrbfValue& v) const {
    return v.kind == NrbfValue::Kind::Reference ? Find(v.Id()) : nullptr;
  }
  // The text of a Char or Decimal value.
  std::string_view Text(const NrbfValue& v) const {
    if (v.kind != NrbfValue::Kind::Primitive ||
        (v.type != NrbfPrimitive::Char && v.type != NrbfPrimitive::Decimal) ||
        v.bits > bytes.size() || v.length > bytes.size() - v.bits) {
      return {};
    }
    return {reinterpret_cast<const char*>(bytes.data() + v.bits), v.length};
  }
  const NrbfClassLayout& Layout(const NrbfObject& o) const { return layouts[o.layout]; }
  // The named member's value of a class object; nothing when it has no such member. `hint` is
  // where the member usually is, tried first.
  const NrbfValue* Member(const NrbfObject& o, std::string_view name, uint32_t hint = 0) const {
    if (o.kind != NrbfObject::Kind::Class) return nullptr;
    const NrbfClassLayout& l = layouts[o.layout];
    if (hint < l.memberCount && members[l.firstMember + hint].name == name) {
      return &values[o.first + hint];
    }
    for (uint32_t i = 0; i < l.memberCount; ++i) {
      if (members[l.firstMember + i].name == name) return &values[o.first + i];
    }
    return nullptr;
  }
  std::span<const NrbfArrayElement> Elements(const NrbfObject& o) const {
    if (o.kind != NrbfObject::Kind::Array) return {};
    return {elements.data() + o.first, o.count};
  }
};

}  // namespace tb
