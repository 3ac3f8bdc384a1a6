#include "engine/Object.h"

#include <vector>

namespace engine {

constinit detail::ObjectSlots detail::g_objectSlots;

namespace {
// The table of live objects. Slots are reused; each reuse bumps the generation so old handles
// to the slot read empty.
struct ObjectTable {
  std::vector<detail::ObjectSlot> entries;
  std::vector<uint32_t> free;
  uint64_t created = 0;
};
// Made before any object and never destroyed: objects held by statics may go after it.
union LastingTable {
  ObjectTable table;
  constexpr LastingTable() : table() {}
  ~LastingTable() {}
};
constinit LastingTable g_table;
}  // namespace

Object::Object() {
  auto& t = g_table.table;
  if (t.free.empty()) {
    slot_ = static_cast<uint32_t>(t.entries.size());
    t.entries.push_back({});
    detail::g_objectSlots = {t.entries.data(), t.entries.size()};
  } else {
    slot_ = t.free.back();
    t.free.pop_back();
  }
  auto& e = t.entries[slot_];
  e.object = this;
  generation_ = e.generation;
  creation_ = ++t.created;
}

Object::~Object() {
  auto& t = g_table.table;
  auto& e = t.entries[slot_];
  e.object = nullptr;
  if (++e.generation == 0) e.generation = 1;
  t.free.push_back(slot_);
}

}  // namespace engine
