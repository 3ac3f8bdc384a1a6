#pragma once
// Object and Handle: identity and safe references.
//
// Every game object and component is an `Object`. The scene owns objects (unique ownership);
// everything else refers to them through `Handle<T>`, which reads as empty once its target has
// been destroyed. A handle is two integers (slot and generation) in the engine's table of live
// objects, so checking it costs one array read and it can never dangle.
//
// Slots are reused, so a slot says nothing about age. Orders that must not depend on which slot
// happened to be free (collider sweeps, raycast ties) go by the creation number: it grows with
// every object made in the process and is never given out twice.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t Slot() const { return slot_; }
  uint32_t Generation() const { return generation_; }
  uint64_t CreationNumber() const { return creation_; }

 private:
  uint32_t slot_;
  uint32_t generation_;
  uint64_t creation_;
};

namespace detail {
struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
// The slots of the table of live objects (Object.cpp keeps the table): a handle's read is
// inlined at its every use.
struct ObjectSlots {
  const ObjectSlot* data = nullptr;
  size_t size = 0;
};
extern constinit ObjectSlots g_objectSlots;

// Returns the live object in `slot` if it still has `generation`, else nullptr.
inline Object* LookUpObject(uint32_t slot, uint32_t generation) {
  if (slot >= g_objectSlots.size) return nullptr;
  const ObjectSlot& e = g_objectSlots.data[slot];
  return e.generation == generation ? e.object : nullptr;
}
}  // namespace detail

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) {  // NOLINT: implicit by design, like assigning a reference
    if (target) {
      slot_ = target->Slot();
      generation_ = target->Generation();
    }
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
      : Handle(static_cast<T*>(other.Get())) {}

  // The target, or nullptr once it has been destroyed (or if the handle was never set).
  T* Get() const {
    if (generation_ == 0) return nullptr;
    return static_cast<T*>(detail::LookUpObject(slot_, generation_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() { slot_ = generation_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;  // 0 never names a live object
};

// An interface that some object implements, kept like a Handle: reads empty once the object is
// gone. How a lower layer holds a listener or host that lives above it.
template <class I>
class InterfaceHandle {
 public:
  InterfaceHandle() = default;
  InterfaceHandle(std::nullptr_t) {}
  template <class T>
  requires std::is_base_of_v<Object, T> && std::is_convertible_v<T*, I*> InterfaceHandle(T* target)
      : owner_(target), target_(target) {}  // NOLINT: implicit, as Handle

  I* Get() const { return owner_ ? target_ : nullptr; }
  I* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    owner_.Reset();
    target_ = nullptr;
  }

 private:
  Handle<Object> owner_;
  I* target_ = nullptr;
};

}  // namespace engine
