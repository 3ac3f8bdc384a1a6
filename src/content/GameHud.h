#pragma once
// The HUD of the "Game" scene: clock, counters, bonus letters, skip button, messages, pause
// and quit, laid out in the 1920x1080 reference units for a 16:9 screen.

namespace tb {
class GameController;
}

namespace tb::content {

// Builds the HUD canvas and wires the controller's HUD references and button callbacks.
void BuildGameHud(GameController& gc);

}  // namespace tb::content
