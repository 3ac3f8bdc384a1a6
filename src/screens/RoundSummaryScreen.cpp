/*
 * Writes the round's tally into one text when the screen starts, then arms a timed call to the
 * same method the button uses. A flag lets only the first of the two go through.
 */
#include "screens/RoundSummaryScreen.h"

#include <string>

#include "engine/UI.h"
#include "root/Rarevu.h"

namespace tb {

void RoundSummaryScreen::Start() {
  const RoundData& t = Rarevu::Instance().RoundData();
  if (auto* text = SummaryText.Get()) {
    text->text = "Bingos " + std::to_string(t.Bingos) + "     Blackouts " +
                 std::to_string(t.Blackouts) + "\nCoins " + std::to_string(t.Coins) +
                 "     Stars " + std::to_string(t.Stars) + "     Chests " +
                 std::to_string(t.Chests) + "\nExperience " + std::to_string(t.XP) +
                 "     Balls called " + std::to_string(t.CalledBalls);
  }
  Invoke([this] { StartNextRound(); }, kWait);
}

void RoundSummaryScreen::StartNextRound() {
  if (started_) return;
  // Set before the callback runs, so a timer that fires after a press cannot start a second round.
  started_ = true;
  if (NextRound) NextRound();
}

}  // namespace tb
