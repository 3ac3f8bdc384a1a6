// The effect pool: instances of one template reused, never shrinking.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectPool.h"
#include "engine/Prefab.h"

using engine::GameObject;
using engine::ObjectPool;

namespace {

TEST(ObjectPoolTest, SpawnReusesInactiveInstancesAndNeverShrinks) {
  engine::Engine engine;
  int built = 0;
  ObjectPool pool;
  // The callback runs once per instance built, so the counter tells new instances from reused
  // ones.
  pool.SetPrefab(engine::Prefab::FromCode("fx", [&](GameObject&) { ++built; }));
  auto* parent = GameObject::Create("parent");
  GameObject* a = pool.Spawn(&parent->transform());
  GameObject* b = pool.Spawn(&parent->transform());
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  pool.Remove(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_EQ(pool.Spawn(&parent->transform()), a);  // reused
  EXPECT_EQ(built, 2);
  // Adds three to the two in use, making five. The new ones wait inactive and without a parent,
  // even though one is passed.
  pool.Fill(&parent->transform(), 3);
  EXPECT_EQ(pool.GetObjects().size(), 5u);
  EXPECT_EQ(pool.GetObjects()[2]->transform().parent(), nullptr);
  EXPECT_FALSE(pool.GetObjects()[2]->activeSelf());
  // Entries 0 and 1 are active, so entry 2 is the first free one.
  EXPECT_EQ(pool.Spawn(nullptr), pool.GetObjects()[2].Get());
  pool.Destroy();
  EXPECT_TRUE(pool.GetObjects().empty());
  // The pool's list empties at once; the objects themselves are looked up after one more frame.
  engine.RunFrames(1);
  EXPECT_EQ(GameObject::Find("fx"), nullptr);
}

}  // namespace
