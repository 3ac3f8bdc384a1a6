/*
 * Turns the pointer's state into a tap or a page turn, and a key press into a move of the slot
 * focus. Poll remembers where a press began and whether it counted, then judges the sideways
 * distance on release, so it must run on the frames of both. The focus is kept here, but the page
 * number belongs to the caller, who passes it to MoveFocus and takes back the one to show.
 */
#include "screens/PageSwipe.h"

#include "engine/Input.h"
#include "engine/Time.h"

namespace tb {

PageSwipe::eGesture PageSwipe::Classify(float dx) {
  // Both bounds are exclusive: a drag of 19 pixels is a tap, while exactly 20 already turns back
  // and -20 turns on.
  if (dx > -MinSwipe && dx < MinSwipe) return eGesture::Tap;
  return dx > 0 ? eGesture::PageBack : eGesture::PageOn;
}

void PageSwipe::IgnoreThisFrame() {
  // Storing the frame number lets the block lapse by itself on the next frame.
  ignoredFrame_ = engine::Time::frameCount();
  _TouchValid = false;
}

PageSwipe::eGesture PageSwipe::Poll(bool blocked) {
  using engine::Input;
  if (engine::Time::frameCount() == ignoredFrame_) {
    _TouchValid = false;
    return eGesture::None;
  }
  bool pressed = false, released = false;
  engine::Vec2 at{0.0f};
  if (Input::touchCount() > 0) {
    const engine::Touch& t = Input::GetTouch(0);
    at = t.position;
    pressed = t.phase == engine::TouchPhase::Began;
    released = t.phase == engine::TouchPhase::Ended;
  } else {
    at = Input::mousePosition();
    pressed = Input::GetMouseButtonDown(0);
    released = Input::GetMouseButtonUp(0);
  }
  if (pressed) {
    _TouchStartPos = at;
    // A blocked press stays invalid, so its release gives no gesture even if the panel has gone by
    // then.
    _TouchValid = !blocked;
  }
  if (!released || !_TouchValid) return eGesture::None;
  _TouchValid = false;
  const eGesture g = Classify(at.x - _TouchStartPos.x);
  if (g == eGesture::Tap) _TapPos = at;
  return g;
}

PageSwipe::eKey PageSwipe::PollKey() {
  using engine::Input;
  using engine::Key;
  if (Input::GetKeyDown(Key::Left)) return eKey::Left;
  if (Input::GetKeyDown(Key::Right)) return eKey::Right;
  if (Input::GetKeyDown(Key::Up)) return eKey::Up;
  if (Input::GetKeyDown(Key::Down)) return eKey::Down;
  if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space)) return eKey::Enter;
  if (Input::GetKeyDown(Key::Escape) || Input::GetKeyDown(Key::Backspace)) return eKey::Escape;
  return eKey::None;
}

int PageSwipe::MoveFocus(eKey key, int page, int pages) {
  switch (key) {
    case eKey::Left:
      if (_Focus > 0) {
        --_Focus;
      } else if (page > 0) {
        // Stepping left from slot 0 of page 2 lands on slot 9 of page 1; on page 0 the focus stays
        // put.
        _Focus = SlotsPerPage - 1;
        return page - 1;
      }
      break;
    case eKey::Right:
      if (_Focus < SlotsPerPage - 1) {
        ++_Focus;
      } else if (page < pages - 1) {
        _Focus = 0;
        return page + 1;
      }
      break;
    case eKey::Up:
      if (_Focus >= SlotsPerRow) _Focus -= SlotsPerRow;
      break;
    case eKey::Down:
      if (_Focus < SlotsPerPage - SlotsPerRow) _Focus += SlotsPerRow;
      break;
    default:
      break;
  }
  return page;
}

void PageSwipe::PlaceMarker(
    engine::GameObject* marker,
    const std::array<engine::Handle<engine::GameObject>, SlotsPerPage>& slots) const {
  engine::GameObject* slot = slots[static_cast<size_t>(_Focus)].Get();
  if (marker && slot) marker->transform().SetParent(&slot->transform(), false);
}

}  // namespace tb
