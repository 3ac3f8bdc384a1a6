#include "round/MenuAutoPlayer.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace tb {

void MenuAutoPlayer::Update() {
  waited_ += engine::Time::deltaTime();
  if (waited_ < kPressAfter) return;
  // Pressed again every second until the round's scene replaces the menu.
  waited_ = 0.0f;
  engine::GameObject* button = PlayButton.Get();
  auto* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
  if (rect && Input) Input->TapNextFrame(rect->screenPosition());
}

}  // namespace tb
