#pragma once
// The "Game" scene: the room's stage, the card table, the cannon and the HUD around one round.

#include <functional>
#include <memory>

namespace engine {
class ScriptedInput;
}

namespace tb {
struct RoundSummary;
}

namespace tb::content {

void BuildGameScene();

// Makes every following "Game" scene play itself: the bot taps through `input` and reports each
// finished round. An empty `input` turns the bot off again.
void SetAutoPlay(std::shared_ptr<engine::ScriptedInput> input,
                 std::function<void(const RoundSummary&)> onRound);

}  // namespace tb::content
