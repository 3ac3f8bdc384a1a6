#pragma once
// Small builders for the screens' UI trees: canvases, panels, texts and buttons laid out in the
// 1920x1080 reference units.

#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/MathTypes.h"
#include "engine/UI.h"

namespace tb::content {

struct Anchor {
  engine::Vec2 min{0.5f, 0.5f};
  engine::Vec2 max{0.5f, 0.5f};
  engine::Vec2 pivot{0.5f, 0.5f};
  static Anchor Center() { return {}; }
  static Anchor Stretch() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}}; }
  static Anchor TopLeft() { return {{0, 1}, {0, 1}, {0, 1}}; }
  static Anchor TopRight() { return {{1, 1}, {1, 1}, {1, 1}}; }
  static Anchor TopCenter() { return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}}; }
  static Anchor BottomLeft() { return {{0, 0}, {0, 0}, {0, 0}}; }
  static Anchor BottomRight() { return {{1, 0}, {1, 0}, {1, 0}}; }
  static Anchor BottomCenter() { return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}}; }
};

engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0);
// An element with a RectTransform at `position` (anchored, canvas units) of `size`.
engine::GameObject* MakeRect(const std::string& name, engine::Transform* parent, engine::Vec2 position,
                             engine::Vec2 size, Anchor anchor = Anchor::Center());
engine::Image* MakePanel(const std::string& name, engine::Transform* parent, engine::Vec2 position,
                         engine::Vec2 size, engine::Color color, Anchor anchor = Anchor::Center());
engine::Text* MakeText(const std::string& name, engine::Transform* parent, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, float fontSize,
                       engine::Color color, engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                       bool bold = false, Anchor anchor = Anchor::Center());
// A coloured button with a centred caption; `onClick` runs on release inside.
engine::Button* MakeButton(const std::string& name, engine::Transform* parent,
                           const std::string& caption, engine::Vec2 position, engine::Vec2 size,
                           engine::Color color, std::function<void()> onClick,
                           Anchor anchor = Anchor::Center(), float fontSize = 44.0f);

}  // namespace tb::content
