#pragma once
// Timed sequences as C++20 coroutines.
//
//   engine::Coroutine Blink(GameObject* o) {
//     o->SetActive(false);
//     co_await engine::WaitForSeconds(0.5f);   // scaled time; frozen while timeScale is 0
//     co_await engine::NextFrame();
//     co_await Other();                         // runs Other to its end, then continues
//     o->SetActive(true);
//   }
//   behaviour->StartCoroutine(Blink(o));
//
// A sequence belongs to the behaviour that started it: it ends when that behaviour's object is
// destroyed or deactivated, or with StopCoroutine / StopAllCoroutines. Started sequences run at
// once up to their first wait; afterwards they resume in the frame's coroutine phase (after
// Update, before LateUpdate). A sequence never resumes in the frame it suspended in.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

namespace detail {
struct Task;
}

// Identifies a started sequence, for StopCoroutine and WaitForCoroutine. 0 is no sequence.
using CoroutineId = uint64_t;

class [[nodiscard]] Coroutine {
 public:
  struct promise_type {
    detail::Task* task = nullptr;
    Coroutine get_return_object() {
      return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    // Frames come from a free list per size on this thread: effects start sequences by the
    // dozen in a frame, and the heap's cost would be paid in that frame.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine(Coroutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Coroutine& operator=(Coroutine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine() {
    if (handle_) handle_.destroy();
  }

  // Awaiting a sequence runs it nested: the awaiting sequence continues when it has ended.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    void await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() && noexcept {
    return NestedAwaiter{std::exchange(handle_, {})};
  }

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Coroutine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Resumes on the first frame at which the scaled time since the wait began is >= seconds.
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Like WaitForSeconds, in unscaled (real) time: runs on while timeScale is 0.
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resumes on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resumes on the first frame (from the next one on) at which `condition` returns true.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Resumes once the sequence `id` (started elsewhere with StartCoroutine) has ended.
struct WaitForCoroutine {
  explicit WaitForCoroutine(CoroutineId i) : id(i) {}
  CoroutineId id;
  bool await_ready() const noexcept;
  void await_suspend(Coroutine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace engine
