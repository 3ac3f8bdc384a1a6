#include "engine/Object.h"

#include <vector>

namespace engine {
namespace {
// The table of live objects. Slots are reused; each reuse bumps the generation so old handles
// to the slot read empty.
struct Entry {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct ObjectTable {
  std::vector<Entry> entries;
  std::vector<uint32_t> free;
  uint64_t created = 0;
};
ObjectTable& Table() {
  static ObjectTable table;
  return table;
}
}  // namespace

Object::Object() {
  auto& t = Table();
  if (t.free.empty()) {
    slot_ = static_cast<uint32_t>(t.entries.size());
    t.entries.push_back({});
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
  auto& t = Table();
  auto& e = t.entries[slot_];
  e.object = nullptr;
  if (++e.generation == 0) e.generation = 1;
  t.free.push_back(slot_);
}

Object* detail::LookUpObject(uint32_t slot, uint32_t generation) {
  const auto& t = Table();
  if (slot >= t.entries.size()) return nullptr;
  const auto& e = t.entries[slot];
  return e.generation == generation ? e.object : nullptr;
}

}  // namespace engine
