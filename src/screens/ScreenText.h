#pragma once
// Small setters the screens use on their scene references (an empty reference is skipped).

#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace tb::screens {

inline void SetText(const engine::Handle<engine::Text>& text, const std::string& value) {
  if (engine::Text* t = text.Get()) t->text = value;
}

inline void ShowObject(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace tb::screens
