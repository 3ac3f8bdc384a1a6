// The settlement of a finished round over a record and a tally, without a scene: the results
// table, the record additions and the award pipeline in its fixed order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/GameData.h"
#include "catalogue/RoundData.h"
#include "engine/Random.h"
#include "round/RoundSettlement.h"

using namespace tb;
using Kind = RewardAnnouncement::Kind;

namespace {

// Collection items are numbered ten to a room, so Item(3, 1) has the value 31 and position must
// stay within 0 to 9.
eCollectionItem Item(int room, int position) {
  return static_cast<eCollectionItem>(10 * room + position);
}

// Owns every item of the room's set except `missing`.
void OwnSetExcept(GameData::GameStats& stats, int room, int missing) {
  for (int p = 0; p < 10; ++p) {
    // The missing item gets no entry at all, so it reads as not owned rather than as owned zero
    // times.
    if (p != missing) stats.IncreaseOwnedCollectionItem(Item(room, p), 1);
  }
}

// The two lists run in parallel: dialogs[i] is the dialog name of shown[i]. Tests rely on this
// when they find a position in one list and read the other at the same index.
struct Outcome {
  std::vector<RewardAnnouncement> shown;
  std::vector<std::string> dialogs;
};

// Runs the whole pipeline; a second-chance offer is answered with `buy`.
Outcome Settle(GameData::GameStats& stats, const RoundData& round, eRoom room, bool buy = false) {
  // The settlement works on the caller's record directly, so a test that wants to compare must
  // copy the record before calling.
  RoundSettlement s(stats, round, room);
  s.Begin();
  Outcome out;
  // Next() hands out one announcement at a time and an empty result ends the loop. A second-chance
  // offer is answered before the next one is asked for.
  while (auto a = s.Next()) {
    if (a->kind == Kind::SecondChance) {
      // Purchase is tried only when the test wants to buy, and its result is passed on as the
      // answer, so a refused purchase is reported as not bought.
      const bool bought = buy && RoundSettlement::Purchase(stats, a->item);
      s.SecondChanceAnswered(bought);
    }
    out.dialogs.emplace_back(DialogName(a->kind));
    out.shown.push_back(*a);
  }
  EXPECT_TRUE(s.Done());
  return out;
}

using Dialogs = std::vector<std::string>;

// One row of the table. The setup starts from a default record and an empty tally, dialogs is the
// complete expected sequence, and check compares the record from before and after the settlement.
struct Case {
  const char* name;
  eRoom room;
  std::function<void(GameData::GameStats&, RoundData&)> setup;
  Dialogs dialogs;
  std::function<void(const GameData::GameStats& before, const GameData::GameStats& after,
                     const Outcome&)>
      check;
};

class SettlementCases : public ::testing::TestWithParam<Case> {};

TEST_P(SettlementCases, AwardsWhatTheRoundEarned) {
  const Case& c = GetParam();
  engine::Random::InitState(3);
  GameData::GameStats stats;
  RoundData round;
  c.setup(stats, round);
  // Copied after the setup, so the differences seen by check come from the settlement alone and
  // not from the row's own preparation.
  const GameData::GameStats before = stats;
  // No buy argument is given, so any second-chance offer in the table is turned down.
  const Outcome out = Settle(stats, round, c.room);
  EXPECT_EQ(out.dialogs, c.dialogs);
  c.check(before, stats, out);
}

const Case kCases[] = {
    {"EarnsNothing",
     eRoom::SunnyDay,
     [](GameData::GameStats&, RoundData& r) { r.Daubs = 4; },
     {},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome&) {
       // Compares whole records: four daubs on their own change nothing that the comparison
       // covers.
       EXPECT_EQ(a, b);
     }},
    {"EarnsNothingButMissedTheShadowItem",
     eRoom::SunnyDay,
     [](GameData::GameStats&, RoundData& r) { r.CollectionItem = Item(0, 2); },
     {"SecondChanceDialog"},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome& o) {
       EXPECT_EQ(o.shown[0].item, Item(0, 2));
       EXPECT_EQ(o.shown[0].amount, 5);  // five cards of Sunny Day at 1 credit
       EXPECT_EQ(a, b);                  // turned down
     }},
    {"ItemAlreadyOwned",
     eRoom::Olympus,
     [](GameData::GameStats& s, RoundData& r) {
       OwnSetExcept(s, 3, 5);  // nine owned, the shadow item among them
       // Held in advance, because gaining an item would otherwise announce this achievement too,
       // as ShadowItemCompletesItsSet shows.
       s.AwardAchievement(eAchievement::WindowShopper);
       r.ShadowCardWon = true;
       r.CollectionItem = Item(3, 1);
     },
     {"CollectionItemFoundDialog"},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome&) {
       // The item was owned once, so it becomes a duplicate. The set still lacks position 5 and
       // therefore pays nothing.
       EXPECT_EQ(a.GetOwnedCollectionItemCount(Item(3, 1)), 2);
       EXPECT_EQ(a.Credits, b.Credits);  // no set reward
       EXPECT_EQ(a.CountOwnedPowerups(ePowerupType::Any), b.CountOwnedPowerups(ePowerupType::Any));
     }},
    {"TwoLevelsOfExperienceRaiseOne",
     eRoom::SunnyDay,
     [](GameData::GameStats&, RoundData& r) { r.XP = 10 + 200 + 5; },
     {"LevelUpDialog"},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome& o) {
       EXPECT_EQ(a.Level, 2);
       EXPECT_EQ(a.XP, 205);
       EXPECT_EQ(a.Credits, b.Credits + 3);
       EXPECT_EQ(a.TotalCredits, b.TotalCredits);  // level-up credits are not lifetime credits
       // The announcement carries the level reached, not the credits paid for it.
       EXPECT_EQ(o.shown[0].amount, 2);
     }},
    {"LevelUpCrossingACreditBonusStep",
     eRoom::SunnyDay,
     [](GameData::GameStats& s, RoundData& r) {
       s.Level = 4;
       // Exactly what level 4 needs: meeting the requirement is enough to rise, and nothing is
       // left over.
       r.XP = 2200;
     },
     {"LevelUpDialog", "CreditBonusIncreasedDialog"},
     [](const GameData::GameStats&, const GameData::GameStats& a, const Outcome& o) {
       EXPECT_EQ(a.Level, 5);
       EXPECT_EQ(a.XP, 0);
       EXPECT_EQ(o.shown[1].amount, 8);
     }},
    {"LevelUpWithinACreditBonusStep",
     eRoom::SunnyDay,
     [](GameData::GameStats& s, RoundData& r) {
       s.Level = 5;
       // Enough for level 6, but the credit bonus does not change between levels 5 and 6, so no
       // second dialog follows.
       r.XP = 3700;
     },
     {"LevelUpDialog"},
     [](const GameData::GameStats&, const GameData::GameStats& a, const Outcome&) {
       EXPECT_EQ(a.Level, 6);
     }},
    {"TopLevelStaysWithAFullBar",
     eRoom::SunnyDay,
     [](GameData::GameStats& s, RoundData& r) {
       s.Level = 30;
       s.XP = 60000;
       r.XP = 5000;
     },
     {},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome&) {
       EXPECT_EQ(a.Level, 30);
       // 60000 plus 5000 would be 65000, but at level 30 the experience is cut to 61000 and brings
       // neither a level nor credits.
       EXPECT_EQ(a.XP, 61000);
       EXPECT_EQ(a.Credits, b.Credits);
     }},
    {"TwoAchievementsLowerFirst",
     eRoom::SunnyDay,
     [](GameData::GameStats&, RoundData& r) { r.Bingos = 5; },
     {"AchievementDialog", "AchievementDialog"},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome& o) {
       EXPECT_EQ(o.shown[0].achievement, eAchievement::Bingo);
       EXPECT_EQ(o.shown[1].achievement, eAchievement::BigWinner);
       EXPECT_EQ(a.Coins, b.Coins + 50);
       EXPECT_EQ(a.CountOwnedPowerups(ePowerupType::Basic),
                 b.CountOwnedPowerups(ePowerupType::Basic) + 3);
       EXPECT_EQ(a.Bingos, 5);
     }},
    {"AnAchievementHeldBeforeIsNotPaidAgain",
     eRoom::SunnyDay,
     [](GameData::GameStats& s, RoundData& r) {
       s.AwardAchievement(eAchievement::Bingo);
       r.Bingos = 5;
     },
     {"AchievementDialog"},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome& o) {
       EXPECT_EQ(o.shown[0].achievement, eAchievement::BigWinner);
       // The 50 coins of the previous row belong to the Bingo achievement. It is already held
       // here, so the coins stay as they were.
       EXPECT_EQ(a.Coins, b.Coins);
     }},
    {"ThreeBlackoutsPayOnce",
     eRoom::SunnyDay,
     [](GameData::GameStats&, RoundData& r) { r.Blackouts = 3; },
     {"BlackoutsDialog"},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome& o) {
       // Several blackouts share one announcement: count holds how many there were and amount the
       // credits for all of them together.
       EXPECT_EQ(o.shown[0].count, 3);
       EXPECT_EQ(o.shown[0].amount, 3);  // 1 credit a blackout in Sunny Day
       EXPECT_EQ(a.Credits, b.Credits + 3);
       EXPECT_EQ(a.TotalCredits, b.TotalCredits + 3);
       EXPECT_EQ(a.Blackouts, 3);
     }},
    {"ThreeBlackoutsInJewelMine",
     eRoom::JewelMine,
     [](GameData::GameStats&, RoundData& r) {
       r.Blackouts = 3;
       r.MegaBlackouts = 1;
       r.UltraBlackouts = 1;
     },
     {"BlackoutsDialog", "MegaBlackoutsDialog", "UltraBlackoutsDialog"},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome& o) {
       // Jewel Mine pays 5 credits a blackout, so three give 15. With 50 for the mega and 100 for
       // the ultra blackout the record gains 165.
       EXPECT_EQ(o.shown[0].amount, 15);
       EXPECT_EQ(o.shown[1].amount, 50);
       EXPECT_EQ(o.shown[2].amount, 100);
       EXPECT_EQ(a.Credits, b.Credits + 165);
       EXPECT_EQ(a.MegaBlackouts, 1);
       EXPECT_EQ(a.UltraBlackouts, 1);
     }},
    {"DoubleCoins",
     eRoom::SunnyDay,
     [](GameData::GameStats&, RoundData& r) {
       r.Coins = 40;
       r.CoinSquares = 3;
       r.DoubleCoinsActive = true;
     },
     {},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome&) {
       // 40 coins doubled make 80, both in the balance and in the lifetime total. The count of
       // coin squares is not doubled.
       EXPECT_EQ(a.Coins, b.Coins + 80);
       EXPECT_EQ(a.TotalCoins, b.TotalCoins + 80);
       EXPECT_EQ(a.CoinSquares, 3);
     }},
    {"DoubleXP",
     eRoom::SunnyDay,
     [](GameData::GameStats&, RoundData& r) {
       r.XP = 4;
       r.DoubleXPActive = true;
     },
     {},
     [](const GameData::GameStats&, const GameData::GameStats& a, const Outcome&) {
       // 4 doubled is 8, still short of the 10 that level 1 needs, so the level stays and no
       // dialog appears.
       EXPECT_EQ(a.XP, 8);
       EXPECT_EQ(a.Level, 1);
     }},
    {"ShadowItemCompletesItsSet",
     eRoom::Olympus,
     [](GameData::GameStats& s, RoundData& r) {
       // Only position 1 is missing, and the shadow card brings exactly that item. The order of
       // the dialogs matters: item, then set, then the achievements that follow from them.
       OwnSetExcept(s, 3, 1);
       r.ShadowCardWon = true;
       r.CollectionItem = Item(3, 1);
     },
     {"CollectionItemFoundDialog", "CollectionItemSetCompleteDialog", "AchievementDialog",
      "AchievementDialog"},
     [](const GameData::GameStats& b, const GameData::GameStats& a, const Outcome& o) {
       EXPECT_EQ(o.shown[1].setName, "Mythic");
       EXPECT_EQ(o.shown[2].achievement, eAchievement::WindowShopper);
       EXPECT_EQ(o.shown[3].achievement, eAchievement::MythicCollection);
       // The set's 40 credits and the collection achievement's 120.
       EXPECT_EQ(a.Credits, b.Credits + 40 + 120);
       EXPECT_EQ(a.TotalCredits, b.TotalCredits + 40 + 120);
       EXPECT_EQ(a.CountOwnedPowerups(ePowerupType::Basic),
                 b.CountOwnedPowerups(ePowerupType::Basic) + 40);
       EXPECT_EQ(a.CountOwnedPowerups(ePowerupType::Elite),
                 b.CountOwnedPowerups(ePowerupType::Elite) + 7);
     }},
    {"BonusItemWithoutTheTapIsNotAwarded",
     eRoom::SunnyDay,
     [](GameData::GameStats&, RoundData& r) { r.BonusCollectionItem = Item(0, 0); },
     {},
     [](const GameData::GameStats&, const GameData::GameStats& a, const Outcome&) {
       // An item that was never owned reads as -1, not 0. Unlike a missed shadow item, a missed
       // bonus item brings no second-chance offer either.
       EXPECT_EQ(a.GetOwnedCollectionItemCount(Item(0, 0)), -1);
     }},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Round, SettlementCases, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Settlement, ExperienceLeftOverRaisesTheLevelAgainNextRound) {
  GameData::GameStats stats;
  RoundData round;
  round.XP = 10 + 200 + 5;
  Settle(stats, round, eRoom::SunnyDay);
  ASSERT_EQ(stats.Level, 2);
  EXPECT_EQ(stats.XP, 205);
  // The next round earns nothing, but the 205 left over still reach level 2's 200.
  const Outcome out = Settle(stats, RoundData{}, eRoom::SunnyDay);
  // The 205 carried over covers level 2's 200 and leaves 5, although the tally itself is empty.
  EXPECT_EQ(out.dialogs, Dialogs{"LevelUpDialog"});
  EXPECT_EQ(stats.Level, 3);
  EXPECT_EQ(stats.XP, 5);
}

TEST(Settlement, ResultsTableShowsCountsAndPoints) {
  RoundData r;
  r.PreHintDaubs = 3;
  r.Daubs = 20;
  r.Bingos = 2;
  r.Chests = 1;
  r.Blackouts = 1;
  r.Stars = 2;
  r.Coins = 40;
  r.DoubleCoinsActive = true;
  r.MegaBlackouts = 1;
  r.UltraBlackouts = 0;
  const ResultsTable t = ResultsTable::Compute(r);
  EXPECT_EQ(t.PreHintDaubs.Count, "3");
  // Points are the count times a fixed value: 3 early daubs at 25 give 75, 20 daubs at 5 give 100,
  // and 2 stars at 500 give 1000.
  EXPECT_EQ(t.PreHintDaubs.Points, "75");
  EXPECT_EQ(t.Daubs.Points, "100");
  EXPECT_EQ(t.Bingos.Points, "200");
  EXPECT_EQ(t.Chests.Points, "50");
  EXPECT_EQ(t.Blackouts.Points, "1000");
  EXPECT_EQ(t.Stars.Points, "1000");
  // The count column shows the coins collected, the points the doubled coins.
  EXPECT_EQ(t.Coins.Count, "40");
  EXPECT_EQ(t.Coins.Points, "80");
  // Mega and ultra blackouts share one row, written as a pair with a slash, and a zero is still
  // shown.
  EXPECT_EQ(t.MegasUltras.Count, "1/0");
  EXPECT_EQ(t.MegasUltras.Points, "5000/0");
  // The total adds up the points column, so it takes the 80 doubled coins and not the 40
  // collected: 7505 in all.
  EXPECT_EQ(t.TotalScore, 75 + 100 + 200 + 50 + 1000 + 1000 + 80 + 5000);
}

// Where each kind of award sits in the pipeline's order.
int Rank(const RewardAnnouncement& a, bool afterBonusItem) {
  // The shadow item and the bonus item are announced with the same kinds, so the kind alone cannot
  // place them. The caller says through afterBonusItem which of the two has been reached.
  switch (a.kind) {
    case Kind::ChestCollectionItem:
      return 0;
    case Kind::ChestCredits:
      return 1;
    case Kind::ChestCoins:
      return 2;
    case Kind::ChestPowerups:
      // Ranks 0 to 3 are the chest awards; the chest test below relies on that limit to count
      // them.
      return 3;
    case Kind::CollectionItem:
    case Kind::SecondChance:
      return afterBonusItem ? 6 : 4;
    case Kind::SetComplete:
      return afterBonusItem ? 7 : 5;
    case Kind::LevelUp:
      return 8;
    case Kind::CreditBonus:
      return 9;
    case Kind::Achievement:
      return 10;
    case Kind::Blackouts:
      return 11;
    case Kind::MegaBlackouts:
      return 12;
    case Kind::UltraBlackouts:
      return 13;
  }
  // Lower than every rank above, so an unlisted kind following a ranked award would break the
  // sorted check.
  return -1;
}

TEST(Settlement, PipelineRunsInItsFixedOrder) {
  // The chests draw at random, so a fixed seed keeps the announcements the same on every run.
  engine::Random::InitState(21);
  GameData::GameStats stats;
  stats.Level = 4;
  OwnSetExcept(stats, 3, 1);  // the shadow item completes the Mythic set
  OwnSetExcept(stats, 4, 0);  // the bonus item completes the Dragon set
  RoundData r;
  r.Chests = 12;
  // Lifts level 4 to 5, the step that also raises the credit bonus, so both dialogs take part in
  // the order.
  r.XP = 2200;
  r.Bingos = 5;
  r.ShadowCardWon = true;
  r.CollectionItem = Item(3, 1);
  r.BonusShadowCardWon = true;
  r.BonusCollectionItem = Item(4, 0);
  r.Blackouts = 2;
  r.MegaBlackouts = 1;
  r.UltraBlackouts = 1;
  const Outcome out = Settle(stats, r, eRoom::Olympus);

  std::vector<int> ranks;
  bool afterBonus = false;
  int items = 0;
  for (const auto& a : out.shown) {
    // Items from chests have a kind of their own, so the second CollectionItem is the bonus item.
    // The flag is set before ranking, so that this item already gets rank 6 and its set rank 7.
    if (a.kind == Kind::CollectionItem && ++items == 2) afterBonus = true;
    ranks.push_back(Rank(a, afterBonus));
  }
  EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end())) << ::testing::PrintToString(out.dialogs);
  // Without a chest award the sorted check would say nothing about the start of the pipeline.
  ASSERT_GT(std::count(out.dialogs.begin(), out.dialogs.end(), "ChestDialog"), 0);

  // After the chests, the exact middle of the pipeline.
  auto first = std::find(out.dialogs.begin(), out.dialogs.end(), "CollectionItemFoundDialog");
  ASSERT_NE(first, out.dialogs.end());
  const Dialogs middle(first, first + 6);
  EXPECT_EQ(middle, (Dialogs{"CollectionItemFoundDialog", "CollectionItemSetCompleteDialog",
                             "CollectionItemFoundDialog", "CollectionItemSetCompleteDialog",
                             "LevelUpDialog", "CreditBonusIncreasedDialog"}));
  // The lists are parallel, so this position also finds the matching announcements in out.shown.
  const size_t at = static_cast<size_t>(first - out.dialogs.begin());
  EXPECT_EQ(out.shown[at + 1].setName, "Mythic");
  EXPECT_EQ(out.shown[at + 2].item, Item(4, 0));
  EXPECT_EQ(out.shown[at + 3].setName, "Dragon");
  EXPECT_EQ(out.shown[at + 4].amount, 5);
  EXPECT_EQ(out.shown[at + 5].amount, 8);
  // The blackout awards close the pipeline, after however many achievements the chests and sets
  // have brought.
  const Dialogs tail(out.dialogs.end() - 3, out.dialogs.end());
  EXPECT_EQ(tail, (Dialogs{"BlackoutsDialog", "MegaBlackoutsDialog", "UltraBlackoutsDialog"}));

  // Achievements one by one in enumeration order, each paid once.
  std::vector<int> achieved;
  for (const auto& a : out.shown) {
    if (a.kind == Kind::Achievement) achieved.push_back(ToInt(a.achievement));
  }
  EXPECT_TRUE(std::is_sorted(achieved.begin(), achieved.end()));
  // Equal values stand next to each other in a sorted list, so finding no equal neighbours proves
  // that no achievement was announced twice.
  EXPECT_TRUE(std::adjacent_find(achieved.begin(), achieved.end()) == achieved.end());
  // Checks that these four are present, not that they are the only ones, since the random chest
  // awards may earn more.
  for (eAchievement expected : {eAchievement::Bingo, eAchievement::BigWinner,
                                eAchievement::DragonCollection, eAchievement::MythicCollection}) {
    EXPECT_NE(std::find(achieved.begin(), achieved.end(), ToInt(expected)), achieved.end())
        << ToString(expected);
  }
  // The record started without achievements, so equal counts mean that none was awarded silently
  // and none announced without being kept.
  EXPECT_EQ(stats.GetAwardedAchievementsCount(), static_cast<int32_t>(achieved.size()));
}

TEST(Settlement, ChestPaysKindByKindWhateverTheDrawOrder) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    engine::Random::InitState(seed);
    GameData::GameStats stats;
    stats.AwardAchievement(eAchievement::WindowShopper);  // an item would pay its coins
    RoundData r;
    // At one item a chest at most, eight chests cannot fill a set of ten, so no SetComplete comes
    // between the chest kinds to upset their ranks.
    r.Chests = 8;
    const GameData::GameStats before = stats;
    const Outcome out = Settle(stats, r, eRoom::JewelMine);
    int credits = 0, coins = 0, powerups = 0;
    std::vector<int> ranks;
    for (const auto& a : out.shown) {
      ranks.push_back(Rank(a, false));
      if (a.kind == Kind::ChestCredits) credits += a.amount;
      if (a.kind == Kind::ChestCoins) coins += a.amount;
      if (a.kind == Kind::ChestPowerups) powerups += a.amount;
      if (a.kind == Kind::ChestCredits || a.kind == Kind::ChestCoins) {
        // The field holds the number of chests opened in the round, not how many of them gave this
        // kind of award.
        EXPECT_EQ(a.chests, 8);
      }
    }
    // Adds the seed to the message of any check that fails from here to the end of this pass.
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
    EXPECT_EQ(std::count(out.dialogs.begin(), out.dialogs.end(), "ChestDialog"),
              std::count_if(out.shown.begin(), out.shown.end(),
                            [](const auto& a) { return Rank(a, false) <= 3; }));
    // Room 15's chests give at least three powerups, two credits, 100 coins or an item each.
    EXPECT_GE(out.shown.size(), 1u);
    // The announced amounts must explain the whole change. This works because the tally holds
    // nothing but chests and the item achievement is already held.
    EXPECT_EQ(stats.Credits - before.Credits, credits);
    EXPECT_EQ(stats.TotalCredits - before.TotalCredits, credits);
    EXPECT_EQ(stats.Coins - before.Coins, coins);
    EXPECT_EQ(
        stats.CountOwnedPowerups(ePowerupType::Any) - before.CountOwnedPowerups(ePowerupType::Any),
        powerups);
  }
}

TEST(Settlement, ChestItemThatCompletesItsSetPaysTheSet) {
  // Chests draw their items at random; find a seed whose chests give the one item missing.
  bool seen = false;
  for (uint64_t seed = 1; seed <= 300 && !seen; ++seed) {
    engine::Random::InitState(seed);
    GameData::GameStats stats;
    OwnSetExcept(stats, 0, 9);
    stats.AwardAchievement(eAchievement::WindowShopper);
    // Both achievements that the completed set would bring are held already, so their rewards
    // cannot blur the sums below.
    stats.AwardAchievement(eAchievement::SunshineCollection);
    RoundData r;
    r.Chests = 30;
    const GameData::GameStats before = stats;
    const Outcome out = Settle(stats, r, eRoom::SunnyDay);
    for (size_t i = 0; i < out.shown.size(); ++i) {
      if (out.shown[i].kind != Kind::ChestCollectionItem || out.shown[i].item != Item(0, 9))
        continue;
      seen = true;
      // The set must follow its item at once, and the assertion also keeps the index i + 1 within
      // the list.
      ASSERT_LT(i + 1, out.shown.size());
      EXPECT_EQ(out.shown[i + 1].kind, Kind::SetComplete);
      EXPECT_EQ(out.shown[i + 1].setName, "Sunshine");
      // Sunshine: 20 credits, 20 basic and 2 elite powerups, on top of the chests' own.
      int chestCredits = 0, chestPowerups = 0;
      for (const auto& a : out.shown) {
        if (a.kind == Kind::ChestCredits) chestCredits += a.amount;
        if (a.kind == Kind::ChestPowerups) chestPowerups += a.amount;
      }
      EXPECT_EQ(stats.Credits - before.Credits, chestCredits + 20);
      EXPECT_EQ(stats.CountOwnedPowerups(ePowerupType::Any) -
                    before.CountOwnedPowerups(ePowerupType::Any),
                chestPowerups + 22);
      break;
    }
  }
  // If no seed gave the missing item, the checks inside the loop would not have run at all, so
  // that case has to fail here.
  EXPECT_TRUE(seen);
}

TEST(Settlement, SecondChancePurchaseTakesThePriceAndKeepsTheItem) {
  GameData::GameStats stats;
  RoundData r;
  r.CollectionItem = Item(9, 2);  // High Noon Showdown: cards at 4 credits
  Settle(stats, r, eRoom::HighNoonShowdown, true);
  // A new record starts with 60 credits, and the price is five cards at 4 credits, so 40 remain.
  EXPECT_EQ(stats.Credits, 60 - 20);
  EXPECT_EQ(stats.SecondChanceItem, Item(9, 2));

  GameData::GameStats poor;
  // One credit short of the price of 20: the purchase takes nothing, and the item field keeps
  // MaxCollectionItems, which stands for no item.
  poor.Credits = 19;
  Settle(poor, r, eRoom::HighNoonShowdown, true);
  EXPECT_EQ(poor.Credits, 19);
  EXPECT_EQ(poor.SecondChanceItem, eCollectionItem::MaxCollectionItems);
}

TEST(Settlement, RecordCountersStopAtTheLargestValue) {
  GameData::GameStats stats;
  stats.Coins = 2147483000;
  RoundData r;
  r.Coins = 1000;
  r.DoubleCoinsActive = true;
  Settle(stats, r, eRoom::SunnyDay);
  // The doubled 2000 coins would bring the balance to 2147485000, beyond a signed 32-bit integer.
  // The counter stops at the largest value instead of wrapping to a negative one.
  EXPECT_EQ(stats.Coins, 2147483647);
}

}  // namespace
