#pragma once
// State: a named state of the round's state machine. Entering, leaving, pausing and resuming
// report completion through a callback carrying a success flag; the wrappers below guard on the
// state's status and only change it when the concrete operation reports success.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace tb {

class FSM;

// Thrown by the operations that a round state does not support.
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class State {
 public:
  using Callback = std::function<void(bool success)>;

  enum class eState : int32_t { Active = 0, Inactive = 1, Paused = 2 };

  explicit State(std::string name) : Name(std::move(name)) {}
  virtual ~State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The wrappers: each runs only from the statuses it accepts, otherwise nothing happens at all
  // and the callback is never called.
  virtual void Activate(Callback OnActive);    // Inactive -> Enter -> Active
  virtual void Dectivate(Callback OnDeactive);  // Active/Paused -> Exit -> Inactive
  virtual void Pause(Callback OnPause);        // Active -> Paused -> Paused
  virtual void Resume(Callback OnResume);      // Paused -> Resumed -> Active
  // Per-frame entry point: Running, while Active.
  virtual void Update();

  eState Status() const { return status_; }
  const std::string& GetName() const { return Name; }
  FSM* GetParent() const { return Parent; }

 protected:
  // The concrete state's work; each must call its callback when done.
  virtual void Enter(Callback OnEntered) = 0;
  virtual void Exit(Callback OnExited) = 0;
  virtual void Paused(Callback OnPaused) = 0;
  virtual void Resumed(Callback OnResumed) = 0;
  virtual void Running() = 0;

  std::string Name;
  FSM* Parent = nullptr;  // the machine that holds this state (owner; set by AddState)

 private:
  friend class FSM;
  eState status_ = eState::Inactive;
};

}  // namespace tb
