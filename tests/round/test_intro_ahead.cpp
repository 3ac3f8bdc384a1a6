// What the intro places and drops is built while the "Game" scene loads: its frames take the
// stage, the cards and the effects of the drops from what the load built, and build none.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "catalogue/Enums.h"
#include "content/Scenes.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/RoundIntroState.h"

using namespace tb;

namespace {

class IntroAhead : public ::testing::Test {
 public:
  void SetUp() override {
    engine::Random::InitState(33);
    content::RegisterScenes();
    Rarevu& root = Rarevu::Instance();
    root.SetDataDirectory(::testing::TempDir());
    root.CurrentRoom = eRoom::SunnyDay;
    cardsBefore_ = RoundIntroState::CardCount;
    RoundIntroState::CardCount = kCards;
  }
  void TearDown() override { RoundIntroState::CardCount = cardsBefore_; }
  GameController* Controller() const {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->gameObject().GetComponent<GameController>() : nullptr;
  }
  static std::set<engine::GameObject*> Objects(const engine::ObjectPool& pool) {
    std::set<engine::GameObject*> out;
    for (const auto& h : pool.GetObjects()) out.insert(h.Get());
    return out;
  }
  static std::vector<GameCard*> LoadedCards() {
    std::vector<GameCard*> out;
    engine::GameObject::ForEachLoaded([&](engine::GameObject& o) {
      if (auto* c = o.GetComponent<GameCard>()) out.push_back(c);
      return true;
    });
    return out;
  }

  static constexpr int kCards = 10;
  engine::Engine engine;

 private:
  int cardsBefore_ = 0;
};

TEST_F(IntroAhead, TheLoadBuildsTheStageCardsAndDropEffectsTheIntroUses) {
  // Undrawn, the load builds what the intro uses and no more (a drawn one adds the bulk effects').
  engine.SetDrawing(false);
  engine::SceneManager::LoadScene("Game");
  engine.RunFrames(1);  // the load
  GameController* gc = Controller();
  ASSERT_NE(gc, nullptr);

  // Sunny Day drops 1-2 coin squares and 0-1 chest squares a card; stars land on 4 of 10 cards.
  EXPECT_EQ(gc->DaubAnimsPool.GetObjects().size(), static_cast<size_t>(kCards));
  EXPECT_EQ(gc->DaubMarksPool.GetObjects().size(), static_cast<size_t>(kCards));  // free squares
  EXPECT_EQ(gc->CoinSpillAnimsPool.GetObjects().size(), static_cast<size_t>(2 * kCards));
  EXPECT_EQ(gc->ChestDropAnimsPool.GetObjects().size(), static_cast<size_t>(kCards));
  EXPECT_EQ(gc->StarDropAnimsPool.GetObjects().size(), 4u);
  const std::vector<GameCard*> built = LoadedCards();
  ASSERT_EQ(built.size(), static_cast<size_t>(kCards));
  for (GameCard* c : built) EXPECT_FALSE(c->gameObject().activeInHierarchy());
  engine::GameObject* stage = gc->StageAhead.Get();
  ASSERT_NE(stage, nullptr);
  EXPECT_FALSE(stage->activeInHierarchy());

  const auto marks = Objects(gc->DaubMarksPool);
  const auto daubs = Objects(gc->DaubAnimsPool), coins = Objects(gc->CoinSpillAnimsPool),
             chests = Objects(gc->ChestDropAnimsPool), stars = Objects(gc->StarDropAnimsPool);
  for (int i = 0; i < 60 * 30 && !gc->GetGamePlayState(); ++i) engine.RunFrames(1);
  ASSERT_NE(gc->GetGamePlayState(), nullptr) << "the intro never changed to play";

  // The intro placed the stage built ahead, where a stage built in its first frame stands.
  auto* intro = dynamic_cast<RoundIntroState*>(gc->GetStateManager().FindState("RoundIntro"));
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->GetStage(), stage);
  EXPECT_TRUE(stage->activeInHierarchy());
  const engine::Vec3 p = stage->transform().position();
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, -8.89f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  // It faces the table: half a turn about y.
  const engine::Vec3 forward = stage->transform().rotation() * engine::Vec3(0, 0, 1);
  EXPECT_NEAR(forward.z, -1.0f, 1e-5f);

  // The dealt cards are the ones built ahead, and no effect of the drops was built on the way.
  EXPECT_EQ(LoadedCards(), built);
  ASSERT_EQ(gc->GetGameCardsView()->GetCardCount(), kCards);
  for (int i = 0; i < kCards; ++i) {
    GameCard* c = gc->GetGameCardsView()->GetCard(i);
    EXPECT_TRUE(c->gameObject().activeInHierarchy());
    EXPECT_EQ(c->gameObject().transform().parent(),
              &gc->GetGameCardsView()->CardsHolder->transform());
    EXPECT_TRUE(c->IsDaubed(2, 2)) << "the free square";
  }
  EXPECT_EQ(Objects(gc->DaubAnimsPool), daubs);
  EXPECT_EQ(Objects(gc->DaubMarksPool), marks);
  EXPECT_EQ(Objects(gc->CoinSpillAnimsPool), coins);
  EXPECT_EQ(Objects(gc->ChestDropAnimsPool), chests);
  EXPECT_EQ(Objects(gc->StarDropAnimsPool), stars);
  // And the drops did land: every card has a coin square.
  for (int i = 0; i < kCards; ++i) {
    int coinSquares = 0;
    for (const auto& n : gc->GetGameCardsView()->GetCard(i)->Grid().CardNumbers) {
      coinSquares += n.Decal == GameCard::eDecal::Coin ? 1 : 0;
    }
    EXPECT_GE(coinSquares, 1) << "card " << i;
  }
}

// A drawn round's bulk effects (frost on every card, a daub on every card three times over, the
// coinbow card after card) take their objects from what the load built and build none.
TEST_F(IntroAhead, ADrawnRoundsBulkEffectsBuildNothing) {
  engine::SceneManager::LoadScene("Game");
  engine.RunFrames(1);  // the load
  GameController* gc = Controller();
  ASSERT_NE(gc, nullptr);
  const std::vector<const engine::ObjectPool*> pools = {
      &gc->DaubAnimsPool, &gc->XPTextPool,       &gc->CoinDaubAnimsPool,
      &gc->CoinsTextPool, &gc->IceCardAnimsPool, &gc->CoinbowAnimsPool};
  std::vector<std::set<engine::GameObject*>> loaded;
  for (const engine::ObjectPool* p : pools) loaded.push_back(Objects(*p));
  for (int i = 0; i < 60 * 30 && !gc->GetGamePlayState(); ++i) engine.RunFrames(1);
  ASSERT_NE(gc->GetGamePlayState(), nullptr) << "the intro never changed to play";

  GameCardsView* view = gc->GetGameCardsView();
  view->IceAllCards();
  engine.RunFrames(1);
  for (int i = 0; i < kCards; ++i) {
    int frost = 0;
    for (auto* t : view->GetCard(i)->transform().children())
      frost += t->gameObject().activeSelf() && t->gameObject().name() == "spawnanim";
    EXPECT_EQ(frost, 1) << "card " << i;
  }
  view->DaubAllVisibleCards(3);
  view->CoinbowAllCards();
  engine.RunFrames(60 * 7);
  for (size_t i = 0; i < pools.size(); ++i)
    EXPECT_EQ(Objects(*pools[i]), loaded[i]) << "pool " << i << " grew in play";
}

}  // namespace
