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

struct NrbfValue {
  enum class Kind : uint8_t { Null, Primitive, Reference };
  Kind kind = Kind::Null;
  NrbfPrimitive type = NrbfPrimitive::Null;  // Primitive
  int32_t id = 0;                            // Reference: the object's id
  uint64_t bits = 0;       // Primitive: the little-endian bits of a fixed-size value
  std::string_view text;   // Primitive Char (UTF-8) and Decimal (its text)

  bool IsNull() const { return kind == Kind::Null; }
  bool Is(NrbfPrimitive t) const { return kind == Kind::Primitive && type == t; }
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
  uint32_t layout = 0;  // Class: index into NrbfGraph::layouts
  uint32_t first = 0;   // Class: first of its values; Array: first of its elements
  uint32_t count = 0;   // number of values / stored (non-null) elements
  int32_t length = 0;   // Array: element count including nulls
  std::string_view text;  // String
};

struct NrbfGraph {
  int32_t rootId = 0;
  std::vector<NrbfObject> objects;
  std::vector<NrbfClassLayout> layouts;
  std::vector<NrbfMember> members;         // of all layouts
  std::vector<NrbfValue> values;           // of all class objects, in member order
  std::vector<NrbfArrayElement> elements;  // of all arrays, by index
  // Object positions by id: a table from `denseBase` when the ids are close together (as
  // writers number them), else (id, position) pairs sorted by id.
  int32_t denseBase = 0;
  std::vector<int32_t> dense;
  std::vector<std::pair<int32_t, uint32_t>> index;

  const NrbfObject* Find(int32_t id) const {
    if (!dense.empty()) {
      const int64_t k = int64_t{id} - denseBase;
      if (k < 0 || k >= static_cast<int64_t>(dense.size()) || dense[static_cast<size_t>(k)] < 0) {
        return nullptr;
      }
      return &objects[static_cast<size_t>(dense[static_cast<size_t>(k)])];
    }
    auto it = std::lower_bound(index.begin(), index.end(), std::pair<int32_t, uint32_t>(id, 0));
    return it != index.end() && it->first == id ? &objects[it->second] : nullptr;
  }
  const NrbfObject* Root() const { return Find(rootId); }
  // The object a reference value points to; nothing for other values or a dangling reference.
  const NrbfObject* Resolve(const NrbfValue& v) const {
    return v.kind == NrbfValue::Kind::Reference ? Find(v.id) : nullptr;
  }
  const NrbfClassLayout& Layout(const NrbfObject& o) const { return layouts[o.layout]; }
  // The named member's value of a class object; nothing when it has no such member.
  const NrbfValue* Member(const NrbfObject& o, std::string_view name) const {
    if (o.kind != NrbfObject::Kind::Class) return nullptr;
    const NrbfClassLayout& l = layouts[o.layout];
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
