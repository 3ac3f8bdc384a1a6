/*
 * Supplies the ultra blackout count and its share post; the base dialog does the rest with these
 * two.
 */
#include "round/UltraBlackoutsDialog.h"

#include "root/Rarevu.h"

namespace tb {

int32_t UltraBlackoutsDialog::TallyCount() const {
  return Rarevu::Instance().RoundData().UltraBlackouts;
}

bool UltraBlackoutsDialog::PostShare(RewardShare& share, RewardShare::Done done) {
  share.ShareUltraBlackoutBingos(Blackouts(), std::move(done));
  return true;
}

}  // namespace tb
