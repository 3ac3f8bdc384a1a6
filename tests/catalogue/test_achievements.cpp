/*
 * Checks achievements in three layers: the catalogue rows against a golden copy, the predicates
 * against hand-built stats and rounds, and the award step that records and pays what holds.
 * Holding and Evaluate both walk values 0 to 49 in ascending order, but Holding just asks the
 * predicates, while Evaluate goes through TryAward and changes the stats it is given. The order is
 * part of what is tested, because a reward paid early in a pass can make a later predicate hold,
 * and because the expected vectors are compared element by element.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "catalogue/AchievementChecks.h"
#include "catalogue/AchievementsManager.h"
#include "catalogue/CollectionItemsManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "test_golden.h"

namespace tb {
namespace {

using A = eAchievement;
using R = eRewardType;

// Does no range check, so tests can also pass -1 to see how lookups treat a value outside the
// enumeration.
A Ach(int value) { return static_cast<A>(value); }

// Takes the stats as const and asks the predicates alone, so an achievement that is already
// recorded as awarded is still listed while its condition holds.
std::vector<A> Holding(const GameData::GameStats& stats, const RoundData& round) {
  std::vector<A> holding;
  // The bound is written out here and in Evaluate. If the enumeration grows, both need raising, or
  // the new values are silently skipped.
  for (int v = 0; v < 50; ++v) {
    if (AchievementChecks::CheckAchievement(Ach(v), stats, round)) holding.push_back(Ach(v));
  }
  return holding;
}

// Runs the settlement's evaluation: every value in order, awarding and paying what holds.
std::vector<A> Evaluate(GameData::GameStats& stats, const RoundData& round) {
  std::vector<A> awarded;
  for (int v = 0; v < 50; ++v) {
    // TryAward returns true just for a new award, and it pays into the same stats that the next
    // value is checked against.
    if (AchievementsManager::TryAward(Ach(v), stats, round)) awarded.push_back(Ach(v));
  }
  return awarded;
}

TEST(AchievementsManager, CatalogueMatchesTheGoldenCopy) {
  const auto& rows = test::Golden("achievements.json")["Achievements"];
  // Must be an ASSERT, because the loop runs over the golden rows and uses the same index into the
  // catalogue.
  ASSERT_EQ(AchievementsManager::Achievements().size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& g = rows[i];
    SCOPED_TRACE(g["Member"].get<std::string>());
    const AchievementsManager::Achievement& row = AchievementsManager::Achievements()[i];
    // Ties a row's position to its achievement value, which is what allows a row to be found by
    // indexing with the enum.
    EXPECT_EQ(g["Achievement"].get<size_t>(), i);
    EXPECT_EQ(row.Name, g["Name"].get<std::string>());
    EXPECT_EQ(row.Description, g["Description"].get<std::string>());
    EXPECT_EQ(row.RewardCount, g["RewardCount"].get<int32_t>());
    EXPECT_EQ(row.Reward, static_cast<R>(g["Reward"].get<int>()));
  }
}

// These expectations are written by hand, so they still catch a wrong row if the golden copy and
// the catalogue were changed together.
TEST(AchievementsManager, CatalogueSpotChecks) {
  struct Case {
    A achievement;
    const char* name;
    int32_t rewardCount;
    R reward;
  };
  const Case cases[] = {
      {A::Bingo, "Bingo!", 50, R::Coins},
      {A::Blackout, "Blackout", 10, R::Credits},
      {A::MasterLocksmith, "Master Locksmith", 5, R::PowerUp},
      {A::BigWinner, "Big Winner", 3, R::PowerUp},
      {A::PotOGold, "Pot O Gold", 200, R::Coins},
      {A::MegaMaster, "Mega Master", 5, R::ElitePowerUp},
      {A::UltraStarPower, "Ultra Star Power", 15, R::ElitePowerUp},
      {A::Santa, "Santa", 25, R::ElitePowerUp},
      {A::CrossbonesCollection, "Crossbones Collection", 170, R::Credits},
      {A::MythicCollection, "Mythic Collection", 120, R::Credits},
      {A::SharpShooterCollection, "Sharp Shooter Collection", 225, R::Credits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AchievementsManager::Achievement* row =
        AchievementsManager::GetAchievement(c.achievement);
    // A null row would be dereferenced next, so this stops the whole test and not just the current
    // case.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Name, c.name);
    EXPECT_EQ(row->RewardCount, c.rewardCount);
    EXPECT_EQ(row->Reward, c.reward);
  }
  EXPECT_EQ(AchievementsManager::GetAchievement(A::WindowShopper)->Description,
            "Earned by acquiring a Collection Item for the first time");
  EXPECT_EQ(AchievementsManager::GetAchievement(A::UltraStarPower)->Description,
            "Collect 1000 Stars");
}

TEST(AchievementsManager, EveryRowIsFilledAndValuesPastTheEndHaveNone) {
  for (int v = 0; v < 50; ++v) {
    const auto* row = AchievementsManager::GetAchievement(Ach(v));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->Name.empty());
    EXPECT_FALSE(row->Description.empty());
    EXPECT_GT(row->RewardCount, 0);
  }
  // The count member and -1 lie just outside the two ends of the table. Both must give null here,
  // and false from CheckAchievement below, instead of indexing out of range.
  EXPECT_EQ(AchievementsManager::GetAchievement(A::MaxAchievements), nullptr);
  EXPECT_EQ(AchievementsManager::GetAchievement(Ach(-1)), nullptr);
  EXPECT_FALSE(AchievementChecks::CheckAchievement(A::MaxAchievements, {}, {}));
  EXPECT_FALSE(AchievementChecks::CheckAchievement(Ach(-1), {}, {}));
}

// A new record starts with 60 credits but with TotalCredits at 0, so Lucrative, which reads
// TotalCredits, must not hold yet.
TEST(AchievementChecks, NothingHoldsForANewRecordAndAnEmptyRound) {
  EXPECT_TRUE(Holding(GameData::GameStats{}, RoundData{}).empty());
}

// The thresholds are the numbers the predicates use, which can differ from the text shown.
// UltraStarPower is described as 1000 stars, yet it holds from 500.
TEST(AchievementChecks, ThresholdsAreTheGamesNotTheDescriptions) {
  struct Case {
    A achievement;
    // Writes the value into the one field the predicate reads, so each row also states whether the
    // achievement looks at the lifetime stats or at a single round. Bingo reads the stats' Bingos,
    // BigWinner the round's.
    std::function<void(GameData::GameStats&, RoundData&, int32_t)> set;
    int32_t threshold;
  };
  using S = GameData::GameStats;
  const Case cases[] = {
      {A::Bingo, [](S& s, RoundData&, int32_t v) { s.Bingos = v; }, 5},
      {A::Blackout, [](S&, RoundData& r, int32_t v) { r.Blackouts = v; }, 5},
      {A::Locksmith, [](S& s, RoundData&, int32_t v) { s.Chests = v; }, 20},
      {A::MasterLocksmith, [](S& s, RoundData&, int32_t v) { s.Chests = v; }, 250},
      {A::Lucrative, [](S& s, RoundData&, int32_t v) { s.TotalCredits = v; }, 100},
      {A::BigWinner, [](S&, RoundData& r, int32_t v) { r.Bingos = v; }, 5},
      {A::RoundofTen, [](S&, RoundData& r, int32_t v) { r.Bingos = v; }, 10},
      {A::Beano, [](S& s, RoundData&, int32_t v) { s.Bingos = v; }, 100},
      {A::RushChampion, [](S& s, RoundData&, int32_t v) { s.Bingos = v; }, 500},
      {A::BuffaloStyle, [](S& s, RoundData&, int32_t v) { s.Bingos = v; }, 1000},
      {A::CardKiller, [](S& s, RoundData&, int32_t v) { s.TotalCards = v; }, 500},
      {A::Scavenger, [](S& s, RoundData&, int32_t v) { s.Chests = v; }, 10},
      {A::TreasureHunter, [](S& s, RoundData&, int32_t v) { s.Chests = v; }, 100},
      {A::PoncedeLeon, [](S& s, RoundData&, int32_t v) { s.Chests = v; }, 500},
      {A::PotOGold, [](S& s, RoundData&, int32_t v) { s.CoinSquares = v; }, 10},
      {A::LuckyCharms, [](S& s, RoundData&, int32_t v) { s.CoinSquares = v; }, 100},
      {A::GoldDigger, [](S& s, RoundData&, int32_t v) { s.CoinSquares = v; }, 500},
      {A::Superstar, [](S&, RoundData& r, int32_t v) { r.Bingos = v; }, 16},
      {A::MegaMaster, [](S&, RoundData& r, int32_t v) { r.Blackouts = v; }, 5},
      {A::UltraViolet, [](S&, RoundData& r, int32_t v) { r.Blackouts = v; }, 10},
      {A::StarPower, [](S& s, RoundData&, int32_t v) { s.Stars = v; }, 10},
      {A::SuperStarPower, [](S& s, RoundData&, int32_t v) { s.Stars = v; }, 100},
      {A::UltraStarPower, [](S& s, RoundData&, int32_t v) { s.Stars = v; }, 500},
      {A::FriendFinder, [](S& s, RoundData&, int32_t v) { s.TotalInvites = v; }, 5},
      {A::Santa, [](S& s, RoundData&, int32_t v) { s.TotalCollectionGifts = v; }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.achievement));
    // Fresh objects for each case, so that a field set by an earlier row cannot satisfy a later
    // one.
    GameData::GameStats stats;
    RoundData round;
    // Tests both sides of the limit: for Bingo, 4 must fail and 5 must pass. A predicate written
    // with > in place of >= would fail at the second step.
    c.set(stats, round, c.threshold - 1);
    EXPECT_FALSE(AchievementChecks::CheckAchievement(c.achievement, stats, round));
    c.set(stats, round, c.threshold);
    EXPECT_TRUE(AchievementChecks::CheckAchievement(c.achievement, stats, round));
    // Through the table too: entry k is achievement k's predicate.
    EXPECT_TRUE(
        AchievementChecks::AchievementCheckMethods()[static_cast<size_t>(ToInt(c.achievement))](
            stats, round));
  }
}

TEST(AchievementChecks, RoundFlags) {
  struct Case {
    A achievement;
    // A pointer to member lets one loop set a different flag for each case.
    bool RoundData::*flag;
  };
  const Case cases[] = {
      {A::FreeLoader, &RoundData::FreeLoader},       {A::BubbleBreaker, &RoundData::BubbleBreaker},
      {A::DoubleTrouble, &RoundData::DoubleTrouble}, {A::TripleTrouble, &RoundData::TripleTrouble},
      {A::SpeedDemon, &RoundData::SpeedDemon},
  };
  for (const Case& c : cases) {
    RoundData round;
    round.*c.flag = true;
    // Compares the full list, so a flag that also made some other achievement hold would fail
    // here.
    EXPECT_EQ(Holding({}, round), std::vector<A>{c.achievement});
  }
}

TEST(AchievementChecks, OwnedCollectionItems) {
  GameData::GameStats stats;
  stats.IncreaseOwnedCollectionItem(eCollectionItem::Lemonade, 1);
  EXPECT_EQ(Holding(stats, {}), std::vector<A>{A::WindowShopper});
  // Items whose count has fallen to 0 no longer count.
  stats.ReduceOwnedCollectionItem(eCollectionItem::Lemonade, 1);
  EXPECT_TRUE(Holding(stats, {}).empty());
  // Items 20 to 38 are 19 different items, one short of the twenty needed. BoltsofZeus is item 39
  // and completes them. CheckBigSpender is called directly because items 30 to 39 are also the
  // whole Olympus set, so Holding would list more than this one.
  for (int v = 20; v < 39; ++v)
    stats.IncreaseOwnedCollectionItem(static_cast<eCollectionItem>(v), 1);
  EXPECT_FALSE(AchievementChecks::CheckBigSpender(stats, {}));
  stats.IncreaseOwnedCollectionItem(eCollectionItem::BoltsofZeus, 1);
  EXPECT_TRUE(AchievementChecks::CheckBigSpender(stats, {}));
}

TEST(AchievementChecks, CollectionAchievementsMapToTheirRoomsSets) {
  // Achievement value 34 + k belongs to these rooms, in order.
  const int rooms[16] = {0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 3, 9};
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    GameData::GameStats stats;
    const auto set = CollectionItemsManager::GetCollectionItemsInSet(static_cast<eRoom>(rooms[k]));
    // Leaves out the last item and gives two copies of the others. With ten items in a set that is
    // 18 copies but nine different items, so a check that added up copies would wrongly pass.
    for (size_t i = 0; i + 1 < set.size(); ++i) stats.IncreaseOwnedCollectionItem(set[i].Item, 2);
    EXPECT_FALSE(AchievementChecks::CheckAchievement(Ach(34 + k), stats, {}));
    stats.IncreaseOwnedCollectionItem(set.back().Item, 1);
    std::vector<A> collections;
    for (A a : Holding(stats, {})) {
      // Owning any item also makes WindowShopper hold, so values below the collection range are
      // dropped before comparing.
      if (ToInt(a) >= 34) collections.push_back(a);
    }
    EXPECT_EQ(collections, std::vector<A>{Ach(34 + k)});
  }
}

// Puts each counter and flag far past its threshold and owns all 160 items, 16 rooms of ten, so
// whatever still fails to hold cannot be reached through these fields.
TEST(AchievementChecks, WorkerBeeAndOnTheRiseNeverHold) {
  GameData::GameStats stats;
  stats.Bingos = stats.Chests = stats.Stars = stats.CoinSquares = stats.TotalCards = 100000;
  stats.TotalCredits = stats.TotalInvites = stats.TotalCollectionGifts = 100000;
  for (int v = 0; v < 160; ++v)
    stats.IncreaseOwnedCollectionItem(static_cast<eCollectionItem>(v), 1);
  RoundData round;
  round.Bingos = round.Blackouts = 100;
  round.FreeLoader = round.BubbleBreaker = round.DoubleTrouble = round.TripleTrouble =
      round.SpeedDemon = true;
  const std::vector<A> holding = Holding(stats, round);
  // The size has to be checked as well, because the loop below would pass on an empty list.
  EXPECT_EQ(holding.size(), 48u);
  for (A a : holding) {
    EXPECT_NE(a, A::WorkerBee);
    EXPECT_NE(a, A::OntheRise);
  }
}

// Blackout and MegaMaster share the threshold of 5 blackouts in a round, and UltraViolet needs 10.
// A record gets all three in one pass if its first round already has 10.
TEST(AchievementsManager, FiveBlackoutsAwardBlackoutAndMegaMasterTenAlsoUltraViolet) {
  engine::Random::InitState(1);
  GameData::GameStats stats;
  RoundData round;
  round.Blackouts = 5;
  // The extra parentheses are needed because the preprocessor splits macro arguments at commas
  // inside braces.
  EXPECT_EQ(Evaluate(stats, round), (std::vector<A>{A::Blackout, A::MegaMaster}));
  round.Blackouts = 10;
  // The first two still hold at 10 blackouts but are already recorded, so just the new one is
  // returned.
  EXPECT_EQ(Evaluate(stats, round), std::vector<A>{A::UltraViolet});
  GameData::GameStats fresh;
  EXPECT_EQ(Evaluate(fresh, round), (std::vector<A>{A::Blackout, A::MegaMaster, A::UltraViolet}));
}

TEST(AchievementsManager, AwardsAreRecordedAndPaidOnce) {
  engine::Random::InitState(2);
  engine::ScopedLogCapture log;
  GameData::GameStats stats;
  stats.CoinSquares = 10;  // Pot O Gold: 200 coins
  const int32_t coins = stats.Coins;
  EXPECT_EQ(Evaluate(stats, {}), std::vector<A>{A::PotOGold});
  EXPECT_TRUE(stats.IsAchievementAwarded(A::PotOGold));
  EXPECT_EQ(stats.Coins, coins + 200);
  EXPECT_EQ(stats.TotalCoins, 0);  // coin rewards add to the spendable coins only
  // The predicate still holds, but the record already has it.
  EXPECT_TRUE(Evaluate(stats, {}).empty());
  EXPECT_EQ(stats.Coins, coins + 200);
  EXPECT_EQ(stats.GetAwardedAchievementsCount(), 1);
}

TEST(AchievementsManager, ARecordArrivingWithAnAwardIsNotPaidAgain) {
  GameData::GameStats stats;
  stats.Stars = 10;
  // Records the award directly, with the condition also met, so the existing record is the only
  // thing that can stop TryAward. The copy below is taken afterwards and therefore shows only what
  // TryAward changes.
  ASSERT_TRUE(stats.AwardAchievement(A::StarPower));
  const GameData::GameStats before = stats;
  EXPECT_FALSE(AchievementsManager::TryAward(A::StarPower, stats, {}));
  EXPECT_EQ(stats, before);
}

// Calls PayReward on its own, without predicate or record. The zeros in a row matter as much as
// the amount, since they show that nothing was paid into another field.
TEST(AchievementsManager, RewardKindsPayIntoTheRightFields) {
  engine::Random::InitState(3);
  struct Case {
    A achievement;
    int32_t credits, coins, basics, elites;
  };
  const Case cases[] = {
      {A::RushChampion, 10, 0, 0, 0}, {A::OpulentCollection, 350, 0, 0, 0},
      {A::Bingo, 0, 50, 0, 0},        {A::Lucrative, 0, 0, 5, 0},
      {A::BigWinner, 0, 0, 3, 0},     {A::FriendFinder, 0, 0, 0, 25},
      {A::UltraViolet, 0, 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.achievement));
    GameData::GameStats stats;
    // A new record already holds credits and powerups, so the checks compare differences and not
    // totals.
    const GameData::GameStats before = stats;
    AchievementsManager::PayReward(c.achievement, stats);
    EXPECT_EQ(stats.Credits - before.Credits, c.credits);
    // Credit rewards raise the lifetime total too, unlike coin rewards. That is how a credit
    // reward can bring Lucrative closer.
    EXPECT_EQ(stats.TotalCredits - before.TotalCredits, c.credits);
    EXPECT_EQ(stats.Coins - before.Coins, c.coins);
    EXPECT_EQ(stats.CountOwnedPowerups(ePowerupType::Basic) -
                  before.CountOwnedPowerups(ePowerupType::Basic),
              c.basics);
    EXPECT_EQ(stats.CountOwnedPowerups(ePowerupType::Elite) -
                  before.CountOwnedPowerups(ePowerupType::Elite),
              c.elites);
    // Paying does not record the award, so a caller that skips TryAward has no protection against
    // paying twice.
    EXPECT_EQ(stats.GetAwardedAchievementsCount(), 0);
  }
}

TEST(AchievementsManager, EarlierCreditRewardsCountForLaterChecksInTheSamePass) {
  engine::Random::InitState(4);
  GameData::GameStats stats;
  stats.TotalCredits = 95;
  RoundData round;
  // Blackout (value 4) pays 10 credits before Lucrative (value 8) is checked.
  round.Blackouts = 5;
  round.Bingos = 10;
  const std::vector<A> awarded = Evaluate(stats, round);
  EXPECT_EQ(awarded, (std::vector<A>{A::Blackout, A::Lucrative, A::BigWinner, A::RoundofTen,
                                     A::MegaMaster}));
  // Starts at 95, and Blackout's 10 gives 105, which passes Lucrative's 100. The remaining 5 come
  // from RoundofTen, as Lucrative, BigWinner and MegaMaster pay in powerups.
  EXPECT_EQ(stats.TotalCredits, 95 + 10 + 5);
}

}  // namespace
}  // namespace tb
