#pragma once
// PageSwipe: the hub screens' pointer and keyboard rule for pages of ten slots. A press and
// release less than MinSwipe pixels apart sideways is a tap; farther, a swipe that turns the
// page (right: back, left: on). The first touch counts, else the primary mouse button. The
// keyboard moves a focus over the slots (two rows of five): Left and Right step through the
// slots and on to the next page, Up and Down change row, Enter opens the focused slot.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/GameObject.h"
#include "engine/MathTypes.h"

namespace tb {

class PageSwipe {
 public:
  static constexpr float MinSwipe = 20.0f;
  static constexpr int SlotsPerPage = 10;
  static constexpr int SlotsPerRow = 5;

  enum class eGesture { None, Tap, PageBack, PageOn };

  // Reads this frame's pointer. `blocked`: a panel is over the page, so a press is not taken.
  eGesture Poll(bool blocked);
  // The pointer's press and release of this frame are not the page's: a panel's button took
  // them (it may have closed the panel, so the page would otherwise see a tap).
  void IgnoreThisFrame();
  // Where the tap was released (pixels).
  engine::Vec2 TapPosition() const { return _TapPos; }
  // What a sideways drag of `dx` pixels means.
  static eGesture Classify(float dx);

  // ---- Keyboard focus
  enum class eKey { None, Left, Right, Up, Down, Enter, Escape };
  // This frame's key, if one of ours went down.
  static eKey PollKey();
  // Moves the focus by `key` on page `page` of `pages`; returns the page to show (it may change).
  int MoveFocus(eKey key, int page, int pages);
  int Focus() const { return _Focus; }
  void SetFocus(int slot) { _Focus = slot; }
  // Moves `marker` under the focused one of the page's `slots` (either may be gone).
  void PlaceMarker(engine::GameObject* marker,
                   const std::array<engine::Handle<engine::GameObject>, SlotsPerPage>& slots) const;

 private:
  engine::Vec2 _TouchStartPos{0.0f};
  engine::Vec2 _TapPos{0.0f};
  bool _TouchValid = false;
  int _Focus = 0;
  int64_t ignoredFrame_ = -1;
};

}  // namespace tb
