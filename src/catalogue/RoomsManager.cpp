/*
 * Holds the fixed table of rooms and answers lookups, random drops and unlock questions from it.
 * Single-room lookups pass through RoomIndex, directly or by way of GetRoom, so a bad room value
 * is logged and treated as room 0 in one place. The random methods read a range or value list from
 * the room's row and draw from it. Unlock methods compare the player's level with the row, and
 * GetLastUnlockedRoom relies on the rows being sorted by unlock level.
 */
#include "catalogue/RoomsManager.h"

#include <string>

#include "engine/Log.h"
#include "engine/Random.h"

namespace tb {
namespace {

std::size_t RoomIndex(eRoom room) {
  const int32_t value = ToInt(room);
  // Both tables have 16 entries, so MaxRooms must not grow past that without new rows in each;
  // otherwise this check would let an index beyond the arrays through.
  if (value < 0 || value >= ToInt(eRoom::MaxRooms)) {
    engine::Log::Error("Unknown room " + std::to_string(value) + ", using room 0");
    return 0;
  }
  return static_cast<std::size_t>(value);
}

// An integer min..max inclusive from a (min, max) pair, both truncated toward zero.
int32_t DrawFromRange(const std::pair<float, float>& range) {
  const int min = static_cast<int>(range.first);
  const int max = static_cast<int>(range.second);
  // The integer Range leaves out its upper bound, hence the + 1. A pair of 1 and 3 becomes
  // Range(1, 4) and yields 1, 2 or 3; a pair of 0 and 1 can yield no square at all.
  return engine::Random::Range(min, max + 1);
}

}  // namespace

// Row order matters twice: GetRoom indexes by eRoom value, so each row must sit at its RoomID, and
// unlock levels must rise down the table for GetLastUnlockedRoom. Levels may skip numbers: no room
// opens at 8, 13, 16 or 18.
const std::array<RoomsManager::RoomInfo, 16>& RoomsManager::Rooms() {
  // Name, unlock level, card cost, XP, coin multiplier, coins for bingo, payout, coin square
  // values, round lengths for 3..10 cards, coin squares per card, chest squares per card.
  static const std::array<RoomInfo, 16> rooms = {{
      {eRoom::SunnyDay,
       "Sunny Day",
       1,
       1,
       1,
       1,
       5,
       1.0f,
       {4, 8, 12, 16, 19},
       {260, 285, 310, 335, 360, 385, 410, 435},
       {1.0f, 2.0f},
       {0.0f, 1.0f}},
      {eRoom::AvalanceClub,
       "Avalance Club",
       2,
       1,
       1,
       1,
       5,
       1.5f,
       {6, 10, 14, 18, 25},
       {240, 260, 280, 300, 320, 340, 360, 380},
       {1.0f, 2.0f},
       {0.0f, 1.0f}},
      {eRoom::PharaohsTomb,
       "Pharaohs Tomb",
       3,
       1,
       2,
       2,
       10,
       2.0f,
       {8, 12, 16, 20, 26},
       {220, 235, 250, 265, 280, 295, 310, 325},
       {1.0f, 2.0f},
       {0.0f, 1.0f}},
      {eRoom::Olympus,
       "Olympus",
       4,
       2,
       2,
       2,
       10,
       2.0f,
       {10, 14, 18, 24, 30},
       {205, 220, 235, 250, 265, 280, 295, 310},
       {1.0f, 2.0f},
       {1.0f, 2.0f}},
      {eRoom::KnightsOfTheRound,
       "Knights Of The Round",
       5,
       2,
       2,
       2,
       10,
       2.0f,
       {10, 14, 18, 24, 30},
       {220, 235, 250, 265, 280, 295, 310, 325},
       {1.0f, 2.0f},
       {1.0f, 2.0f}},
      {eRoom::WaterGarden,
       "Water Garden",
       6,
       2,
       2,
       2,
       10,
       3.0f,
       {11, 15, 19, 25, 31},
       {220, 235, 250, 265, 280, 295, 310, 325},
       {1.0f, 2.0f},
       {1.0f, 2.0f}},
      {eRoom::BuccaneersBay,
       "Buccaneer's Bay",
       7,
       2,
       2,
       2,
       10,
       2.5f,
       {12, 16, 20, 25, 32},
       {220, 235, 250, 265, 280, 295, 310, 325},
       {1.0f, 2.0f},
       {1.0f, 2.0f}},
      {eRoom::CarnivalCapers,
       "Carnival Capers",
       9,
       2,
       2,
       2,
       15,
       2.5f,
       {12, 16, 20, 25, 32},
       {205, 220, 235, 250, 265, 280, 295, 310},
       {1.0f, 2.0f},
       {1.0f, 2.0f}},
      {eRoom::LostTemple,
       "Lost Temple",
       10,
       3,
       3,
       3,
       20,
       3.0f,
       {14, 20, 26, 32, 42},
       {205, 220, 235, 250, 265, 280, 295, 310},
       {1.0f, 3.0f},
       {1.0f, 2.0f}},
      {eRoom::HighNoonShowdown,
       "High Noon Showdown",
       11,
       4,
       3,
       3,
       20,
       3.0f,
       {14, 20, 26, 32, 42},
       {180, 195, 210, 225, 240, 255, 270, 285},
       {1.0f, 3.0f},
       {1.0f, 2.0f}},
      {eRoom::TheAmazon,
       "The Amazon",
       12,
       4,
       3,
       3,
       25,
       3.0f,
       {16, 22, 28, 36, 50},
       {180, 195, 210, 225, 240, 255, 270, 285},
       {1.0f, 3.0f},
       {1.0f, 3.0f}},
      {eRoom::SpaceCasinoB1,
       "Space Casino B1",
       14,
       5,
       3,
       3,
       30,
       3.5f,
       {18, 25, 33, 40, 56},
       {180, 195, 210, 225, 240, 255, 270, 285},
       {1.0f, 3.0f},
       {1.0f, 3.0f}},
      {eRoom::KittehKatz,
       "Kitteh Katz",
       15,
       6,
       4,
       4,
       30,
       4.0f,
       {24, 36, 48, 55, 65},
       {160, 175, 190, 205, 220, 235, 250, 265},
       {1.0f, 3.0f},
       {1.0f, 3.0f}},
      {eRoom::FlybarCasino,
       "Flybar Casino",
       17,
       7,
       4,
       4,
       35,
       4.0f,
       {30, 40, 55, 68, 78},
       {160, 175, 190, 205, 220, 235, 250, 265},
       {1.0f, 3.0f},
       {1.0f, 3.0f}},
      {eRoom::PacificaDeep,
       "Pacifica Deep",
       19,
       8,
       4,
       4,
       40,
       4.5f,
       {36, 48, 64, 78, 92},
       {150, 165, 180, 195, 210, 225, 240, 255},
       {1.0f, 4.0f},
       {1.0f, 4.0f}},
      {eRoom::JewelMine,
       "Jewel Mine",
       20,
       9,
       5,
       5,
       45,
       6.0f,
       {70, 80, 90, 100, 110},
       {150, 165, 180, 195, 210, 225, 240, 255},
       {2.0f, 4.0f},
       {2.0f, 4.0f}},
  }};
  return rooms;
}

const std::array<std::optional<std::string>, 16>& RoomsManager::RoomPrefabsNames() {
  // Runs parallel to Rooms(), so a room without a name still needs its nullopt to keep later
  // entries in place. The digits in a name are not the index: "08_bgstage_full" sits at index 11,
  // Space Casino B1.
  static const std::array<std::optional<std::string>, 16> names = {
      std::nullopt,
      std::nullopt,
      std::nullopt,
      std::string("03b_bgstage_full"),
      std::nullopt,
      std::string("04B_WaterGarder_BGStage_Full"),
      std::string("04C_BuccaneersBay_BGStage_Full"),
      std::nullopt,
      std::nullopt,
      std::string("06b_bg_stage_full"),
      std::string("07_bgstage_full"),
      std::string("08_bgstage_full"),
      std::string("09_bgstage_full"),
      std::string("10_bgstage_full"),
      std::string("11_bgstage_full"),
      std::string("12_bgstage_full"),
  };
  return names;
}

int32_t RoomsManager::GetMaxRooms() { return static_cast<int32_t>(Rooms().size()); }

// The reference points into the static table and stays valid for the rest of the program.
const RoomsManager::RoomInfo& RoomsManager::GetRoom(eRoom room) { return Rooms()[RoomIndex(room)]; }

std::optional<std::string> RoomsManager::GetRoomPrefabName(eRoom room) {
  // An empty result is normal for rooms such as Sunny Day, so callers must check it before use.
  return RoomPrefabsNames()[RoomIndex(room)];
}

int32_t RoomsManager::GetRoundLength(eRoom room, int32_t card_count) {
  if (card_count < MinCards || card_count > MaxCards) {
    engine::Log::Error("No round length for " + std::to_string(card_count) + " cards");
    // Moves the count to the nearer limit: 12 cards are treated as 10, and 0 as 3.
    card_count = card_count < MinCards ? MinCards : MaxCards;
  }
  // The first entry is for MinCards, so 5 cards read index 2, which is 310 seconds in Sunny Day,
  // and 10 cards read index 7, which is 435.
  return GetRoom(room).RoundLengths[static_cast<std::size_t>(card_count - MinCards)];
}

int32_t RoomsManager::GetCardCostForRoom(eRoom room) { return GetRoom(room).CardCost; }

float RoomsManager::GetPayoutForRoom(eRoom room) { return GetRoom(room).Payout; }

int32_t RoomsManager::GetRoomUnlockLevel(eRoom room) { return GetRoom(room).UnlockLevel; }

int32_t RoomsManager::GetCoinsDropPerCardInRoom(eRoom room) {
  // Draws anew on each call, so cards in the same round can get different numbers.
  return DrawFromRange(GetRoom(room).CoinSquareDropFrequency);
}

int32_t RoomsManager::GetChestsDropPerCardInRoom(eRoom room) {
  return DrawFromRange(GetRoom(room).ChestSquareDropFrequency);
}

// Gives the base value without the room's multiplier; PowerupsManager::GetCoinValues applies that.
int32_t RoomsManager::GetCoinValuesInRoom(eRoom room) {
  const std::array<int32_t, 5>& values = GetRoom(room).CoinSquareValues;
  const int pick = engine::Random::Range(0, static_cast<int>(values.size()));
  return values[static_cast<std::size_t>(pick)];
}

int32_t RoomsManager::GetCoinRoomMultipliers(eRoom room) { return GetRoom(room).CoinMultiplier; }

int32_t RoomsManager::GetCoinForBingoInRoom(eRoom room) { return GetRoom(room).CoinsForBingo; }

int32_t RoomsManager::GetXPForRoom(eRoom room) { return GetRoom(room).XP; }

bool RoomsManager::IsRoomUnlocked(eRoom room, const GameData::GameStats& stats) {
  // An unknown room is judged by room 0's unlock level of 1.
  return stats.Level >= GetRoom(room).UnlockLevel;
}

std::vector<eRoom> RoomsManager::GetUnlockedRooms(const GameData::GameStats& stats) {
  std::vector<eRoom> unlocked;
  for (const RoomInfo& info : Rooms()) {
    // Uses the same inclusive comparison as IsRoomUnlocked, so a room opens exactly at its level.
    // Keep the two in step.
    if (info.UnlockLevel <= stats.Level) unlocked.push_back(info.RoomID);
  }
  return unlocked;
}

eRoom RoomsManager::GetLastUnlockedRoom(const GameData::GameStats& stats) {
  const std::vector<eRoom> unlocked = GetUnlockedRooms(stats);
  // back() on an empty vector is undefined, so the case of no rooms has to leave here.
  if (unlocked.empty()) {
    engine::Log::Error("No room is unlocked at level " + std::to_string(stats.Level));
    return eRoom::SunnyDay;
  }
  // The last entry is the highest room only because unlock levels rise with table position. At
  // level 8 the first seven rooms qualify and the answer is Buccaneer's Bay, which opens at 7.
  return unlocked.back();
}

int32_t RoomsManager::GetUnlockedRoomCount(const GameData::GameStats& stats) {
  // Gives 0 below level 1, even though GetLastUnlockedRoom still names a room there. The count is
  // also the index of the next room to open, until it reaches the table size.
  return static_cast<int32_t>(GetUnlockedRooms(stats).size());
}

}  // namespace tb
