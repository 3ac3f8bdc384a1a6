#pragma once
// ChestRewardsManager: what treasure chests contain. Each room has a weighted table of award
// lines (powerups, credits, coins, a collection item, an elite powerup) and a weighted table of
// the basic powerups a powerup line gives.
//
// Weighted draws take an integer r from 0 to 100 inclusive and walk the lines adding up their
// chances; the first line whose running sum reaches r wins. So the first line wins one value
// more than its weight, and a line whose running sum is above 100 can never win.

#include <cstdint>
#include <optional>
#include <vector>

#include "catalogue/Enums.h"
#include "catalogue/GameData.h"

namespace tb {

class ChestRewardsManager {
 public:
  struct ChestItem {
    eRewardType Type = eRewardType::PowerUp;
    int32_t Count = 0;   // powerups, credits, coins or items the line gives
    int32_t Chance = 0;  // weight
    friend bool operator==(const ChestItem&, const ChestItem&) = default;
  };

  struct ChestAwards {
    eRoom Room = eRoom::SunnyDay;
    std::vector<ChestItem> Awards;
  };

  struct PowerupChestItem {
    ePowerup Powerup = ePowerup::None;
    int32_t Chance = 0;
    friend bool operator==(const PowerupChestItem&, const PowerupChestItem&) = default;
  };

  struct PowerupChestAwards {
    eRoom Room = eRoom::SunnyDay;
    std::vector<PowerupChestItem> Powerups;
  };

  // One line of a combined award.
  struct ChestItemWithCount {
    eRewardType Type = eRewardType::PowerUp;
    int32_t Count = 0;
    friend bool operator==(const ChestItemWithCount&, const ChestItemWithCount&) = default;
  };

  // One line of a combined powerup award.
  struct PowerupWithCount {
    ePowerup Powerup = ePowerup::None;
    int32_t Count = 0;
    friend bool operator==(const PowerupWithCount&, const PowerupWithCount&) = default;
  };

  // Upper bound (inclusive) of the integer a weighted draw takes.
  static constexpr int32_t DrawMax = 100;

  // One entry per room, in room order.
  static const std::vector<ChestAwards>& AwardsData();
  static const std::vector<PowerupChestAwards>& PowerupsAwardsData();

  // The award line that a drawn value `r` (0..100) selects in `room`'s table; nothing when the
  // room has no table or no running sum reaches `r`.
  static std::optional<ChestItem> SelectAward(eRoom room, int32_t r);
  static std::optional<PowerupChestItem> SelectPowerup(eRoom room, int32_t r);

  // One award line of the room's table, drawn by weight.
  static std::optional<ChestItem> GetRandomAward(eRoom room);
  // The combined awards of `count` chests: one line per reward kind in order of first
  // appearance, each with the sum of the counts drawn for it.
  static std::vector<ChestItemWithCount> GetRandomAwards(eRoom room, int32_t count);
  // One powerup of the room's powerup table, drawn by weight.
  static std::optional<PowerupChestItem> GetRandomPowerup(eRoom room);
  // `count` weighted powerup draws, combined (one line per powerup, in order of first draw).
  static std::vector<PowerupWithCount> GetRandomPowerups(eRoom room, int32_t count);
  // `count` uniform draws from the player's unlocked elite powerups, combined; empty when
  // `count` <= 0 or there is none to draw from. `room` is not used.
  static std::vector<PowerupWithCount> GetRandomElitePowerups(eRoom room, int32_t count,
                                                              const GameData::GameStats& stats);
  // One elite powerup drawn the same way; None when there is none.
  static ePowerup GetRandomElitePowerup(eRoom room, const GameData::GameStats& stats);
};

}  // namespace tb
