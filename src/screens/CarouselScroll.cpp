/*
 * Turns presses into one-step scrolls at constant speed. ReadPointer records where a press began
 * and hands its travel to SwipeDecision, which may start a scroll; Advance then moves the strip to
 * Target. A nonzero Direction marks the strip as busy and blocks new scrolls and pointer reading.
 */
#include "screens/CarouselScroll.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"

namespace tb {

void CarouselScroll::JumpTo(int selected) {
  // The inner max keeps the upper bound at 0 when Count is 0, as clamp needs ordered bounds.
  Selected = std::clamp(selected, 0, std::max(Count, 1) - 1);
  Scroll = Spacing * static_cast<float>(Selected);
  Direction = 0.0f;
  Target = Scroll;
}

bool CarouselScroll::StartBackward() {
  if (IsScrolling() || !HasPrevious()) return false;
  Direction = -1.0f;
  Target = Scroll - Spacing;
  return true;
}

bool CarouselScroll::StartForward() {
  if (IsScrolling() || !HasNext()) return false;
  Direction = 1.0f;
  Target = Scroll + Spacing;
  return true;
}

void CarouselScroll::SwipeDecision(float dx) {
  if (dx < -MinSwipe || dx > MinSwipe) {
    if (dx > 0) {
      StartBackward();
    } else {
      StartForward();
    }
  }
  TouchValid = false;
}

void CarouselScroll::ReadPointer() {
  if (IsScrolling()) return;
  using engine::Input;
  if (Input::touchCount() > 0) {
    const engine::Touch& t = Input::GetTouch(0);
    if (t.phase == engine::TouchPhase::Began) {
      TouchStart = t.position;
      TouchValid = true;
    } else if (t.phase == engine::TouchPhase::Ended && TouchValid) {
      SwipeDecision(t.position.x - TouchStart.x);
    }
    return;
  }
  if (Input::GetMouseButtonDown(0)) {
    TouchStart = Input::mousePosition();
    TouchValid = true;
  }
  if (Input::GetMouseButtonUp(0) && TouchValid) {
    SwipeDecision(Input::mousePosition().x - TouchStart.x);
  }
}

float CarouselScroll::PointerTravel() const {
  if (!TouchValid) return 0.0f;
  return std::fabs(engine::Input::PointerPosition().x - TouchStart.x);
}

bool CarouselScroll::Advance(float dt) {
  if (!IsScrolling()) return false;
  Scroll += dt * Speed * Direction;
  // With spacing 1000 and speed 3000, steps of 0.1 s give 300, 600, 900, 1200; the fourth passes
  // the target and is set back to 1000.
  const bool arrived = (Direction < 0 && Target >= Scroll) || (Direction > 0 && Target <= Scroll);
  if (!arrived) return false;
  Scroll = Target;
  Selected = std::clamp(Selected + (Direction > 0 ? 1 : -1), 0, std::max(Count, 1) - 1);
  Direction = 0.0f;
  return true;
}

}  // namespace tb
