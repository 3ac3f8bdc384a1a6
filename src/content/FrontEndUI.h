#pragma once
// The front-end screens' look: the night backdrop, big rounded buttons that sink when pressed,
// the keyboard focus frame, the options panel, and the band at the top of every screen that the
// header bar takes.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "content/UIBuilder.h"
#include "engine/MathTypes.h"

namespace engine {
class Button;
class GameObject;
class Image;
struct Sprite;
class Text;
class Transform;
}  // namespace engine

namespace tb {
class KeyboardNavigator;
class OptionsMenuController;
}  // namespace tb

namespace tb::content {

// Canvas units at the top of every front-end screen kept free for the header bar.
inline constexpr float kHeaderBand = 140.0f;

// A white rounded rectangle of `size` canvas units (corner `radius`), tinted by the image colour;
// painted once per size and kept. With `lip`, shaded like a button with a darker bottom edge.
std::shared_ptr<engine::Sprite> RoundedSprite(engine::Vec2 size, float radius, bool lip = false);

// A screen's camera (tagged MainCamera) over an empty world, and its canvas with the backdrop.
engine::GameObject* MakeScreenCamera(const std::string& name);
engine::GameObject* MakeScreenCanvas(const std::string& name, int sortingOrder = 0,
                                     bool backdrop = true);

// A big rounded button with a caption, press feedback and a place in `nav` (when given).
engine::Button* MakeBigButton(const std::string& name, engine::Transform* parent,
                              const std::string& caption, engine::Vec2 position, engine::Vec2 size,
                              engine::Color color, std::function<void()> onClick,
                              KeyboardNavigator* nav, Anchor anchor = Anchor::Center(),
                              float fontSize = 48.0f);
// A rounded panel (no button).
engine::Image* MakeRoundedPanel(const std::string& name, engine::Transform* parent,
                                engine::Vec2 position, engine::Vec2 size, engine::Color color,
                                Anchor anchor = Anchor::Center(), float radius = 36.0f);
// An outlined label that stays on one line.
engine::Text* MakeLabel(const std::string& name, engine::Transform* parent, const std::string& text,
                        engine::Vec2 position, engine::Vec2 size, float fontSize,
                        engine::Color color, Anchor anchor = Anchor::Center());

// A navigator on `owner` with its focus frame, the last child of `frameParent` (drawn on top).
KeyboardNavigator* MakeNavigator(engine::GameObject& owner, engine::Transform& frameParent);
// Gives `nav` every button under `root` it does not have yet, in tree order; buttons under an
// object with a navigator of its own (a dialog) are left to that one.
void AddButtonsUnder(KeyboardNavigator& nav, engine::Transform& root);
// The same for a whole screen: a navigator on `canvas` for its buttons, and one on each dialog
// (each child of `dialogCanvases` with buttons) for the dialog's own; Esc presses a dialog's
// "CloseButton" or "CancelButton".
KeyboardNavigator* NavigateScreen(engine::GameObject& canvas,
                                  std::initializer_list<engine::GameObject*> dialogCanvases);

// The dim behind a dialog.
inline const engine::Color kDim{0, 0, 0, 0.72f};
engine::GameObject* Hidden(engine::GameObject* o);
// A full-screen sweep from colour `a` (bottom) to `b`.
std::shared_ptr<engine::Sprite> SweepSprite(engine::Color a, engine::Color b);
// BACK at the bottom-left corner of the screen.
engine::Button* MakeBackButton(engine::Transform* canvas, KeyboardNavigator* nav,
                               std::function<void()> onClick);

// The options panel (hidden) over everything else of `canvas`.
OptionsMenuController* BuildOptionsPanel(engine::GameObject& canvas);

}  // namespace tb::content
