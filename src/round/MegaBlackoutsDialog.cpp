/*
 * Supplies the base blackouts dialog with the round's mega blackout tally and posts its
 * Blackouts() value when shared.
 */
#include "round/MegaBlackoutsDialog.h"

#include "root/Rarevu.h"

namespace tb {

int32_t MegaBlackoutsDialog::TallyCount() const {
  return Rarevu::Instance().RoundData().MegaBlackouts;
}

bool MegaBlackoutsDialog::PostShare(RewardShare& share, RewardShare::Done done) {
  share.ShareMegaBlackoutBingos(Blackouts(), std::move(done));
  return true;
}

}  // namespace tb
