#pragma once
// CardCountManager: how many cards a player of a given level may buy. Everyone may play 3; each
// unlock level adds one more, up to 10.

#include <cstdint>
#include <vector>

#include "catalogue/GameData.h"

namespace tb {

class CardCountManager {
 public:
  // Entry k is the level at which the (k + 4)-th card becomes available.
  static const std::vector<int32_t>& UnlockLevels();

  // The largest number of cards the player may buy.
  static int32_t GetMaxUnlockedCards(const GameData::GameStats& stats);
  // The level at which a player allowed `card` cards is allowed one more; -1 when `card` is
  // below 3 or already the most there is.
  static int32_t GetUnlockLevel(int32_t card);
};

}  // namespace tb
