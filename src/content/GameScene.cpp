/*
 * Builds the scene for one round: it hangs the cards view and the GameController on the camera
 * object, then lets the HUD, table and template builders fill in the controller. Two
 * function-local statics carry settings in from outside, an optional powerup schedule and an
 * optional bot. They outlive a single scene, so a setting applies to later builds until it is
 * replaced. With a bot, a finished round's summary is parked in the shared setup, and
 * ReportSettlement later joins it with the settlement into one JSON line for the listener.
 */
#include "content/GameScene.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "cards/GameCardsView.h"
#include "catalogue/CollectionItemsManager.h"
#include "content/CardTemplates.h"
#include "content/GameHud.h"
#include "content/GoldMineTemplates.h"
#include "content/MiniGameHud.h"
#include "content/PowerupMeterHud.h"
#include "content/PowerupSchedule.h"
#include "content/PowerupTemplates.h"
#include "content/Scenes.h"
#include "content/Stages.h"
#include "content/TableTemplates.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "root/Rarevu.h"
#include "round/AutoPlayer.h"
#include "round/GameController.h"
#include "round/RoundIntroState.h"
#include "round/RoundOverController.h"

namespace tb::content {

using engine::GameObject;

namespace {
struct AutoPlaySetup {
  std::shared_ptr<engine::ScriptedInput> input;
  std::function<void(const RoundSummary&)> onRound;
  std::function<void(const std::string&)> onSettled;
  // The last finished round, waiting for its settlement.
  std::optional<RoundSummary> pending;
};
AutoPlaySetup& AutoPlayConfig() {
  static AutoPlaySetup setup;
  return setup;
}
// ePowerup::None is the off state: BuildGameScene then makes no schedule object and ignores the
// other two fields.
struct ScheduleSetup {
  ePowerup powerup = ePowerup::None;
  float at = 0;
  bool giveOne = false;
};
ScheduleSetup& ScheduleConfig() {
  static ScheduleSetup setup;
  return setup;
}
}  // namespace

void SetScheduledPowerup(ePowerup powerup, float at, bool giveOne) {
  ScheduleConfig() = {powerup, at, giveOne};
}

void SetAutoPlay(std::shared_ptr<engine::ScriptedInput> input,
                 std::function<void(const RoundSummary&)> onRound,
                 std::function<void(const std::string& line)> onSettled) {
  // Replaces the whole setup, so a summary still waiting from before is dropped and can't be
  // joined with a later settlement.
  AutoPlayConfig() = {std::move(input), std::move(onRound), std::move(onSettled), std::nullopt};
}

std::shared_ptr<engine::ScriptedInput> AutoPlayInput() { return AutoPlayConfig().input; }

std::string SettledRoundJson(const RoundSummary* round, const SettlementReport& r) {
  // The ordered type keeps insertion order, so the round's own fields come first and the
  // settlement's follow. With a null round the line holds the settlement alone.
  nlohmann::ordered_json line =
      round ? nlohmann::ordered_json::parse(round->ToJson()) : nlohmann::ordered_json::object();
  line["creditsBefore"] = r.creditsBefore;
  line["creditsAfter"] = r.creditsAfter;
  line["levelBefore"] = r.levelBefore;
  line["levelAfter"] = r.levelAfter;
  line["xpAfter"] = r.xpAfter;
  line["xpAwarded"] = r.xpAwarded;
  line["coinsBefore"] = r.coinsBefore;
  line["coinsAfter"] = r.coinsAfter;
  line["secondChanceBought"] = r.secondChanceBought;
  line["itemsAwarded"] = r.itemsAwarded;
  line["achievementsAwarded"] = r.achievementsAwarded;
  line["dialogs"] = r.dialogs;
  return line.dump();
}

void ReportSettlement(const SettlementReport& report) {
  AutoPlaySetup& bot = AutoPlayConfig();
  if (!bot.input || !bot.onSettled) return;
  // Has to come before the reset, since the pointer leads into pending. Clearing it afterwards
  // keeps a second settlement from repeating the same round.
  const std::string line = SettledRoundJson(bot.pending ? &*bot.pending : nullptr, report);
  bot.pending.reset();
  // The line tells that the round is saved: make sure it is on disk.
  if (Rarevu* root = Rarevu::TryInstance()) root->FlushSaves();
  bot.onSettled(line);
}

void BuildGameScene() {
  CreatePersistentObjects();
  auto* cameraObject = GameObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  SetUpTableCamera(*cameraObject);
  auto* view = cameraObject->AddComponent<GameCardsView>();
  auto* gc = cameraObject->AddComponent<GameController>();
  gc->StagePrefabs = BuiltInStagePrefabs();
  // The calls below dereference gc->UICanvas, so it must be set by the time this one returns.
  BuildGameHud(*gc);
  BuildCardTable(*cameraObject, *gc, *view, *gc->UICanvas.Get());
  FillPowerupTemplates(*gc);
  FillGoldMineTemplates(*gc);
  BuildMiniGameHud(*gc, *gc->UICanvas.Get());
  BuildTsunamiAnim(*gc, *gc->UICanvas.Get());
  BuildPowerupMeter(*gc, *gc->UICanvas.Get());

  engine::Handle<PowerupSchedule> scheduled;
  if (const ScheduleSetup& s = ScheduleConfig(); s.powerup != ePowerup::None) {
    auto* schedule = GameObject::Create("PowerupSchedule")->AddComponent<PowerupSchedule>();
    schedule->Powerup = s.powerup;
    schedule->At = s.at;
    schedule->GiveOne = s.giveOne;
    scheduled = schedule;
  }
  if (const AutoPlaySetup& bot = AutoPlayConfig(); bot.input) {
    auto* player = GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
    player->Input = bot.input;
    player->OnRoundFinished = [](const RoundSummary& s) {
      // Looks the setup up again when the round ends, so callbacks replaced during the round are
      // the ones that hear of it.
      AutoPlaySetup& setup = AutoPlayConfig();
      setup.pending = s;
      if (setup.onRound) setup.onRound(s);
    };
    if (scheduled) {
      // The bot holds its powerups back until the schedule is done. A schedule object that no
      // longer exists counts as done, so it can't block the bot for good.
      player->MayUsePowerups = [scheduled] {
        const PowerupSchedule* p = scheduled.Get();
        return !p || p->Done();
      };
    }
  }
  // Last: what the intro deals and drops is newer than the rest of the scene, as it was when the
  // intro built it.
  RoundIntroState::PrebuildStage(*gc);
  RoundIntroState::PrebuildMessages(*gc);
  view->PrebuildCards(RoundIntroState::CardCount);
  FillIntroPools(*gc, RoundIntroState::CardCount);
  // The collection table is made on its first use, which would be the shadow card's frame.
  CollectionItemsManager::CollectionItems();
}

}  // namespace tb::content
