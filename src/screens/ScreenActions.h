#pragma once
// What every front-end screen does the same way.

#include "engine/GameObject.h"
#include "round/AudioManager.h"

namespace tb::ui {

inline void ButtonSound() { AudioManager::Instance().PlaySound(AudioManager::SFX_BUTTON_PRESS); }

inline void SetActive(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

inline void SetActive(const engine::Handle<engine::GameObject>& h, bool on) {
  SetActive(h.Get(), on);
}

}  // namespace tb::ui
