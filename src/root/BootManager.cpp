/*
 * Loads the next scene in the background and draws its progress on a bar, starting from the bar's
 * original rectangle, which Start must record before the coroutine runs.
 */
#include "root/BootManager.h"

#include "engine/Scene.h"
#include "engine/UI.h"
#include "root/Utils.h"

namespace tb {

void BootManager::Start() {
  if (auto* bar = LoadingBar.Get()) {
    originalRect_ = bar->rect();
    Utils::SetBarRect(0, 1, originalRect_, *bar, true);
  }
  StartCoroutine(LoadSequence());
}

engine::Coroutine BootManager::LoadSequence() {
  auto op = engine::SceneManager::LoadSceneAsync(NextScene);
  // Holds the new scene back until the loop sees progress of at least 0.9.
  op->allowSceneActivation = false;
  while (!op->isDone()) {
    if (auto* bar = LoadingBar.Get())
      Utils::SetBarRect(op->progress(), 1, originalRect_, *bar, true);
    if (op->progress() >= 0.9f) op->allowSceneActivation = true;
    co_await engine::NextFrame();
  }
}

}  // namespace tb
