#pragma once
// CarouselScroll: a strip of equally spaced positions that moves one position per swipe or arrow
// press at a constant speed. The main menu's game modes and the stage select's rooms both scroll
// this way. A swipe is a press whose horizontal travel is more than `MinSwipe` pixels; a press
// that ends nearer is left to the buttons under it.

#include "engine/MathTypes.h"

namespace tb {

class CarouselScroll {
 public:
  // Minimum horizontal travel of a swipe, in screen pixels.
  static constexpr float MinSwipe = 20.0f;

  int Count = 1;            // positions; at least one
  int Selected = 0;         // position in view
  float Spacing = 1000.0f;  // canvas units between positions
  float Speed = 3000.0f;    // canvas units per second
  float Scroll = 0.0f;      // current scroll; the strip sits at local x = -Scroll
  float Direction = 0.0f;   // -1, 0 (idle) or +1
  float Target = 0.0f;      // where the running scroll stops
  engine::Vec2 TouchStart{0.0f};
  bool TouchValid = false;

  bool IsScrolling() const { return Direction != 0.0f; }
  // Puts the strip on `selected` at once (clamped), idle.
  void JumpTo(int selected);
  // Starts a scroll one position back / forward unless one is running or the end is reached.
  // True when a scroll started.
  bool StartBackward();
  bool StartForward();
  // Decides on a press's horizontal travel: more than MinSwipe to the right scrolls back, to the
  // left forward. Clears TouchValid in every case.
  void SwipeDecision(float dx);
  // Reads the primary touch (else the mouse) while idle: records a press, decides on its release.
  void ReadPointer();
  // The travel of the pointer since the press began (0 without a valid press).
  float PointerTravel() const;
  // Advances a running scroll by `dt` seconds. True in the frame it arrives: the scroll lands on
  // the target and Selected moves one step in its direction.
  bool Advance(float dt);

  bool HasPrevious() const { return Selected > 0; }
  bool HasNext() const { return Selected < Count - 1; }
};

}  // namespace tb
