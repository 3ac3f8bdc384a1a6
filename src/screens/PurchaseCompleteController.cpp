/*
 * Shows what was bought by filling a panel, waiting in a coroutine and then hiding itself. Both
 * Init overloads go through Restart, which replaces a sequence still running, so the latest
 * purchase wins. Rewards are kept in _Rewards because ShowRewards reads them again after each
 * wait, handing ShowPage one stretch at a time.
 */
#include "screens/PurchaseCompleteController.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/UI.h"

namespace tb {

void PurchaseCompleteController::Restart(engine::Coroutine sequence) {
  gameObject().SetActive(true);
  // An old sequence left running would hide the panel in the middle of the new one; 0 means none
  // is running.
  if (sequence_ != 0) StopCoroutine(sequence_);
  sequence_ = StartCoroutine(std::move(sequence));
}

void PurchaseCompleteController::Init(int32_t credits) {
  if (engine::GameObject* p = CreditsPanel.Get()) p->SetActive(true);
  for (const auto& panel : ElitesPanels) {
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
  }
  if (engine::Text* t = CreditsAmount.Get()) t->text = std::to_string(credits);
  pageStart_ = 0;
  pageCount_ = 0;
  Restart(ShowCredits());
}

engine::Coroutine PurchaseCompleteController::ShowCredits() {
  co_await engine::WaitForSeconds(PageSeconds);
  sequence_ = 0;
  gameObject().SetActive(false);
}

void PurchaseCompleteController::Init(std::vector<PowerupsManager::PowerupReward> rewards) {
  _Rewards = std::move(rewards);
  if (engine::GameObject* p = CreditsPanel.Get()) p->SetActive(false);
  Restart(ShowRewards());
}

void PurchaseCompleteController::ShowPage(int index, int count) {
  pageStart_ = index;
  pageCount_ = count;
  for (int k = 0; k < MaxSlots; ++k) {
    // Panel k is the one for k + 1 rewards, so a count of 3 turns on panel 2 and turns the others
    // off.
    if (engine::GameObject* p = ElitesPanels[k].Get()) p->SetActive(k == count - 1);
  }
  const SlotLayout& layout = EliteLayouts[count - 1];
  // The second bound keeps the loop inside a layout that was set up with fewer slots than its
  // number.
  for (int j = 0; j < count && j < static_cast<int>(layout.Slots.size()); ++j) {
    const PowerupsManager::PowerupReward& r = _Rewards[index + j];
    const RewardSlot& slot = layout.Slots[j];
    if (engine::Text* t = slot.Amount.Get()) t->text = std::to_string(r.Count);
    if (engine::Text* t = slot.Text.Get())
      t->text = PowerupsManager::GetPowerupName(r.Powerup).value_or("");
    const size_t sprite = static_cast<size_t>(r.Powerup) - 1;
    if (engine::Image* i = slot.Icon.Get(); i && sprite < PowerupSprites.size())
      i->SetSprite(PowerupSprites[sprite]);
  }
}

engine::Coroutine PurchaseCompleteController::ShowRewards() {
  int index = 0;
  int left = static_cast<int>(_Rewards.size());
  while (left > 0) {
    engine::Log::Info(std::to_string(index) + " - " + std::to_string(left));
    const int shown = std::min(left, MaxSlots);
    ShowPage(index, shown);
    co_await engine::WaitForSeconds(PageSeconds);
    index += shown;
    // Seven rewards give a page of 5 from index 0, then 2 from index 5; left then falls to -3 and
    // the loop ends.
    left -= MaxSlots;
  }
  sequence_ = 0;
  gameObject().SetActive(false);
}

}  // namespace tb
