// Destruction started from another object's teardown: nothing is freed while the engine still
// refers to it, and everything asked for is gone once the frame (or the scene change) is over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// Destroys its targets (objects and components) from its own OnDestroy and counts teardowns.
struct TeardownChain : Behaviour {
  std::vector<Handle<GameObject>> objects;
  std::vector<Handle<Component>> components;
  int* destroyed = nullptr;

 protected:
  void OnDestroy() override {
    if (destroyed) ++*destroyed;
    for (auto& h : objects) GameObject::Destroy(h.Get());
    for (auto& h : components) GameObject::Destroy(h.Get());
  }
};

// A plain component to be destroyed on its own.
struct Marker : Behaviour {
  int* destroyed = nullptr;

 protected:
  void OnDestroy() override {
    if (destroyed) ++*destroyed;
  }
};

class DestructionTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(DestructionTest, SceneChangeWhereOneObjectsTeardownDestroysALaterOne) {
  // "first" is a root created before "second", so the scene change tears it down first and its
  // OnDestroy asks for "second" (and one of its components) while they are still alive.
  static int firstDown = 0, secondDown = 0, markerDown = 0;
  firstDown = secondDown = markerDown = 0;
  SceneManager::Register("Old", [] {
    auto* first = GameObject::Create("first")->AddComponent<TeardownChain>();
    auto* second = GameObject::Create("second");
    auto* secondChain = second->AddComponent<TeardownChain>();
    auto* marker = second->AddComponent<Marker>();
    first->destroyed = &firstDown;
    secondChain->destroyed = &secondDown;
    marker->destroyed = &markerDown;
    first->objects.emplace_back(second);
    first->components.emplace_back(marker);
  });
  SceneManager::Register("New", [] { GameObject::Create("fresh"); });
  SceneManager::LoadScene("Old");
  engine.RunFrames(1);
  ASSERT_NE(GameObject::Find("second"), nullptr);
  SceneManager::LoadScene("New");
  engine.RunFrames(3);  // the frames after the change flush what the teardown queued
  EXPECT_EQ(GameObject::Find("first"), nullptr);
  EXPECT_EQ(GameObject::Find("second"), nullptr);
  EXPECT_NE(GameObject::Find("fresh"), nullptr);
  EXPECT_EQ(firstDown, 1);
  EXPECT_EQ(secondDown, 1);
  EXPECT_EQ(markerDown, 1);
}

TEST_F(DestructionTest, TeardownInAFrameDestroysAComponentOfAnObjectDyingWithIt) {
  int aDown = 0, markerDown = 0;
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b");
  auto* chain = a->AddComponent<TeardownChain>();
  auto* marker = b->AddComponent<Marker>();
  chain->destroyed = &aDown;
  marker->destroyed = &markerDown;
  chain->components.emplace_back(marker);
  GameObject::Destroy(a);
  GameObject::Destroy(b);
  engine.RunFrames(2);
  EXPECT_EQ(GameObject::Find("a"), nullptr);
  EXPECT_EQ(GameObject::Find("b"), nullptr);
  EXPECT_EQ(aDown, 1);
  EXPECT_EQ(markerDown, 1);
}

TEST_F(DestructionTest, ASurvivorDestroyedByADyingSceneGoesWithTheChange) {
  // The scene change is the end of the frame for the objects it tears down: what their
  // teardown destroys elsewhere is gone when the new scene starts, not a frame later.
  static Handle<GameObject> survivor;
  static int survivorDown = 0;
  survivorDown = 0;
  SceneManager::Register("Old", [] {
    GameObject::Create("dying")->AddComponent<TeardownChain>()->objects.push_back(survivor);
  });
  SceneManager::Register("New", [] {
    // Built right after the old scene's teardown: the survivor must already be gone.
    GameObject::Create(GameObject::Find("kept") ? "saw-kept" : "saw-nothing");
  });
  auto* kept = GameObject::Create("kept");
  kept->AddComponent<Marker>()->destroyed = &survivorDown;
  SceneManager::DontDestroyOnLoad(kept);
  survivor = kept;
  SceneManager::LoadScene("Old");
  engine.RunFrames(1);
  SceneManager::LoadScene("New");
  engine.RunFrames(1);
  EXPECT_FALSE(survivor);
  EXPECT_EQ(survivorDown, 1);
  EXPECT_NE(GameObject::Find("saw-nothing"), nullptr);
  survivor.Reset();
}

TEST_F(DestructionTest, ChainsOfTeardownsRunToTheEnd) {
  // Each link destroys the next from its OnDestroy; one frame takes the whole chain.
  int down = 0;
  std::vector<Handle<GameObject>> links;
  TeardownChain* previous = nullptr;
  for (int i = 0; i < 6; ++i) {
    auto* go = GameObject::Create("link" + std::to_string(i));
    auto* c = go->AddComponent<TeardownChain>();
    c->destroyed = &down;
    if (previous) previous->objects.emplace_back(go);
    previous = c;
    links.emplace_back(go);
  }
  GameObject::Destroy(links.front().Get());
  engine.RunFrames(1);
  for (auto& h : links) EXPECT_FALSE(h);
  EXPECT_EQ(down, 6);
}

}  // namespace
