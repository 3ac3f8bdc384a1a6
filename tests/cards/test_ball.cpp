// The cannon ball's flight and return, the called-ball display, and the number quad.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cards/BallController.h"
#include "cards/BingoNumber.h"
#include "cards/CalledBallController.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "test_table_scene.h"

using namespace tabletest;
using tb::BallController;
using tb::CalledBallController;

namespace {

// ---- The cannon ball against a dealt card

class BallTest : public TableScene {
 protected:
  // Leaves the ball at rest in the cannon above three dealt cards and records that place as home
  // before anything is shot.
  void SetUp() override {
    TableScene::SetUp();
    Build(3);
    Seconds(2.5f);  // the cards have landed
    ball = gc->Ball.Get();
    ASSERT_NE(ball, nullptr);
    home = ball->transform().localPosition();
  }

  // The ball counts as home only when its whole state is back: in place, not moving, shot timer at
  // its idle -1 and no speed left. Position alone would miss a return that forgot to stop the
  // timer.
  bool AtHome() const {
    return glm::length(ball->transform().localPosition() - home) < 1e-5f && !ball->Moving &&
           ball->ShotTimer == -1.0f && glm::length(ball->Rigidbody->velocity) == 0.0f;
  }

  BallController* ball = nullptr;
  Vec3 home{0.0f};
};

TEST_F(BallTest, AShotHitsTheAimedSquareAndReportsFirstContactOnce) {
  GameCard& card = Card(1);
  const Vec3 target = card.GridToWorld(G(3, 1));
  int calls = 0;
  Vec3 grid(-1.0f);
  engine::GameObject* hitObject = nullptr;
  ball->CollisionStarted = [&](const engine::Collision& c) {
    ++calls;
    hitObject = c.gameObject;
    // RayToGridPos takes a raycast hit, so one is built from the contact's point and collider to
    // find the square that was struck.
    engine::RaycastHit hit;
    hit.point = c.point;
    hit.collider = c.collider;
    grid = GameCard::RayToGridPos(hit);
    return false;  // bounce: come back later
  };
  ball->Shoot(target);
  EXPECT_TRUE(ball->Moving);
  // The launch speed is 40 units a second, checked with a small tolerance because it is the length
  // of a computed vector.
  EXPECT_NEAR(glm::length(ball->Rigidbody->velocity), 40.0f, 1e-3f);
  Seconds(0.25f);  // long enough to reach the card, not to return
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(hitObject, &card.gameObject());
  EXPECT_EQ(static_cast<int>(grid.x), 3);
  EXPECT_EQ(static_cast<int>(grid.y), 1);
  EXPECT_TRUE(ball->Moving) << "a rejected hit bounces for 0.3 s";
  // Contact came within the first 0.25 s, so the 0.3 s bounce is over by 0.55 s; this wait reaches
  // 0.65 s.
  Seconds(0.4f);
  EXPECT_EQ(calls, 1) << "resting against the card is no new contact";
  EXPECT_TRUE(AtHome());
}

TEST_F(BallTest, AnAcceptedHitReturnsAtOnce) {
  bool hit = false;
  ball->CollisionStarted = [&](const engine::Collision&) {
    hit = true;
    return true;
  };
  ball->Shoot(Card(0).GridToWorld(G(0, 4)));
  // Steps one frame at a time and stops at the hit, so the check below sees the very frame of the
  // contact. The limit of 60 frames ends the loop if the ball misses.
  for (int frame = 0; frame < 60 && !hit; ++frame) engine.RunFrames(1);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(AtHome()) << "back in the cannon the same frame";
}

TEST_F(BallTest, ARejectedHitReturnsAfterThreeTenths) {
  float hitTime = -1.0f;
  ball->CollisionStarted = [&](const engine::Collision&) {
    hitTime = static_cast<float>(engine.time());
    return false;
  };
  ball->Shoot(Card(2).GridToWorld(G(2, 0)));
  while (hitTime < 0.0f && engine.time() < 5.0) engine.RunFrames(1);
  ASSERT_GE(hitTime, 0.0f);
  // The two waits bracket the 0.3 s bounce: still out at about 0.25 s, home by about 0.35 s.
  Seconds(0.25f);
  EXPECT_FALSE(AtHome());
  Seconds(0.1f);
  EXPECT_TRUE(AtHome());
}

TEST_F(BallTest, AShotThatHitsNothingReturnsAfterOneSecond) {
  int calls = 0;
  ball->CollisionStarted = [&](const engine::Collision&) {
    ++calls;
    return true;
  };
  // Straight down, away from every card.
  ball->Shoot(ball->transform().position() + Vec3(0.0f, -10.0f, 0.0f));
  // Checks on both sides of the one-second limit, at 0.95 s and 1.05 s.
  Seconds(0.95f);
  EXPECT_TRUE(ball->Moving);
  Seconds(0.1f);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(AtHome());
}

TEST_F(BallTest, ANewShotIsNotCutShortByTheLastBounce) {
  ball->CollisionStarted = [&](const engine::Collision&) { return false; };
  ball->Shoot(Card(0).GridToWorld(G(1, 1)));
  for (int f = 0; f < 30 && ball->Rigidbody->velocity != Vec3(0.0f); ++f) engine.RunFrames(1);
  ball->Reset();  // the timer ran out or the state called the ball back
  ball->Shoot(ball->transform().position() + Vec3(0.0f, -10.0f, 0.0f));
  // Half a second is longer than the 0.3 s bounce but shorter than the one-second limit of a miss,
  // so only a leftover return from the first shot could have brought the ball home by now.
  Seconds(0.5f);
  EXPECT_TRUE(ball->Moving) << "the old bounce's delayed return was cancelled";
}

// ---- The called ball

class CalledBallTest : public TableScene {
 protected:
  void SetUp() override {
    TableScene::SetUp();
    Build(3);
    ball = gc->CalledBall.Get();
    ASSERT_NE(ball, nullptr);
  }
  float Alpha() const { return ball->Image->color().a; }
  CalledBallController* ball = nullptr;
};

TEST_F(CalledBallTest, HiddenUntilTheFirstNumber) {
  engine.RunFrames(1);
  EXPECT_FALSE(ball->gameObject().activeSelf());
  ball->SetNumber(7);
  EXPECT_TRUE(ball->gameObject().activeSelf());
}

TEST_F(CalledBallTest, EachColumnHasItsBackground) {
  // The first and last number of each column, where an off-by-one would show: 15 still belongs to
  // column 0, and 16 opens column 1.
  const std::pair<int, int> cases[] = {{1, 0},  {15, 0}, {16, 1}, {30, 1}, {31, 2},
                                       {45, 2}, {46, 3}, {60, 3}, {61, 4}, {75, 4}};
  for (auto [number, column] : cases) {
    ball->SetNumber(number);
    EXPECT_EQ(ball->Image->sprite(), ball->Backgrounds[static_cast<size_t>(column)]) << number;
    EXPECT_EQ(ball->NumberText->text, std::to_string(number));
    EXPECT_EQ(CalledBallController::ColumnOf(number), column);
  }
  // If neighbouring columns shared a sprite, the comparison above could not tell a wrong column
  // from the right one.
  for (size_t i = 1; i < 5; ++i) EXPECT_NE(ball->Backgrounds[i], ball->Backgrounds[i - 1]);
}

TEST_F(CalledBallTest, DropsInShrinkingAndFadingThenSettles) {
  ball->SetNumber(42);
  EXPECT_FLOAT_EQ(ball->transform().localScale().x, 4.0f);
  EXPECT_EQ(ball->transform().parent(), &ball->TopPlaceholder->transform());
  EXPECT_FALSE(ball->Iris->activeSelf());
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  Seconds(0.15f);
  const float s = ball->transform().localScale().x;
  EXPECT_GT(s, 1.0f);
  EXPECT_LT(s, 4.0f);
  // Alpha is tied to the scale: 0 at the starting scale of 4, and 0.75 once the ball has settled
  // at 1.
  EXPECT_NEAR(Alpha(), 1.0f - 0.25f * s, 1e-5f);
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(ball->transform().localScale().x, 1.0f);
  EXPECT_EQ(ball->transform().parent(), &ball->SettledPlaceholder->transform());
  EXPECT_TRUE(ball->Iris->activeSelf());
  EXPECT_NEAR(Alpha(), 0.75f, 1e-5f);
}

TEST_F(CalledBallTest, SlidingOffRefusesTapsUntilItHasFaded) {
  ball->SetNumber(9);
  // Lets the drop finish first, so that the slide starts from the settled alpha of 0.75.
  Seconds(0.5f);
  int finished = 0;
  ball->SlideOff([&] { ++finished; });
  EXPECT_FALSE(ball->Available);
  // At 1500 units a second the ball is about halfway through its 300 units. Slide and fade take
  // 0.2 s + 0.15 s = 0.35 s together, so it must still refuse taps here and be done at 0.6 s.
  Seconds(0.1f);
  EXPECT_FALSE(ball->Available);
  EXPECT_GT(ball->transform().localPosition().x, 0.0f);
  Seconds(0.5f);  // 300 units at 1500 a second, then 0.75 alpha at 5 a second
  EXPECT_TRUE(ball->Available);
  EXPECT_EQ(finished, 1);
  // At least 300 and not exactly 300, as the last frame's step may carry it past the end.
  EXPECT_GE(ball->transform().localPosition().x, 300.0f);
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  Seconds(0.5f);
  EXPECT_EQ(finished, 1);
  // The next number puts it back in place.
  ball->SetNumber(10);
  EXPECT_EQ(ball->transform().localPosition(), ball->OriginalPosition);
}

// ---- The number quad

TEST(BingoNumberUVs, ReadsThePrefixedLinesInOrder) {
  const std::string text =
      "# a comment;1;2;3;4\n"
      "Lvl01Digit_01;0;1024;128;128;0.5;0.5\n"
      "other;5;5;5;5\n"
      "Lvl01Digit_02; 128 ;1024;128;120\n"
      "Lvl01Digit_bad;x;1;2;3\n"
      "Lvl01Digit_03;256;1024;64\n"
      "Lvl01Digit_04;384;1024;100;90";
  // Four of the seven lines are dropped (the comment, the other prefix, the x that is no number,
  // the one without a height) and the rest still load. Entries are numbered by position and not by
  // name, so "_04" ends up at index 2.
  const auto uvs = tb::BingoNumber::ParseUVs(text, "Lvl01Digit_");
  ASSERT_EQ(uvs.size(), 3u);
  EXPECT_EQ(uvs[0], (engine::Rect{0, 1024, 128, 128}));
  EXPECT_EQ(uvs[1], (engine::Rect{128, 1024, 128, 120}));
  EXPECT_EQ(uvs[2], (engine::Rect{384, 1024, 100, 90}));
}

TEST(BingoNumberQuad, TheQuadIsTheNumbersSprite) {
  engine::Engine engine;
  tb::BingoNumber::LoadUVs("Lvl01Digit_01;0;0;10;20\nLvl01Digit_02;10;0;30;40\n", "Lvl01Digit_");
  GameObject* o = GameObject::Create("number");
  auto* n = o->AddComponent<tb::BingoNumber>();
  // The size turns pixels into texture coordinates: sprite 2 spans x 10 to 40 of 100 and y 0 to 40
  // of 50, giving 0.1 to 0.4 and 0 to 0.8.
  n->Texture = std::make_shared<engine::Texture>(100, 50);
  n->Number = 2;
  engine.RunFrames(1);
  ASSERT_NE(n->mesh(), nullptr);
  const auto& p = n->mesh()->positions();
  const auto& uv = n->mesh()->uvs();
  ASSERT_EQ(p.size(), 4u);
  // The quad is centred on the object, so a 30 x 40 sprite reaches from (-15, -20) to (15, 20).
  EXPECT_EQ(p[0], Vec3(-15, -20, 0));
  EXPECT_EQ(p[1], Vec3(15, 20, 0));
  EXPECT_EQ(uv[0], engine::Vec2(0.1f, 0.0f));
  EXPECT_EQ(uv[1], engine::Vec2(0.4f, 0.8f));
  auto* renderer = o->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->drawMaterial()->mainTexture(), n->Texture);

  n->SetNumber(3);  // no such sprite: the quad stays
  // The refused number is not stored either, so Number still matches the quad on show.
  EXPECT_EQ(n->Number, 2);
  EXPECT_EQ(n->mesh()->positions()[0], Vec3(-15, -20, 0));
  n->SetNumber(1);
  EXPECT_EQ(n->mesh()->positions()[0], Vec3(-5, -10, 0));
}

TEST(BingoNumberUVs, TheGeneratedSheetHoldsAllSeventyFiveNumbers) {
  tb::BingoNumber::LoadUVs("", "unused");  // forget what other tests loaded
  const auto& uvs = tb::BingoNumber::UVs("Lvl01Digit_");
  ASSERT_EQ(uvs.size(), 75u);
  // A sprite without width or height would give a quad of no area, and its number would not be
  // seen.
  for (const auto& r : uvs) {
    EXPECT_GT(r.width, 0.0f);
    EXPECT_GT(r.height, 0.0f);
  }
}

}  // namespace
