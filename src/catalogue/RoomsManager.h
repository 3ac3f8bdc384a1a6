#pragma once
// RoomsManager: the sixteen rooms - what a card costs, when a room opens, how long its rounds
// last, what its coin squares are worth and how many coin and chest squares drop per card.
//
// A room outside 0..15 or a card count outside 3..10 is a caller's error: it is logged and the
// lookup answers for room 0 (respectively the nearest card count) instead of reading past the
// table. Operations that need the player's level take the player's stats.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/Enums.h"
#include "catalogue/GameData.h"

namespace tb {

class RoomsManager {
 public:
  struct RoomInfo {
    eRoom RoomID = eRoom::SunnyDay;  // equal to its table position
    std::string Name;
    int32_t UnlockLevel = 1;
    int32_t CardCost = 1;        // credits per card
    int32_t XP = 1;              // per experience-awarding daub
    int32_t CoinMultiplier = 1;  // applied to a coin square's base value
    int32_t CoinsForBingo = 0;
    float Payout = 0.0f;  // rating; the stage select fills a bar to Payout / 6.5
    std::array<int32_t, 5> CoinSquareValues{};
    std::array<int32_t, 8> RoundLengths{};  // seconds for 3..10 cards
    // (min, max) squares per card; drawn as integers min..max inclusive.
    std::pair<float, float> CoinSquareDropFrequency{};
    std::pair<float, float> ChestSquareDropFrequency{};
  };

  static constexpr int32_t MinCards = 3;
  static constexpr int32_t MaxCards = 10;

  // The table, index = eRoom value.
  static const std::array<RoomInfo, 16>& Rooms();
  // Stage asset names of the rooms whose stage comes from the asset bundle; nothing otherwise.
  static const std::array<std::optional<std::string>, 16>& RoomPrefabsNames();

  static int32_t GetMaxRooms();
  static const RoomInfo& GetRoom(eRoom room);
  static std::optional<std::string> GetRoomPrefabName(eRoom room);
  static int32_t GetRoundLength(eRoom room, int32_t card_count);
  static int32_t GetCardCostForRoom(eRoom room);
  static float GetPayoutForRoom(eRoom room);
  static int32_t GetRoomUnlockLevel(eRoom room);
  // A uniformly random number of coin (chest) squares for one card, from the room's range.
  static int32_t GetCoinsDropPerCardInRoom(eRoom room);
  static int32_t GetChestsDropPerCardInRoom(eRoom room);
  // One of the room's five coin square base values, drawn uniformly.
  static int32_t GetCoinValuesInRoom(eRoom room);
  static int32_t GetCoinRoomMultipliers(eRoom room);
  // Kept in the table; no round logic pays it.
  static int32_t GetCoinForBingoInRoom(eRoom room);
  static int32_t GetXPForRoom(eRoom room);

  static bool IsRoomUnlocked(eRoom room, const GameData::GameStats& stats);
  // Rooms with UnlockLevel <= the player's level, in table order.
  static std::vector<eRoom> GetUnlockedRooms(const GameData::GameStats& stats);
  // The last unlocked room; SunnyDay (logged) for a record below level 1, which has none.
  static eRoom GetLastUnlockedRoom(const GameData::GameStats& stats);
  static int32_t GetUnlockedRoomCount(const GameData::GameStats& stats);
};

}  // namespace tb
