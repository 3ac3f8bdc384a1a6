/*
 * Turns mouse, touch and key changes into state that stays readable for a whole frame, and plays
 * scripted events into that same state. BeginFrame clears the previous frame's changes, then the
 * setters record new ones by comparing with what is held, so it has to run before a frame's events
 * arrive. Touches are kept in touches_, and touchView_ is rebuilt from it after changes for
 * callers to read. The static queries forward to the current engine's state. A script stores
 * events by absolute frame; its Feed places relative events, drops late ones and applies those
 * due.
 */
#include "engine/Input.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

// ---- InputState ---------------------------------------------------------------------------

void InputState::BeginFrame() {
  // Only the change flags are cleared; buttons_ and keys_ keep what is held, or a long press would
  // look like a new one every frame.
  buttonsDown_.fill(false);
  buttonsUp_.fill(false);
  keysDown_.reset();
  keysUp_.reset();
  // Ended and canceled touches go here rather than in SetTouch, so every reader gets one frame in
  // which to see that phase.
  std::erase_if(touches_, [](const TouchRecord& r) {
    return r.touch.phase == TouchPhase::Ended || r.touch.phase == TouchPhase::Canceled;
  });
  touchView_.clear();
  for (auto& r : touches_) {
    r.beganThisFrame = false;
    r.touch.phase = TouchPhase::Stationary;
    r.touch.deltaPosition = Vec2(0.0f);
    touchView_.push_back(r.touch);
  }
}

void InputState::SetMouseButton(int button, bool down) {
  if (button < 0 || button >= kMouseButtons) return;
  const auto b = static_cast<size_t>(button);
  // A change counts only against the held state, so a repeated down sets no new flag. Press and
  // release in one frame set both flags, since neither clears the other.
  if (down && !buttons_[b]) buttonsDown_[b] = true;
  if (!down && buttons_[b]) buttonsUp_[b] = true;
  buttons_[b] = down;
}

void InputState::SetMousePosition(Vec2 pixels) { mousePosition_ = pixels; }

// The result is an index into touches_, good only until a touch is added or erased.
int InputState::FindTouch(int fingerId) const {
  for (size_t i = 0; i < touches_.size(); ++i) {
    if (touches_[i].touch.fingerId == fingerId) return static_cast<int>(i);
  }
  return -1;
}

void InputState::SetTouch(int fingerId, Vec2 pixels, TouchPhase phase) {
  int index = FindTouch(fingerId);
  // A finger that lifted earlier this frame and touches again starts a new touch.
  if (index >= 0 && phase == TouchPhase::Began) {
    const TouchPhase old = touches_[static_cast<size_t>(index)].touch.phase;
    if (old == TouchPhase::Ended || old == TouchPhase::Canceled) {
      // The new touch is appended below, so it queues behind fingers that are still down, and the
      // primary pointer may pass to one of them.
      touches_.erase(touches_.begin() + index);
      index = -1;
    }
  }
  if (index < 0) {
    // Lost the Began (e.g. the window gained focus mid-touch): this is where it begins.
    if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) phase = TouchPhase::Began;
    TouchRecord r;
    r.touch.fingerId = fingerId;
    r.touch.position = pixels;
    r.touch.phase = phase;
    // Set even when the phase is Ended or Canceled, so a finger first heard of as it lifts is
    // still listed for this frame.
    r.beganThisFrame = true;
    touches_.push_back(r);
  } else {
    auto& r = touches_[static_cast<size_t>(index)];
    if (phase == TouchPhase::Began) {
      // A restart may be far from the old position; that jump is not movement.
      r.touch.deltaPosition = Vec2(0.0f);
      r.beganThisFrame = true;
    } else {
      // Several moves in one frame add up: from x 10 to 14 to 20 gives 4 + 6 = 10. This has to
      // happen before the position is overwritten below.
      r.touch.deltaPosition += pixels - r.touch.position;
    }
    r.touch.position = pixels;
    // Once a touch has ended, later moves this frame still update its position but cannot bring it
    // back to life.
    const bool ended = r.touch.phase == TouchPhase::Ended || r.touch.phase == TouchPhase::Canceled;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
      r.touch.phase = phase;
    } else if (!ended) {
      // A touch that began this frame reports Began until the next frame, whatever moved.
      if (r.beganThisFrame) {
        r.touch.phase = TouchPhase::Began;
      } else if (phase == TouchPhase::Moved || r.touch.phase != TouchPhase::Moved) {
        // Moved wins over Stationary within a frame: a Stationary event after a Moved one leaves
        // the phase at Moved, so the movement is not hidden.
        r.touch.phase = phase;
      }
    }
  }
  touchView_.clear();
  for (const auto& t : touches_) touchView_.push_back(t.touch);
}

int InputState::KeyIndex(Key key) {
  const int i = static_cast<int>(key);
  // The bitsets are indexed without a range check, so each key access goes through here first.
  // Unknown and Count both give -1, as does an integer cast to Key from outside the enum.
  if (key == Key::Unknown || i < 0 || i >= static_cast<int>(kKeyCount)) return -1;
  return i;
}

void InputState::SetKey(Key key, bool down) {
  const int i = KeyIndex(key);
  if (i < 0) return;
  const auto k = static_cast<size_t>(i);
  if (down && !keys_[k]) keysDown_[k] = true;
  if (!down && keys_[k]) keysUp_[k] = true;
  keys_[k] = down;
}

void InputState::ReleaseAll() {
  // Going through the setters records an Up for each button or key that was held, and nothing for
  // the others.
  for (int b = 0; b < kMouseButtons; ++b) SetMouseButton(b, false);
  for (size_t k = 0; k < kKeyCount; ++k) {
    if (keys_[k]) SetKey(static_cast<Key>(k), false);
  }
  for (auto& r : touches_) {
    // A finger that already lifted this frame keeps Ended, so PointerUp still reports its release.
    if (r.touch.phase != TouchPhase::Ended) r.touch.phase = TouchPhase::Canceled;
  }
  touchView_.clear();
  for (const auto& t : touches_) touchView_.push_back(t.touch);
}

bool InputState::GetMouseButton(int button) const {
  return button >= 0 && button < kMouseButtons && buttons_[static_cast<size_t>(button)];
}
bool InputState::GetMouseButtonDown(int button) const {
  return button >= 0 && button < kMouseButtons && buttonsDown_[static_cast<size_t>(button)];
}
bool InputState::GetMouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtons && buttonsUp_[static_cast<size_t>(button)];
}

const Touch& InputState::GetTouch(int index) const {
  // A static object gives bad indexes something lasting to refer to. Valid results refer into
  // touchView_, which the next touch change or frame rebuilds, so copy a touch to keep it.
  static const Touch kNone{};
  if (index < 0 || index >= static_cast<int>(touchView_.size())) return kNone;
  return touchView_[static_cast<size_t>(index)];
}

bool InputState::GetKey(Key key) const {
  const int i = KeyIndex(key);
  return i >= 0 && keys_[static_cast<size_t>(i)];
}
bool InputState::GetKeyDown(Key key) const {
  const int i = KeyIndex(key);
  return i >= 0 && keysDown_[static_cast<size_t>(i)];
}
bool InputState::GetKeyUp(Key key) const {
  const int i = KeyIndex(key);
  return i >= 0 && keysUp_[static_cast<size_t>(i)];
}

bool InputState::PointerDown() const {
  // Uses the flag and not the phase: a tap that begins and ends within one frame has phase Ended,
  // yet must still count as down.
  if (!touches_.empty()) return touches_.front().beganThisFrame;
  return buttonsDown_[0];
}

bool InputState::PointerUp() const {
  // The ended touch stays in the list until the next BeginFrame, so this is true for one frame.
  // The mouse is not consulted while any touch is listed.
  if (!touches_.empty()) return touches_.front().touch.phase == TouchPhase::Ended;
  return buttonsUp_[0];
}

bool InputState::PointerHeld() const {
  if (!touches_.empty()) {
    const TouchPhase p = touches_.front().touch.phase;
    return p != TouchPhase::Ended && p != TouchPhase::Canceled;
  }
  return buttons_[0];
}

Vec2 InputState::PointerPosition() const {
  // In the frame a finger lifts this still gives the lift point; afterwards, with no touches left,
  // it falls back to the mouse position.
  if (!touches_.empty()) return touches_.front().touch.position;
  return mousePosition_;
}

// ---- Input ----------------------------------------------------------------------------------

namespace {
const InputState& Current() { return Engine::Current().input(); }
}  // namespace

bool Input::GetMouseButton(int button) { return Current().GetMouseButton(button); }
bool Input::GetMouseButtonDown(int button) { return Current().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return Current().GetMouseButtonUp(button); }
Vec2 Input::mousePosition() { return Current().mousePosition(); }
int Input::touchCount() { return Current().touchCount(); }
const Touch& Input::GetTouch(int index) { return Current().GetTouch(index); }
bool Input::GetKey(Key key) { return Current().GetKey(key); }
bool Input::GetKeyDown(Key key) { return Current().GetKeyDown(key); }
bool Input::GetKeyUp(Key key) { return Current().GetKeyUp(key); }
bool Input::anyKeyDown() { return Current().anyKeyDown(); }
bool Input::PointerDown() { return Current().PointerDown(); }
bool Input::PointerUp() { return Current().PointerUp(); }
bool Input::PointerHeld() { return Current().PointerHeld(); }
Vec2 Input::PointerPosition() { return Current().PointerPosition(); }

// ---- ScriptedInput --------------------------------------------------------------------------

ScriptedInput& ScriptedInput::At(int64_t frame, const Event& event) {
  // Events of one frame keep the order they were added in, and the map keeps frames sorted, which
  // Feed and lastScheduledFrame rely on.
  events_[frame].push_back(event);
  return *this;
}

ScriptedInput& ScriptedInput::Later(int64_t offset, const Event& event) {
  relative_.emplace_back(offset, event);
  return *this;
}

namespace {
constexpr int kLeft = 0;
}

ScriptedInput& ScriptedInput::Move(int64_t frame, Vec2 pixels) {
  // Apply reads only the fields its kind needs, so the button, down and phase values here are
  // fillers.
  return At(frame, Event{Kind::MouseMove, pixels, 0, false, TouchPhase::Began});
}

ScriptedInput& ScriptedInput::MouseButton(int64_t frame, int button, bool down) {
  return At(frame, Event{Kind::MouseButton, Vec2(0.0f), button, down, TouchPhase::Began});
}

ScriptedInput& ScriptedInput::Press(int64_t frame, Vec2 pixels) {
  // Moving first puts the pointer in place before the button changes.
  Move(frame, pixels);
  return MouseButton(frame, kLeft, true);
}

ScriptedInput& ScriptedInput::Release(int64_t frame, Vec2 pixels) {
  Move(frame, pixels);
  return MouseButton(frame, kLeft, false);
}

ScriptedInput& ScriptedInput::Tap(int64_t frame, Vec2 pixels, int holdFrames) {
  Press(frame, pixels);
  // A negative hold would put the release before the press, so it counts as 0: both land in one
  // frame, press first.
  return Release(frame + std::max(0, holdFrames), pixels);
}

ScriptedInput& ScriptedInput::Drag(int64_t frame, Vec2 from, Vec2 to, int frames) {
  // At least one frame separates press and release. With frames = 4 from x 0 to 100, starting at
  // frame 10: press at 10, moves to 25, 50 and 75 on frames 11 to 13, release at 100 on frame 14.
  frames = std::max(1, frames);
  Press(frame, from);
  for (int i = 1; i < frames; ++i) {
    Move(frame + i, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
  }
  return Release(frame + frames, to);
}

ScriptedInput& ScriptedInput::Touch(int64_t frame, int fingerId, Vec2 pixels, TouchPhase phase) {
  return At(frame, Event{Kind::Touch, pixels, fingerId, false, phase});
}

ScriptedInput& ScriptedInput::TouchTap(int64_t frame, int fingerId, Vec2 pixels, int holdFrames) {
  Touch(frame, fingerId, pixels, TouchPhase::Began);
  return Touch(frame + std::max(0, holdFrames), fingerId, pixels, TouchPhase::Ended);
}

ScriptedInput& ScriptedInput::KeyDown(int64_t frame, engine::Key key) {
  // The key travels as an integer in `id`, and Apply casts it back.
  return At(frame, Event{Kind::Key, Vec2(0.0f), static_cast<int>(key), true, TouchPhase::Began});
}

ScriptedInput& ScriptedInput::KeyUp(int64_t frame, engine::Key key) {
  return At(frame, Event{Kind::Key, Vec2(0.0f), static_cast<int>(key), false, TouchPhase::Began});
}

ScriptedInput& ScriptedInput::Key(int64_t frame, engine::Key key, int holdFrames) {
  KeyDown(frame, key);
  return KeyUp(frame + std::max(0, holdFrames), key);
}

ScriptedInput& ScriptedInput::MoveNextFrame(Vec2 pixels) {
  return Later(0, Event{Kind::MouseMove, pixels, 0, false, TouchPhase::Began});
}

ScriptedInput& ScriptedInput::PressNextFrame(Vec2 pixels) {
  MoveNextFrame(pixels);
  return Later(0, Event{Kind::MouseButton, Vec2(0.0f), kLeft, true, TouchPhase::Began});
}

ScriptedInput& ScriptedInput::ReleaseNextFrame(Vec2 pixels) {
  MoveNextFrame(pixels);
  return Later(0, Event{Kind::MouseButton, Vec2(0.0f), kLeft, false, TouchPhase::Began});
}

ScriptedInput& ScriptedInput::TapNextFrame(Vec2 pixels, int holdFrames) {
  PressNextFrame(pixels);
  // The release is written out here because ReleaseNextFrame has a fixed offset of 0. With
  // holdFrames = 2 and frame 50 fed next, the press lands on 50 and the release on 52.
  const int64_t up = std::max(0, holdFrames);
  Later(up, Event{Kind::MouseMove, pixels, 0, false, TouchPhase::Began});
  return Later(up, Event{Kind::MouseButton, Vec2(0.0f), kLeft, false, TouchPhase::Began});
}

ScriptedInput& ScriptedInput::KeyNextFrame(engine::Key key, int holdFrames) {
  Later(0, Event{Kind::Key, Vec2(0.0f), static_cast<int>(key), true, TouchPhase::Began});
  return Later(std::max(0, holdFrames),
               Event{Kind::Key, Vec2(0.0f), static_cast<int>(key), false, TouchPhase::Began});
}

size_t ScriptedInput::pendingCount() const {
  size_t n = relative_.size();
  for (const auto& [frame, list] : events_) n += list.size();
  return n;
}

int64_t ScriptedInput::lastScheduledFrame() const {
  // The map is sorted, so its last entry is the latest frame. Relative events have no frame until
  // Feed places them and are not considered.
  return events_.empty() ? -1 : events_.rbegin()->first;
}

void ScriptedInput::Clear() {
  events_.clear();
  relative_.clear();
}

void ScriptedInput::Apply(const Event& event, InputState& input) {
  switch (event.kind) {
    case Kind::MouseMove:
      input.SetMousePosition(event.position);
      break;
    case Kind::MouseButton:
      input.SetMouseButton(event.id, event.down);
      break;
    case Kind::Touch:
      input.SetTouch(event.id, event.position, event.phase);
      break;
    case Kind::Key:
      input.SetKey(static_cast<engine::Key>(event.id), event.down);
      break;
  }
}

void ScriptedInput::Feed(int64_t frame, InputState& input) {
  // Relative events become absolute now, after any already scheduled for the same frames.
  while (!relative_.empty()) {
    // This binds to a copy of the front entry, so the event outlives the pop.
    auto [offset, event] = relative_.front();
    relative_.pop_front();
    // Offset 0 lands on the frame being fed, so this must come before the lookup below for the
    // event to apply now.
    events_[frame + offset].push_back(event);
  }
  // Anything scheduled for a frame already gone (a script built late) is dropped, not replayed
  // out of order.
  size_t dropped = 0;
  while (!events_.empty() && events_.begin()->first < frame) {
    dropped += events_.begin()->second.size();
    events_.erase(events_.begin());
  }
  if (dropped > 0) {
    Log::Warning("scripted input: dropped " + std::to_string(dropped) +
                 " event(s) scheduled before frame " + std::to_string(frame));
  }
  auto it = events_.find(frame);
  if (it == events_.end()) return;
  // The list is taken out and its entry erased before anything is applied, so these events no
  // longer count as pending.
  const std::vector<Event> list = std::move(it->second);
  events_.erase(it);
  for (const auto& e : list) Apply(e, input);
}

}  // namespace engine
