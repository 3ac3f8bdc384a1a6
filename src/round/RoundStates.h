#pragma once
// Shared lookups of the round states.

namespace tb {

class GameController;

// The controller on the scene's main camera, or nullptr.
GameController* FindGameController();

}  // namespace tb
