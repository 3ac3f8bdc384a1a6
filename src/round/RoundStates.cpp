/*
 * Looks for the round's controller on the main camera's object first and searches the scene's
 * objects only when that fails.
 */
#include "round/RoundStates.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "round/GameController.h"

namespace tb {

GameController* FindGameController() {
  if (engine::Camera* cam = engine::Camera::Main()) {
    if (auto* gc = cam->gameObject().GetComponent<GameController>()) return gc;
  }
  return engine::FindObjectOfType<GameController>();
}

}  // namespace tb
