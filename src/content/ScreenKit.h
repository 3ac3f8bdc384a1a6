#pragma once
// The painted widgets the screens and dialogs are built from: images of a sprite, framed panels,
// texts with a drop shadow, glossy buttons and modal windows over a dimmed screen.

#include <functional>
#include <memory>
#include <string>

#include "content/UIBuilder.h"
#include "engine/MathTypes.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
struct Sprite;
class Texture;
}  // namespace engine

namespace tb::content {

// An image of `sprite` (aspect kept) that the pointer passes through.
engine::Image* SpriteImage(const std::string& name, engine::Transform* parent,
                           std::shared_ptr<engine::Sprite> sprite, engine::Vec2 pos,
                           engine::Vec2 size);
// A rounded panel with a gradient from `top` to `bottom` and a rim (art::PanelSprite).
engine::Image* Panel(const std::string& name, engine::Transform* parent, engine::Vec2 pos,
                     engine::Vec2 size, float radius, float border, engine::Color top,
                     engine::Color bottom, engine::Color rim);
// A bold text with a soft drop shadow behind it (the shadow follows when the text is static).
engine::Text* Label(const std::string& name, engine::Transform* parent, const std::string& text,
                    engine::Vec2 pos, engine::Vec2 size, float font, engine::Color colour,
                    bool shadow = true,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
engine::Button* GlossyButton(const std::string& name, engine::Transform* parent,
                             const std::string& caption, engine::Vec2 pos, engine::Vec2 size,
                             engine::Color colour, std::function<void()> onClick);

// A modal window: a stretched object (what shows and hides; the dim layer under the frame takes
// the pointer, so nothing under it can be pressed) with a framed body and a title ribbon.
struct Modal {
  engine::GameObject* window = nullptr;
  engine::Transform* body = nullptr;
  engine::Vec2 size;
};
Modal MakeModal(const std::string& name, engine::Transform* parent, const std::string& title,
                engine::Vec2 size, engine::Color top, engine::Color bottom, engine::Color ribbon);

// A text that stays on one line and shrinks to fit its rect (counters with big numbers).
engine::Text* Counter(const std::string& name, engine::Transform* parent, engine::Vec2 pos,
                      engine::Vec2 size, float font, engine::Color colour,
                      engine::TextAnchor align = engine::TextAnchor::MiddleLeft,
                      Anchor anchor = Anchor::Center());

// The shadow-card camera of the item pictures: draws layer 8 into `picture`, out of the main
// camera's sight; models attached to it in front of it show in the picture.
engine::GameObject* MakeShadowCardCamera(const std::shared_ptr<engine::Texture>& picture,
                                         float fieldOfView);

}  // namespace tb::content
