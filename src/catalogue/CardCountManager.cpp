/*
 * Derives a player's card allowance, and the next unlock level, from one ascending list of levels.
 */
#include "catalogue/CardCountManager.h"

namespace tb {

const std::vector<int32_t>& CardCountManager::UnlockLevels() {
  static const std::vector<int32_t> levels = {4, 7, 11, 13, 17, 23, 29};
  return levels;
}

int32_t CardCountManager::GetMaxUnlockedCards(const GameData::GameStats& stats) {
  int32_t count = 0;
  for (int32_t level : UnlockLevels()) {
    // Stopping at the first level not reached needs the list in ascending order. Level 12 passes
    // 4, 7 and 11, which gives 3 + 3 = 6 cards.
    if (stats.Level < level) break;
    ++count;
  }
  return 3 + count;
}

int32_t CardCountManager::GetUnlockLevel(int32_t card) {
  const std::vector<int32_t>& levels = UnlockLevels();
  // Card 3 reads entry 0, level 4; card 10 would need entry 7, past the end, and gives -1. The low
  // test keeps card - 3 from going negative before the cast.
  if (card <= 2 || static_cast<std::size_t>(card - 3) >= levels.size()) return -1;
  return levels[static_cast<std::size_t>(card - 3)];
}

}  // namespace tb
