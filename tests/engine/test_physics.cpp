// Raycasts, collider shapes and swept rigidbody motion with collision callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Physics.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

struct Contact {
  Collider* other;
  Vec3 point;
  Vec3 normal;
  Vec3 selfPosition;  // where this object was when told
};

class CollisionLog : public Behaviour {
 public:
  std::vector<Contact> contacts;
  // Optional reaction, as a game's ball would have.
  std::function<void(const Collision&)> react;

 protected:
  void OnCollisionEnter(const Collision& c) override {
    contacts.push_back({c.collider, c.point, c.normal, transform().position()});
    if (react) react(c);
  }
};

GameObject* MakeBox(const char* name, Vec3 pos, Vec3 size, int layer = 0) {
  GameObject* go = GameObject::Create(name);
  go->transform().SetPosition(pos);
  go->SetLayer(layer);
  go->AddComponent<BoxCollider>(size);
  return go;
}

BoxCollider& BoxOf(GameObject* go) {
  auto* c = go->GetComponent<BoxCollider>();
  if (!c) throw std::logic_error("no box collider");
  return *c;
}

Ray RayFrom(Vec3 o, Vec3 d) { return Ray{o, glm::normalize(d)}; }

class PhysicsTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(PhysicsTest, RaycastReturnsTheNearestHitAmongSeveral) {
  // Created far to near so the answer cannot come from creation order.
  GameObject* far = MakeBox("far", {0, 0, 20}, Vec3(2));
  GameObject* mid = MakeBox("mid", {0, 0, 12}, Vec3(2));
  GameObject* near = MakeBox("near", {0, 0, 6}, Vec3(2));
  MakeBox("aside", {5, 0, 3}, Vec3(2));

  auto hit = Physics::Raycast(RayFrom({0, 0, 0}, {0, 0, 1}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, near->GetComponent<Collider>());
  EXPECT_EQ(hit->transform, &near->transform());
  EXPECT_NEAR(hit->distance, 5.0f, 1e-5f);
  EXPECT_NEAR(hit->point.z, 5.0f, 1e-5f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-5f);

  auto all = Physics::RaycastAll(RayFrom({0, 0, 0}, {0, 0, 1}));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider, near->GetComponent<Collider>());
  EXPECT_EQ(all[1].collider, mid->GetComponent<Collider>());
  EXPECT_EQ(all[2].collider, far->GetComponent<Collider>());

  // Max distance cuts off everything beyond it.
  EXPECT_FALSE(Physics::Raycast(RayFrom({0, 0, 0}, {0, 0, 1}), 4.9f));
  EXPECT_TRUE(Physics::Raycast(RayFrom({0, 0, 0}, {0, 0, 1}), 5.1f));
}

TEST_F(PhysicsTest, LayerMasksSelectColliders) {
  GameObject* shadow = MakeBox("shadow", {0, 0, 5}, Vec3(2), LayerMask::kShadowCard);
  GameObject* card = MakeBox("card", {0, 0, 10}, Vec3(2), LayerMask::kDefault);
  GameObject* ignored = MakeBox("ignored", {0, 0, 2}, Vec3(1), LayerMask::kIgnoreRaycast);
  const Ray ray = RayFrom({0, 0, 0}, {0, 0, 1});

  auto hit = Physics::Raycast(ray);  // default mask skips "Ignore Raycast"
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->gameObject(), shadow);

  hit = Physics::Raycast(ray, Physics::kInfinity, LayerMask::GetMask({"Default"}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->gameObject(), card);

  hit = Physics::Raycast(ray, Physics::kInfinity, LayerMask::kEverything);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->gameObject(), ignored);

  EXPECT_FALSE(Physics::Raycast(ray, Physics::kInfinity, LayerMask::GetMask({"UI"})));
}

TEST_F(PhysicsTest, DisabledCollidersAndInactiveObjectsAreIgnored) {
  GameObject* a = MakeBox("a", {0, 0, 5}, Vec3(2));
  GameObject* b = MakeBox("b", {0, 0, 10}, Vec3(2));
  GameObject* c = MakeBox("c", {0, 0, 15}, Vec3(2));
  const Ray ray = RayFrom({0, 0, 0}, {0, 0, 1});

  BoxOf(a).SetEnabled(false);
  GameObject* parent = GameObject::Create("parent");
  b->transform().SetParent(&parent->transform());
  parent->SetActive(false);
  auto hit = Physics::Raycast(ray);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->gameObject(), c);

  BoxOf(a).SetEnabled(true);
  EXPECT_EQ(&Physics::Raycast(ray)->gameObject(), a);
}

TEST_F(PhysicsTest, RotatedAndScaledBoxIsAnOrientedBox) {
  // A unit cube scaled to 4 along its x and turned 90 degrees about y: its long side lies on z.
  GameObject* box = MakeBox("box", {0, 0, 0}, Vec3(1));
  box->transform().SetLocalScale({4, 1, 1});
  box->transform().SetLocalEulerAngles({0, 90, 0});
  auto* col = box->GetComponent<BoxCollider>();

  auto hit = col->Raycast(RayFrom({0, 0, -10}, {0, 0, 1}), 100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.z, -2.0f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);

  hit = col->Raycast(RayFrom({-10, 0, 0}, {1, 0, 0}), 100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, -0.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);

  // Inside the axis-aligned box of the unrotated shape, outside the real one.
  EXPECT_FALSE(col->Raycast(RayFrom({1.5f, 0, -10}, {0, 0, 1}), 100));
  // A 45-degree turn about z puts a corner at x = sqrt(2)/2 on the axis of the ray.
  GameObject* diamond = MakeBox("diamond", {0, 5, 0}, Vec3(1));
  diamond->transform().SetLocalEulerAngles({0, 0, 45});
  hit = diamond->GetComponent<BoxCollider>()->Raycast(RayFrom({-10, 5, 0}, {1, 0, 0}), 100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, -std::sqrt(0.5f), 1e-4f);

  const Bounds b = col->bounds();
  EXPECT_NEAR(b.size().x, 1.0f, 1e-4f);
  EXPECT_NEAR(b.size().z, 4.0f, 1e-4f);
}

// A collider's world box is kept between reads; every change that moves the volume must show in
// the next read, whichever ancestor it was made on.
TEST_F(PhysicsTest, AColliderBoxFollowsEveryChangeAfterBeingRead) {
  GameObject* top = GameObject::Create("top");
  GameObject* mid = GameObject::Create("mid");
  mid->transform().SetParent(&top->transform());
  GameObject* leaf = MakeBox("leaf", {0, 0, 0}, {2, 4, 6});
  leaf->transform().SetParent(&mid->transform());
  auto* box = leaf->GetComponent<BoxCollider>();
  auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; };
  ASSERT_TRUE(near(box->bounds().center, {0, 0, 0}));
  ASSERT_TRUE(near(box->bounds().size(), {2, 4, 6}));

  top->transform().SetPosition({10, 0, 0});  // the grandparent moves
  EXPECT_TRUE(near(box->bounds().center, {10, 0, 0}));
  mid->transform().SetLocalScale({2, 1, 1});  // the parent grows along x
  EXPECT_TRUE(near(box->bounds().size(), {4, 4, 6}));
  top->transform().SetLocalEulerAngles({0, 0, 90});  // x and y swap
  EXPECT_TRUE(near(box->bounds().size(), {4, 4, 6}));
  mid->transform().SetLocalScale({1, 1, 1});
  EXPECT_TRUE(near(box->bounds().size(), {4, 2, 6}));
  box->SetSize({2, 2, 2});
  EXPECT_TRUE(near(box->bounds().size(), {2, 2, 2}));
  box->SetCenter({1, 0, 0});  // turned 90 degrees about z: local x is world y
  EXPECT_TRUE(near(box->bounds().center, {10, 1, 0}));
  leaf->transform().SetParent(nullptr, false);  // the local values become world values
  EXPECT_TRUE(near(box->bounds().center, {1, 0, 0}));

  GameObject* ball = GameObject::Create("ball");
  ball->transform().SetParent(&top->transform(), false);
  auto* sphere = ball->AddComponent<SphereCollider>(0.5f);
  EXPECT_TRUE(near(sphere->bounds().center, {10, 0, 0}));
  sphere->SetRadius(2.0f);
  EXPECT_TRUE(near(sphere->bounds().size(), {4, 4, 4}));
  top->transform().SetLocalScale({3, 1, 1});  // the largest axis scales the radius
  EXPECT_TRUE(near(sphere->bounds().size(), {12, 12, 12}));
}

// A wall whose parent moved after a step stops the next ball where it now stands.
TEST_F(PhysicsTest, AWallMovedByItsParentBlocksWhereItNowStands) {
  GameObject* holder = GameObject::Create("holder");
  GameObject* wall = MakeBox("wall", {0, 0, 10}, {2, 2, 0.01f});
  wall->transform().SetParent(&holder->transform());
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<SphereCollider>(0.1f);
  auto* body = ball->AddComponent<Rigidbody>();
  auto* log = ball->AddComponent<CollisionLog>();
  body->velocity = {0, 0, 1};
  engine.RunFrames(2);  // the slow ball's sweeps read the wall's box where it first stood
  ASSERT_TRUE(log->contacts.empty());
  holder->transform().SetPosition({0, 0, -5});
  body->velocity = {0, 0, 40};
  engine.RunFrames(60);
  ASSERT_EQ(log->contacts.size(), 1u);
  EXPECT_NEAR(log->contacts[0].point.z, 4.995f, 1e-3f);
  EXPECT_NEAR(ball->transform().position().z, 5.0f - 0.005f - 0.1f, 1e-3f);
}

TEST_F(PhysicsTest, SphereColliderRaycastAndRayStartingInside) {
  GameObject* s = GameObject::Create("sphere");
  s->transform().SetPosition({0, 0, 10});
  s->transform().SetLocalScale({1, 3, 1});  // the largest axis scales the radius
  auto* col = s->AddComponent<SphereCollider>(1.0f);
  auto hit = Physics::Raycast(RayFrom({0, 0, 0}, {0, 0, 1}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, col);
  EXPECT_NEAR(hit->distance, 7.0f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast(RayFrom({0, 0, 10}, {0, 0, 1})));  // from inside: nothing
  EXPECT_FALSE(Physics::Raycast(RayFrom({0, 0, 0}, {0, 0, -1})));  // pointing away
}

struct FastBallCase {
  float speed;
};

class FastBall : public PhysicsTest, public ::testing::WithParamInterface<FastBallCase> {};

TEST_P(FastBall, HitsAThinCardExactlyOnceAndBothSidesHearIt) {
  const float speed = GetParam().speed;
  GameObject* card = MakeBox("card", {0, 0, 10}, {2, 2, 0.01f});
  auto* cardLog = card->AddComponent<CollisionLog>();
  GameObject* ball = GameObject::Create("ball");
  auto* sphere = ball->AddComponent<SphereCollider>(0.1f);
  auto* body = ball->AddComponent<Rigidbody>();
  auto* ballLog = ball->AddComponent<CollisionLog>();
  body->velocity = {0, 0, speed};

  engine.RunFrames(90);

  ASSERT_EQ(ballLog->contacts.size(), 1u);
  ASSERT_EQ(cardLog->contacts.size(), 1u);
  EXPECT_EQ(ballLog->contacts[0].other, card->GetComponent<Collider>());
  EXPECT_EQ(cardLog->contacts[0].other, sphere);
  EXPECT_NEAR(ballLog->contacts[0].point.z, 9.995f, 1e-3f);
  EXPECT_NEAR(ballLog->contacts[0].normal.z, -1.0f, 1e-4f);
  EXPECT_NEAR(cardLog->contacts[0].normal.z, 1.0f, 1e-4f);
  // Stopped in front of the card, not behind it.
  EXPECT_NEAR(ball->transform().position().z, 10.0f - 0.005f - 0.1f, 1e-3f);
  EXPECT_NEAR(body->velocity.z, 0.0f, 1e-5f);
  EXPECT_EQ(engine.physics().contactCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FastBall, ::testing::Values(FastBallCase{40}, FastBallCase{400}));

TEST_F(PhysicsTest, ABallThatMissesGetsNoCallback) {
  GameObject* card = MakeBox("card", {0, 0, 10}, {2, 2, 0.01f});
  auto* cardLog = card->AddComponent<CollisionLog>();
  GameObject* ball = GameObject::Create("ball");
  ball->transform().SetPosition({1.2f, 0, 0});  // passes 0.1 beside the card's edge
  ball->AddComponent<SphereCollider>(0.1f);
  ball->AddComponent<Rigidbody>()->velocity = {0, 0, 40};
  auto* ballLog = ball->AddComponent<CollisionLog>();
  engine.RunFrames(60);
  EXPECT_TRUE(ballLog->contacts.empty());
  EXPECT_TRUE(cardLog->contacts.empty());
  EXPECT_GT(ball->transform().position().z, 30.0f);
}

struct EdgeCase {
  float offset;  // x and y of the ball's path; the cube's edge is at x = y = 1
  bool hits;
};

class EdgeSweep : public PhysicsTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeSweep, IsExactAroundBoxEdges) {
  // A sphere of radius 0.5 passing along a cube's edge: 0.42 from the edge touches it, 0.57 does
  // not, although both paths cross the box grown by the radius on every axis.
  const EdgeCase c = GetParam();
  GameObject* cube = MakeBox("cube", {0, 0, 0}, Vec3(2));
  GameObject* ball = GameObject::Create("ball");
  ball->transform().SetPosition({c.offset, c.offset, -10});
  ball->AddComponent<SphereCollider>(0.5f);
  ball->AddComponent<Rigidbody>()->velocity = {0, 0, 40};
  auto* log = ball->AddComponent<CollisionLog>();
  engine.RunFrames(60);
  ASSERT_EQ(log->contacts.size(), c.hits ? 1u : 0u);
  if (c.hits) {
    EXPECT_EQ(log->contacts[0].other, cube->GetComponent<Collider>());
    // Off-centre paths touch the edge itself (x = y = 1), the centred one the front face.
    const float expected = std::min(c.offset, 1.0f);
    EXPECT_NEAR(log->contacts[0].point.x, expected, 1e-3f);
    EXPECT_NEAR(log->contacts[0].point.y, expected, 1e-3f);
    const Vec3 centre = log->contacts[0].selfPosition;
    EXPECT_NEAR(glm::length(centre - log->contacts[0].point), 0.5f, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, EdgeSweep,
                         ::testing::Values(EdgeCase{1.3f, true}, EdgeCase{1.4f, false},
                                           EdgeCase{0.0f, true}));

TEST_F(PhysicsTest, NoSecondEnterUntilThePairHasSeparated) {
  GameObject* card = MakeBox("card", {0, 0, 10}, {2, 2, 0.01f});
  auto* cardLog = card->AddComponent<CollisionLog>();
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<SphereCollider>(0.1f);
  auto* body = ball->AddComponent<Rigidbody>();
  auto* ballLog = ball->AddComponent<CollisionLog>();
  body->velocity = {0, 0, 40};
  engine.RunFrames(30);
  ASSERT_EQ(ballLog->contacts.size(), 1u);

  // Pushing on into the card: blocked, and no new Enter.
  body->velocity = {0, 0, 40};
  engine.RunFrames(10);
  EXPECT_EQ(ballLog->contacts.size(), 1u);
  EXPECT_LT(ball->transform().position().z, 10.0f);

  // Back off, then come again: a new contact.
  body->velocity = {0, 0, -40};
  engine.RunFrames(10);
  EXPECT_EQ(engine.physics().contactCount(), 0);
  body->velocity = {0, 0, 40};
  engine.RunFrames(30);
  EXPECT_EQ(ballLog->contacts.size(), 2u);
  EXPECT_EQ(cardLog->contacts.size(), 2u);
}

TEST_F(PhysicsTest, CallbackCanSendTheBallHomeAndItFliesAgain) {
  // As the game's cannon ball does: reset position and velocity in the callback.
  GameObject* card = MakeBox("card", {0, 0, 10}, {2, 2, 0.01f});
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<SphereCollider>(0.1f);
  auto* body = ball->AddComponent<Rigidbody>();
  auto* log = ball->AddComponent<CollisionLog>();
  log->react = [&](const Collision& c) {
    EXPECT_EQ(c.gameObject, card);
    ball->transform().SetPosition({0, 0, 0});
    body->velocity = Vec3(0.0f);
  };
  for (int shot = 0; shot < 3; ++shot) {
    body->velocity = {0, 0, 40};
    engine.RunFrames(30);
  }
  EXPECT_EQ(log->contacts.size(), 3u);
  EXPECT_EQ(ball->transform().position(), Vec3(0.0f));
}

struct ResponseCase {
  float friction, bounciness;
  Vec3 after;  // velocity after hitting the card's face at (10, 0, 40)
};

class ContactResponse : public PhysicsTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(ContactResponse, FollowsFrictionAndBounciness) {
  const ResponseCase c = GetParam();
  const Vec3 in(10, 0, 40);
  MakeBox("card", {0, 0, 10}, {50, 50, 0.01f});
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<SphereCollider>(0.1f);
  auto* body = ball->AddComponent<Rigidbody>();
  body->friction = c.friction;
  body->bounciness = c.bounciness;
  body->velocity = in;
  auto* log = ball->AddComponent<CollisionLog>();
  Vec3 atContact(-1);
  log->react = [&](const Collision&) { atContact = body->velocity; };
  engine.RunFrames(30);
  ASSERT_EQ(log->contacts.size(), 1u);  // sliding along or leaving: no second Enter
  EXPECT_EQ(atContact, in);             // callbacks see the velocity of the impact
  EXPECT_NEAR(body->velocity.x, c.after.x, 1e-4f);
  EXPECT_NEAR(body->velocity.y, c.after.y, 1e-4f);
  EXPECT_NEAR(body->velocity.z, c.after.z, 1e-4f);
  EXPECT_LT(ball->transform().position().z, 10.0f);  // never through the card
}

INSTANTIATE_TEST_SUITE_P(Materials, ContactResponse,
                         ::testing::Values(ResponseCase{1, 0, {0, 0, 0}},
                                           ResponseCase{0, 0, {10, 0, 0}},
                                           ResponseCase{0, 1, {10, 0, -40}},
                                           ResponseCase{0.5f, 0.5f, {5, 0, -20}}));

TEST_F(PhysicsTest, AVelocitySetByACallbackIsKept) {
  MakeBox("card", {0, 0, 10}, {50, 50, 0.01f});
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<SphereCollider>(0.1f);
  auto* body = ball->AddComponent<Rigidbody>();
  body->velocity = {0, 0, 40};
  auto* log = ball->AddComponent<CollisionLog>();
  log->react = [&](const Collision&) { body->velocity = {0, 3, -1}; };
  engine.RunFrames(30);
  EXPECT_EQ(body->velocity, Vec3(0, 3, -1));
}

TEST_F(PhysicsTest, MovingSpheresHitEachOtherAndKinematicBodiesStayPut) {
  GameObject* target = GameObject::Create("target");
  target->transform().SetPosition({0, 0, 5});
  target->AddComponent<SphereCollider>(1.0f);
  auto* still = target->AddComponent<Rigidbody>();
  still->isKinematic = true;
  still->velocity = {0, 0, 100};  // kinematic bodies ignore their velocity
  auto* targetLog = target->AddComponent<CollisionLog>();
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<SphereCollider>(0.5f);
  ball->AddComponent<Rigidbody>()->velocity = {0, 0, 20};
  engine.RunFrames(30);
  ASSERT_EQ(targetLog->contacts.size(), 1u);
  EXPECT_NEAR(targetLog->contacts[0].point.z, 4.0f, 1e-3f);
  EXPECT_NEAR(ball->transform().position().z, 3.5f, 1e-3f);
  EXPECT_EQ(target->transform().position(), Vec3(0, 0, 5));
}

// A wall put up by a collision callback is in the way of the bodies that move after it in the
// same step; one taken away stops blocking once it is gone.
TEST_F(PhysicsTest, AColliderMadeByACallbackBlocksTheBodiesMovingAfterIt) {
  MakeBox("first wall", {0, 0, 1}, {2, 2, 0.2f});
  GameObject* first = GameObject::Create("first");
  first->AddComponent<SphereCollider>(0.1f);
  first->AddComponent<Rigidbody>()->velocity = {0, 0, 50};  // 1 unit a step: hits in its first
  GameObject* second = GameObject::Create("second");
  second->transform().SetPosition({10, 0, 0});
  second->AddComponent<SphereCollider>(0.1f);
  second->AddComponent<Rigidbody>()->velocity = {0, 0, 50};
  GameObject* wall = nullptr;
  first->AddComponent<CollisionLog>()->react = [&](const Collision&) {
    if (!wall) wall = MakeBox("second wall", {10, 0, 0.5f}, {2, 2, 0.2f});
  };
  auto* secondLog = second->AddComponent<CollisionLog>();
  engine.Step(0.02f);  // one fixed step
  ASSERT_NE(wall, nullptr);
  ASSERT_EQ(secondLog->contacts.size(), 1u);
  EXPECT_EQ(secondLog->contacts[0].other, &BoxOf(wall));
  EXPECT_NEAR(second->transform().position().z, 0.3f, 1e-3f);  // wall face 0.4, radius 0.1
  GameObject::Destroy(wall);
  engine.Step(0.02f);                                        // gone at the end of this frame
  second->GetComponent<Rigidbody>()->velocity = {0, 0, 50};  // the contact stopped it dead
  engine.Step(0.02f);
  EXPECT_NEAR(second->transform().position().z, 1.3f, 1e-3f);
}

TEST_F(PhysicsTest, MovePositionIsSweptToo) {
  GameObject* wall = MakeBox("wall", {0, 0, 5}, {10, 10, 0.01f});
  auto* wallLog = wall->AddComponent<CollisionLog>();
  GameObject* mover = GameObject::Create("mover");
  mover->AddComponent<SphereCollider>(0.25f);
  auto* body = mover->AddComponent<Rigidbody>();
  body->isKinematic = true;
  body->MovePosition({0, 0, 50});
  engine.RunFrames(3);
  EXPECT_EQ(wallLog->contacts.size(), 1u);
  EXPECT_LT(mover->transform().position().z, 5.0f);
}

TEST_F(PhysicsTest, DisabledCollidersDoNotStopBodies) {
  GameObject* card = MakeBox("card", {0, 0, 10}, {2, 2, 0.01f});
  BoxOf(card).SetEnabled(false);
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<SphereCollider>(0.1f);
  ball->AddComponent<Rigidbody>()->velocity = {0, 0, 40};
  auto* log = ball->AddComponent<CollisionLog>();
  engine.RunFrames(60);
  EXPECT_TRUE(log->contacts.empty());
  EXPECT_GT(ball->transform().position().z, 30.0f);
}

// Object slots are reused, so a newer object can sit in a lower slot than an older one. Orders
// must follow age, never the slot. Which slots are free depends on the tests run before, so of a
// few candidates built by `make` (set apart, far off) the one whose `slotOf` is highest stays as
// the older, those wholly in lower slots are destroyed, and the newer, built the same way, takes
// their slots. The test then puts the two where it wants them.
struct OlderAndNewer {
  GameObject* older = nullptr;
  GameObject* newer = nullptr;
};
OlderAndNewer MakeNewerInLowerSlots(Engine& engine, const std::function<GameObject*()>& make,
                                    const std::function<uint32_t(GameObject*)>& slotOf) {
  std::vector<GameObject*> made;
  for (int i = 0; i < 16; ++i) {
    made.push_back(make());
    made.back()->transform().SetPosition({100.0f + 10.0f * static_cast<float>(i), 0, 0});
  }
  GameObject* older =
      *std::max_element(made.begin(), made.end(),
                        [&](GameObject* x, GameObject* y) { return slotOf(x) < slotOf(y); });
  for (GameObject* go : made) {
    uint32_t highest = go->Slot();
    for (const auto& c : go->components()) highest = std::max(highest, c->Slot());
    if (highest < slotOf(older)) GameObject::Destroy(go);
  }
  engine.RunFrames(1);
  GameObject* newer = make();
  if (slotOf(newer) >= slotOf(older)) return {};
  return {older, newer};
}

uint32_t BoxSlot(GameObject* go) { return BoxOf(go).Slot(); }

TEST_F(PhysicsTest, RaycastTiesGoToTheOlderColliderWhateverItsSlot) {
  const auto [older, newer] = MakeNewerInLowerSlots(
      engine, [] { return MakeBox("box", {}, Vec3(2)); }, BoxSlot);
  ASSERT_TRUE(older && newer);
  older->transform().SetPosition({0, 0, 6});
  newer->transform().SetPosition({0, 0, 6});
  ASSERT_LT(BoxOf(older).CreationNumber(), BoxOf(newer).CreationNumber());

  auto hit = Physics::Raycast(RayFrom({0, 0, 0}, {0, 0, 1}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->gameObject(), older);
  auto all = Physics::RaycastAll(RayFrom({0, 0, 0}, {0, 0, 1}));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(&all[0].gameObject(), older);
  EXPECT_EQ(&all[1].gameObject(), newer);
}

TEST_F(PhysicsTest, ABallMeetingTwoCollidersAtOnceHitsTheOlder) {
  const auto [older, newer] = MakeNewerInLowerSlots(
      engine,
      [] {
        GameObject* card = MakeBox("card", {}, {2, 2, 0.01f});
        card->AddComponent<CollisionLog>();
        return card;
      },
      BoxSlot);
  ASSERT_TRUE(older && newer);
  older->transform().SetPosition({0, 0, 10});
  newer->transform().SetPosition({0, 0, 10});
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<SphereCollider>(0.1f);
  ball->AddComponent<Rigidbody>()->velocity = {0, 0, 40};
  auto* log = ball->AddComponent<CollisionLog>();
  engine.RunFrames(60);
  ASSERT_EQ(log->contacts.size(), 1u);
  EXPECT_EQ(log->contacts[0].other, &BoxOf(older));
  EXPECT_EQ(older->GetComponent<CollisionLog>()->contacts.size(), 1u);
  EXPECT_TRUE(newer->GetComponent<CollisionLog>()->contacts.empty());
}

TEST_F(PhysicsTest, TheOlderBodyMovesFirstWhateverItsSlot) {
  // Two balls flying at each other cover 2 units a step: the one that moves first meets the
  // other where it still stands, and the other is then blocked against it.
  const auto [older, newer] = MakeNewerInLowerSlots(
      engine,
      [] {
        GameObject* ball = GameObject::Create("ball");
        ball->AddComponent<SphereCollider>(0.5f);
        ball->AddComponent<Rigidbody>();
        return ball;
      },
      [](GameObject* go) { return go->GetComponent<Rigidbody>()->Slot(); });
  ASSERT_TRUE(older && newer);
  older->transform().SetPosition({0, 0, 0});
  older->GetComponent<Rigidbody>()->velocity = {0, 0, 100};
  newer->transform().SetPosition({0, 0, 3});
  newer->GetComponent<Rigidbody>()->velocity = {0, 0, -100};
  engine.RunFrames(10);
  EXPECT_NEAR(older->transform().position().z, 2.0f, 1e-3f);
  EXPECT_NEAR(newer->transform().position().z, 3.0f, 1e-3f);
}

TEST_F(PhysicsTest, InactiveObjectsNeitherStopNorMoveNorHear) {
  GameObject* card = MakeBox("card", {0, 0, 10}, {2, 2, 0.01f});
  auto* cardLog = card->AddComponent<CollisionLog>();
  card->SetActive(false);
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<SphereCollider>(0.1f);
  auto* body = ball->AddComponent<Rigidbody>();
  body->velocity = {0, 0, 40};
  auto* ballLog = ball->AddComponent<CollisionLog>();
  engine.RunFrames(60);
  EXPECT_TRUE(ballLog->contacts.empty());
  EXPECT_TRUE(cardLog->contacts.empty());
  EXPECT_GT(ball->transform().position().z, 30.0f);

  // An inactive body stays where it is, whatever its velocity.
  ball->transform().SetPosition({0, 0, 0});
  ball->SetActive(false);
  engine.RunFrames(60);
  EXPECT_EQ(ball->transform().position(), Vec3(0, 0, 0));

  // Back in play (as a reused object is), both take part again.
  card->SetActive(true);
  ball->SetActive(true);
  engine.RunFrames(60);
  ASSERT_EQ(ballLog->contacts.size(), 1u);
  EXPECT_EQ(ballLog->contacts[0].other, &BoxOf(card));
  EXPECT_EQ(cardLog->contacts.size(), 1u);
}

TEST_F(PhysicsTest, AContactEndsWhenEitherSideGoesInactive) {
  GameObject* card = MakeBox("card", {0, 0, 10}, {2, 2, 0.01f});
  auto* cardLog = card->AddComponent<CollisionLog>();
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<SphereCollider>(0.1f);
  auto* body = ball->AddComponent<Rigidbody>();
  body->velocity = {0, 0, 40};
  engine.RunFrames(60);
  ASSERT_EQ(cardLog->contacts.size(), 1u);
  ASSERT_EQ(engine.physics().contactCount(), 1);

  // Taken away while touching and put back: a fresh contact, so a second Enter.
  card->SetActive(false);
  engine.RunFrames(2);
  EXPECT_EQ(engine.physics().contactCount(), 0);
  card->SetActive(true);
  body->velocity = {0, 0, 40};
  engine.RunFrames(10);
  EXPECT_EQ(cardLog->contacts.size(), 2u);
}

}  // namespace
