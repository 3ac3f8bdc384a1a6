/*
 * Looks the bonus up in the player's stats, shows it and leaves a coroutine to hide the window, so
 * callers never close it.
 */
#include "round/CreditBonusIncreasedDialog.h"

#include <string>

#include "catalogue/CurrencyManager.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "root/Rarevu.h"

namespace tb {

void CreditBonusIncreasedDialog::SetCredits(int32_t /*ignored*/) {
  Visible = true;
  if (auto* w = Window.Get()) w->SetActive(true);
  if (auto* t = CreditsText.Get()) {
    // Read at this moment, so the stats must be up to date before SetCredits is called.
    t->text = std::to_string(CurrencyManager::GetCreditBonus(Rarevu::Instance().GameData().Stats));
  }
  StartCoroutine(CloseAfter3Seconds());
}

engine::Coroutine CreditBonusIncreasedDialog::CloseAfter3Seconds() {
  co_await engine::WaitForSeconds(kShowSeconds);
  Visible = false;
  if (auto* w = Window.Get()) w->SetActive(false);
}

}  // namespace tb
