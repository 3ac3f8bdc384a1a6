// Powerups in play: what each one changes on the table and in the round, the inventory and the
// round's set after a use, the spreading daubs, the tsunami, ice and fire, and the meter.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cards/BallController.h"
#include "cards/CardChecker.h"
#include "cards/CardUtils.h"
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "catalogue/PowerupsManager.h"
#include "content/Scenes.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/PowerupMeterController.h"
#include "round/RoundIntroState.h"

using namespace tb;
using eDecal = GameCard::eDecal;
using eSpecial = GameCard::eSpecial;

namespace {

// What a table looks like, counted over every card.
struct TableCount {
  std::vector<int> daubs;  // per card
  // Only open squares count here, so a coin, chest or star stops counting once its square is
  // daubed.
  int coins = 0, chests = 0, stars = 0;
  // Counted on daubed and open squares alike, unlike the decals above, so a zero means that no
  // square holds the special at all.
  int instantBingo = 0, instantBlackout = 0;
  int fireCards = 0;
};

// The members are public because the lambdas in Cases() are not part of the fixture: they get it
// by reference and call Count, View, Controller and Seconds from outside.
class PowerupRound : public ::testing::Test {
 public:
  void SetUp() override {
    // A fixed seed gives the same deal and the same picks on every run of a test.
    engine::Random::InitState(21);
    script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    content::RegisterScenes();
    Rarevu& root = Rarevu::Instance();
    root.SetDataDirectory(::testing::TempDir());
    root.CurrentRoom = eRoom::SunnyDay;
    // Rarevu is one instance for the whole process, so powerups owned in an earlier test would
    // otherwise still be there.
    root.GameData().Stats.ResetPowerups();
    // The table's expected numbers rest on five cards: five burning cards in fire mode, for
    // example, and 5 x 0.5 s plus 0.5 s for the coinbow.
    RoundIntroState::CardCount = 5;
  }
  // Starts a new round and steps it until the intro hands over to play. The reference belongs to
  // the loaded scene, so one taken from an earlier call must not be used after the next.
  GamePlayState& StartPlay() {
    engine::SceneManager::LoadScene("Game");
    engine.RunFrames(1);  // the load (a round already running goes with it)
    // The wait is capped at 1800 frames, 30 s at 60 frames a second, so an intro that never ends
    // fails the test instead of hanging it.
    for (int i = 0; i < 60 * 30 && !Play(); ++i) engine.RunFrames(1);
    EXPECT_NE(Play(), nullptr) << "the intro never changed to play";
    engine.RunFrames(1);
    return *Play();
  }
  // Looked up afresh through the main camera on each call, so it follows a scene change. Null
  // while there is no camera or the camera carries no controller.
  GameController* Controller() const {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->gameObject().GetComponent<GameController>() : nullptr;
  }
  // Null until the controller has its play state, which is what StartPlay polls for.
  GamePlayState* Play() const {
    GameController* gc = Controller();
    return gc ? gc->GetGamePlayState() : nullptr;
  }
  // Dereferences the controller and its view unchecked, so call it only once the round's scene is
  // loaded.
  GameCardsView& View() const { return *Controller()->GetGameCardsView(); }
  GameData::GameStats& Stats() { return Rarevu::Instance().GameData().Stats; }
  // Rounds to the nearest frame, so a product that falls just short of a whole number does not
  // lose one: 1.2 s runs 72 frames, 0 s runs none.
  void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

  // Returns a snapshot by value, so a count taken before a use stays as it was while the round
  // goes on.
  TableCount Count() const {
    TableCount t;
    for (int i = 0; i < View().GetCardCount(); ++i) {
      const GameCard* c = View().GetCard(i);
      int d = 0;
      for (const auto& n : c->Grid().CardNumbers) {
        d += n.Daubed ? 1 : 0;
        if (!n.Daubed) {
          t.coins += n.Decal == eDecal::Coin;
          t.chests += n.Decal == eDecal::Chest;
          t.stars += n.Decal == eDecal::Star;
        }
        t.instantBingo += n.Special == eSpecial::InstantBingo;
        t.instantBlackout += n.Special == eSpecial::InstantBlackout;
      }
      t.daubs.push_back(d);
      t.fireCards += c->FireCardsEnabled;
    }
    return t;
  }
  // Goes from grid to world to screen, since the pointer works in screen positions. The tap is
  // only queued: nothing happens until the caller runs frames.
  void TapSquare(GameCard& card, engine::Vec3 grid) {
    const engine::Vec3 s = engine::Camera::Main()->WorldToScreenPoint(card.GridToWorld(grid));
    script->TapNextFrame({s.x, s.y});
  }
  // An undaubed square of card 0 without the called number anywhere in its 3 x 3 block.
  bool FarFromCalled(GameCard& card, engine::Vec3& out) const {
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        engine::Vec3 g(static_cast<float>(x), static_cast<float>(y), 0);
        // The check gets a copy, so whatever it does to its argument, the caller receives the
        // scanned square itself.
        engine::Vec3 probe = g;
        // A tap beside the called number snaps to it and fires the cannon. The powerup tests need
        // a tap that cannot do that, or the shot's daub would mix with the powerup's.
        if (!card.IsDaubed(x, y) &&
            !card.IsNumberPresentAndAvailable(probe, Play()->CalledNumber)) {
          out = g;
          return true;
        }
      }
    }
    // The output is left untouched here, so callers assert on the result before they tap.
    return false;
  }

  engine::Engine engine;
  // Shared with the engine, which reads the taps that the tests queue here.
  std::shared_ptr<engine::ScriptedInput> script;
};

// ---- One table over the powerups ------------------------------------------------------------

struct PowerupCase {
  ePowerup powerup;
  // Seconds to run after the use before `after` looks.
  float run;
  // Checks right after UsePowerup returns (the frame has not run yet).
  std::function<void(PowerupRound&, GamePlayState&, const TableCount& before)> atOnce;
  // Either callback may be null. This one may run more frames itself, for effects that have to be
  // looked at twice.
  std::function<void(PowerupRound&, GamePlayState&, const TableCount& before)> after;
  bool leavesTheSet;  // with two owned, the round's set loses it after one use
};

// Compares exact counts, so a daub too many fails as well as one too few. The cap is the 5 x 5
// grid: 23 daubs plus 5 gives 25, while a card with just its free square daubed goes from 1 to 6.
void EachCardGained(const TableCount& before, const TableCount& now, int daubs) {
  for (size_t i = 0; i < now.daubs.size(); ++i) {
    EXPECT_EQ(now.daubs[i], std::min(before.daubs[i] + daubs, 25)) << "card " << i;
  }
}

// For checks on the table's total, where it does not matter which card a daub fell on.
int Sum(const std::vector<int>& v) {
  int s = 0;
  for (int x : v) s += x;
  return s;
}

const std::vector<PowerupCase>& Cases() {
  using R = PowerupRound;
  using S = GamePlayState;
  using T = TableCount;
  // Built once, on the first call. The lambdas capture nothing, so they depend on no particular
  // round and get the fixture, the play state and the earlier count as arguments.
  static const std::vector<PowerupCase> cases = {
      {ePowerup::SingleDaub, 1.0f,
       [](R&, S& p, const T&) { EXPECT_FALSE(p.AllowInput) << "taps wait for the free daubs"; },
       [](R& r, S& p, const T& b) {
         EachCardGained(b, r.Count(), 1);
         EXPECT_TRUE(p.AllowInput);
       },
       false},
      {ePowerup::Daub2, 1.0f, nullptr,
       [](R& r, S&, const T& b) { EachCardGained(b, r.Count(), 2); }, false},
      {ePowerup::Daub3, 1.0f, nullptr,
       [](R& r, S&, const T& b) { EachCardGained(b, r.Count(), 3); }, false},
      {ePowerup::Daub4, 1.0f, nullptr,
       [](R& r, S&, const T& b) { EachCardGained(b, r.Count(), 4); }, false},
      {ePowerup::Daub5, 1.2f, nullptr,
       [](R& r, S&, const T& b) { EachCardGained(b, r.Count(), 5); }, false},
      {ePowerup::CoinSquare, 0.1f, nullptr,
       [](R& r, S&, const T& b) { EXPECT_EQ(r.Count().coins, b.coins + 5); }, false},
      {ePowerup::TreasureChests, 2.2f, nullptr,
       [](R& r, S&, const T& b) { EXPECT_EQ(r.Count().chests, b.chests + 5); }, false},
      {ePowerup::SuperStar, 2.2f, nullptr,
       [](R& r, S&, const T& b) { EXPECT_EQ(r.Count().stars, b.stars + 1); }, false},
      {ePowerup::DoubleXP, 0.1f, nullptr,
       [](R&, S&, const T&) { EXPECT_TRUE(Rarevu::Instance().RoundData().DoubleXPActive); }, true},
      {ePowerup::DoubleCoins, 0.1f, nullptr,
       [](R&, S&, const T&) { EXPECT_TRUE(Rarevu::Instance().RoundData().DoubleCoinsActive); },
       true},
      {ePowerup::TimeWarp, 0.0f,
       [](R&, S& p, const T&) { EXPECT_NEAR(p.GameTimeLeft, 50.0f + 10.0f, 0.05f); }, nullptr,
       false},
      {ePowerup::DaubsAway, 0.5f, nullptr,
       [](R& r, S& p, const T& b) {
         EXPECT_EQ(p.GetPendingPowerup(), ePowerup::DaubsAway);
         EXPECT_TRUE(p.FreeDaub);
         EXPECT_EQ(Sum(r.Count().daubs), Sum(b.daubs)) << "the bomb waits for a tap";
       },
       false},
      {ePowerup::BlobDaub, 0.5f, nullptr,
       [](R&, S& p, const T&) {
         EXPECT_EQ(p.GetPendingPowerup(), ePowerup::BlobDaub);
         EXPECT_TRUE(p.FreeDaub);
       },
       false},
      {ePowerup::Coinbow, 3.5f,
       [](R&, S& p, const T&) {
         EXPECT_FALSE(p.AllowInput);
         EXPECT_TRUE(p.TimePaused);
       },
       [](R& r, S& p, const T&) {
         // 0.5 s per card and 0.5 s: every plain open square of every card is a coin now.
         for (int i = 0; i < r.View().GetCardCount(); ++i) {
           for (const auto& n : r.View().GetCard(i)->Grid().CardNumbers) {
             if (!n.Daubed && n.Special == eSpecial::None) {
               // Any decal will do, not just a coin, because a square may already have held
               // something else.
               EXPECT_NE(n.Decal, eDecal::None);
             }
           }
         }
         EXPECT_TRUE(p.AllowInput);
         EXPECT_FALSE(p.TimePaused);
       },
       true},
      {ePowerup::InstantBingo, 1.5f, [](R&, S& p, const T&) { EXPECT_FALSE(p.AllowInput); },
       [](R& r, S& p, const T& b) {
         EXPECT_EQ(r.Count().instantBingo, b.instantBingo + 1);
         EXPECT_TRUE(p.AllowInput);
       },
       false},
      {ePowerup::InstantBlackout, 1.5f, nullptr,
       [](R& r, S&, const T& b) { EXPECT_EQ(r.Count().instantBlackout, b.instantBlackout + 1); },
       false},
      {ePowerup::IceCards, 12.0f,
       [](R& r, S& p, const T&) {
         EXPECT_TRUE(p.TimePaused);
         EXPECT_TRUE(p.AllowInput) << "the player keeps daubing on ice";
         EXPECT_TRUE(r.Controller()->PowrupsLockedIcon->activeSelf());
       },
       [](R& r, S& p, const T&) {
         // The tolerance is three frames' worth of time. After 12 s on ice the clock must still
         // show its starting value, and 0.7 s later the freeze must be over.
         EXPECT_NEAR(p.GameTimeLeft, 50.0f, 0.05f) << "the clock stood still";
         r.Seconds(0.7f);
         EXPECT_FALSE(p.TimePaused);
         EXPECT_FALSE(r.Controller()->PowrupsLockedIcon->activeSelf());
       },
       false},
      {ePowerup::FireCards, 1.0f,
       [](R&, S& p, const T&) {
         EXPECT_EQ(p.GetPendingPowerup(), ePowerup::FireCards);
         EXPECT_TRUE(p.FreeDaub);
       },
       [](R& r, S& p, const T&) {
         EXPECT_EQ(r.Count().fireCards, 5);
         // Together with the first second this makes 16 s. No square is tapped, so fire mode has
         // to end by its own time and clear the pending powerup.
         r.Seconds(15.0f);
         EXPECT_EQ(r.Count().fireCards, 0);
         EXPECT_EQ(p.GetPendingPowerup(), ePowerup::None);
         EXPECT_FALSE(p.FreeDaub);
       },
       false},
      {ePowerup::Tsunami, 1.0f,
       [](R&, S& p, const T&) {
         EXPECT_FALSE(p.AllowInput);
         EXPECT_TRUE(p.TimePaused);
       },
       [](R& r, S& p, const T& b) {
         EXPECT_TRUE(r.Controller()->TsunamiAnim->activeSelf());
         EXPECT_EQ(Sum(r.Count().daubs), Sum(b.daubs))
             << "nothing moves before the wave is through";
         r.Seconds(3.3f);
         EXPECT_FALSE(r.Controller()->TsunamiAnim->activeSelf());
         EXPECT_TRUE(p.AllowInput);
         EXPECT_FALSE(p.TimePaused);
       },
       false},
      {ePowerup::Stampede, 7.5f, [](R&, S& p, const T&) { EXPECT_FALSE(p.AllowInput); },
       [](R& r, S& p, const T& b) {
         // Five daubs over the whole table, not per card.
         EXPECT_EQ(Sum(r.Count().daubs), Sum(b.daubs) + 5);
         EXPECT_TRUE(p.AllowInput);
       },
       false},
  };
  return cases;
}

TEST_F(PowerupRound, EachPowerupChangesWhatItShould) {
  for (const PowerupCase& c : Cases()) {
    // Names the powerup in a failure message. Several rows share a helper such as EachCardGained,
    // so the failing line alone would not tell which row it was.
    SCOPED_TRACE(std::string(ToString(c.powerup)));
    Stats().ResetPowerups();
    // With two owned, one is left after the use, so a powerup that drops out of the round's set
    // does so by its own rule and not because it ran out. Only this kind is owned, after the reset
    // above.
    Stats().IncreaseOwnedPowerup(c.powerup, 2);
    GamePlayState& play = StartPlay();
    // A known start value for the clock checks: time warp expects 60, ice expects 50. It also
    // outlasts the longest row, 16 s of fire.
    play.GameTimeLeft = 50.0f;
    // The set counts kinds, not copies: two owned copies make one entry. A failed ASSERT here ends
    // the whole test, so the remaining rows do not run.
    ASSERT_EQ(play.GetPowerupsManager().GetRoundPowerupCount(), 1);
    const TableCount before = Count();
    play.UsePowerup(c.powerup);
    if (c.atOnce) c.atOnce(*this, play, before);
    EXPECT_EQ(Stats().GetOwnedPowerupCount(c.powerup), 1);
    // Double XP, double coins and the coinbow expect 0 although a copy is still owned; the other
    // rows keep their entry.
    EXPECT_EQ(play.GetPowerupsManager().GetRoundPowerupCount(), c.leavesTheSet ? 0 : 1);
    EXPECT_TRUE(Controller()->PowerupMeterController->IsCoolingDown());
    // An ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(Rarevu::Instance().RoundData().PowerupsUsed.empty());
    EXPECT_EQ(Rarevu::Instance().RoundData().PowerupsUsed.back(), c.powerup);
    Seconds(c.run);
    if (c.after) c.after(*this, play, before);
  }
}

TEST_F(PowerupRound, TheLastCopyLeavesTheSetAndTheOutOfPowerupsPanelShows) {
  Stats().IncreaseOwnedPowerup(ePowerup::TimeWarp, 1);
  GamePlayState& play = StartPlay();
  PowerupMeterController& meter = *Controller()->PowerupMeterController;
  EXPECT_FALSE(meter.IsOutOfPowerupsShown());
  play.UsePowerup(ePowerup::TimeWarp);
  EXPECT_EQ(Stats().GetOwnedPowerupCount(ePowerup::TimeWarp), 0);
  EXPECT_EQ(play.GetPowerupsManager().GetRoundPowerupCount(), 0);
  // The panel is looked for after two frames, not straight after the use.
  engine.RunFrames(2);
  EXPECT_TRUE(meter.IsOutOfPowerupsShown());
}

TEST_F(PowerupRound, InstantBingoOnFullCardsIsSpentWithoutEffect) {
  Stats().IncreaseOwnedPowerup(ePowerup::InstantBingo, 1);
  GamePlayState& play = StartPlay();
  for (int i = 0; i < View().GetCardCount(); ++i) {
    // Sets the flags directly in the grid instead of going through the card's own daubing, just to
    // leave no open square.
    for (auto& n : View().GetCard(i)->Grid().CardNumbers) n.Daubed = true;
  }
  play.UsePowerup(ePowerup::InstantBingo);
  // In the normal case input is locked right after the use. With nowhere to put the special, the
  // round must not stay locked or paused.
  EXPECT_TRUE(play.AllowInput);
  EXPECT_FALSE(play.TimePaused);
  EXPECT_EQ(Stats().GetOwnedPowerupCount(ePowerup::InstantBingo), 0);
  Seconds(1.5f);
  // Count looks under daubs for this special too, so zero proves that none was placed on the full
  // cards either.
  EXPECT_EQ(Count().instantBingo, 0);
}

// ---- Taps of the waiting powerups -----------------------------------------------------------

TEST_F(PowerupRound, DaubsAwayWaitsOnADaubedSquareAndBombsAnOpenOne) {
  Stats().IncreaseOwnedPowerup(ePowerup::DaubsAway, 1);
  GamePlayState& play = StartPlay();
  play.UsePowerup(ePowerup::DaubsAway);
  GameCard& card = *View().GetCard(0);
  TapSquare(card, {2, 2, 0});  // the free square: daubed
  engine.RunFrames(3);
  // A tap on a daubed square does not spend the bomb; it goes on waiting for an open one.
  EXPECT_EQ(play.GetPendingPowerup(), ePowerup::DaubsAway);
  engine::Vec3 target;
  ASSERT_TRUE(FarFromCalled(card, target));
  const int before = Count().daubs[0];
  TapSquare(card, target);
  engine.RunFrames(3);
  EXPECT_FALSE(Controller()->Ball->Moving) << "no cannon shot";
  EXPECT_FALSE(play.AllowInput);
  // The steps add up to 2.0 s; the extra 0.2 s leaves 12 frames of slack.
  Seconds(2.2f);  // 1 s fuse, 0.5 s flight, 0.5 s blast
  EXPECT_TRUE(card.IsDaubed(static_cast<int>(target.x), static_cast<int>(target.y)));
  // Three daubs in total, the tapped square included.
  EXPECT_EQ(Count().daubs[0], std::min(before + 3, 25));
  EXPECT_EQ(play.GetPendingPowerup(), ePowerup::None);
  EXPECT_FALSE(play.FreeDaub);
  EXPECT_TRUE(play.AllowInput);
}

TEST_F(PowerupRound, FireModeTapsEachSpreadFlames) {
  Stats().IncreaseOwnedPowerup(ePowerup::FireCards, 1);
  GamePlayState& play = StartPlay();
  play.UsePowerup(ePowerup::FireCards);
  engine.RunFrames(1);
  GameCard& card = *View().GetCard(1);
  for (int tap = 0; tap < 2; ++tap) {
    engine::Vec3 target;
    // Searched again for each tap, because the first tap's flames have daubed squares, its own
    // target among them. A card with only the free square daubed goes from 1 to 4 and then to 7.
    ASSERT_TRUE(FarFromCalled(card, target));
    const int before = Count().daubs[1];
    TapSquare(card, target);
    engine.RunFrames(3);
    EXPECT_FALSE(Controller()->Ball->Moving);
    Seconds(1.7f);
    EXPECT_EQ(Count().daubs[1], std::min(before + 3, 25)) << "tap " << tap;
    EXPECT_EQ(play.GetPendingPowerup(), ePowerup::FireCards) << "fire mode goes on";
    EXPECT_TRUE(play.AllowInput);
  }
}

TEST_F(PowerupRound, IceFreezesTheClockWhileTapsStillDaub) {
  Stats().IncreaseOwnedPowerup(ePowerup::IceCards, 1);
  GamePlayState& play = StartPlay();
  play.GameTimeLeft = 40.0f;
  play.UsePowerup(ePowerup::IceCards);
  // A copy of the text, so the later comparison is with what the clock showed when the ice began.
  const std::string shown = Controller()->GameTimeLeftText->text;
  // A good shot at the called number.
  engine::Vec3 pos;
  GameCard* card = nullptr;
  for (int i = 0; i < View().GetCardCount() && !card; ++i) {
    if (View().GetCard(i)->GetGridPosOfAvailableNumber(pos, play.CalledNumber))
      card = View().GetCard(i);
  }
  // If no card has the called number open, the first open number of card 0 is made the called one,
  // so the shot always has a target.
  if (!card) {
    card = View().GetCard(0);
    for (const auto& n : card->Grid().CardNumbers) {
      if (!n.Daubed) {
        play.CalledNumber = n.Number;
        break;
      }
    }
    ASSERT_TRUE(card->GetGridPosOfAvailableNumber(pos, play.CalledNumber));
  }
  const int level = play.PowerupLevel;
  TapSquare(*card, pos);
  Seconds(2.0f);
  EXPECT_TRUE(card->IsDaubed(static_cast<int>(pos.x), static_cast<int>(pos.y)));
  EXPECT_EQ(play.PowerupLevel, level) << "daubs on ice do not fill the meter";
  // Compared as equal rather than near: on ice not even one frame's time may come off.
  EXPECT_FLOAT_EQ(play.GameTimeLeft, 40.0f);
  EXPECT_EQ(Controller()->GameTimeLeftText->text, shown);
  // That makes 13 s since the use, past the end of the freeze, so the clock must have started to
  // run down again.
  Seconds(11.0f);
  EXPECT_LT(play.GameTimeLeft, 40.0f);
}

// ---- The meter ------------------------------------------------------------------------------

TEST_F(PowerupRound, MeterCycleOfFillCooldownAndRefill) {
  // Five copies of each, so that using one during the cycle does not empty the round's set.
  Stats().IncreaseOwnedPowerup(ePowerup::TimeWarp, 5);
  Stats().IncreaseOwnedPowerup(ePowerup::Daub2, 5);
  // Both offered before: no information panel pauses the round.
  for (ePowerup p : {ePowerup::TimeWarp, ePowerup::Daub2})
    PowerupsManager::PowerupHasBeenUsed(p, Rarevu::Instance().GameData(), [](bool) {});
  GamePlayState& play = StartPlay();
  GameController& gc = *Controller();
  PowerupMeterController& meter = *gc.PowerupMeterController;
  auto goodShot = [&] {
    play.SetPowerupLevel(play.PowerupLevel + 1);  // as a cannon daub's completion does
    meter.ReduceCooldown();
  };
  EXPECT_TRUE(meter.PowerUpMessage->activeSelf());
  goodShot();
  EXPECT_TRUE(meter.ChargingMessage->activeSelf());
  EXPECT_FALSE(meter.PowerUpMessage->activeSelf());
  goodShot();
  goodShot();
  EXPECT_EQ(play.PowerupLevel, 3);
  // Either kind may be picked, so the test remembers which one it was and checks later that a
  // further shot leaves it in place.
  const ePowerup offered = gc.CurrentPowerup;
  EXPECT_TRUE(offered == ePowerup::TimeWarp || offered == ePowerup::Daub2);
  engine.RunFrames(30);  // the icon drops in
  EXPECT_TRUE(gc.PowerupMeterController->PowerupButton->interactable());
  EXPECT_TRUE(meter.ReadyMessage->activeSelf());
  goodShot();  // a full meter does not pick again
  EXPECT_EQ(gc.CurrentPowerup, offered);
  gc.OnPowerupPressed();
  EXPECT_FALSE(meter.PowerupButton->interactable());
  EXPECT_TRUE(meter.CooldownMessage->activeSelf());
  EXPECT_FLOAT_EQ(meter.Cooldown, 2.0f) << "three steps, one taken at once";
  goodShot();
  // During the cooldown the level climbs from below zero in step with it: level -1 with a cooldown
  // of 1, then level 0, where the meter shows its first message again, and only the shot after
  // that charges it to 1.
  EXPECT_EQ(play.PowerupLevel, -1);
  EXPECT_FLOAT_EQ(meter.Cooldown, 1.0f);
  goodShot();
  EXPECT_EQ(play.PowerupLevel, 0);
  EXPECT_TRUE(meter.PowerUpMessage->activeSelf());
  goodShot();
  EXPECT_EQ(play.PowerupLevel, 1);
}

TEST_F(PowerupRound, MeterStandsStillWhilePowerupsAreLocked) {
  Stats().IncreaseOwnedPowerup(ePowerup::TimeWarp, 5);
  GamePlayState& play = StartPlay();
  GameController& gc = *Controller();
  PowerupMeterController& meter = *gc.PowerupMeterController;
  play.UsePowerup(ePowerup::TimeWarp);
  ASSERT_FLOAT_EQ(meter.Cooldown, 2.0f);
  // The test switches the icon on by hand. Its active state alone is enough to hold the cooldown
  // at 2 when a good shot would have taken it to 1.
  gc.PowrupsLockedIcon->SetActive(true);
  meter.ReduceCooldown();
  EXPECT_FLOAT_EQ(meter.Cooldown, 2.0f);
}

TEST_F(PowerupRound, NoPowerupsShowsThePanelWithAlternatingText) {
  StartPlay();  // the player owns none
  PowerupMeterController& meter = *Controller()->PowerupMeterController;
  engine.RunFrames(2);
  ASSERT_TRUE(meter.IsOutOfPowerupsShown());
  EXPECT_FALSE(meter.PowerUpMessage->activeSelf());
  EXPECT_EQ(meter.RanOutOfpowerupsText->text, "OUT OF POWER-UPS");
  // The text changes about once a second: the checks fall at 2, 68 and 128 frames after the start
  // of play.
  Seconds(1.1f);
  EXPECT_EQ(meter.RanOutOfpowerupsText->text, "BUY MORE POWER-UPS");
  Seconds(1.0f);
  EXPECT_EQ(meter.RanOutOfpowerupsText->text, "OUT OF POWER-UPS");
  meter.UpdatePowerupLevel(2);
  EXPECT_FALSE(meter.ChargingMessage->activeSelf()) << "the meter does not change under the panel";
}

TEST_F(PowerupRound, FirstOfferOpensTheInformationPanelOnce) {
  Stats().IncreaseOwnedPowerup(ePowerup::SuperStar, 5);
  GamePlayState& play = StartPlay();
  GameController& gc = *Controller();
  // A precondition, hence an ASSERT: the record belongs to the process-wide instance, and if the
  // powerup were already marked the panel would have no reason to open.
  ASSERT_FALSE(PowerupsManager::HasPowerupBeenUsedBefore(ePowerup::SuperStar,
                                                         Rarevu::Instance().GameData()));
  // Three steps fill the meter from 0 to 3, where it makes its offer. SuperStar is the only kind
  // owned, so it must be the one offered.
  for (int i = 0; i < 3; ++i) play.SetPowerupLevel(play.PowerupLevel + 1);
  engine.RunFrames(30);
  EXPECT_TRUE(gc.GetStateManager().GetPaused());
  // Checked before the round resumes: the mark is set by the offer itself, not by closing the
  // panel or using the powerup.
  EXPECT_TRUE(PowerupsManager::HasPowerupBeenUsedBefore(ePowerup::SuperStar,
                                                        Rarevu::Instance().GameData()));
  gc.ResumeCallback();
  EXPECT_FALSE(gc.GetStateManager().GetPaused());
}

}  // namespace
