#pragma once
// RoundOverController: runs the "RoundOver" scene. It shows the round's results table, adds the
// round to the player record and runs the award pipeline (RoundSettlement), one reward dialog at
// a time, then saves with upload and returns to the main menu four seconds later.
//
// The record is saved right after the additions and after every award that changes it, before
// its dialog shows it, so a crash or a closed window mid-settlement never loses what the player
// was shown; the end saves once more and uploads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "round/RoundSettlement.h"

namespace engine {
class Text;
}

namespace tb {

class AchievementDialog;
class BlackoutsDialog;
class ChestDialog;
class CollectionItemFoundDialog;
class CollectionItemSetCompleteDialog;
class CreditBonusIncreasedDialog;
class LevelUpDialog;
class MegaBlackoutsDialog;
class SecondChanceDialog;
class UltraBlackoutsDialog;

// What one settlement did, for the one-line summary of a bot-played round.
struct SettlementReport {
  int32_t creditsBefore = 0, creditsAfter = 0;
  int32_t coinsBefore = 0, coinsAfter = 0;
  int32_t levelBefore = 0, levelAfter = 0;
  int32_t xpBefore = 0, xpAfter = 0;
  // Experience the round added (after Double XP).
  int32_t xpAwarded = 0;
  bool secondChanceBought = false;
  std::vector<std::string> itemsAwarded;         // collection items added, member names
  std::vector<std::string> achievementsAwarded;  // member names
  std::vector<std::string> dialogs;              // dialog classes in the order shown
};

class RoundOverController : public engine::Behaviour {
 public:
  // Seconds between the final save and the main menu.
  static constexpr float kFinishWait = 4.0f;
  // The settlement polls an open dialog this often.
  static constexpr float kPollTime = 0.5f;

  // Results texts: each row's count and its points, and the total.
  engine::Handle<engine::Text> PHDAmount, PHDAmount2;
  engine::Handle<engine::Text> DaubsAmount, DaubsAmount2;
  engine::Handle<engine::Text> BingosAmount, BingosAmount2;
  engine::Handle<engine::Text> ChestsAmount, ChestsAmount2;
  engine::Handle<engine::Text> BlackoutsAmount, BlackoutsAmount2;
  engine::Handle<engine::Text> StarsAmount, StarsAmount2;
  engine::Handle<engine::Text> CoinsAmount, CoinsAmount2;
  engine::Handle<engine::Text> MegasUltrasAmount, MegasUltrasAmount2;
  engine::Handle<engine::Text> TotalScoreAmount;

  // The reward dialogs.
  engine::Handle<tb::SecondChanceDialog> SecondChanceDialog;
  engine::Handle<tb::CollectionItemFoundDialog> CollectionItemFoundDialog;
  engine::Handle<tb::CollectionItemSetCompleteDialog> CollectionItemSetCompleteDialog;
  engine::Handle<tb::LevelUpDialog> LevelUpDialog;
  engine::Handle<tb::CreditBonusIncreasedDialog> CreditBonusIncreasedDialog;
  engine::Handle<tb::AchievementDialog> AchievementDialog;
  engine::Handle<tb::BlackoutsDialog> BlackoutsDialog;
  engine::Handle<tb::MegaBlackoutsDialog> MegaBlackoutsDialog;
  engine::Handle<tb::UltraBlackoutsDialog> UltraBlackoutsDialog;
  engine::Handle<tb::ChestDialog> ChestDialog;

  // The scene loaded at the end.
  std::string NextScene = "MainMenu";
  // Told once the settlement has saved for the last time.
  std::function<void(const SettlementReport&)> OnSettled;

  const ResultsTable& Results() const { return results_; }
  const SettlementReport& Report() const { return report_; }
  bool Finished() const { return finished_; }
  // True while a dialog of the pipeline is open.
  bool DialogOpen() const;

 protected:
  void Start() override;
  // Esc answers the open dialog as its SKIP (the second-chance offer: its NO) does.
  void Update() override;

 private:
  void FillResults();
  engine::Coroutine RunPipeline();
  // Opens the dialog of an announcement.
  void ShowDialog(const RewardAnnouncement& a);
  bool IsVisible(RewardAnnouncement::Kind kind) const;

  ResultsTable results_;
  SettlementReport report_;
  std::unique_ptr<RoundSettlement> settlement_;
  std::optional<RewardAnnouncement::Kind> open_;
  bool finished_ = false;
};

}  // namespace tb
