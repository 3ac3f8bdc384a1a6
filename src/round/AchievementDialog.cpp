/*
 * Fills the reward dialog with the catalogue row of one achievement and logs how sharing it ended.
 * SetAchievement stores the value that filling, sharing and logging all read, so it has to run
 * before the dialog is shown or shared.
 */
#include "round/AchievementDialog.h"

#include <string>

#include "catalogue/AchievementsManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/UI.h"

namespace tb {

void AchievementDialog::SetAchievement(eAchievement achievement) {
  _Achievement = achievement;
  Init();
}

void AchievementDialog::Init() {
  const auto* row = AchievementsManager::GetAchievement(_Achievement);
  // An achievement without a row leaves the earlier texts and icon as they were.
  if (!row) return;
  if (auto* t = NameText.Get()) t->text = row->Name;
  if (auto* t = NameText2.Get()) t->text = row->Name;
  if (auto* t = DescriptionText.Get()) t->text = row->Description;
  if (auto* t = AmountText.Get()) t->text = std::to_string(row->RewardCount);
  const auto reward = static_cast<size_t>(ToInt(row->Reward));
  // The cast to size_t turns a negative reward value into a huge one, so this single bound rejects
  // both ends and the icon keeps its sprite.
  if (auto* icon = RewardIcon.Get(); icon && reward < RewardSprites.size()) {
    icon->SetSprite(RewardSprites[reward]);
  }
}

void AchievementDialog::ShowWithTrophy() {
  Show();
  if (auto* trophy = Trophy.Get()) trophy->SetActive(true);
}

void AchievementDialog::CleanUp() {
  if (auto* trophy = Trophy.Get()) trophy->SetActive(false);
}

bool AchievementDialog::PostShare(RewardShare& share, RewardShare::Done done) {
  share.ShareAchievement(_Achievement, std::move(done));
  return true;
}

void AchievementDialog::ShareEnded(bool loggedIn, bool posted) {
  const std::string name(ToString(_Achievement));
  if (!loggedIn) {
    engine::Log::Info("InitAndLogin failed " + name);
  } else if (posted) {
    engine::Log::Info("**** Shared successfully " + name);
  } else {
    engine::Log::Info("Share failed " + name);
  }
}

}  // namespace tb
