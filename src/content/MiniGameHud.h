#pragma once
// The HUD of the two mini games of a round, over the "Game" scene's HUD canvas: the gold mine's
// intro text, clock and coin tally, and the bonus round's title, clock and coin tally. Both
// tallies count up to what the mini game has paid so far.

namespace engine {
class GameObject;
}

namespace tb {
class GameController;
}

namespace tb::content {

// Builds the pieces under `uiCanvas` (hidden) and fills GoldMineIntroText, GoldMineTimer,
// GoldMineTimeLeftText, BonusRoundMessage, BonusTimeLeft and BonusTimeLeftText.
void BuildMiniGameHud(GameController& controller, engine::GameObject& uiCanvas);

}  // namespace tb::content
