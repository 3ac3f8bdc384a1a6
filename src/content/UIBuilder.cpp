/*
 * Builds UI objects in steps: MakeRect creates an object with its RectTransform, MakePanel and
 * MakeText add a graphic to such an object, and MakeButton adds a Button to a panel with the
 * caption as its child. MakeCanvas makes a root with no parent. Apart from MakeCanvas and
 * MakeRect, the builders return the component they added, and the object is reached through it.
 */
#include "content/UIBuilder.h"

namespace tb::content {

using engine::GameObject;

engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
  auto* go = GameObject::Create(name);
  go->SetLayer(5);  // "UI"
  auto* canvas = go->AddComponent<engine::Canvas>();
  canvas->SetSortingOrder(sortingOrder);
  return go;
}

engine::GameObject* MakeRect(const std::string& name, engine::Transform* parent,
                             engine::Vec2 position, engine::Vec2 size, Anchor anchor) {
  auto* go = GameObject::Create(name, parent);
  auto* rt = go->AddComponent<engine::RectTransform>();
  // Equal anchors keep `size`; where they differ `size` is dropped for a zero delta, so the
  // element spans exactly the area between its anchors.
  rt->SetAnchors(anchor.min, anchor.max);
  rt->SetPivot(anchor.pivot);
  // Stretched elements fill their parent (size is then the margin, usually zero).
  rt->SetSizeDelta(anchor.min == anchor.max ? size : engine::Vec2(0.0f));
  go->transform().SetLocalPosition({position.x, position.y, 0});
  return go;
}

engine::Image* MakePanel(const std::string& name, engine::Transform* parent,
                         engine::Vec2 position, engine::Vec2 size, engine::Color color,
                         Anchor anchor) {
  auto* img = MakeRect(name, parent, position, size, anchor)->AddComponent<engine::Image>();
  img->SetColor(color);
  return img;
}

engine::Text* MakeText(const std::string& name, engine::Transform* parent,
                       const std::string& text, engine::Vec2 position, engine::Vec2 size,
                       float fontSize, engine::Color color, engine::TextAnchor align, bool bold,
                       Anchor anchor) {
  auto* t = MakeRect(name, parent, position, size, anchor)->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->SetColor(color);
  t->alignment = align;
  t->bold = bold;
  return t;
}

engine::Button* MakeButton(const std::string& name, engine::Transform* parent,
                           const std::string& caption, engine::Vec2 position, engine::Vec2 size,
                           engine::Color color, std::function<void()> onClick, Anchor anchor,
                           float fontSize) {
  engine::Image* bg = MakePanel(name, parent, position, size, color, anchor);
  auto* button = bg->gameObject().AddComponent<engine::Button>();
  button->SetTargetGraphic(bg);
  // An empty function is not registered, since calling one throws std::bad_function_call.
  if (onClick) button->onClick.AddListener(std::move(onClick));
  if (!caption.empty()) {
    // The stretch anchor makes the caption follow the panel's rectangle; the `size` passed here
    // has no effect with it.
    MakeText("Caption", &bg->transform(), caption, {0, 0}, size, fontSize, engine::Color::White(),
             engine::TextAnchor::MiddleCenter, true, Anchor::Stretch());
  }
  return button;
}

}  // namespace tb::content
