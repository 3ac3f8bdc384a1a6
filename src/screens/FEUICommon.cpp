/*
 * Copies the player's stats into the header's texts and bars, and handles the presses of its
 * buttons. Start records the bars' full rects and draws everything once. Update then redraws
 * experience, level and timer each frame, but the currency texts only when Dirty is set, and
 * DrawCurrencies clears that flag. The free-credit wait is not counted down anywhere: it is worked
 * out from LastFreeCreditsTime and the current time, so it goes on across screens and between
 * runs.
 */
#include "screens/FEUICommon.h"

#include <algorithm>

#include "catalogue/CurrencyManager.h"
#include "catalogue/LevelManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/Utils.h"
#include "round/AudioManager.h"
#include "round/PausePanel.h"
#include "screens/InventoryController.h"
#include "screens/ScreenActions.h"
#include "screens/ScreenText.h"

namespace tb {

namespace {

// An unset bar gives an empty rect, which does no harm because the draw methods skip a bar they
// cannot resolve.
engine::Rect RectOf(const engine::Handle<engine::RectTransform>& bar) {
  engine::RectTransform* rt = bar.Get();
  return rt ? rt->rect() : engine::Rect{};
}

}  // namespace

void FEUICommon::Start() {
  // Both rects must be taken before the first draw resizes the bars, as each later redraw is
  // worked out from these full sizes.
  _OriginalXPBarRect = RectOf(XPBar);
  _OriginalCreditTimerBarRect = RectOf(CreditTimerBar);
  DrawXP();
  DrawLevel();
  DrawCurrencies();
  DrawTimer();
  // Written once here and not by Update, so this text keeps its value until the screen starts
  // again.
  screens::SetText(
      CollectionCreditsText,
      std::to_string(CurrencyManager::GetCreditBonus(Rarevu::Instance().GameData().Stats)));
}

void FEUICommon::Update() {
  DrawXP();
  DrawLevel();
  DrawTimer();
  if (Dirty) DrawCurrencies();
}

void FEUICommon::DrawXP() {
  const GameData::GameStats& stats = Rarevu::Instance().GameData().Stats;
  const int32_t need = LevelManager::GetXPToNextLevel(stats.Level);
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  // With 130 XP and 100 needed the bar is drawn at 100, simply full, while the text still reads
  // 130/100.
  const float xp = static_cast<float>(std::clamp(stats.XP, 0, std::max(need, 0)));
  if (engine::RectTransform* bar = XPBar.Get())
    Utils::SetBarRect(xp, static_cast<float>(need), _OriginalXPBarRect, *bar, true);
  screens::SetText(XPText, std::to_string(stats.XP) + "/" + std::to_string(need));
}

void FEUICommon::DrawLevel() {
  screens::SetText(LevelText, std::to_string(Rarevu::Instance().GameData().Stats.Level));
}

void FEUICommon::DrawCurrencies() {
  Dirty = false;
  const GameData::GameStats& stats = Rarevu::Instance().GameData().Stats;
  const int32_t basic = stats.CountOwnedPowerups(ePowerupType::Basic);
  const int32_t elite = stats.CountOwnedPowerups(ePowerupType::Elite);
  screens::SetText(CreditsText, std::to_string(stats.Credits));
  screens::SetText(CoinsText, std::to_string(stats.Coins));
  screens::SetText(BasicPowerupsText, std::to_string(basic));
  screens::SetText(ElitePowerupsText, std::to_string(elite));
  // The comparison is strict: 9 credits show the marker and 10 hide it.
  screens::ShowObject(RunningLowCredits, stats.Credits < RunningLowBelow);
  screens::ShowObject(RunningLowStandard, basic < RunningLowBelow);
  screens::ShowObject(RunningLowElite, elite < RunningLowBelow);
}

double FEUICommon::FreeCreditsElapsed(const GameData& data, const DateTime& now) {
  const double elapsed = now.SecondsSince(data.LastFreeCreditsTime);
  // Four hours after a collection, 14400 seconds, count as 10800, so the bar and the time left
  // stop at the end of the wait.
  return std::clamp(elapsed, 0.0, FreeCreditsSeconds);
}

std::string FEUICommon::TimerText(double elapsed) {
  // For example, 9000 seconds into the wait leave 1800, shown as half an hour.
  return Utils::TimeToHMSString(static_cast<float>(FreeCreditsSeconds - elapsed), false);
}

// Besides drawing, this can rewrite LastFreeCreditsTime in the game data. The clamp in
// FreeCreditsElapsed alone would show 0 but leave the stored time in the future.
void FEUICommon::DrawTimer() {
  Rarevu& root = Rarevu::Instance();
  GameData& data = root.GameData();
  const DateTime now = root.Now();
  // A clock set back would hold the timer for as long as it was set back: the wait restarts.
  if (data.LastFreeCreditsTime.Ticks() > now.Ticks()) data.LastFreeCreditsTime = now;
  const double elapsed = FreeCreditsElapsed(data, now);
  if (engine::RectTransform* bar = CreditTimerBar.Get()) {
    Utils::SetBarRect(static_cast<float>(elapsed), static_cast<float>(FreeCreditsSeconds),
                      _OriginalCreditTimerBarRect, *bar, true);
  }
  screens::SetText(CreditTimerText, TimerText(elapsed));
  // Once shown it stays until pressed.
  if (elapsed >= FreeCreditsSeconds) screens::ShowObject(CollectCreditsButton, true);
}

// Does not check the wait; that is up to the caller. The bonus is computed once, before the stats
// change, so both totals grow by the same amount, and the timer is restarted before saving so that
// the save holds the payment and the new wait together.
int32_t FEUICommon::CollectFreeCredits() {
  Rarevu& root = Rarevu::Instance();
  GameData& data = root.GameData();
  const int32_t bonus = CurrencyManager::GetCreditBonus(data.Stats);
  data.Stats.Credits += bonus;
  data.Stats.TotalCredits += bonus;
  data.LastFreeCreditsTime = root.Now();
  root.SaveGame(true);
  return bonus;
}

void FEUICommon::CollectCreditsPressed() {
  Rarevu& root = Rarevu::Instance();
  // The button shows only once the wait is over; a press that gets through early pays nothing.
  if (FreeCreditsElapsed(root.GameData(), root.Now()) < FreeCreditsSeconds) return;
  AudioManager::Instance().PlaySound(AudioManager::SFX_BONUS_CREDIT_COLLECTED);
  // The button is hidden and the timer restarted before DrawTimer runs. Were DrawTimer called
  // first, the wait would still count as over and it would show the button again.
  screens::ShowObject(CollectCreditsButton, false);
  CollectFreeCredits();
  DrawCurrencies();
  DrawTimer();
}

// On other screens the request has to survive a scene load, so the way back and the panel to open
// are left in static fields before loading. On the inventory screen itself the panel is opened
// directly, without a reload.
void FEUICommon::OpenStore(const char* which) {
  ui::ButtonSound();
  if (CurrentScreen != "inventory") {
    tb::InventoryController::PreviousScreen = CurrentScreen;
    tb::InventoryController::EntryDialog = which;
    engine::SceneManager::LoadScene("Inventory");
    return;
  }
  if (tb::InventoryController* inventory = InventoryController.Get()) inventory->ShowDialog(which);
}

void FEUICommon::CreditsButtonPressed() { OpenStore("credits"); }
void FEUICommon::StandardPowerupsButtonPressed() { OpenStore("standard"); }
void FEUICommon::ElitePowerupsButtonPressed() { OpenStore("elite"); }

void FEUICommon::SettingsButtonPressed() {
  ui::ButtonSound();
  engine::GameObject* dialog = SettingsDialog.Get();
  if (!dialog) return;
  // The panel is looked for by its type among the dialog's components, and the first match is
  // opened through Show. A dialog without one is just activated.
  for (const auto& component : dialog->components()) {
    if (auto* panel = dynamic_cast<PausePanel*>(component.get())) {
      panel->Show();
      return;
    }
  }
  dialog->SetActive(true);
}

}  // namespace tb
