/*
 * Fills the dialog's two texts and shares the count last stored by SetBlackouts, so that call has
 * to come before PostShare.
 */
#include "round/BlackoutsDialog.h"

#include <string>

#include "engine/UI.h"
#include "root/Rarevu.h"

namespace tb {

// TallyCount is virtual, so a subclass that overrides it changes the number shown and the number
// shared together.
void BlackoutsDialog::SetBlackouts(int32_t /*ignored*/) {
  _Blackouts = TallyCount();
  if (auto* t = BlackoutsText.Get()) t->text = std::to_string(_Blackouts);
}

void BlackoutsDialog::SetCredits(int32_t credits) {
  _Credits = credits;
  if (auto* t = CreditsText.Get()) t->text = std::to_string(credits);
}

int32_t BlackoutsDialog::TallyCount() const { return Rarevu::Instance().RoundData().Blackouts; }

bool BlackoutsDialog::PostShare(RewardShare& share, RewardShare::Done done) {
  share.ShareBlackoutBingos(_Blackouts, std::move(done));
  return true;
}

}  // namespace tb
