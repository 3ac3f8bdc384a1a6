// Odd values through the catalogues' public lookups: each answers "nothing" (or its documented
// fallback) instead of reading outside its table.
#include <gtest/gtest.h>

#include <climits>

#include "catalogue/BingoRewardManager.h"
#include "catalogue/ChestRewardsManager.h"
#include "catalogue/CollectionItemsManager.h"
#include "catalogue/PowerupsManager.h"

namespace tb {
namespace {

eRoom EdgeRoom(int v) { return static_cast<eRoom>(v); }
ePowerup EdgePowerup(int v) { return static_cast<ePowerup>(v); }

TEST(CatalogueLookupEdges, RoomsWithoutATable) {
  for (int v : {-1, 16, 1000, INT_MIN}) {
    SCOPED_TRACE(v);
    const eRoom room = EdgeRoom(v);
    EXPECT_EQ(BingoRewardManager::GetBlackoutReward(room, 3), 0);
    EXPECT_EQ(BingoRewardManager::GetMegaBlackoutReward(room, 3), 0);
    EXPECT_EQ(BingoRewardManager::GetUltraBlackoutReward(room, 3), 0);
    EXPECT_FALSE(ChestRewardsManager::SelectAward(room, 50).has_value());
    EXPECT_FALSE(ChestRewardsManager::SelectPowerup(room, 50).has_value());
    EXPECT_TRUE(ChestRewardsManager::GetRandomAwards(room, 4).empty());
    EXPECT_TRUE(ChestRewardsManager::GetRandomPowerups(room, 4).empty());
    EXPECT_TRUE(CollectionItemsManager::GetCollectionItemsInSet(room).empty());
    EXPECT_EQ(CollectionItemsManager::GetBonusCollectionForRoom(room), nullptr);
    for (auto method : {eItemAcquisitionMethod::BonusRound, eItemAcquisitionMethod::ShadowCard,
                        eItemAcquisitionMethod::Chest, eItemAcquisitionMethod::FriendInvite}) {
      EXPECT_EQ(CollectionItemsManager::GetRandomCollectionItem(room, method), nullptr);
    }
  }
}

// Blackout counts below 1 pay nothing; a count no round reaches pays the most an int holds
// instead of wrapping negative.
TEST(CatalogueLookupEdges, BlackoutCountsOutsideARound) {
  struct Case {
    int32_t count;
    int32_t blackout, mega, ultra;  // in Jewel Mine: 5, 50, 100 a blackout
  };
  const Case cases[] = {
      {-1, 0, 0, 0},
      {INT32_MIN, 0, 0, 0},
      {0, 0, 0, 0},
      {1, 5, 50, 100},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(BingoRewardManager::GetBlackoutReward(eRoom::JewelMine, c.count), c.blackout);
    EXPECT_EQ(BingoRewardManager::GetMegaBlackoutReward(eRoom::JewelMine, c.count), c.mega);
    EXPECT_EQ(BingoRewardManager::GetUltraBlackoutReward(eRoom::JewelMine, c.count), c.ultra);
  }
}

TEST(CatalogueLookupEdges, ChestDrawValuesOutsideZeroToOneHundred) {
  // Below 0 the first line's running sum already reaches the value; above every sum nothing does.
  EXPECT_EQ(ChestRewardsManager::SelectAward(eRoom::JewelMine, -5),
            (ChestRewardsManager::ChestItem{eRewardType::PowerUp, 3, 8}));
  EXPECT_EQ(ChestRewardsManager::SelectPowerup(eRoom::JewelMine, -5),
            (ChestRewardsManager::PowerupChestItem{ePowerup::SingleDaub, 11}));
  EXPECT_FALSE(ChestRewardsManager::SelectAward(eRoom::JewelMine, 101).has_value());
  EXPECT_FALSE(ChestRewardsManager::SelectPowerup(eRoom::JewelMine, 101).has_value());
  EXPECT_FALSE(ChestRewardsManager::SelectAward(eRoom::SunnyDay, INT32_MAX).has_value());
}

TEST(CatalogueLookupEdges, PowerupValuesWithoutARow) {
  GameData data;
  data.SetOption("usedpowerups", -1);  // every bit set
  for (int v : {0, 33, -1, 64, INT_MAX}) {
    SCOPED_TRACE(v);
    const ePowerup powerup = EdgePowerup(v);
    EXPECT_EQ(PowerupsManager::GetPowerupInfo(powerup), nullptr);
    EXPECT_FALSE(PowerupsManager::GetPowerupName(powerup).has_value());
    EXPECT_FALSE(PowerupsManager::GetPowerupDescription(powerup).has_value());
    EXPECT_FALSE(PowerupsManager::IsPowerupComingSoon(powerup));
    EXPECT_FALSE(PowerupsManager::HasPowerupBeenUsedBefore(powerup, data));
  }
  // The first and last real values do read their bits.
  EXPECT_TRUE(PowerupsManager::HasPowerupBeenUsedBefore(ePowerup::SingleDaub, data));
  EXPECT_TRUE(PowerupsManager::HasPowerupBeenUsedBefore(ePowerup::Ninjas, data));
}

TEST(CatalogueLookupEdges, ItemValuesWithoutARow) {
  for (int v : {160, -1, 161, INT_MAX}) {
    SCOPED_TRACE(v);
    const auto item = static_cast<eCollectionItem>(v);
    EXPECT_EQ(CollectionItemsManager::GetCollectionItem(item), nullptr);
    EXPECT_EQ(CollectionItemsManager::GetCollectionItemRoom(item), eRoom::SunnyDay);
  }
  // The last real item still has its row.
  ASSERT_NE(CollectionItemsManager::GetCollectionItem(eCollectionItem::TheOswentEmerald), nullptr);
  EXPECT_EQ(CollectionItemsManager::GetCollectionItemRoom(eCollectionItem::TheOswentEmerald),
            eRoom::JewelMine);
}

}  // namespace
}  // namespace tb
