/*
 * Maps a player level to a credit amount through a fixed table; the overload taking player stats
 * only forwards their level.
 */
#include "catalogue/CurrencyManager.h"

namespace tb {

const std::vector<CurrencyManager::CreditBonus>& CurrencyManager::CreditBonuses() {
  // Levels stop at 30; the rows from 40 on are never reached.
  static const std::vector<CreditBonus> bonuses = {
      {1, 6},   {5, 8},   {10, 10}, {20, 12}, {30, 14}, {40, 16},
      {50, 18}, {60, 20}, {70, 22}, {80, 24}, {90, 26},
  };
  return bonuses;
}

int32_t CurrencyManager::GetCreditBonus(const GameData::GameStats& stats) {
  return GetCreditBonus(stats.Level);
}

int32_t CurrencyManager::GetCreditBonus(int32_t level) {
  const std::vector<CreditBonus>& bonuses = CreditBonuses();
  // Walking backwards makes the first match the highest row reached: level 12 skips 20 and stops
  // at 10.
  for (auto row = bonuses.rbegin(); row != bonuses.rend(); ++row) {
    if (row->StartLevel <= level) return row->Credits;
  }
  return -1;
}

}  // namespace tb
