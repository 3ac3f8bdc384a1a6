/*
 * Checks the collection item tables through the manager's static lookups, against two kinds of
 * expectation: the golden JSON fixture, compared row by row, and rules and spot values written out
 * here. The rules rest on one numbering: an item's value divided by 10 is its room and the
 * remainder is its place in that room's set, so the loops walk 0 to 159 and cast. Draw tests seed
 * the shared random generator first, so their results can be repeated. Reward tests build their
 * own player stats, snapshot them and compare the balances after the award has changed them in
 * place.
 */
#include <gtest/gtest.h>

#include <set>

#include "catalogue/CollectionItemsManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "test_golden.h"

namespace tb {
namespace {

using CIM = CollectionItemsManager;
using M = eItemAcquisitionMethod;

// A plain cast with no range check, as in Item below; that lets loops build enum values from
// integers and lets a test ask for a value no row has, such as Item(-1).
eRoom Room(int value) { return static_cast<eRoom>(value); }
eCollectionItem Item(int value) { return static_cast<eCollectionItem>(value); }

TEST(CollectionItemsManager, RowsFollowTheValueRule) {
  ASSERT_EQ(CIM::CollectionItems().size(), 160u);
  for (int v = 0; v < 160; ++v) {
    const CIM::CollectionItemInfo* info = CIM::GetCollectionItem(Item(v));
    // An assertion rather than an expectation, since the lines below dereference the pointer.
    ASSERT_NE(info, nullptr) << v;
    // Integer division drops the place in the set: 0 to 9 give room 0, and 159 / 10 gives 15, the
    // room of the last item.
    EXPECT_EQ(info->Room, Room(v / 10));
    EXPECT_EQ(CIM::GetCollectionItemRoom(Item(v)), Room(v / 10));
    EXPECT_FALSE(info->Name.empty()) << v;
    EXPECT_GE(info->Cost, 0) << v;
  }
  EXPECT_EQ(CIM::GetCollectionItemRoom(eCollectionItem::TheOswentEmerald), eRoom::JewelMine);
}

TEST(CollectionItemsManager, TablesMatchTheGoldenCopy) {
  const auto& golden = test::Golden("collection_items.json");
  EXPECT_EQ(CIM::CollectionItemsPerRoom, golden["CollectionItemsPerRoom"].get<int32_t>());
  const auto& rows = golden["CollectionItems"];
  // Must stop the test on a mismatch: the loop runs to the fixture's length and indexes the code's
  // table with the same i. Rows are paired by index, so a changed order fails as well as a changed
  // value.
  ASSERT_EQ(CIM::CollectionItems().size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& g = rows[i];
    // Adds the row's name to any failure below, which would otherwise show only the two differing
    // values.
    SCOPED_TRACE(g["Name"].get<std::string>());
    const CIM::CollectionItemInfo& row = CIM::CollectionItems()[i];
    EXPECT_EQ(row.Item, Item(g["Item"].get<int>()));
    EXPECT_EQ(row.Room, Room(g["Room"].get<int>()));
    EXPECT_EQ(row.Cost, g["Cost"].get<int32_t>());
    EXPECT_EQ(row.Method, static_cast<M>(g["Method"].get<int>()));
    EXPECT_EQ(row.Name, g["Name"].get<std::string>());
    EXPECT_EQ(row.Model, g["Model"].get<std::string>());
    // Asks by item value, while the checks above read the row by index, so the lookup and the
    // table are both held to the fixture.
    EXPECT_EQ(CIM::GetCollectionItemRoom(Item(g["Item"].get<int>())), Room(g["Room"].get<int>()));
  }
  // Only these descriptions are fixed; the others are the game's own flavour text.
  for (const auto& g : golden["Descriptions"]) {
    const CIM::CollectionItemInfo* row = CIM::GetCollectionItem(Item(g["Item"].get<int>()));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Description, g["Description"].get<std::string>());
  }
  const auto& sets = golden["CollectionItemSets"];
  ASSERT_EQ(CIM::CollectionItemSets().size(), sets.size());
  for (size_t i = 0; i < sets.size(); ++i) {
    const auto& g = sets[i];
    SCOPED_TRACE(g["Name"].get<std::string>());
    const CIM::CollectionItemSetInfo& row = CIM::CollectionItemSets()[i];
    EXPECT_EQ(row.Room, Room(g["Room"].get<int>()));
    EXPECT_EQ(row.Name, g["Name"].get<std::string>());
    EXPECT_EQ(row.Credits, g["Credits"].get<int32_t>());
    EXPECT_EQ(row.Standards, g["Standards"].get<int32_t>());
    EXPECT_EQ(row.Elites, g["Elites"].get<int32_t>());
  }
  std::vector<eCollectionItem> friends;
  for (const auto& v : golden["FriendCollectionItems"]) friends.push_back(Item(v.get<int>()));
  // Vector equality compares order too, and the order matters because GetFriendCollectionItem
  // picks by index.
  EXPECT_EQ(CIM::FriendCollectionItems(), friends);
}

TEST(CollectionItemsManager, NoItemHasNoRow) {
  EXPECT_EQ(CIM::GetCollectionItem(eCollectionItem::MaxCollectionItems), nullptr);
  EXPECT_EQ(CIM::GetCollectionItem(Item(-1)), nullptr);
  // This lookup returns a room and so has no null to give; an unknown item falls back to SunnyDay.
  // SunnyDay also has items of its own, so a caller cannot tell the fallback from a real answer
  // and must check the item first.
  EXPECT_EQ(CIM::GetCollectionItemRoom(eCollectionItem::MaxCollectionItems), eRoom::SunnyDay);
}

TEST(CollectionItemsManager, MethodsFollowThePositionPattern) {
  // These values override the position rule. All of them sit at position 8 or 9, so each takes the
  // place of a Chest item.
  const std::set<int> friendItems = {38, 39, 59, 69, 79, 98, 99, 159};
  for (int v = 0; v < 160; ++v) {
    const int position = v % 10;
    // The friend list is tested first, or 38 would count as Chest. Traced: 38 is FriendInvite, 40
    // has position 0 and is BonusRound, 43 is ShadowCard, 47 is Chest.
    const M expected = friendItems.count(v) ? M::FriendInvite
                       : position == 0      ? M::BonusRound
                       : position <= 4      ? M::ShadowCard
                                            : M::Chest;
    EXPECT_EQ(CIM::GetCollectionItem(Item(v))->Method, expected) << v;
  }
}

TEST(CollectionItemsManager, RowSpotChecks) {
  struct Case {
    eCollectionItem item;
    const char* name;
    int32_t cost;
    const char* model;
  };
  // The enumerator does not predict the shown name: Statue is "Obelisk" and AncientTablet is
  // "Bannerfish". JetPack and Jetpack differ only in case but are two items with different costs
  // and models.
  const Case cases[] = {
      {eCollectionItem::SandPailShovel, "Sand Pail & Shovel", 3000, ""},
      {eCollectionItem::Umbrella, "Umbrella", 0, ""},
      {eCollectionItem::JetPack, "Jet Pack", 0, ""},
      {eCollectionItem::Statue, "Obelisk", 9000, ""},
      {eCollectionItem::HadesHelmofDarkness, "Hades' Helm of Darkness", 0, "03B_Col_Helm"},
      {eCollectionItem::WingedSandals, "Winged Sandals", 8000, "03B_Col_Sandals"},
      {eCollectionItem::LadyintheLake, "Lancelot's Spear", 12000, ""},
      {eCollectionItem::WaterLily, "Water Lily", 0, "04B_Col_WaterLily"},
      {eCollectionItem::PirateShip, "PirateShip", 11000, "04C_Col_Ship"},
      {eCollectionItem::OceanMotion, "Space Chase", 13000, ""},
      {eCollectionItem::SteamEngine, "Steam Engine", 0, "06B_Col_TrainEngine"},
      {eCollectionItem::Jetpack, "Jetpack", 23000, "08_Col_Jetpack"},
      {eCollectionItem::NianCat, "Blintzen Cat", 0, "09_Col_BlintzenCat"},
      {eCollectionItem::PokemansCat, "Collector Cat", 26000, "09_Col_CollectorCat"},
      {eCollectionItem::FOKKERDR1TRIPLANE, "FOKKER DR.1 TRIPLANE", 0, "10_Col_FokkerDR1"},
      {eCollectionItem::AncientTablet, "Bannerfish", 0, "11_Col_Bannerfish_STATIC"},
      {eCollectionItem::WaterScooter, "Saddleback Butterflyfish", 0,
       "11_Col_SaddlebackButterflyfishSTATIC"},
      {eCollectionItem::Amethyst, "Amethyst", 0, "12_Col_Amithyst"},
      {eCollectionItem::Opal, "Opal", 38000, "12_Col_Opal"},
      {eCollectionItem::TheOswentEmerald, "The Oswent Emerald", 0, "12_Col_Emerald"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CIM::CollectionItemInfo* info = CIM::GetCollectionItem(c.item);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Name, c.name);
    EXPECT_EQ(info->Cost, c.cost);
    EXPECT_EQ(info->Model, c.model);
  }
}

TEST(CollectionItemsManager, ModelsComeFromTheBundleForBundledRooms) {
  // Room numbers whose items must have an empty Model.
  const std::set<int> builtIn = {0, 1, 2, 4, 7, 8};
  for (int v = 0; v < 160; ++v) {
    // Holds in both directions: value 45 is in room 4, which is listed, so its model must be
    // empty; value 39 is in room 3, which is not, so it must name one.
    EXPECT_EQ(CIM::GetCollectionItem(Item(v))->Model.empty(), builtIn.count(v / 10) == 1) << v;
  }
}

TEST(CollectionItemsManager, EveryItemHasADescription) {
  for (int v = 0; v < 160; ++v) {
    EXPECT_GE(CIM::GetCollectionItem(Item(v))->Description.size(), 20u) << v;
  }
  EXPECT_EQ(CIM::GetCollectionItem(eCollectionItem::Sphinx)->Description,
            "What the heck is it? Seriously. Im asking.");
  // The space before the closing quote is part of the expected text; trimming descriptions would
  // fail here.
  EXPECT_EQ(CIM::GetCollectionItem(eCollectionItem::NianCat)->Description,
            "A pastry bodied, rainbow pooping cat, probably the most awesome cat ever. ");
}

TEST(CollectionItemsManager, SetsHoldTenItemsInTableOrder) {
  for (int r = 0; r < 16; ++r) {
    const auto set = CIM::GetCollectionItemsInSet(Room(r));
    // Guards the inner loop, which indexes ten elements.
    ASSERT_EQ(set.size(), static_cast<size_t>(CIM::CollectionItemsPerRoom)) << r;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(set[static_cast<size_t>(i)].Item, Item(10 * r + i));
    const CIM::CollectionItemInfo* bonus = CIM::GetBonusCollectionForRoom(Room(r));
    ASSERT_NE(bonus, nullptr);
    // The bonus item is the set's first, at position 0: room 3 gives value 30.
    EXPECT_EQ(bonus->Item, Item(10 * r));
  }
  // A room past the last gives an empty set and a null bonus, so callers of the second must check
  // before dereferencing.
  EXPECT_TRUE(CIM::GetCollectionItemsInSet(eRoom::MaxRooms).empty());
  EXPECT_EQ(CIM::GetBonusCollectionForRoom(eRoom::MaxRooms), nullptr);
}

// The distinct items of `n` seeded draws; nullptr draws are recorded as MaxCollectionItems.
std::set<eCollectionItem> DrawItems(eRoom room, M method, int n = 500) {
  // Seeding on each call makes the draws the same whichever tests ran before.
  engine::Random::InitState(42);
  std::set<eCollectionItem> seen;
  // Many draws are needed because callers expect every candidate to turn up. With five equally
  // likely items, the chance of missing a given one in 500 draws is 0.8 to the power 500,
  // practically zero.
  for (int i = 0; i < n; ++i) {
    const CIM::CollectionItemInfo* info = CIM::GetRandomCollectionItem(room, method);
    // Keeping the null draws in the set means a single unexpected one fails the comparison,
    // instead of passing unseen.
    seen.insert(info != nullptr ? info->Item : eCollectionItem::MaxCollectionItems);
  }
  return seen;
}

TEST(CollectionItemsManager, RandomItemsByMethod) {
  using I = eCollectionItem;
  EXPECT_EQ(DrawItems(eRoom::SunnyDay, M::BonusRound), std::set<I>{I::FlipFlops});
  EXPECT_EQ(DrawItems(eRoom::Olympus, M::FriendInvite),
            (std::set<I>{I::WingedSandals, I::BoltsofZeus}));
  // The lowest friend value is 38, so room 0 has no candidate and each draw is null.
  EXPECT_EQ(DrawItems(eRoom::SunnyDay, M::FriendInvite), std::set<I>{I::MaxCollectionItems});
  EXPECT_EQ(
      DrawItems(eRoom::SunnyDay, M::Chest),
      (std::set<I>{I::Bicycle, I::RollerBlades, I::Skateboard, I::Volleyball, I::Sunglasses}));
  // Two of this room's five upper positions are friend items, which leaves three for chests.
  EXPECT_EQ(DrawItems(eRoom::HighNoonShowdown, M::Chest),
            (std::set<I>{I::Badge, I::Knife, I::Dynamite}));
  EXPECT_EQ(DrawItems(eRoom::JewelMine, M::ShadowCard),
            (std::set<I>{I::Opal, I::Garnet, I::Aquamarine, I::Moonstone}));
  EXPECT_EQ(DrawItems(eRoom::MaxRooms, M::Chest), std::set<I>{I::MaxCollectionItems});
}

TEST(CollectionItemsManager, FriendItems) {
  using I = eCollectionItem;
  ASSERT_EQ(CIM::GetFriendCollectionItemCount(), 6);
  const I expected[] = {I::StuffedPinkDragon, I::TheOswentEmerald, I::WingedSandals, I::Skull,
                        I::BoltsofZeus,       I::SteamEngine};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(CIM::GetFriendCollectionItem(i), expected[i]);
    // Each reward is a FriendInvite item, but the reverse does not hold: eight items have that
    // method and six are in this list.
    EXPECT_EQ(CIM::GetCollectionItem(expected[i])->Method, M::FriendInvite);
  }
  // Both ends are checked: the count itself and a negative index give the "no item" value rather
  // than reading outside the list.
  EXPECT_EQ(CIM::GetFriendCollectionItem(6), I::MaxCollectionItems);
  EXPECT_EQ(CIM::GetFriendCollectionItem(-1), I::MaxCollectionItems);
}

TEST(CollectionItemsManager, WaterLilyAndHookCannotBeObtained) {
  // Neither a friend reward nor for sale: the sets of rooms 5 and 6 cannot be completed.
  for (eCollectionItem item : {eCollectionItem::WaterLily, eCollectionItem::Hook}) {
    const CIM::CollectionItemInfo* info = CIM::GetCollectionItem(item);
    // The method keeps the item out of chest, shadow card and bonus draws, which select by method;
    // the zero cost marks it as not for sale.
    EXPECT_EQ(info->Method, M::FriendInvite);
    EXPECT_EQ(info->Cost, 0);
    for (int i = 0; i < CIM::GetFriendCollectionItemCount(); ++i) {
      EXPECT_NE(CIM::GetFriendCollectionItem(i), item);
    }
  }
}

TEST(CollectionItemsManager, SetRows) {
  ASSERT_EQ(CIM::CollectionItemSets().size(), 16u);
  const char* names[16] = {"Sunshine", "White Thunder", "Desert",     "Mythic",
                           "Dragon",   "Orchid",        "Crossbones", "Carnie",
                           "Artefact", "Sharp Shooter", "Rainforest", "Orbital",
                           "Cute",     "Top Ace",       "Wet",        "Opulent"};
  for (int r = 0; r < 16; ++r) {
    // The names are indexed by room value, so their order here has to follow the room enum.
    EXPECT_EQ(CIM::GetCollectionItemSetName(Room(r)), names[r]);
  }
  const CIM::CollectionItemSetInfo& opulent = CIM::GetCollectionItemSet(eRoom::JewelMine);
  EXPECT_EQ(opulent.Credits, 100);
  EXPECT_EQ(opulent.Standards, 100);
  EXPECT_EQ(opulent.Elites, 18);
  const CIM::CollectionItemSetInfo& dragon = CIM::GetCollectionItemSet(eRoom::KnightsOfTheRound);
  EXPECT_EQ(dragon.Credits, 35);
  EXPECT_EQ(dragon.Standards, 30);
  EXPECT_EQ(dragon.Elites, 5);
}

TEST(CollectionItemsManager, UnknownSetIsLogged) {
  engine::ScopedLogCapture log;
  // The lookup returns a reference and so cannot signal failure by null; it hands back SunnyDay's
  // row and logs the room.
  EXPECT_EQ(CIM::GetCollectionItemSet(eRoom::MaxRooms).Room, eRoom::SunnyDay);
  EXPECT_TRUE(log.Contains("No collection set for room 16"));
  GameData::GameStats stats;
  const GameData::GameStats before = stats;
  // The award must not pay out that fallback row: for an unknown room the stats stay equal to the
  // snapshot.
  CIM::AwardCollectionItemSetReward(eRoom::MaxRooms, stats);
  EXPECT_EQ(stats, before);
}

TEST(CollectionItemsManager, CompletingASetPaysItsReward) {
  engine::Random::InitState(3);
  GameData::GameStats stats;
  const auto set = CIM::GetCollectionItemsInSet(eRoom::Olympus);
  // Owns all but the last item. Writing i + 1 < size() avoids size() - 1, which would wrap around
  // on an empty set.
  for (size_t i = 0; i + 1 < set.size(); ++i) stats.IncreaseOwnedCollectionItem(set[i].Item, 1);
  EXPECT_TRUE(stats.WillCompleteCollectionItemSet(eCollectionItem::BoltsofZeus));
  EXPECT_FALSE(stats.WillCompleteCollectionItemSet(eCollectionItem::MirroredAegis));

  // Taken after the nine items are in, so the differences below come from the award and the tenth
  // item alone.
  const GameData::GameStats before = stats;
  CIM::AwardCollectionItemSetReward(eRoom::Olympus, stats);
  // Adding the completing item pays nothing by itself; if it did, Credits would rise by 80 rather
  // than 40. The caller pays through AwardCollectionItemSetReward, which here works before the set
  // is complete.
  stats.IncreaseOwnedCollectionItem(eCollectionItem::BoltsofZeus, 1);
  EXPECT_TRUE(stats.IsCollectionItemSetComplete(eRoom::Olympus));
  EXPECT_EQ(stats.Credits, before.Credits + 40);
  EXPECT_EQ(stats.TotalCredits, before.TotalCredits + 40);
  // Powerups are compared as totals per type, so the result does not depend on which powerups of
  // that type were paid.
  EXPECT_EQ(stats.CountOwnedPowerups(ePowerupType::Basic),
            before.CountOwnedPowerups(ePowerupType::Basic) + 40);
  EXPECT_EQ(stats.CountOwnedPowerups(ePowerupType::Elite),
            before.CountOwnedPowerups(ePowerupType::Elite) + 7);
  EXPECT_EQ(stats.Coins, before.Coins);
}

}  // namespace
}  // namespace tb
