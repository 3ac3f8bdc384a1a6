// The gold mine and the bonus round in the "Game" scene: the carts by name, tips with and without
// coins, the mine clock with the round clock waiting, the mine's end giving the cards back, the
// bonus coins on the daubed squares, collecting a coin with its neighbours, the bonus shadow card
// behind its coins, and the end of the bonus round with and without the item.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cards/BallController.h"
#include "cards/CardTableMine.h"
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "catalogue/CollectionItemsManager.h"
#include "catalogue/PowerupsManager.h"
#include "catalogue/RoomsManager.h"
#include "catalogue/SoundIds.h"
#include "content/Scenes.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PathFollower.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/BonusRoundState.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/GoldMineController.h"
#include "round/RoundIntroState.h"
#include "round/RoundSettlement.h"

using namespace tb;
using engine::GameObject;
using engine::Vec3;
using Sfx = SoundIds;

namespace {

// ---- The carts by name ---------------------------------------------------------------------

struct CartName {
  const char* name;
  // Also the cart's offset from the first mine sound channel; -1 stands for a name that is no
  // cart.
  int index;
  int sound;
};

TEST(GoldMineCarts, NameGivesIndexAndRunningSound) {
  // The indices do not follow the alphabet: C sits at 2, between the first two A carts and the B
  // carts. It is also the one cart with the second running sound. Names match exactly, so
  // "minecart a1" gives -1, yet an unknown name still gets the first sound and not an error.
  const CartName cases[] = {
      {"MineCart A1", 0, Sfx::SFX_GOLD_MINE_RUN1},  {"MineCart A2", 1, Sfx::SFX_GOLD_MINE_RUN1},
      {"MineCart C", 2, Sfx::SFX_GOLD_MINE_RUN2},   {"MineCart B1", 3, Sfx::SFX_GOLD_MINE_RUN1},
      {"MineCart B2", 4, Sfx::SFX_GOLD_MINE_RUN1},  {"MineCart A3", 5, Sfx::SFX_GOLD_MINE_RUN1},
      {"MineCart A4", 6, Sfx::SFX_GOLD_MINE_RUN1},  {"MineCart D", -1, Sfx::SFX_GOLD_MINE_RUN1},
      {"minecart a1", -1, Sfx::SFX_GOLD_MINE_RUN1}, {"", -1, Sfx::SFX_GOLD_MINE_RUN1},
  };
  for (const CartName& c : cases) {
    EXPECT_EQ(GoldMineController::MineCartNameToIndex(c.name), c.index) << c.name;
    EXPECT_EQ(GoldMineController::GetSoundFromName(c.name), c.sound) << c.name;
  }
}

// Where the five coins of a tipped cart sit in its bucket, and how they lie.
TEST(GoldMineCarts, SpilledCoinPlacements) {
  struct Coin {
    Vec3 position;
    Vec3 euler;
  };
  const Coin coins[] = {
      {{9.4f, 0.1f, -19.6f}, {34.0f, 88.0f, -2.0f}},
      {{6.0f, 1.0f, 8.0f}, {47.0f, 88.0f, -2.6f}},
      {{-6.1f, -0.1f, -21.4f}, {-80.0f, 364.0f, -245.0f}},
      {{-3.1f, -4.1f, 24.5f}, {-47.0f, 175.0f, -37.0f}},
      {{-11.0f, 2.0f, 3.0f}, {-24.0f, 91.0f, -2.0f}},
  };
  // The sizes are asserted first, since the loop below indexes both tables by the length of this
  // one.
  ASSERT_EQ(GoldMineController::CoinPositions.size(), std::size(coins));
  ASSERT_EQ(GoldMineController::CoinOrientations.size(), std::size(coins));
  for (size_t k = 0; k < std::size(coins); ++k) {
    SCOPED_TRACE(k);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_FLOAT_EQ(GoldMineController::CoinPositions[k][axis], coins[k].position[axis]);
      EXPECT_FLOAT_EQ(GoldMineController::CoinOrientations[k][axis], coins[k].euler[axis]);
    }
  }
}

TEST(GoldMineCarts, FindChildDeepTakesTheFirstMatchDepthFirst) {
  engine::Engine engine;
  GameObject* root = GameObject::Create("Bucket");
  // The search starts with the object it is given, not with its children.
  EXPECT_EQ(GoldMineController::FindChildDeep(*root, "Bucket"), root);
  GameObject* a = GameObject::Create("A", &root->transform());
  // The inner call makes A1 under A and the outer one hangs a Bucket below it, so this one lies
  // two levels under A.
  GameObject* deep =
      GameObject::Create("Bucket", &GameObject::Create("A1", &a->transform())->transform());
  GameObject::Create("Bucket", &root->transform());  // a later sibling of A
  GameObject* top = GameObject::Create("Top");
  // Moving A takes its subtree along. Top now holds A, A1, Bucket on one branch and gets a direct
  // child Bucket next. Depth first reaches the deep one before the direct child; a search level by
  // level would return the other.
  a->transform().SetParent(&top->transform());
  GameObject* later = GameObject::Create("Bucket", &top->transform());
  EXPECT_EQ(GoldMineController::FindChildDeep(*top, "Bucket"), deep);
  EXPECT_NE(GoldMineController::FindChildDeep(*top, "Bucket"), later);
  EXPECT_EQ(GoldMineController::FindChildDeep(*top, "Nothing"), nullptr);
}

// ---- Rounds --------------------------------------------------------------------------------

class MiniGameRound : public ::testing::Test {
 public:
  void SetUp() override {
    // A fixed seed makes the deal and the draws of the intro repeat from run to run.
    engine::Random::InitState(29);
    // The fixture keeps its own share of the driver, so a test can queue taps after the engine has
    // been given it.
    script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    content::RegisterScenes();
    Rarevu& root = Rarevu::Instance();
    root.SetDataDirectory(::testing::TempDir());
    root.CurrentRoom = eRoom::SunnyDay;
    // The root is a single instance that outlives each test, so powerups left by an earlier one
    // are cleared here.
    root.GameData().Stats.ResetPowerups();
    // A static read when a round is dealt; a test that wants another count sets it before
    // StartPlay.
    RoundIntroState::CardCount = 5;
  }
  GamePlayState& StartPlay() {
    engine::SceneManager::LoadScene("Game");
    // The load is carried out in this frame, so the controller of the new scene can be found from
    // here on.
    engine.RunFrames(1);
    // Waits for at most 1800 frames, 30 seconds at 60 a second, and stops as soon as the play
    // state exists.
    for (int i = 0; i < 60 * 30 && !Play(); ++i) engine.RunFrames(1);
    EXPECT_NE(Play(), nullptr) << "the intro never changed to play";
    engine.RunFrames(1);
    return *Play();
  }
  GameController* Controller() const {
    // Looked up afresh on each call, because loading a scene replaces the objects a kept pointer
    // would refer to. Without a main camera the result is null.
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->gameObject().GetComponent<GameController>() : nullptr;
  }
  GamePlayState* Play() const {
    GameController* gc = Controller();
    return gc ? gc->GetGamePlayState() : nullptr;
  }
  GameCardsView& View() const { return *Controller()->GetGameCardsView(); }
  // Turns seconds into frames at 60 a second. The added half rounds to the nearest frame, so a
  // product just under a whole number does not lose one: 2.3 seconds gives 138 frames.
  void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
  void TapWorld(const Vec3& world) {
    const Vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
    // This just queues the tap; nothing happens until the caller runs frames.
    script->TapNextFrame({s.x, s.y});
  }

  // Uses the gold mine as the powerup button would.
  GoldMineController& OpenMine(GamePlayState& play) {
    // The reset in SetUp leaves none owned, so one is added right before it is used.
    Rarevu::Instance().GameData().Stats.IncreaseOwnedPowerup(ePowerup::GoldMine, 1);
    play.UsePowerup(ePowerup::GoldMine);
    GameObject* mine = View().GoldMine.Get();
    EXPECT_NE(mine, nullptr);
    // The reference is good until the mine ends, since the mine's object is destroyed then.
    return *mine->GetComponent<GoldMineController>();
  }
  // Runs past the intro text: the carts are off.
  void MineOpens() { Seconds(2.0f); }

  engine::Engine engine;
  std::shared_ptr<engine::ScriptedInput> script;
};

TEST_F(MiniGameRound, MineTakesTheCardsPlaceAndHasSevenNamedCarts) {
  GamePlayState& play = StartPlay();
  // Centre and scale are taken before the mine opens, because opening it moves the cards aside.
  const Vec3 centre = View().CalculateCentre();
  // The mine scales with the cards. A card scale of 0.0115 gives s = 1 and puts the mine about
  // 0.857 below the centre; half that scale gives 0.5 and about 0.429.
  const float s = View().CardScale / 0.0115f;
  GoldMineController& mine = OpenMine(play);
  GameObject& root = mine.gameObject();
  EXPECT_EQ(root.name(), "gold_mine");
  const Vec3 at = root.transform().position();
  EXPECT_NEAR(at.x, centre.x, 1e-4f);
  EXPECT_NEAR(at.y, centre.y - s * 0.85714287f, 1e-4f);
  EXPECT_NEAR(root.transform().localScale().x, s, 1e-5f);
  ASSERT_EQ(mine.Carts.size(), 7u);
  for (const char* name : {"MineCart A1", "MineCart A2", "MineCart C", "MineCart B1", "MineCart B2",
                           "MineCart A3", "MineCart A4"}) {
    GameObject* cart = mine.GetCart(name);
    ASSERT_NE(cart, nullptr) << name;
    EXPECT_NE(mine.GetCartPath(name), nullptr) << name;
    EXPECT_NE(mine.GetCartAnimator(name), nullptr) << name << ": CartParts with an animator";
    EXPECT_NE(GoldMineController::FindChildDeep(*cart, "Bucket"), nullptr) << name;
  }
  // The cards are out of the way: a ray through a card's place no longer finds it.
  engine.RunFrames(1);
  const GameCard* card = View().GetCard(0);
  // The card already stands aside, so its depth offset is taken off again to aim the ray at the
  // place it left.
  const Vec3 screen = engine::Camera::Main()->WorldToScreenPoint(
      card->transform().position() - Vec3(0, 0, View().kCardsAsideDepth));
  auto hit =
      engine::Physics::Raycast(engine::Camera::Main()->ScreenPointToRay({screen.x, screen.y}));
  // The ray may meet part of the mine or nothing at all; both pass as long as it is no card.
  EXPECT_TRUE(!hit || !hit->gameObject().GetComponent<GameCard>());
  // The mine takes over the controls: skipping is off, powerups show as locked and the mine's own
  // timer is up.
  EXPECT_FALSE(Controller()->SkipButton->interactable());
  EXPECT_TRUE(Controller()->PowrupsLockedIcon->activeSelf());
  EXPECT_TRUE(Controller()->GoldMineTimer->activeSelf());
}

TEST_F(MiniGameRound, TableTakesTheMineTemplateOfItsCardCount) {
  // Eight templates serve 3 to 10 cards, picked by count minus 3: 3 cards take template 0, 4 take
  // 1, 7 take 4 and 10 take 7. Both ends of the range are among the cases.
  for (int cards : {3, 4, 7, 10}) {
    // Set before StartPlay, which loads the scene again and deals this many cards.
    RoundIntroState::CardCount = cards;
    StartPlay();
    // Marked stand-ins for the eight templates show which one the table picked.
    GameController* gc = Controller();
    gc->GoldMinePrefabs.clear();
    for (int k = 0; k < 8; ++k) {
      // The builder captures k by value because it runs when the mine is spawned, after this loop
      // has ended.
      gc->GoldMinePrefabs.push_back(engine::Prefab::FromCode("mine", [k](GameObject& root) {
        GameObject::Create("template " + std::to_string(k), &root.transform());
      }));
    }
    // Spawned directly through the view, so neither the powerup nor its clock plays a part in the
    // choice of template.
    View().SpawnGoldMine();
    GameObject* mine = View().GoldMine.Get();
    ASSERT_NE(mine, nullptr) << cards;
    EXPECT_NE(mine->transform().Find("template " + std::to_string(cards - 3)), nullptr)
        << cards << " cards";
    View().DestroyGoldMine();
  }
}

TEST_F(MiniGameRound, MineClockRunsAfterTheIntroWhileTheRoundClockWaits) {
  GamePlayState& play = StartPlay();
  Seconds(1.0f);
  // Noted before the mine opens and compared again during it and after its end.
  const float round = play.GameTimeLeft;
  OpenMine(play);
  EXPECT_TRUE(play.TimePaused) << "frozen while the intro text zooms";
  EXPECT_FLOAT_EQ(play.GoldMineTimeLeft, 20.0f);
  Seconds(1.0f);
  // One second into the intro text the mine clock is still full.
  EXPECT_FLOAT_EQ(play.GoldMineTimeLeft, 20.0f);
  MineOpens();
  EXPECT_FALSE(play.TimePaused);
  // By now the clock has run for part of a second or more, so the next check measures from this
  // value and not from 20.
  const float mineClock = play.GoldMineTimeLeft;
  EXPECT_LT(mineClock, 20.0f);
  Seconds(5.0f);
  EXPECT_NEAR(play.GoldMineTimeLeft, mineClock - 5.0f, 0.05f);
  // Compared for equality and not for nearness: the whole mine so far must have taken nothing from
  // the round.
  EXPECT_FLOAT_EQ(play.GameTimeLeft, round) << "the round clock stands still";
  // The text is cut to whole seconds, not rounded: 14.9 left reads "14".
  EXPECT_EQ(Controller()->GoldMineTimeLeftText->text,
            std::to_string(static_cast<int>(play.GoldMineTimeLeft)));
  // Pausing the clocks freezes the mine's too.
  play.TimePaused = true;
  const float frozen = play.GoldMineTimeLeft;
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(play.GoldMineTimeLeft, frozen);
  play.TimePaused = false;
  // The limit of 25 seconds is longer than a full mine clock, so the loop ends by the clock
  // running out.
  for (int i = 0; i < 60 * 25 && play.IsGoldMineRunning(); ++i) engine.RunFrames(1);
  // The end: the mine goes, the cards come back where they were, the round clock goes on.
  EXPECT_EQ(play.GetPendingPowerup(), ePowerup::None);
  EXPECT_FLOAT_EQ(play.GoldMineTimeLeft, 0.0f);
  // The destroyed mine goes during this frame, after which its handle is null and a search by name
  // finds nothing.
  engine.RunFrames(1);
  EXPECT_EQ(View().GoldMine.Get(), nullptr);
  EXPECT_EQ(engine::GameObject::Find("gold_mine"), nullptr);
  EXPECT_FALSE(View().AreCardsAside());
  for (int i = 0; i < View().GetCardCount(); ++i) {
    const GameCard* c = View().GetCard(i);
    EXPECT_NEAR(glm::length(c->transform().position() - c->LandingPosition), 0.0f, 1e-4f);
  }
  EXPECT_TRUE(Controller()->SkipButton->interactable());
  EXPECT_FALSE(Controller()->GoldMineTimer->activeSelf());
  // The round lost no time in the frame in which the mine ended. The single frame run since then
  // accounts for the 1/60.
  EXPECT_NEAR(play.GameTimeLeft, round - 1.0f / 60.0f, 1e-3f) << "on again from the next frame";
  Seconds(1.0f);
  // One more second of play takes exactly that second off, on top of the first frame.
  EXPECT_NEAR(play.GameTimeLeft, round - 1.0f - 1.0f / 60.0f, 1e-3f);
}

TEST_F(MiniGameRound, CartsLoopWithTheirSoundsOnTheirChannels) {
  GamePlayState& play = StartPlay();
  GoldMineController& mine = OpenMine(play);
  // During the intro text the carts are in place but stand still.
  engine.RunFrames(1);
  for (const auto& h : mine.Carts)
    EXPECT_FLOAT_EQ(h->GetComponent<engine::PathFollower>()->speed(), 0.0f);
  MineOpens();
  AudioManager& audio = AudioManager::Instance();
  for (const auto& h : mine.Carts) {
    const auto* path = h->GetComponent<engine::PathFollower>();
    EXPECT_TRUE(path->isMoving()) << h->name();
    // The carts travel their paths from the end towards the start, so arriving at the start is
    // what closes a lap.
    EXPECT_TRUE(path->backwards()) << h->name();
    EXPECT_GE(path->speed(), 1.0f);
    EXPECT_LE(path->speed(), 2.0f);
    // Each cart has a channel of its own, so one can be silenced without the others. "MineCart C",
    // index 2, plays on the third of the seven.
    const int channel =
        Sfx::CHANNEL_MINE_CART1 + GoldMineController::MineCartNameToIndex(h->name());
    EXPECT_TRUE(audio.GetChannel(channel)->isPlaying()) << h->name();
  }
  // Once back at the start of its path a cart goes on at a new speed.
  engine::PathFollower* path = mine.GetCartPath("MineCart A1");
  // Two seconds of opening and these twelve stay within the 20 of the mine clock, so the mine is
  // still running when the speed is read.
  Seconds(12.0f);
  EXPECT_TRUE(path->isMoving());
  EXPECT_GE(path->speed(), 1.0f);
  EXPECT_LE(path->speed(), 2.0f);
  // The mine's end silences the seven channels.
  play.StopGoldMine();
  for (int i = 0; i < 7; ++i)
    EXPECT_FALSE(audio.GetChannel(Sfx::CHANNEL_MINE_CART1 + i)->isPlaying());
}

// A tip's coins come from the draw the tip makes first.
bool DrawSpills(uint64_t seed) {
  // Seeds the generator and makes the same draw a tip makes, to foretell its outcome. The draw
  // uses up a number, so the test has to seed again with the same value before the real tip.
  engine::Random::InitState(seed);
  // The upper bound is exclusive: 0 to 69 spill, 70 to 99 do not, which is 70 in 100.
  return engine::Random::Range(0, 100) < 70;
}

TEST_F(MiniGameRound, TipSpillsCoinsSevenTimesInTenAndPaysOneCoinSquare) {
  GamePlayState& play = StartPlay();
  GoldMineController& mine = OpenMine(play);
  MineOpens();
  // One coin square's worth: one of the room's coin values times its multiplier.
  const RoomsManager::RoomInfo& room = RoomsManager::GetRoom(eRoom::SunnyDay);
  // The five coins in the bucket are for show. The payment is one of the room's values times its
  // multiplier, not a sum over five coins.
  auto isCoinSquare = [&](int paid) {
    return std::any_of(room.CoinSquareValues.begin(), room.CoinSquareValues.end(),
                       [&](int v) { return paid == v * room.CoinMultiplier; });
  };
  int spilled = 0, empty = 0, paidInAll = 0;
  const char* carts[] = {"MineCart A1", "MineCart A2", "MineCart B1",
                         "MineCart B2", "MineCart A3", "MineCart A4"};
  // Each seed tips a cart of its own, since a tipped one ignores further hits until its lap is
  // done.
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    const std::string name = carts[seed - 1];
    const bool coins = DrawSpills(seed);
    engine::PathFollower* path = mine.GetCartPath(name);
    // Noted before the tip, because the cart later leaves at three times this speed: one going at
    // 1.5 leaves at 4.5.
    const float speed = path->speed();
    const int before = Controller()->GetCoins();
    // Puts the generator back to where the forecast began, so the tip's first draw is the one
    // foretold.
    engine::Random::InitState(seed);
    mine.TipCart(name);
    EXPECT_TRUE(mine.IsTipped(name));
    EXPECT_TRUE(path->isPaused());
    EXPECT_FALSE(
        AudioManager::Instance()
            .GetChannel(Sfx::CHANNEL_MINE_CART1 + GoldMineController::MineCartNameToIndex(name))
            ->isPlaying());
    // Hitting it again while it is tipped does nothing.
    mine.TipCart(name);
    EXPECT_EQ(std::count(mine.TippedCarts.begin(), mine.TippedCarts.end(), name), 1);
    engine.RunFrames(1);
    GameObject* bucket = GoldMineController::FindChildDeep(*mine.GetCart(name), "Bucket");
    // The coins appear in the bucket one frame after the tip; without a spill it stays empty.
    EXPECT_EQ(bucket->transform().childCount(), coins ? 5 : 0) << name;
    if (coins) {
      ++spilled;
      // The payment comes at the end of the coins' flight. It is still out at 139 frames after the
      // tip and has arrived by frame 151, about two and a half seconds.
      Seconds(2.3f);
      EXPECT_EQ(Controller()->GetCoins(), before) << "paid when the coins reach the counter";
      Seconds(0.2f);
      const int paid = Controller()->GetCoins() - before;
      EXPECT_TRUE(isCoinSquare(paid)) << name << " paid " << paid;
      paidInAll += paid;
    } else {
      ++empty;
      // With no coins to wait for, the cart stands for a shorter time, still paused after about
      // 1.4 seconds and off again by about 1.65.
      Seconds(1.4f);
      EXPECT_TRUE(path->isPaused());
      Seconds(0.2f);
      EXPECT_EQ(Controller()->GetCoins(), before);
    }
    // Both branches meet here, where the cart must be moving again whichever way the draw went.
    engine.RunFrames(2);
    EXPECT_FALSE(path->isPaused()) << name;
    EXPECT_NEAR(path->speed(), speed * 3.0f, 1e-4f) << name << " speeds off";
    EXPECT_TRUE(mine.IsTipped(name)) << "tipped until back at the start of its path";
  }
  EXPECT_GT(spilled, 0);
  EXPECT_GT(empty, 0) << "these seeds draw both outcomes";
  // The round's tally of mine coins has to agree with the sum of what the counter gained.
  EXPECT_EQ(Rarevu::Instance().RoundData().GoldMineCoins, paidInAll);
}

TEST_F(MiniGameRound, ShotsInTheMineTipCartsAndBounceOffTheRest) {
  GamePlayState& play = StartPlay();
  GoldMineController& mine = OpenMine(play);
  GameObject* cart = mine.GetCart("MineCart A3");
  // Collisions made by hand test the callback's answer alone, with no ball in flight. A cart gives
  // true and is tipped; the rock wall gives false.
  engine::Collision atCart;
  atCart.gameObject = cart;
  EXPECT_TRUE(play.BallHitCallback(atCart));
  EXPECT_TRUE(mine.IsTipped("MineCart A3"));
  engine::Collision atWall;
  atWall.gameObject = GoldMineController::FindChildDeep(mine.gameObject(), "RockWall");
  ASSERT_NE(atWall.gameObject, nullptr);
  EXPECT_FALSE(play.BallHitCallback(atWall));
  // The wall's hit added nothing: the list holds just the cart from before.
  EXPECT_EQ(mine.TippedCarts.size(), 1u);
  // A tap on a cart fires the cannon at it; the ball's hit tips it.
  MineOpens();
  GameObject* target = mine.GetCart("MineCart C");
  // Stopped so that the cart is still where the tap was aimed when the ball arrives.
  mine.GetCartPath("MineCart C")->Pause();
  // Aims half a unit above the cart's own position.
  TapWorld(target->transform().position() + Vec3(0, 0.5f, 0));
  engine.RunFrames(2);
  EXPECT_TRUE(Controller()->Ball->Moving);
  Seconds(0.5f);
  EXPECT_TRUE(mine.IsTipped("MineCart C"));
}

// ---- The bonus round -----------------------------------------------------------------------

class BonusRound : public MiniGameRound {
 public:
  // Plays until the bonus round has its coins out and its clock running.
  BonusRoundState& Enter(GamePlayState& play) {
    // Five collected letters are what makes the end of the round lead to a bonus round.
    Rarevu::Instance().RoundData().BonusLettersCollected = 5;
    play.RoundOver(false);
    // Stops as soon as the state exists, while its entry is still under way and its clock is held.
    // Callers therefore run two more seconds before they count coins or read the time.
    for (int i = 0; i < 60 * 10 && !Bonus(); ++i) engine.RunFrames(1);
    EXPECT_NE(Bonus(), nullptr) << "no bonus round after five letters";
    return *Bonus();
  }
  BonusRoundState* Bonus() const {
    GameController* gc = Controller();
    return gc ? gc->GetBonusRoundState() : nullptr;
  }
  int DaubedSquares() const {
    int n = 0;
    for (int i = 0; i < View().GetCardCount(); ++i) {
      // Counts each square with a daub, the free ones included, whatever put it there.
      for (const auto& sq : View().GetCard(i)->Grid().CardNumbers) n += sq.Daubed ? 1 : 0;
    }
    return n;
  }
  // A free-standing coin of the bonus round's template at `at`.
  GameObject* Coin(BonusRoundState& bonus, const Vec3& at) {
    GameObject* coin = Controller()->BonusRoundCoinPrefab.Instantiate();
    coin->transform().SetPosition(at);
    coin->transform().SetLocalScale(Vec3(0.02f));
    coin->SetName("bonus_coin");
    // The coin has to be in the state's list as well as in the scene, because close coins are
    // looked for among those the state knows.
    bonus.AddCoin(coin);
    return coin;
  }
};

TEST_F(BonusRound, EveryDaubedSquareBecomesACoinAndTheCardsShrinkAway) {
  GamePlayState& play = StartPlay();
  for (int i = 0; i < View().GetCardCount(); ++i) {
    GameCard* card = View().GetCard(i);
    // Card 0 gets 2 daubs, card 1 gets 3, up to 6 on card 4: as many as 20 in all, and a different
    // number on each card. A card with no square left to offer is passed over.
    for (int k = 0; k < i + 2; ++k) {
      if (auto sq = card->GetRandomDaubIndex()) View().DaubCard(card, *sq, false);
    }
  }
  // Counted from the grids and not worked out from the loop, since the free squares are daubed
  // already and become coins too.
  const int daubed = DaubedSquares();
  BonusRoundState& bonus = Enter(play);
  EXPECT_TRUE(bonus.TimePaused) << "the clock waits for the entry";
  EXPECT_EQ(Controller()->BonusTimeLeftText->text, "10");
  Seconds(2.0f);
  // One coin for each daubed square, so the daubs made during play decide how many coins there are
  // to collect.
  EXPECT_EQ(static_cast<int>(bonus.Coins.size()), daubed);
  for (const auto& c : bonus.Coins) {
    EXPECT_EQ(c->name(), "bonus_coin");
    EXPECT_TRUE(BonusRoundState::IsHittable(*c));
  }
  for (int i = 0; i < View().GetCardCount(); ++i) {
    EXPECT_FLOAT_EQ(View().GetCard(i)->transform().localScale().x, 0.0f);
  }
  EXPECT_FALSE(bonus.TimePaused);
  EXPECT_LT(bonus.GameTimeLeft, 10.0f);
  EXPECT_TRUE(Controller()->BonusTimeLeft->activeSelf());
  EXPECT_TRUE(Controller()->PowrupsLockedIcon->activeSelf());
}

struct CloseCase {
  const char* name;
  std::vector<Vec3> others;     // around a hit coin at the origin
  std::vector<bool> collected;  // already taken (not hittable)
  // Includes the hit coin itself, so a lone coin gives 1.
  int found;
};

TEST_F(BonusRound, HitCollectsTheCoinAndUpToTwoCloseOnes) {
  GamePlayState& play = StartPlay();
  BonusRoundState& bonus = Enter(play);
  Seconds(2.0f);
  // The round's own coins are removed so that just the ones placed by a case can be found. The
  // list is emptied by hand along with the objects.
  for (const auto& c : bonus.Coins) GameObject::Destroy(c.Get());
  bonus.Coins.clear();
  engine.RunFrames(1);
  const Vec3 o(0.0f, 0.0f, -1.0f);
  // The reach of 2 is compared with the squared distance. (1, 1) gives 1 + 1 = 2 and still counts;
  // (1, 1.01) gives 2.0201 and (1.5, 0) gives 2.25, both too far. The tight cluster has three
  // neighbours in reach, but the limit of three coins includes the hit one, so one stays behind.
  const CloseCase cases[] = {
      {"lone coin", {}, {}, 1},
      {"one neighbour", {Vec3(1.0f, 0, 0)}, {false}, 2},
      {"tight cluster",
       {Vec3(0.5f, 0, 0), Vec3(0, 0.5f, 0), Vec3(-0.5f, 0, 0)},
       {false, false, false},
       3},
      {"at the edge", {Vec3(1.0f, 1.0f, 0)}, {false}, 2},
      {"beyond root two", {Vec3(1.0f, 1.01f, 0), Vec3(1.5f, 0, 0)}, {false, false}, 1},
      {"already collected", {Vec3(0.5f, 0, 0)}, {true}, 1},
  };
  for (const CloseCase& c : cases) {
    GameObject* hit = Coin(bonus, o);
    std::vector<engine::Handle<GameObject>> others;
    for (size_t i = 0; i < c.others.size(); ++i) {
      GameObject* n = Coin(bonus, o + c.others[i]);
      if (c.collected[i]) n->GetComponent<engine::Collider>()->SetEnabled(false);
      // Kept as handles, which turn null when a coin is destroyed; the count of coins left over
      // relies on that.
      others.push_back(n);
    }
    // Asked before UseCoins, which makes the collected coins unhittable and would change the
    // answer.
    const auto found = bonus.FindCloseCoins(*hit, 3, 2.0f);
    EXPECT_EQ(static_cast<int>(found.size()), c.found) << c.name;
    EXPECT_EQ(found.front(), hit) << c.name;
    const int before = Controller()->GetCoins();
    bonus.UseCoins(hit);
    // The coin stops being hittable at once, though it is still flying, so a second ball cannot
    // collect it again.
    EXPECT_FALSE(BonusRoundState::IsHittable(*hit));
    engine.RunFrames(1);
    // Found by name alone, so the riser of the previous case must be gone by now; the wait at the
    // end of each case sees to that.
    const GameObject* riser = engine::GameObject::Find("riser");
    ASSERT_NE(riser, nullptr);
    EXPECT_EQ(riser->GetComponentInChildren<engine::Text>(true)->text,
              "+" + std::to_string(c.found) + "COINS")
        << c.name;
    // Nothing is paid 55 frames after the hit and all of it 12 frames later, so the flight takes
    // about a second. Each coin is worth 1.
    Seconds(0.9f);
    EXPECT_EQ(Controller()->GetCoins(), before) << c.name << ": still flying";
    Seconds(0.2f);
    EXPECT_EQ(Controller()->GetCoins(), before + c.found) << c.name;
    EXPECT_EQ(Rarevu::Instance().RoundData().Coins, before + c.found);
    // Collected coins are gone; the ones left behind are cleared for the next case.
    const auto left = std::count_if(others.begin(), others.end(), [](const auto& h) { return h; });
    // The hit coin is not among the others, hence the minus 1. For the tight cluster 3 - (3 - 1)
    // leaves 1; for the collected neighbour 1 - (1 - 1) leaves it standing.
    EXPECT_EQ(static_cast<int>(left), static_cast<int>(others.size()) - (c.found - 1)) << c.name;
    for (const auto& h : others) GameObject::Destroy(h.Get());
    engine.RunFrames(1);
    for (const auto& h : bonus.Coins) EXPECT_TRUE(h.Get() != hit) << "the hit coin is gone";
    bonus.Coins.clear();
    Seconds(1.0f);               // this case's riser has risen and gone
    bonus.GameTimeLeft = 10.0f;  // the cases take longer than the round
  }
}

TEST_F(BonusRound, ShadowCardIsTappedOnlyOnceNoCoinCoversIt) {
  GamePlayState& play = StartPlay();
  // The next bonus round of the run shows its shadow card.
  GameCardsView::ShadowCardBonusRG[static_cast<size_t>(GameCardsView::ShadowCardRGBonusIndex)] = 1;
  // The flag must be set before this call, since the entry decides whether the card is shown.
  BonusRoundState& bonus = Enter(play);
  Seconds(2.0f);
  GameObject* card = Controller()->ShadowCardImage.Get();
  ASSERT_TRUE(card->activeInHierarchy());
  // A reference, so the checks below see the tally change as the round goes on.
  const RoundData& tally = Rarevu::Instance().RoundData();
  // The item is settled when the card is shown, before it is won; winning is recorded separately.
  EXPECT_EQ(tally.BonusCollectionItem,
            CollectionItemsManager::GetBonusCollectionForRoom(eRoom::SunnyDay)->Item);
  // With the round's coins gone, the one placed below is the single thing that can cover the card.
  for (const auto& c : bonus.Coins) GameObject::Destroy(c.Get());
  bonus.Coins.clear();
  engine.RunFrames(1);
  const Vec3 at = card->transform().position();
  // A coin in front of the card takes the tap: the cannon fires at it.
  const engine::Handle<GameObject> cover = Coin(bonus, at - Vec3(0, 0, 0.6f));
  const int coins = Controller()->GetCoins();
  TapWorld(at);
  engine.RunFrames(2);
  EXPECT_FALSE(tally.BonusShadowCardWon);
  EXPECT_TRUE(Controller()->Ball->Moving);
  Seconds(1.5f);
  EXPECT_FALSE(cover) << "the ball collected it";
  EXPECT_EQ(Controller()->GetCoins(), coins + 1);
  // The ball has to be at rest before the second tap, or the check after that tap could not tell
  // an old shot from a new one.
  Seconds(0.5f);
  EXPECT_FALSE(Controller()->Ball->Moving);
  // Uncovered: one tap wins it, and the card climbs away.
  TapWorld(at);
  engine.RunFrames(2);
  EXPECT_TRUE(tally.BonusShadowCardWon);
  EXPECT_FALSE(Controller()->Ball->Moving) << "no ball for the shadow card";
  Seconds(1.0f);
  EXPECT_GT(card->transform().position().y, at.y + 10.0f);
}

struct EndCase {
  const char* name;
  // Whether the shadow card is tapped before the clock runs out.
  bool win;
};

class BonusRoundEnd : public BonusRound, public ::testing::WithParamInterface<EndCase> {};

TEST_P(BonusRoundEnd, ClockEndLoadsTheResultsWithWhatWasCollected) {
  const EndCase& c = GetParam();
  GamePlayState& play = StartPlay();
  GameCardsView::ShadowCardBonusRG[static_cast<size_t>(GameCardsView::ShadowCardRGBonusIndex)] = 1;
  BonusRoundState& bonus = Enter(play);
  Seconds(2.0f);
  // Read before the card is tapped, so the frames spent on the tap come on top of the wait worked
  // out from it further down.
  const float left = bonus.GameTimeLeft;
  ASSERT_FALSE(bonus.Coins.empty());
  if (c.win) {
    // A coin in front would take the tap. The emptied list also picks the branch below that lets
    // the clock run down by itself.
    for (const auto& h : bonus.Coins) GameObject::Destroy(h.Get());
    bonus.Coins.clear();
    engine.RunFrames(1);
    TapWorld(Controller()->ShadowCardImage->transform().position());
    engine.RunFrames(2);
  }
  // A copy, not a reference: it keeps the tally as it was before the end, to compare with what the
  // results receive.
  const RoundData tally = Rarevu::Instance().RoundData();
  EXPECT_EQ(tally.BonusShadowCardWon, c.win);
  // Coins still flying when the clock runs out are not counted.
  BonusRoundState* state = Bonus();
  ASSERT_NE(state, nullptr);
  int coins = tally.Coins;
  // A coin needs about a second to reach the counter. With half a second on the clock the round
  // ends while it is in the air, and the expected total stays as it was.
  if (!state->Coins.empty()) {
    state->GameTimeLeft = 0.5f;
    state->UseCoins(state->Coins.front().Get());
  } else {
    // Stops a little over half a second short of the end, so that the wait below carries both
    // cases past it.
    Seconds(left - 0.6f);
  }
  Seconds(0.8f);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "RoundOver");
  EXPECT_EQ(Rarevu::Instance().RoundData().Coins, coins);
  // The results pay the bonus item only when it was won.
  GameData::GameStats stats;
  const eCollectionItem item = tally.BonusCollectionItem;
  RoundSettlement settle(stats, Rarevu::Instance().RoundData(), eRoom::SunnyDay);
  settle.Begin();
  // Settling goes step by step until Next returns false; the stats are read after the last step.
  while (settle.Next()) {
  }
  EXPECT_EQ(stats.GetOwnedCollectionItemCount(item) > 0, c.win) << c.name;
}

// The generator supplies the test names because they may not contain spaces, and the case name
// "not won" has one.
INSTANTIATE_TEST_SUITE_P(Item, BonusRoundEnd,
                         ::testing::Values(EndCase{"won", true}, EndCase{"not won", false}),
                         [](const auto& p) { return p.param.win ? "Won" : "NotWon"; });

}  // namespace
