/*
 * Guards each status change of a state and leaves the actual work to the concrete operations. The
 * status moves only when an operation reports success, and it moves before the caller's callback
 * runs, so that callback already sees the new status.
 */
#include "round/State.h"

namespace tb {

void State::Activate(Callback OnActive) {
  if (status_ != eState::Inactive) return;
  // The callback captures this, so the state must outlive an Enter that finishes later.
  Enter([this, cb = std::move(OnActive)](bool success) {
    if (success) status_ = eState::Active;
    cb(success);
  });
}

void State::Dectivate(Callback OnDeactive) {
  if (status_ == eState::Inactive) return;
  Exit([this, cb = std::move(OnDeactive)](bool success) {
    if (success) status_ = eState::Inactive;
    cb(success);
  });
}

void State::Pause(Callback OnPause) {
  if (status_ != eState::Active) return;
  Paused([this, cb = std::move(OnPause)](bool success) {
    if (success) status_ = eState::Paused;
    cb(success);
  });
}

void State::Resume(Callback OnResume) {
  if (status_ != eState::Paused) return;
  Resumed([this, cb = std::move(OnResume)](bool success) {
    if (success) status_ = eState::Active;
    cb(success);
  });
}

void State::Update() {
  if (status_ == eState::Active) Running();
}

}  // namespace tb
