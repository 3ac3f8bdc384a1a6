#pragma once
// CurrencyManager: the free-credit bonus by player level, collected every time the front end's
// three-hour timer runs out.

#include <cstdint>
#include <vector>

#include "catalogue/GameData.h"

namespace tb {

class CurrencyManager {
 public:
  struct CreditBonus {
    int32_t StartLevel = 1;
    int32_t Credits = 0;
  };

  // Rows in ascending StartLevel.
  static const std::vector<CreditBonus>& CreditBonuses();

  // The bonus for the player's current level.
  static int32_t GetCreditBonus(const GameData::GameStats& stats);
  // The bonus of the last row starting at or below `level`; -1 when there is none (level < 1).
  static int32_t GetCreditBonus(int32_t level);
};

}  // namespace tb
