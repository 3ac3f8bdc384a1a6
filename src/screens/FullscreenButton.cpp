/*
 * Polls the pointer and, on a press inside this object's own rectangle, asks the platform for the
 * opposite of its current mode.
 */
#include "screens/FullscreenButton.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/UI.h"

namespace tb {

bool FullscreenButton::Toggle() {
  engine::Engine* e = engine::Engine::TryCurrent();
  engine::Platform* p = e ? e->platform() : nullptr;
  // Without a running engine there is no platform, which counts as having no full-screen mode.
  if (!p || !p->hasFullscreen()) return false;
  p->SetFullscreen(!p->fullscreen());
  engine::Log::Info("Fullscreen");
  return true;
}

void FullscreenButton::Update() {
  if (!engine::Input::PointerDown()) return;
  const auto* rect = gameObject().GetComponent<engine::RectTransform>();
  if (rect && rect->ContainsScreenPoint(engine::Input::PointerPosition())) Toggle();
}

}  // namespace tb
