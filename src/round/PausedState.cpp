/*
 * Entering loads the main menu scene and drops the callback, so whoever waits on it hears nothing;
 * the other transitions throw NotImplementedError, and so does running the state.
 */
#include "round/PausedState.h"

#include "engine/Scene.h"

namespace tb {

void PausedState::Enter(Callback /*OnEntered*/) { engine::SceneManager::LoadScene("MainMenu"); }

void PausedState::Exit(Callback) { throw NotImplementedError("Paused cannot be exited"); }

void PausedState::Paused(Callback) { throw NotImplementedError("Paused cannot be paused"); }

void PausedState::Resumed(Callback) { throw NotImplementedError("Paused cannot be resumed"); }

void PausedState::Running() { throw NotImplementedError("Paused does not run"); }

}  // namespace tb
