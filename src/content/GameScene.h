#pragma once
// The "Game" scene: the room's stage, the card table, the cannon and the HUD around one round.

#include <functional>
#include <memory>
#include <string>

namespace engine {
class ScriptedInput;
}

namespace tb {
struct RoundSummary;
struct SettlementReport;
}  // namespace tb

namespace tb::content {

void BuildGameScene();

// Makes every following round play itself: the bot taps through `input` in the "Game" scene,
// answers the reward dialogs of "RoundOver" and presses PLAY in "MainMenu". `onRound` hears of
// each finished round when its "Game" scene ends; `onSettled` gets the round's one-line JSON
// summary, settlement included, once the settlement has saved. An empty `input` turns the bot off
// again.
void SetAutoPlay(std::shared_ptr<engine::ScriptedInput> input,
                 std::function<void(const RoundSummary&)> onRound,
                 std::function<void(const std::string& line)> onSettled = {});

// The bot's input while it plays; empty otherwise.
std::shared_ptr<engine::ScriptedInput> AutoPlayInput();

// Completes the summary of the round just settled and passes it to `onSettled`.
void ReportSettlement(const SettlementReport& report);

// The one-line JSON summary of a round and its settlement.
std::string SettledRoundJson(const RoundSummary* round, const SettlementReport& report);

}  // namespace tb::content
