#pragma once
// BingoRewardManager: credits paid per blackout, mega blackout and ultra blackout, by room.
// Water Garden and Buccaneer's Bay have no rows, so their blackouts pay no credits.

#include <cstdint>
#include <vector>

#include "catalogue/Enums.h"

namespace tb {

class BingoRewardManager {
 public:
  struct BingoReward {
    eRoom Room = eRoom::SunnyDay;
    int32_t Credits = 0;  // per blackout of the table's kind
  };

  static const std::vector<BingoReward>& BlackoutRewards();
  static const std::vector<BingoReward>& MegaBlackoutRewards();
  static const std::vector<BingoReward>& UltraBlackoutRewards();

  // `count` times the room's credits; 0 when the room has no row.
  static int32_t GetBlackoutReward(eRoom room, int32_t count);
  static int32_t GetMegaBlackoutReward(eRoom room, int32_t count);
  static int32_t GetUltraBlackoutReward(eRoom room, int32_t count);
};

}  // namespace tb
