/*
 * Settles the finished round while the results are on screen. Start notes the record's old
 * figures, fills the table and lets the settlement add the round's totals; RunPipeline then draws
 * one announcement at a time, saves, opens its dialog and polls until it closes. IsVisible is the
 * link between the two sides: the pipeline waits on it and DialogOpen reports it. The report is
 * filled along the way, so its "before" figures have to be read ahead of the first addition and
 * its "after" figures once the settlement has run dry.
 */
#include "round/RoundOverController.h"

#include "catalogue/CollectionItemsManager.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/AchievementDialog.h"
#include "round/AudioManager.h"
#include "round/BlackoutsDialog.h"
#include "round/ChestDialog.h"
#include "round/CollectionItemFoundDialog.h"
#include "round/CollectionItemSetCompleteDialog.h"
#include "round/CreditBonusIncreasedDialog.h"
#include "round/LevelUpDialog.h"
#include "round/MegaBlackoutsDialog.h"
#include "round/SecondChanceDialog.h"
#include "round/UltraBlackoutsDialog.h"

namespace tb {

using Kind = RewardAnnouncement::Kind;

namespace {
// An empty handle is skipped, so a row without its text object does not stop the others from being
// filled.
void SetText(const engine::Handle<engine::Text>& h, const std::string& text) {
  if (auto* t = h.Get()) t->text = text;
}
}  // namespace

// Returns after the first visible dialog, so one key press never answers two. The second-chance
// offer is tested apart because it is declined through NoPressed rather than SkipPressed.
void RoundOverController::Update() {
  if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
  if (tb::SecondChanceDialog* offer = SecondChanceDialog.Get(); offer && offer->Visible) {
    offer->NoPressed();
    return;
  }
  RewardDialog* dialogs[] = {ChestDialog.Get(),
                             CollectionItemFoundDialog.Get(),
                             CollectionItemSetCompleteDialog.Get(),
                             LevelUpDialog.Get(),
                             AchievementDialog.Get(),
                             BlackoutsDialog.Get(),
                             MegaBlackoutsDialog.Get(),
                             UltraBlackoutsDialog.Get()};
  for (RewardDialog* d : dialogs) {
    if (d && d->Visible) {
      d->SkipPressed();
      return;
    }
  }
}

void RoundOverController::Start() {
  Rarevu& root = Rarevu::Instance();
  // A round started without the hub still settles into the player's own record, never into a
  // new one that would replace it on disk.
  root.LoadGame();
  GameData::GameStats& stats = root.GameData().Stats;
  // These have to be read before Begin, which adds the round to the same record; later they would
  // already include it.
  report_.creditsBefore = stats.Credits;
  report_.coinsBefore = stats.Coins;
  report_.levelBefore = stats.Level;
  report_.xpBefore = stats.XP;
  const RoundData& round = root.RoundData();
  // Same doubling as in RoundSettlement::Begin, so the report matches what the record gained: 150
  // XP with Double XP active is reported as 300.
  report_.xpAwarded = round.XP * (round.DoubleXPActive ? 2 : 1);
  FillResults();
  settlement_ = std::make_unique<RoundSettlement>(stats, round, root.CurrentRoom);
  settlement_->Begin();
  root.SaveGame(false);
  // The additions are shown at once: they must be on disk first.
  root.FlushSavesBeforeShowing();
  StartCoroutine(RunPipeline());
}

// Works from the round data alone, not from the player record, so the table does not change with
// the awards that follow. Each row has a count text and a points text.
void RoundOverController::FillResults() {
  results_ = ResultsTable::Compute(Rarevu::Instance().RoundData());
  const ResultsTable& r = results_;
  SetText(PHDAmount, r.PreHintDaubs.Count);
  SetText(PHDAmount2, r.PreHintDaubs.Points);
  SetText(DaubsAmount, r.Daubs.Count);
  SetText(DaubsAmount2, r.Daubs.Points);
  SetText(BingosAmount, r.Bingos.Count);
  SetText(BingosAmount2, r.Bingos.Points);
  SetText(ChestsAmount, r.Chests.Count);
  SetText(ChestsAmount2, r.Chests.Points);
  SetText(BlackoutsAmount, r.Blackouts.Count);
  SetText(BlackoutsAmount2, r.Blackouts.Points);
  SetText(StarsAmount, r.Stars.Count);
  SetText(StarsAmount2, r.Stars.Points);
  SetText(CoinsAmount, r.Coins.Count);
  SetText(CoinsAmount2, r.Coins.Points);
  SetText(MegasUltrasAmount, r.MegasUltras.Count);
  SetText(MegasUltrasAmount2, r.MegasUltras.Points);
  SetText(TotalScoreAmount, std::to_string(r.TotalScore));
}

// Hands the dialog its data before showing it. If the handle is empty nothing opens, IsVisible
// then answers false and the pipeline moves on without waiting; the award itself is already in the
// record.
void RoundOverController::ShowDialog(const RewardAnnouncement& a) {
  AudioManager& audio = AudioManager::Instance();
  switch (a.kind) {
    case Kind::ChestCollectionItem:
      if (auto* d = ChestDialog.Get()) d->ShowWonCollectionItem(a.item);
      break;
    case Kind::ChestCredits:
      if (auto* d = ChestDialog.Get()) d->ShowWonCredits(a.amount, a.chests);
      break;
    case Kind::ChestCoins:
      if (auto* d = ChestDialog.Get()) d->ShowWonCoins(a.amount, a.chests);
      break;
    case Kind::ChestPowerups:
      if (auto* d = ChestDialog.Get()) d->ShowWonPowerups(a.powerup, a.amount);
      break;
    case Kind::CollectionItem:
      audio.PlaySound(AudioManager::SFX_COLLECTION_ITEM_FOUND);
      if (auto* d = CollectionItemFoundDialog.Get()) {
        d->SetCollectionItem(a.item);
        d->Show();
      }
      break;
    case Kind::SecondChance:
      if (auto* d = SecondChanceDialog.Get()) {
        d->CollectionItem = a.item;
        d->Init();
      }
      break;
    case Kind::SetComplete:
      if (auto* d = CollectionItemSetCompleteDialog.Get()) {
        d->SetSetName(a.setName);
        d->Show();
      }
      break;
    case Kind::LevelUp:
      if (auto* d = LevelUpDialog.Get()) {
        d->SetLevel(a.amount);
        d->Show();
      }
      break;
    case Kind::CreditBonus:
      if (auto* d = CreditBonusIncreasedDialog.Get()) d->SetCredits(a.amount);
      break;
    case Kind::Achievement:
      if (auto* d = AchievementDialog.Get()) {
        d->SetAchievement(a.achievement);
        d->ShowWithTrophy();
      }
      break;
    case Kind::Blackouts:
    case Kind::MegaBlackouts:
    case Kind::UltraBlackouts: {
      // The three blackout dialogs are driven through their common base class. The casts give all
      // branches of the conditional one pointer type.
      tb::BlackoutsDialog* d = a.kind == Kind::Blackouts ? BlackoutsDialog.Get()
                               : a.kind == Kind::MegaBlackouts
                                   ? static_cast<tb::BlackoutsDialog*>(MegaBlackoutsDialog.Get())
                                   : static_cast<tb::BlackoutsDialog*>(UltraBlackoutsDialog.Get());
      if (d) {
        d->SetBlackouts(a.count);
        d->SetCredits(a.amount);
        d->Show();
      }
      break;
    }
  }
}

// The four chest kinds share one dialog and therefore one test. An empty handle counts as closed,
// which keeps RunPipeline from waiting on a dialog that is not there.
bool RoundOverController::IsVisible(Kind kind) const {
  switch (kind) {
    case Kind::ChestCollectionItem:
    case Kind::ChestCredits:
    case Kind::ChestCoins:
    case Kind::ChestPowerups:
      return ChestDialog && ChestDialog->Visible;
    case Kind::CollectionItem:
      return CollectionItemFoundDialog && CollectionItemFoundDialog->Visible;
    case Kind::SecondChance:
      return SecondChanceDialog && SecondChanceDialog->Visible;
    case Kind::SetComplete:
      return CollectionItemSetCompleteDialog && CollectionItemSetCompleteDialog->Visible;
    case Kind::LevelUp:
      return LevelUpDialog && LevelUpDialog->Visible;
    case Kind::CreditBonus:
      return CreditBonusIncreasedDialog && CreditBonusIncreasedDialog->Visible;
    case Kind::Achievement:
      return AchievementDialog && AchievementDialog->Visible;
    case Kind::Blackouts:
      return BlackoutsDialog && BlackoutsDialog->Visible;
    case Kind::MegaBlackouts:
      return MegaBlackoutsDialog && MegaBlackoutsDialog->Visible;
    case Kind::UltraBlackouts:
      return UltraBlackoutsDialog && UltraBlackoutsDialog->Visible;
  }
  return false;
}

// Both tests are needed: open_ stays set until the pipeline's next poll, up to kPollTime after the
// player has closed the dialog.
bool RoundOverController::DialogOpen() const { return open_ && IsVisible(*open_); }

engine::Coroutine RoundOverController::RunPipeline() {
  Rarevu& root = Rarevu::Instance();
  // Next has already applied an award to the record when it returns it, so everything in the loop
  // body only saves, reports and shows.
  while (auto a = settlement_->Next()) {
    if (settlement_->LevelledUp()) AudioManager::Instance().PlaySound(AudioManager::SFX_LEVEL_UP);
    // Saved before it is shown: what the player sees awarded is on disk.
    if (a->changedRecord) {
      root.SaveGame(false);
      root.FlushSavesBeforeShowing();
    }
    report_.dialogs.emplace_back(DialogName(a->kind));
    if (a->kind == Kind::ChestCollectionItem || a->kind == Kind::CollectionItem) {
      report_.itemsAwarded.emplace_back(ToString(a->item));
    }
    if (a->kind == Kind::Achievement) {
      report_.achievementsAwarded.emplace_back(ToString(a->achievement));
    }
    // Set before the dialog opens, so DialogOpen is right from the moment it becomes visible.
    open_ = a->kind;
    ShowDialog(*a);
    while (IsVisible(a->kind)) co_await engine::WaitForSeconds(kPollTime);
    open_.reset();
    // The answer must reach the settlement before the next call to Next. Purchased is read only
    // now, after the dialog has closed and the choice is final.
    if (a->kind == Kind::SecondChance) {
      const bool bought = SecondChanceDialog && SecondChanceDialog->Purchased;
      settlement_->SecondChanceAnswered(bought);
      report_.secondChanceBought = bought;
    }
    // Gives the closed dialog a frame before the next one opens, which matters when the same one
    // is reused, as for several chest awards in a row. It also yields when no dialog opened at
    // all.
    co_await engine::NextFrame();
  }
  // Beyond the top level the level-up sound plays without a dialog.
  if (settlement_->LevelledUp()) AudioManager::Instance().PlaySound(AudioManager::SFX_LEVEL_UP);
  // Also stores what no save in the loop covers: the experience capped at the top level and the
  // second-chance item noted after its offer was answered, when no later award saved them.
  root.SaveGame(true);
  const GameData::GameStats& stats = root.GameData().Stats;
  report_.creditsAfter = stats.Credits;
  report_.coinsAfter = stats.Coins;
  report_.levelAfter = stats.Level;
  report_.xpAfter = stats.XP;
  // Set ahead of the callback, so a listener that asks Finished already gets true.
  finished_ = true;
  if (OnSettled) OnSettled(report_);
  co_await engine::WaitForSeconds(kFinishWait);
  engine::SceneManager::LoadScene(NextScene);
}

}  // namespace tb
