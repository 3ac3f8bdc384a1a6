#pragma once
// KeyboardNavigator: every button of a screen or panel within reach of the keyboard. The arrow
// keys move a visible focus frame to the nearest button in that direction, Enter (or Space)
// presses the focused one. Of several navigators, only the one enabled last (the panel or
// overlay on top) takes the keys. The focus shows from the first key press on, so a player who
// only uses the pointer never sees it.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {
class Button;
class RectTransform;
}  // namespace engine

namespace tb {

class KeyboardNavigator : public engine::Behaviour {
 public:
  KeyboardNavigator();
  ~KeyboardNavigator() override;
  KeyboardNavigator(const KeyboardNavigator&) = delete;
  KeyboardNavigator& operator=(const KeyboardNavigator&) = delete;

  std::vector<engine::Handle<engine::Button>> Buttons;
  // The frame drawn around the focused button: an element directly under a root canvas.
  engine::Handle<engine::RectTransform> FocusFrame;
  // Button focused by the first arrow key (index into Buttons).
  int DefaultFocus = 0;
  // Pressed by Esc while this navigator is on top: a dialog's close, cancel or guest button.
  engine::Handle<engine::Button> CancelButton;

  engine::Button* Focused() const;
  int FocusedIndex() const { return focused_; }
  // Focuses Buttons[index] (shown at once); out-of-range indexes are ignored.
  void SetFocus(int index);
  // Moves the focus to the nearest reachable button (interactable, its centre on screen) in
  // `direction` (screen axes). False when there is none.
  bool MoveFocus(engine::Vec2 direction);
  // True while this navigator takes the keys (active, and enabled after every other active one).
  bool IsTop() const;
  // True when some navigator enabled after `other` is active: an overlay is over it.
  static bool IsCovered(const KeyboardNavigator* other);
  // Esc of this frame has been acted on (a dialog closed, an overlay left): nothing else may
  // act on it again, or one key press would close a dialog and leave its screen too.
  static void TakeEscape();
  static bool EscapeTaken();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  bool Reachable(int index) const;
  int focused_ = -1;
  bool shown_ = false;
  uint64_t order_ = 0;
};

}  // namespace tb
