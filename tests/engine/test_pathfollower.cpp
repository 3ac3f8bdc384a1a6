// Path following: waypoint callbacks, direction, loops, pause and resume, path spaces.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PathFollower.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class PathTest : public ::testing::Test {
 protected:
  PathTest() {
    cart = GameObject::Create("MineCart A1");
    path = cart->AddComponent<PathFollower>();
    // An L of three 6-unit legs: (0,0,0) -> (6,0,0) -> (6,6,0) -> (6,6,6).
    path->SetWaypoints({{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {6, 6, 6}});
    path->onWaypointReached = [this](PathFollower& p, int i) {
      EXPECT_EQ(&p, path);
      reached.push_back(i);
      frames.push_back(engine.frameCount());
    };
  }
  Engine engine;
  GameObject* cart;
  PathFollower* path;
  std::vector<int> reached;
  std::vector<int64_t> frames;
};

TEST_F(PathTest, RunsTheWaypointsInOrderAtItsSpeed) {
  path->SetSpeed(6);  // one leg per second
  engine.RunFrames(1);
  EXPECT_FALSE(path->isMoving());  // nothing before StartMove
  path->StartMove();
  ExpectNear(cart->transform().position(), {0, 0, 0});
  EXPECT_EQ(path->currentWaypoint(), 0);
  engine.RunFrames(30);  // half a leg
  ExpectNear(cart->transform().position(), {3, 0, 0});
  EXPECT_TRUE(reached.empty());  // the starting waypoint is not "reached"
  engine.RunFrames(30);
  EXPECT_EQ(reached, (std::vector<int>{1}));
  engine.RunFrames(120);
  EXPECT_EQ(reached, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(path->lastWaypointReached());
  EXPECT_FALSE(path->isMoving());
  EXPECT_EQ(path->currentWaypoint(), 3);
  ExpectNear(cart->transform().position(), {6, 6, 6});
  // Each leg took 60 frames (frame 1 was spent before the start).
  EXPECT_EQ(frames, (std::vector<int64_t>{61, 121, 181}));
  engine.RunFrames(60);
  EXPECT_EQ(reached.size(), 3u);  // stays at the end
}

TEST_F(PathTest, BackwardsRunsFromTheLastWaypointToTheFirst) {
  path->SetBackwards(true);
  path->SetSpeed(60);
  path->StartMove();
  ExpectNear(cart->transform().position(), {6, 6, 6});
  EXPECT_EQ(path->currentWaypoint(), 3);
  engine.RunFrames(30);
  EXPECT_EQ(reached, (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(path->lastWaypointReached());
  ExpectNear(cart->transform().position(), {0, 0, 0});
}

TEST_F(PathTest, ManyWaypointsInOneFrameStillComeInOrder) {
  path->SetSpeed(6 * 3 * 60);  // the whole path in one frame
  path->StartMove();
  engine.RunFrames(1);
  EXPECT_EQ(reached, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 1, 1}));
}

TEST_F(PathTest, PauseHoldsAndResumeContinues) {
  path->SetSpeed(6);
  path->StartMove();
  engine.RunFrames(30);
  path->Pause();
  EXPECT_TRUE(path->isPaused());
  const Vec3 held = cart->transform().position();
  engine.RunFrames(120);
  ExpectNear(cart->transform().position(), held);
  EXPECT_TRUE(reached.empty());
  path->Resume();
  engine.RunFrames(30);
  EXPECT_EQ(reached, (std::vector<int>{1}));
  // A zero speed holds it too (the mine's "stop cart").
  path->SetSpeed(0);
  engine.RunFrames(120);
  EXPECT_EQ(reached.size(), 1u);
  // StartMove continues from where it is, it does not jump back.
  path->SetSpeed(6);
  path->StartMove();
  engine.RunFrames(60);
  EXPECT_EQ(reached, (std::vector<int>{1, 2}));
}

TEST_F(PathTest, TimeScaleZeroFreezesIt) {
  path->SetSpeed(6);
  path->StartMove();
  Time::SetTimeScale(0);
  engine.RunFrames(120);
  Time::SetTimeScale(1);
  ExpectNear(cart->transform().position(), {0, 0, 0});
}

TEST_F(PathTest, LoopingBackwardsComesRoundToTheStartAgain) {
  // How the mine carts run: backwards on a closed circuit, restarted at waypoint 0.
  path->SetLoop(PathFollower::Loop::Loop);
  path->SetBackwards(true);
  path->SetSpeed(18 * 4);  // 0.5 s per lap of 4 legs (the closing leg is 6 * sqrt(3) long)
  int laps = 0;
  path->onWaypointReached = [&](PathFollower& p, int i) {
    reached.push_back(i);
    if (i == 0) {
      ++laps;
      p.SetSpeed(p.speed() * 2);
      p.StartMove();
    }
  };
  path->StartMove();
  engine.RunFrames(60);
  ASSERT_GE(reached.size(), 5u);
  EXPECT_EQ((std::vector<int>(reached.begin(), reached.begin() + 5)),
            (std::vector<int>{2, 1, 0, 3, 2}));
  EXPECT_GE(laps, 2);
  EXPECT_FALSE(path->lastWaypointReached());
  EXPECT_TRUE(path->isMoving());
}

TEST_F(PathTest, AFreshRunCanBeginAtAnyWaypoint) {
  path->SetLoop(PathFollower::Loop::Loop);
  path->SetBackwards(true);
  path->SetStartWaypoint(1);
  path->SetSpeed(6 * 60);  // one short leg per frame
  path->StartMove();
  ExpectNear(cart->transform().position(), {6, 0, 0});
  engine.RunFrames(1);
  EXPECT_EQ(reached, (std::vector<int>{0}));
}

TEST_F(PathTest, PingPongTurnsAround) {
  path->SetLoop(PathFollower::Loop::PingPong);
  path->SetSpeed(6 * 60);  // one leg per frame
  path->StartMove();
  engine.RunFrames(3);
  EXPECT_EQ(reached, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(path->backwards());
  engine.RunFrames(4);
  EXPECT_EQ(reached, (std::vector<int>{1, 2, 3, 2, 1, 0, 1}));
  EXPECT_FALSE(path->backwards());
}

TEST_F(PathTest, RestartGoesBackToTheStartAndStopForgetsThePath) {
  path->SetSpeed(6);
  path->StartMove();
  engine.RunFrames(90);
  path->Restart();
  ExpectNear(cart->transform().position(), {0, 0, 0});
  path->Stop();
  EXPECT_FALSE(path->isMoving());
  engine.RunFrames(30);
  ExpectNear(cart->transform().position(), {0, 0, 0});
}

TEST_F(PathTest, ReversingMidLegHeadsBackToTheWaypointJustPassed) {
  path->SetSpeed(6);
  path->StartMove();
  engine.RunFrames(90);  // halfway along leg 1 -> 2
  EXPECT_EQ(path->targetWaypoint(), 2);
  path->SetBackwards(true);
  EXPECT_EQ(path->targetWaypoint(), 1);
  engine.RunFrames(30);
  EXPECT_EQ(reached, (std::vector<int>{1, 1}));
  ExpectNear(cart->transform().position(), {6, 0, 0});
}

TEST_F(PathTest, PointsInAPathSpaceMoveAndScaleWithIt) {
  GameObject* mine = GameObject::Create("gold_mine");
  mine->transform().SetPosition({100, 0, 0});
  mine->transform().SetLocalScale(Vec3(10));
  path->SetWaypoints({{0, 0, 0}, {1, 0, 0}}, &mine->transform());
  path->SetSpeed(1);  // path-space units: the scaled mine keeps its timing
  path->StartMove();
  ExpectNear(cart->transform().position(), {100, 0, 0});
  engine.RunFrames(30);
  ExpectNear(cart->transform().position(), {105, 0, 0});
  mine->transform().SetPosition({200, 0, 0});
  engine.RunFrames(1);
  EXPECT_NEAR(cart->transform().position().x, 205.0f + 10.0f / 60.0f, 1e-3f);
  EXPECT_NEAR(path->WaypointPosition(1).x, 210.0f, 1e-4f);
  // The path's space destroyed: the follower stops instead of reading a dead transform.
  GameObject::Destroy(mine);
  engine.RunFrames(2);
  EXPECT_FALSE(path->isMoving());
}

TEST_F(PathTest, TransformWaypointsAndOrientation) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  b->transform().SetPosition({0, 0, 10});
  GameObject* c = GameObject::Create("c");
  c->transform().SetPosition({10, 0, 10});
  path->SetWaypoints(std::vector<Transform*>{&a->transform(), &b->transform(), &c->transform()});
  path->SetOrientToPath(true);
  path->SetSpeed(10);
  path->StartMove();
  ExpectNear(cart->transform().forward(), {0, 0, 1});
  engine.RunFrames(90);  // past b, heading along +x
  ExpectNear(cart->transform().forward(), {1, 0, 0});
  EXPECT_EQ(reached, (std::vector<int>{1}));
}

TEST_F(PathTest, PlayOnStartAndShortPaths) {
  GameObject* other = GameObject::Create("other");
  auto* p = other->AddComponent<PathFollower>();
  p->SetWaypoints(std::vector<Vec3>{Vec3(0.0f)});  // one point: nothing to follow
  p->SetPlayOnStart(true);
  path->SetPlayOnStart(true);
  path->SetSpeed(6);
  engine.RunFrames(61);
  EXPECT_FALSE(p->isMoving());
  EXPECT_TRUE(path->isMoving());
  EXPECT_EQ(reached, (std::vector<int>{1}));
}

}  // namespace
