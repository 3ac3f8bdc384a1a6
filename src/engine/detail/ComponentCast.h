#pragma once
// What `GameObject::GetComponent<T>` uses instead of a bare dynamic_cast: the answer for one
// dynamic type is always the same, so each (dynamic type, T) pair is cast once and remembered.
// libstdc++'s RTTI walk compares type names with strcmp at every step; headless rounds spent a
// quarter of their time there.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine::detail {

// Open-addressed table from a dynamic type to the offset of its T subobject (or "no T").
class CastMemo {
 public:
  static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;

  // True with `offset` set when `type` has been seen.
  bool Find(const std::type_info* type, std::ptrdiff_t& offset) const {
    if (slots_.empty()) return false;
    for (size_t i = Home(type);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[i];
      if (s.type == type) {
        offset = s.offset;
        return true;
      }
      if (!s.type) return false;
    }
  }
  void Add(const std::type_info* type, std::ptrdiff_t offset) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Put(type, offset);
    ++count_;
  }

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
  };
  size_t Home(const std::type_info* type) const {
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type));
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
  }
  void Put(const std::type_info* type, std::ptrdiff_t offset) {
    size_t i = Home(type);
    while (slots_[i].type) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {type, offset};
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.type) Put(s.type, s.offset);
    }
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// dynamic_cast<T*>(object), remembered per dynamic type. Per thread, as the engine is.
template <class T, class Base>
T* MemoCast(Base* object) {
  if (!object) return nullptr;
  const std::type_info* type = &typeid(*object);
  thread_local CastMemo memo;
  std::ptrdiff_t offset = 0;
  if (!memo.Find(type, offset)) {
    T* cast = dynamic_cast<T*>(object);
    offset = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(object)
                  : CastMemo::kNone;
    memo.Add(type, offset);
    return cast;
  }
  if (offset == CastMemo::kNone) return nullptr;
  using Bytes = std::conditional_t<std::is_const_v<Base>, const char*, char*>;
  return reinterpret_cast<T*>(reinterpret_cast<Bytes>(object) + offset);
}

}  // namespace engine::detail
