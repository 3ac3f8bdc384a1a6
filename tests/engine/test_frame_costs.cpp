// What the engine keeps between calls to save work in every frame: world values of transforms,
// component casts, the list of behaviours still to start, hooks a class leaves alone. Each must
// give exactly what working it out afresh gives.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

using namespace engine;

namespace {

void ExpectNearWorld(const Vec3& got, const Vec3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4);
  EXPECT_NEAR(got.y, want.y, 1e-4);
  EXPECT_NEAR(got.z, want.z, 1e-4);
}

class FrameCostTest : public ::testing::Test {
 protected:
  Engine engine;
};

// ---- Transforms: a world value read once must follow every later change up the chain.

TEST_F(FrameCostTest, WorldValuesFollowChangesAnywhereUpTheChain) {
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b", &a->transform());
  auto* c = GameObject::Create("c", &b->transform());
  b->transform().SetLocalPosition({0, 1, 0});
  c->transform().SetLocalPosition({0, 0, 1});
  ExpectNearWorld(c->transform().position(), {0, 1, 1});  // read: now kept

  a->transform().SetLocalPosition({5, 0, 0});  // the grandparent moves
  ExpectNearWorld(c->transform().position(), {5, 1, 1});
  a->transform().SetLocalEulerAngles({0, 90, 0});  // +z turns to +x
  ExpectNearWorld(c->transform().position(), {6, 1, 0});
  ExpectNearWorld(c->transform().forward(), {1, 0, 0});
  a->transform().SetLocalScale({2, 2, 2});
  ExpectNearWorld(c->transform().position(), {7, 2, 0});
  ExpectNearWorld(c->transform().InverseTransformPoint({7, 2, 0}), {0, 0, 0});

  b->transform().Rotate({0, -90, 0});  // the middle one turns back
  ExpectNearWorld(c->transform().forward(), {0, 0, 1});
  ExpectNearWorld(c->transform().position(), {5, 2, 2});

  // World setters on the middle move what is below it.
  b->transform().SetPosition({0, 0, 0});
  ExpectNearWorld(c->transform().position(), {0, 0, 2});
  b->transform().SetRotation(QuatFromEuler({0, 0, 0}));
  ExpectNearWorld(c->transform().position(), {0, 0, 2});
  ExpectNearWorld(a->transform().TransformPoint({0, 0, 0}), {5, 0, 0});
}

TEST_F(FrameCostTest, WorldValuesFollowReparenting) {
  auto* left = GameObject::Create("left");
  auto* right = GameObject::Create("right");
  left->transform().SetLocalPosition({-10, 0, 0});
  right->transform().SetLocalPosition({10, 0, 0});
  auto* child = GameObject::Create("child", &left->transform());
  auto* grandchild = GameObject::Create("grandchild", &child->transform());
  grandchild->transform().SetLocalPosition({0, 3, 0});
  ExpectNearWorld(grandchild->transform().position(), {-10, 3, 0});

  child->transform().SetParent(&right->transform(), false);  // local values kept
  ExpectNearWorld(grandchild->transform().position(), {10, 3, 0});
  right->transform().SetLocalPosition({20, 0, 0});
  ExpectNearWorld(grandchild->transform().position(), {20, 3, 0});
  left->transform().SetLocalPosition({-30, 0, 0});  // no longer its parent
  ExpectNearWorld(grandchild->transform().position(), {20, 3, 0});

  // Setting a value it already has changes nothing; a -0 for a 0 is a change.
  child->transform().SetLocalPosition(child->transform().localPosition());
  ExpectNearWorld(grandchild->transform().position(), {20, 3, 0});
  left->transform().SetLocalPosition({0, 0, 0});
  left->transform().SetLocalPosition({-0.0f, 0, 0});
  EXPECT_TRUE(std::signbit(left->transform().position().x));

  right->transform().SetLocalPosition({20, 0, 0});
  child->transform().SetParent(nullptr);  // world pose kept
  ExpectNearWorld(grandchild->transform().position(), {20, 3, 0});
  right->transform().SetLocalPosition({0, 0, 0});
  ExpectNearWorld(grandchild->transform().position(), {20, 3, 0});
}

// ---- Component casts: the same answers as dynamic_cast, per object, again and again.

class CastShape : public Behaviour {};
class CastRound : public CastShape {};
class CastNamed {
 public:
  virtual ~CastNamed() = default;
  virtual std::string Name() const = 0;
};
// A second base, so the CastNamed part sits away from the start of the object.
class CastLabelled : public Behaviour, public CastNamed {
 public:
  std::string label;
  std::string Name() const override { return label; }
};

TEST_F(FrameCostTest, ComponentLookUpsGiveTheSameAnswerEveryTime) {
  auto* plain = GameObject::Create("plain");
  auto* round = GameObject::Create("round");
  CastRound* r = round->AddComponent<CastRound>();
  auto* labelled = GameObject::Create("labelled");
  auto* l = labelled->AddComponent<CastLabelled>();
  l->label = "kept";
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(plain->GetComponent<CastShape>(), nullptr);
    EXPECT_EQ(round->GetComponent<CastShape>(), r);
    EXPECT_EQ(round->GetComponent<CastRound>(), r);
    EXPECT_EQ(round->GetComponent<Behaviour>(), r);
    EXPECT_EQ(round->GetComponent<CastLabelled>(), nullptr);
    EXPECT_EQ(labelled->GetComponent<CastShape>(), nullptr);
    CastNamed* n = labelled->GetComponent<CastNamed>();
    ASSERT_EQ(n, static_cast<CastNamed*>(l));
    EXPECT_EQ(n->Name(), "kept");
    EXPECT_EQ(round->GetComponent<CastNamed>(), nullptr);
  }
  // A component added later is found, one of another kind is not taken for it.
  CastShape* s = plain->AddComponent<CastShape>();
  EXPECT_EQ(plain->GetComponent<CastShape>(), s);
  EXPECT_EQ(plain->GetComponent<CastRound>(), nullptr);
  std::vector<CastShape*> shapes;
  round->AddComponent<CastShape>();
  round->GetComponents(shapes);
  EXPECT_EQ(shapes.size(), 2u);
}

// ---- Starts and hooks

std::vector<std::string>* g_startCalls = nullptr;
void RecordCall(const std::string& s) {
  if (g_startCalls) g_startCalls->push_back(s);
}

class Starter : public Behaviour {
 public:
  std::string name;
  bool spawn = false;
  void Start() override {
    RecordCall(name + ".Start");
    if (spawn) {
      auto* extra = GameObject::Create("extra")->AddComponent<Starter>();
      extra->name = name + "+";
    }
  }
};

// Only LateUpdate: Update and FixedUpdate are the engine's no-ops.
class LateOnly : public Behaviour {
 public:
  int late = 0;
  void LateUpdate() override { ++late; }
};
class LateAndUpdate : public LateOnly {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

class FrameOrderCostTest : public FrameCostTest {
 protected:
  void SetUp() override { g_startCalls = &calls; }
  void TearDown() override { g_startCalls = nullptr; }
  std::vector<std::string> calls;
};

TEST_F(FrameOrderCostTest, StartsRunInCreationOrderAndOnlyOnce) {
  auto* a = GameObject::Create("a")->AddComponent<Starter>();
  a->name = "a";
  a->spawn = true;  // made during a's Start: starts in the same frame, after b
  auto* sleeper = GameObject::Create("s");
  sleeper->SetActive(false);
  auto* s = sleeper->AddComponent<Starter>();
  s->name = "s";
  auto* doomed = GameObject::Create("d");
  doomed->AddComponent<Starter>()->name = "d";
  GameObject::Destroy(doomed);  // gone before it ever starts
  auto* b = GameObject::Create("b")->AddComponent<Starter>();
  b->name = "b";
  engine.Step(1.0f / 60);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "b.Start", "a+.Start"}));
  calls.clear();
  engine.RunFrames(2);
  EXPECT_TRUE(calls.empty());
  sleeper->SetActive(true);  // waited, inactive, until now
  engine.Step(1.0f / 60);
  EXPECT_EQ(calls, (std::vector<std::string>{"s.Start"}));
  calls.clear();
  engine.RunFrames(2);
  EXPECT_TRUE(calls.empty());
}

TEST_F(FrameOrderCostTest, OverriddenHooksKeepRunningEveryFrame) {
  auto* go = GameObject::Create("hooks");
  auto* late = go->AddComponent<LateOnly>();
  auto* both = go->AddComponent<LateAndUpdate>();
  for (int i = 1; i <= 5; ++i) {
    engine.Step(0.04f);  // two fixed steps a frame
    EXPECT_EQ(late->late, i);
    EXPECT_EQ(both->late, i);
    EXPECT_EQ(both->updates, i);
  }
  both->SetEnabled(false);
  engine.RunFrames(2);
  EXPECT_EQ(both->updates, 5);
  both->SetEnabled(true);
  engine.RunFrames(2);
  EXPECT_EQ(both->updates, 7);
  EXPECT_EQ(late->late, 9);
}

// Logs the hooks its flags ask for; the others stay the engine's no-ops.
class HookLogger : public Behaviour {
 public:
  std::string name;
  std::function<void(HookLogger&)> onUpdate;
};
class UpdateLogger : public HookLogger {
 public:
  void Update() override {
    RecordCall(name + ".U");
    if (onUpdate) onUpdate(*this);
  }
};
class LateLogger : public HookLogger {
 public:
  void LateUpdate() override { RecordCall(name + ".L"); }
};
class UpdateLateLogger : public UpdateLogger {
 public:
  void LateUpdate() override { RecordCall(name + ".L"); }
};
class FixedLogger : public HookLogger {
 public:
  void FixedUpdate() override { RecordCall(name + ".F"); }
};

TEST_F(FrameOrderCostTest, EachHookRunsInCreationOrderThroughRemovalsAdditionsAndPauses) {
  auto make = [](auto* component, const std::string& name) {
    component->name = name;
    return component;
  };
  auto* a = make(GameObject::Create("a")->AddComponent<UpdateLateLogger>(), "a");
  make(GameObject::Create("b")->AddComponent<HookLogger>(), "b");
  auto* cObject = GameObject::Create("c");
  make(cObject->AddComponent<UpdateLogger>(), "c");
  auto* dObject = GameObject::Create("d");
  make(dObject->AddComponent<LateLogger>(), "d");
  make(GameObject::Create("e")->AddComponent<FixedLogger>(), "e");
  using Calls = std::vector<std::string>;
  // 0.02 s frames: one fixed step each.
  auto frame = [&] {
    calls.clear();
    engine.Step(0.02f);
    return calls;
  };
  EXPECT_EQ(frame(), (Calls{"a.U", "c.U", "a.L", "d.L"}));  // e is started after the fixed step
  EXPECT_EQ(frame(), (Calls{"e.F", "a.U", "c.U", "a.L", "d.L"}));
  a->onUpdate = [&](HookLogger&) { GameObject::Destroy(cObject); };
  EXPECT_EQ(frame(), (Calls{"e.F", "a.U", "a.L", "d.L"}));  // c is going: no call after a's
  a->onUpdate = [&](HookLogger&) {
    make(GameObject::Create("f")->AddComponent<UpdateLogger>(), "f");
    a->onUpdate = nullptr;
  };
  EXPECT_EQ(frame(), (Calls{"e.F", "a.U", "a.L", "d.L"}));  // f starts next frame
  EXPECT_EQ(frame(), (Calls{"e.F", "a.U", "f.U", "a.L", "d.L"}));
  a->SetEnabled(false);
  EXPECT_EQ(frame(), (Calls{"e.F", "f.U", "d.L"}));
  a->SetEnabled(true);  // back in its place, before the one made after it
  EXPECT_EQ(frame(), (Calls{"e.F", "a.U", "f.U", "a.L", "d.L"}));
  GameObject::Destroy(dObject);  // after the lists have closed up
  EXPECT_EQ(frame(), (Calls{"e.F", "a.U", "f.U", "a.L"}));
  EXPECT_EQ(frame(), (Calls{"e.F", "a.U", "f.U", "a.L"}));
}

// Most of a scene's behaviours sit on switched-off objects; skipping them must keep each frame's
// calls those of a walk over every behaviour in creation order, across many list words.
TEST_F(FrameOrderCostTest, SwitchedOffObjectsComeBackInTheirPlaceEvenMidFrame) {
  constexpr int kCount = 150;
  auto* group = GameObject::Create("group");  // holds 70..139
  std::vector<UpdateLogger*> loggers;
  std::vector<GameObject*> objects;
  for (int i = 0; i < kCount; ++i) {
    Transform* parent = (i >= 70 && i < 140) ? &group->transform() : nullptr;
    objects.push_back(GameObject::Create("o", parent));
    loggers.push_back(objects.back()->AddComponent<UpdateLogger>());
    loggers.back()->name = std::to_string(i);
  }
  using Calls = std::vector<std::string>;
  auto expected = [&](const std::vector<bool>& on) {
    Calls out;
    for (int i = 0; i < kCount; ++i) {
      if (on[static_cast<size_t>(i)]) out.push_back(std::to_string(i) + ".U");
    }
    return out;
  };
  auto frame = [&] {
    calls.clear();
    engine.Step(1.0f / 60);
    return calls;
  };
  std::vector<bool> on(kCount, true);
  EXPECT_EQ(frame(), expected(on));  // all started

  group->SetActive(false);
  for (int i : {1, 63, 64, 65, 145, 149}) objects[static_cast<size_t>(i)]->SetActive(false);
  for (int i = 70; i < 140; ++i) on[static_cast<size_t>(i)] = false;
  for (int i : {1, 63, 64, 65, 145, 149}) on[static_cast<size_t>(i)] = false;
  EXPECT_EQ(frame(), expected(on));
  EXPECT_EQ(frame(), expected(on));

  // 5 switches the group back on: the group's behaviours come after it and run this frame.
  // 141 switches 2 off (already run) and 65 on (its place passed): both from the next frame.
  loggers[5]->onUpdate = [&](HookLogger& self) {
    group->SetActive(true);
    self.onUpdate = nullptr;
  };
  loggers[141]->onUpdate = [&](HookLogger& self) {
    objects[2]->SetActive(false);
    objects[65]->SetActive(true);  // before 141: waits for the next frame
    self.onUpdate = nullptr;
  };
  for (int i = 70; i < 140; ++i) on[static_cast<size_t>(i)] = true;
  EXPECT_EQ(frame(), expected(on));
  on[2] = false;
  on[65] = true;
  EXPECT_EQ(frame(), expected(on));

  // Removals close the lists up; what is left keeps its order and its on/off state.
  GameObject::Destroy(objects[0]);
  GameObject::Destroy(objects[100]);
  loggers[64]->SetEnabled(false);
  objects[64]->SetActive(true);  // active, but its behaviour is disabled
  on[0] = on[100] = false;       // going: no call from now on
  EXPECT_EQ(frame(), expected(on));
  EXPECT_EQ(frame(), expected(on));
  loggers[64]->SetEnabled(true);
  objects[149]->SetActive(true);
  on[64] = on[149] = true;
  EXPECT_EQ(frame(), expected(on));
}

// Switching objects on and off under a switched-off ancestor: each object's state and its
// behaviours' OnEnable/OnDisable follow the whole chain above it, whatever order it changes in.
class EnableLogger : public Behaviour {
 public:
  std::string name;

 protected:
  void OnEnable() override { RecordCall(name + "+"); }
  void OnDisable() override { RecordCall(name + "-"); }
};

TEST_F(FrameOrderCostTest, ActiveStateFollowsTheWholeChainAbove) {
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b", &a->transform());
  auto* c = GameObject::Create("c", &b->transform());
  auto* d = GameObject::Create("d", &c->transform());
  for (auto [go, name] : {std::pair{a, "a"}, {b, "b"}, {c, "c"}, {d, "d"}}) {
    go->AddComponent<EnableLogger>()->name = name;
  }
  using Calls = std::vector<std::string>;
  auto change = [&](GameObject* go, bool on) {
    calls.clear();
    go->SetActive(on);
    return calls;
  };
  auto states = [&] {
    std::string s;
    for (auto* go : {a, b, c, d}) s += go->activeInHierarchy() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(change(a, false), (Calls{"a-", "b-", "c-", "d-"}));
  EXPECT_EQ(change(c, false), Calls{});  // already off through a
  EXPECT_EQ(change(b, false), Calls{});
  EXPECT_EQ(states(), "0000");
  EXPECT_EQ(change(a, true), (Calls{"a+"}));  // b is off itself, so c and d stay off
  EXPECT_EQ(states(), "1000");
  EXPECT_EQ(change(b, true), (Calls{"b+"}));  // c is off itself
  EXPECT_EQ(change(c, true), (Calls{"c+", "d+"}));
  EXPECT_EQ(states(), "1111");
  EXPECT_EQ(change(b, false), (Calls{"b-", "c-", "d-"}));
  EXPECT_EQ(change(d, false), Calls{});
  EXPECT_EQ(change(b, true), (Calls{"b+", "c+"}));  // d is off itself
  EXPECT_EQ(states(), "1110");
  // Moved from under an active parent to a switched-off one and back.
  auto* off = GameObject::Create("off");
  off->SetActive(false);
  calls.clear();
  c->transform().SetParent(&off->transform());
  EXPECT_EQ(calls, (Calls{"c-"}));
  EXPECT_EQ(change(d, true), Calls{});
  calls.clear();
  c->transform().SetParent(&b->transform());
  EXPECT_EQ(calls, (Calls{"c+", "d+"}));
  EXPECT_EQ(states(), "1111");
}

// ---- Sequences: ended frames and records are reused by later sequences.

struct SequenceHost : Behaviour {};

// Fills its own locals (N ints, so frames of a few sizes), waits, and checks nothing else
// wrote them while it slept: a reused frame shared by two live sequences would show here.
template <int N>
Coroutine KeepsItsLocals(int tag, int frames, int* intact, int* ended) {
  std::array<int, N> mine{};
  for (int i = 0; i < N; ++i) mine[static_cast<size_t>(i)] = tag * 1000 + i;
  for (int f = 0; f < frames; ++f) co_await NextFrame();
  bool same = true;
  for (int i = 0; i < N; ++i) same = same && mine[static_cast<size_t>(i)] == tag * 1000 + i;
  *intact += same ? 1 : 0;
  ++*ended;
}

Coroutine NestsOne(int tag, int frames, int* intact, int* ended) {
  std::array<int, 20> outer{};
  outer.fill(tag);
  co_await KeepsItsLocals<40>(tag + 500, frames, intact, ended);
  *intact += outer[0] == tag && outer[19] == tag ? 1 : 0;
  ++*ended;
}

TEST_F(FrameCostTest, SequencesStartedOverEndedOnesKeepTheirOwnLocals) {
  auto* host = GameObject::Create("h")->AddComponent<SequenceHost>();
  int intact = 0, ended = 0, started = 0;
  // Waves that overlap: each frame starts sequences of three sizes and a nested pair, lasting
  // 1 to 7 frames, while earlier ones end.
  for (int frame = 0; frame < 40; ++frame) {
    for (int k = 0; k < 3; ++k) {
      const int tag = frame * 10 + k;
      const int lasts = 1 + (frame * 3 + k) % 7;
      if (k == 0) host->StartCoroutine(KeepsItsLocals<4>(tag, lasts, &intact, &ended));
      if (k == 1) host->StartCoroutine(KeepsItsLocals<100>(tag, lasts, &intact, &ended));
      if (k == 2) host->StartCoroutine(KeepsItsLocals<700>(tag, lasts, &intact, &ended));
      ++started;
    }
    host->StartCoroutine(NestsOne(frame * 10 + 5, 1 + frame % 4, &intact, &ended));
    started += 2;  // the outer and its nested one each count once
    engine.RunFrames(1);
  }
  engine.RunFrames(10);
  EXPECT_EQ(ended, started);
  EXPECT_EQ(intact, started);
  EXPECT_EQ(engine.RunningCoroutineCount(), 0);
}

TEST_F(FrameCostTest, AnEndedSequenceStaysEndedWhenANewOneTakesItsPlace) {
  auto* host = GameObject::Create("h")->AddComponent<SequenceHost>();
  int intact = 0, ended = 0;
  const CoroutineId first = host->StartCoroutine(KeepsItsLocals<4>(1, 1, &intact, &ended));
  engine.RunFrames(2);
  ASSERT_EQ(ended, 1);
  EXPECT_FALSE(engine.IsCoroutineRunning(first));
  // The next sequence gets the ended one's record: a new id, and the old id names nothing.
  const CoroutineId second = host->StartCoroutine(KeepsItsLocals<4>(2, 3, &intact, &ended));
  EXPECT_NE(second, first);
  EXPECT_FALSE(engine.IsCoroutineRunning(first));
  EXPECT_TRUE(engine.IsCoroutineRunning(second));
  host->StopCoroutine(first);  // stops nothing
  EXPECT_TRUE(engine.IsCoroutineRunning(second));
  int64_t waited = -1;
  auto waiter = [](CoroutineId id, int64_t* at) -> Coroutine {
    co_await WaitForCoroutine(id);
    *at = Time::frameCount();
  };
  host->StartCoroutine(waiter(first, &waited));
  EXPECT_EQ(waited, engine.frameCount());  // the old one has ended: no wait at all
  // A stopped sequence's record is reused too, and its successor runs to its own end.
  host->StopCoroutine(second);
  engine.RunFrames(1);
  EXPECT_EQ(ended, 1);
  const CoroutineId third = host->StartCoroutine(KeepsItsLocals<4>(3, 2, &intact, &ended));
  EXPECT_FALSE(engine.IsCoroutineRunning(second));
  engine.RunFrames(3);
  EXPECT_FALSE(engine.IsCoroutineRunning(third));
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(intact, 2);
}

}  // namespace
