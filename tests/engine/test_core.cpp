// The engine's object model, frame order, timed sequences, time and scenes.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Startup.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Where the hooks below report to. Null means that nobody is listening, so traces outside a test
// that set it are dropped.
std::vector<std::string>* g_trace = nullptr;

void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// Writes one line for each engine callback, so a test can compare the exact call order. Outside a
// BuildScope, AddComponent runs Awake and OnEnable before it returns, so a tag set afterwards
// misses those two and they read "r".
class Recorder : public Behaviour {
 public:
  std::string tag = "r";
  int updates = 0;
  int fixedUpdates = 0;

 protected:
  void Awake() override { Trace(tag + ".Awake"); }
  void OnEnable() override { Trace(tag + ".OnEnable"); }
  void Start() override { Trace(tag + ".Start"); }
  void Update() override {
    ++updates;
    Trace(tag + ".Update");
  }
  void LateUpdate() override { Trace(tag + ".LateUpdate"); }
  void FixedUpdate() override {
    ++fixedUpdates;
    Trace(tag + ".FixedUpdate");
  }
  void OnDisable() override { Trace(tag + ".OnDisable"); }
  void OnDestroy() override { Trace(tag + ".OnDestroy"); }
};

// Routes the trace to a list of its own for each test and provides a fresh engine. TearDown runs
// before the members are destroyed, so callbacks made while the engine shuts down are not
// recorded.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  void TearDown() override { g_trace = nullptr; }
  std::vector<std::string> trace;
  Engine engine;
};

// Takes the string by value because the coroutine keeps its parameters across the wait; a
// reference to the caller's temporary would dangle by the time it resumes.
Coroutine TraceAfterFrame(std::string name) {
  co_await NextFrame();
  Trace(name);
}

TEST_F(CoreTest, LifecycleOrderOfOneFrame) {
  auto* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  // Both calls happen inside AddComponent. Start waits for the first frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  r->StartCoroutine(TraceAfterFrame("r.Coroutine"));
  trace.clear();
  // No FixedUpdate shows up although a full step of 0.02 s passes: the component has not had its
  // Start yet when the fixed steps run. From the second frame on, FixedUpdate comes before Update.
  engine.Step(0.02f);  // exactly one fixed step
  EXPECT_EQ(trace,
            (std::vector<std::string>{"r.Start", "r.Update", "r.Coroutine", "r.LateUpdate"}));
  trace.clear();
  engine.Step(0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  trace.clear();
  GameObject::Destroy(go);
  // A frame of zero length is enough, as removal depends on the end of the frame and not on time.
  // The object gets no Update in that frame although it still exists.
  engine.Step(0.0f);
  EXPECT_EQ(trace, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
}

TEST_F(CoreTest, InactiveObjectsGetNoCallsAndAwakeWaitsForActivation) {
  auto* parent = GameObject::Create("p");
  // An inactive parent makes the child inactive as well, whatever the child's own setting.
  parent->SetActive(false);
  auto* child = GameObject::Create("c", &parent->transform());
  auto* r = child->AddComponent<Recorder>();
  EXPECT_TRUE(trace.empty());
  engine.RunFrames(3);
  EXPECT_EQ(r->updates, 0);
  // The calls held back since AddComponent are made here at once, before SetActive returns; Start
  // and Update follow in the next frame.
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  engine.RunFrames(1);
  EXPECT_EQ(r->updates, 1);
  r->SetEnabled(false);
  engine.RunFrames(2);
  EXPECT_EQ(r->updates, 1);
}

TEST_F(CoreTest, BuildScopeDefersAwakeUntilFieldsAreWired) {
  int seenValue = -1;
  struct Wired : Behaviour {
    int value = 0;
    int* seen = nullptr;
    // Writes through a pointer that is null until the test sets it, so an Awake inside
    // AddComponent would crash and not merely read a wrong value.
    void Awake() override { *seen = value; }
  };
  {
    // Awake of components added while this is alive runs when it goes out of scope, at the closing
    // brace.
    BuildScope scope;
    auto* w = GameObject::Create("w")->AddComponent<Wired>();
    w->seen = &seenValue;
    w->value = 42;
    EXPECT_EQ(seenValue, -1);
  }
  EXPECT_EQ(seenValue, 42);
}

TEST_F(CoreTest, HandlesReadEmptyOnceDestroyedAtEndOfFrame) {
  auto* go = GameObject::Create("a");
  auto* child = GameObject::Create("child", &go->transform());
  auto* r = child->AddComponent<Recorder>();
  Handle<GameObject> hGo = go;
  Handle<GameObject> hChild = child;
  Handle<Recorder> hR = r;
  // Marks the whole subtree: the child and its component go with the parent, so all three handles
  // empty together.
  GameObject::Destroy(go);
  EXPECT_TRUE(hGo);  // still there until the end of the frame
  engine.Step(1.0f / 60);
  EXPECT_FALSE(hGo);
  EXPECT_FALSE(hChild);
  EXPECT_FALSE(hR);
  EXPECT_EQ(hR.Get(), nullptr);
  // A new object may reuse the slot; the old handle still reads empty.
  auto* again = GameObject::Create("b");
  // A handle has to tell objects apart even in the same slot, so comparing the address or the slot
  // number would not do.
  EXPECT_FALSE(hGo);
  EXPECT_TRUE(Handle<GameObject>(again));
}

TEST_F(CoreTest, DestroyingAComponentLeavesTheObject) {
  auto* go = GameObject::Create("a");
  // A handle and not a raw pointer, because after the frame a raw pointer to the component could
  // not be checked.
  Handle<Recorder> r = go->AddComponent<Recorder>();
  GameObject::Destroy(r.Get());
  engine.RunFrames(1);
  EXPECT_FALSE(r);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(GameObject::Find("a"), go);
}

// ---- Timed sequences

struct Host : Behaviour {};

// The frame number is written only on resuming, so a caller's initial -1 means that the wait never
// ended. The target must live as long as the coroutine may run.
Coroutine WaitThenMark(float seconds, int64_t* frameOut) {
  co_await WaitForSeconds(seconds);
  *frameOut = Time::frameCount();
}

// With a fresh engine the frame counter starts at 0, so the number of frames run and the recorded
// frame number agree.
struct WaitCase {
  float frameTime;
  float seconds;
  int64_t expectedFrame;  // frame number (counted from the wait) at which it resumes
};

class WaitTiming : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitTiming, ResumesOnFirstFrameWithEnoughScaledTime) {
  const auto c = GetParam();
  Engine e;
  e.SetHeadlessFrameTime(c.frameTime);
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  int64_t resumed = -1;
  host->StartCoroutine(WaitThenMark(c.seconds, &resumed));
  // Stops one frame short and checks that nothing happened, then runs one more. Together these pin
  // the exact frame, neither early nor late.
  e.RunFrames(static_cast<int>(c.expectedFrame) - 1);
  EXPECT_EQ(resumed, -1);
  e.RunFrames(1);
  EXPECT_EQ(resumed, c.expectedFrame);
}

// Frames are seconds / frameTime rounded up: 2 s at 1/60 is 120, 0.5 s at 1/144 is 72. A wait of 0
// still takes one frame. The last case advances by 1/3 s a frame, so 1 s needs 3 frames, not 1.
INSTANTIATE_TEST_SUITE_P(
    FrameRates, WaitTiming,
    ::testing::Values(WaitCase{1.0f / 60, 2.0f, 120}, WaitCase{1.0f / 30, 2.0f, 60},
                      WaitCase{1.0f / 144, 0.5f, 72}, WaitCase{0.1f, 0.25f, 3},  // 0.3 >= 0.25
                      WaitCase{1.0f / 60, 0.0f, 1}, WaitCase{1.0f, 1.0f, 3}));   // capped at 1/3 s

TEST_F(CoreTest, NestedSequenceRunsToItsEndBeforeTheOuterGoesOn) {
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  auto inner = []() -> Coroutine {
    Trace("inner.begin");
    co_await NextFrame();
    Trace("inner.end");
  };
  // Captures live in the lambda object and not in the coroutine. Keeping the lambda in a named
  // local lets `inner` stay reachable after the first suspension.
  auto outer = [&]() -> Coroutine {
    Trace("outer.begin");
    co_await inner();
    Trace("outer.end");
  };
  // Starting runs the body at once up to its first wait, through the nested sequence as well,
  // before StartCoroutine returns.
  host->StartCoroutine(outer());
  EXPECT_EQ(trace, (std::vector<std::string>{"outer.begin", "inner.begin"}));
  // The end of the inner sequence costs no extra frame: the outer one goes on in the same frame.
  engine.RunFrames(1);
  EXPECT_EQ(trace,
            (std::vector<std::string>{"outer.begin", "inner.begin", "inner.end", "outer.end"}));
  EXPECT_EQ(host->RunningCoroutineCount(), 0);
}

TEST_F(CoreTest, WaitingOnAnotherStartedSequence) {
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  int64_t a = -1;
  const CoroutineId first = host->StartCoroutine(WaitThenMark(0.5f, &a));
  int64_t after = -1;
  // The id is a parameter, so it is kept in the coroutine and does not depend on a variable of the
  // caller.
  auto waiter = [&](CoroutineId id) -> Coroutine {
    co_await WaitForCoroutine(id);
    after = Time::frameCount();
  };
  host->StartCoroutine(waiter(first));
  // 0.5 s is 30 frames; the 10 spare ones let a late resumption show up as a wrong number and not
  // as -1.
  engine.RunFrames(40);
  EXPECT_EQ(a, 30);
  // Started after the other, so it is checked later in the same coroutine phase and goes on in
  // the very frame the other one ended.
  EXPECT_EQ(after, 30);
}

TEST_F(CoreTest, SequencesDueInOneFrameGoOnInTheOrderTheyWereStarted) {
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  // At 60 fps all four go on in frame 30: "a" and "d" after one wait of 0.5 s, "b" polled
  // every frame, "c" after 0.3 s and then 0.2 s (a later wake time than "a" by rounding).
  auto once = [](std::string tag, float s) -> Coroutine {
    co_await WaitForSeconds(s);
    Trace(tag + std::to_string(Time::frameCount()));
  };
  // Looks at the counter before each wait, so it leaves the loop in frame 30 itself.
  auto polled = []() -> Coroutine {
    while (Time::frameCount() < 30) co_await NextFrame();
    Trace("b" + std::to_string(Time::frameCount()));
  };
  auto twice = []() -> Coroutine {
    // 18 frames here and 12 for the second wait put the last line in frame 30 with the others.
    co_await WaitForSeconds(0.3f);
    Trace("c" + std::to_string(Time::frameCount()));
    co_await WaitForSeconds(0.2f);
    Trace("c" + std::to_string(Time::frameCount()));
  };
  host->StartCoroutine(once("a", 0.5f));
  host->StartCoroutine(polled());
  host->StartCoroutine(twice());
  host->StartCoroutine(once("d", 0.5f));
  engine.RunFrames(40);
  // Within a frame the order of starting decides, not the wake time. Sorted by wake time, "d30"
  // would come before "c30", because "d" is due at the same time as "a".
  EXPECT_EQ(trace, (std::vector<std::string>{"c18", "a30", "b30", "c30", "d30"}));
  EXPECT_EQ(engine.RunningCoroutineCount(), 0);
}

TEST_F(CoreTest, WaitsOfEitherClockStoppedOrOddStillLeaveTheOthersOnTime) {
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  int64_t scaled = -1, real = -1, stopped = -1, odd = -1, later = -1;
  auto realWait = [&]() -> Coroutine {
    co_await WaitForSecondsRealtime(0.5f);
    real = Time::frameCount();
  };
  // NaN compares false with every number, so this wait can neither come due nor be ordered among
  // the others. It is started first to show that it does not hold back the ones behind it.
  host->StartCoroutine(WaitThenMark(std::numeric_limits<float>::quiet_NaN(), &odd));
  const CoroutineId gone = host->StartCoroutine(WaitThenMark(0.1f, &stopped));
  host->StartCoroutine(WaitThenMark(0.25f, &scaled));
  host->StartCoroutine(realWait());
  // Stopped before its 6 frames are over, so its mark stays at -1 while the waits around it keep
  // their times.
  host->StopCoroutine(gone);
  engine.RunFrames(10);  // 1/6 s
  // Stops the scaled clock at 10 of the 15 frames that the 0.25 s wait needs. The real-time wait
  // goes on and ends in frame 30.
  Time::SetTimeScale(0);
  engine.RunFrames(30);  // real time 2/3 s; scaled time stays at 1/6 s
  EXPECT_EQ(real, 30);
  EXPECT_EQ(scaled, -1);
  Time::SetTimeScale(1);
  host->StartCoroutine(WaitThenMark(0.0f, &later));  // started at frame 40: goes on in 41
  engine.RunFrames(10);
  EXPECT_EQ(scaled, 45);  // 5 more frames give 0.25 s
  EXPECT_EQ(later, 41);
  EXPECT_EQ(stopped, -1);
  EXPECT_EQ(odd, -1);  // a wait of no number never ends
  // The one left is the NaN wait; stopped and finished sequences are no longer counted.
  EXPECT_EQ(engine.RunningCoroutineCount(), 1);
}

TEST_F(CoreTest, TimeScaleZeroFreezesWaitsAndFixedSteps) {
  auto* go = GameObject::Create("h");
  auto* r = go->AddComponent<Recorder>();
  int64_t resumed = -1;
  r->StartCoroutine(WaitThenMark(1.0f, &resumed));
  engine.RunFrames(30);  // half a second
  // Remembers the count instead of expecting a fixed number, as this test is about fixed steps
  // standing still and not about how many came before.
  const int fixedBefore = r->fixedUpdates;
  Time::SetTimeScale(0);
  engine.RunFrames(600);
  EXPECT_EQ(resumed, -1);
  EXPECT_EQ(r->fixedUpdates, fixedBefore);
  EXPECT_EQ(r->updates, 630);  // frames go on
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
  Time::SetTimeScale(1);
  engine.RunFrames(30);
  // 30 frames before the freeze, 600 during it and 30 after: the 60 frames with moving time make
  // up the 1 s.
  EXPECT_EQ(resumed, 660);
}

TEST_F(CoreTest, FixedStepsFollowScaledTime) {
  auto* r = GameObject::Create("h")->AddComponent<Recorder>();
  // Gets Start out of the way without using time. Otherwise the fixed steps due before Start would
  // be missing from the count.
  engine.Step(0.0f);     // Start
  engine.RunFrames(60);  // one second at 60 fps: 50 steps of 0.02
  EXPECT_EQ(r->fixedUpdates, 50);
  Time::SetTimeScale(0.5f);
  engine.RunFrames(60);
  // One real second at half speed is 0.5 s of scaled time, or 25 more steps on top of the 50.
  EXPECT_EQ(r->fixedUpdates, 75);
}

TEST_F(CoreTest, DeactivatedOrDestroyedOwnerEndsItsSequences) {
  auto* a = GameObject::Create("a")->AddComponent<Host>();
  auto* b = GameObject::Create("b")->AddComponent<Host>();
  int64_t ra = -1, rb = -1;
  a->StartCoroutine(WaitThenMark(0.1f, &ra));
  b->StartCoroutine(WaitThenMark(0.1f, &rb));
  // Deactivating ends the sequences for good, while destroying takes effect at the end of the
  // frame. Both come well before the 6 frames of the wait.
  a->gameObject().SetActive(false);
  GameObject::Destroy(&b->gameObject());
  engine.RunFrames(30);
  EXPECT_EQ(ra, -1);
  EXPECT_EQ(rb, -1);
  EXPECT_EQ(engine.RunningCoroutineCount(), 0);
  a->gameObject().SetActive(true);  // reactivation does not bring them back
  engine.RunFrames(30);
  EXPECT_EQ(ra, -1);
}

TEST_F(CoreTest, DisablingTheBehaviourKeepsItsSequences) {
  auto* a = GameObject::Create("a")->AddComponent<Host>();
  int64_t ra = -1;
  a->StartCoroutine(WaitThenMark(0.1f, &ra));
  // Disabling a behaviour stops its Update but not its sequences; deactivating its object, as in
  // the test above, ends them.
  a->SetEnabled(false);
  engine.RunFrames(10);
  EXPECT_EQ(ra, 6);
}

TEST_F(CoreTest, ASequenceCanStopItselfAndItsOwner) {
  auto* a = GameObject::Create("a")->AddComponent<Host>();
  int steps = 0;
  auto selfStopping = [&]() -> Coroutine {
    for (;;) {
      ++steps;
      // The sequence is running while its owner is switched off. A coroutine may be destroyed only
      // while suspended, so it still runs on to the next co_await and is not resumed from there.
      if (steps == 3) a->gameObject().SetActive(false);
      co_await NextFrame();
    }
  };
  a->StartCoroutine(selfStopping());
  engine.RunFrames(10);
  // One step at the start, one in frame 1 and the last in frame 2.
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(engine.RunningCoroutineCount(), 0);
}

TEST_F(CoreTest, InvokeAndCancel) {
  auto* a = GameObject::Create("a")->AddComponent<Host>();
  int fired = 0, cancelled = 0;
  a->Invoke([&] { ++fired; }, 0.5f);
  // Invoke hands out the same kind of id as StartCoroutine, and CancelInvoke takes it. The cancel
  // comes in frame 10, before the call is due in frame 30.
  const CoroutineId id = a->Invoke([&] { ++cancelled; }, 0.5f);
  engine.RunFrames(10);
  a->CancelInvoke(id);
  engine.RunFrames(60);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelled, 0);
}

TEST_F(CoreTest, StopCoroutineById) {
  auto* a = GameObject::Create("a")->AddComponent<Host>();
  int64_t r1 = -1, r2 = -1;
  const CoroutineId id = a->StartCoroutine(WaitThenMark(0.2f, &r1));
  a->StartCoroutine(WaitThenMark(0.2f, &r2));
  a->StopCoroutine(id);
  // Stopping takes effect at once, not at the end of the frame. The second sequence runs the same
  // body and is untouched, resuming at 0.2 * 60 = 12.
  EXPECT_FALSE(engine.IsCoroutineRunning(id));
  engine.RunFrames(20);
  EXPECT_EQ(r1, -1);
  EXPECT_EQ(r2, 12);
}

TEST_F(CoreTest, AFailingSequenceIsLoggedAndStopped) {
  ScopedLogCapture log;
  auto* a = GameObject::Create("a")->AddComponent<Host>();
  auto failing = []() -> Coroutine {
    co_await NextFrame();
    // Thrown while the engine resumes the sequence. It must be caught there: an exception leaving
    // RunFrames would end this test and the frame with it.
    throw std::runtime_error("boom");
  };
  a->StartCoroutine(failing());
  engine.RunFrames(2);
  EXPECT_TRUE(log.Contains("boom"));
  EXPECT_EQ(engine.RunningCoroutineCount(), 0);
}

TEST_F(CoreTest, StartOnInactiveObjectIsRefused) {
  ScopedLogCapture log;
  auto* a = GameObject::Create("a")->AddComponent<Host>();
  a->gameObject().SetActive(false);
  int64_t r = -1;
  // The id 0 stands for no sequence, so callers can tell a refusal from a start.
  EXPECT_EQ(a->StartCoroutine(WaitThenMark(0.0f, &r)), 0u);
  EXPECT_TRUE(log.Contains("inactive"));
}

TEST(LogTest, DebugLinesAndStartUpPhasesShowOnlyWhenAskedFor) {
  ScopedLogCapture log;
  Log::Debug("hidden by default");
  startup::Begin();
  startup::Mark("quiet phase");
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_FALSE(Log::Enabled(LogLevel::Debug));
  // The level is shared by the whole process. It is put back before the assertions, because a
  // failing ASSERT returns at once and would leave debug lines on for later tests.
  Log::SetMinLevel(LogLevel::Debug);
  startup::Mark("window open");
  Log::Debug("shown");
  Log::SetMinLevel(LogLevel::Info);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Debug);
  // "Start-up: window open at 12.3 ms (+4.5 ms, CPU 10.2 ms +3.9)"
  const std::string& line = log.Lines()[0].text;
  // rfind with position 0 can match just at the start, so this is a prefix check. The times differ
  // from run to run, so the rest of the line is checked by its fixed fragments.
  EXPECT_EQ(line.rfind("Start-up: window open at ", 0), 0u) << line;
  EXPECT_NE(line.find(" ms (+"), std::string::npos) << line;
  EXPECT_NE(line.find(" ms, CPU "), std::string::npos) << line;
  EXPECT_EQ(line.back(), ')');
  EXPECT_EQ(log.Lines()[1].text, "shown");
  EXPECT_STREQ(Log::LevelName(LogLevel::Debug), "debug");
}

// ---- Transforms

TEST_F(CoreTest, TransformParentingAndConversions) {
  auto* p = GameObject::Create("p");
  p->transform().SetLocalPosition({10, 0, 0});
  p->transform().SetLocalEulerAngles({0, 90, 0});  // +z turns to +x
  p->transform().SetLocalScale({2, 2, 2});
  auto* c = GameObject::Create("c", &p->transform());
  // Scale comes first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), turns to (2,
  // 0, 0) and ends at (12, 0, 0).
  c->transform().SetLocalPosition({0, 0, 1});
  const Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 12, 1e-4);
  EXPECT_NEAR(w.y, 0, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
  // Undoes the three steps in reverse order and gives back the local position.
  const Vec3 back = p->transform().InverseTransformPoint(w);
  EXPECT_NEAR(back.z, 1, 1e-4);
  // Re-parenting keeps the world pose by default...
  c->transform().SetParent(nullptr);
  EXPECT_NEAR(c->transform().position().x, 12, 1e-4);
  // To keep the world pose, the child takes over the parent's scale of 2 as its own.
  EXPECT_NEAR(c->transform().localScale().x, 2, 1e-4);
  // ...or the local values when asked.
  c->transform().SetParent(&p->transform(), false);
  // Local (12, 0, 0) scaled by 2 and turned 90 degrees about y: +x goes to -z.
  EXPECT_NEAR(c->transform().position().x, 10, 1e-3);
  EXPECT_NEAR(c->transform().position().z, -24, 1e-3);
  EXPECT_EQ(p->transform().Find("c"), &c->transform());
  EXPECT_EQ(p->transform().Find("x"), nullptr);
}

TEST_F(CoreTest, EulerAnglesRoundTripInZXYOrder) {
  // Includes a half turn and angles above 180, where the angles read back may be a different
  // triple for the same rotation.
  const Vec3 cases[] = {{10, 20, 30}, {0, 180, 0}, {45, 0, 270}, {300, 15, 5}};
  for (const Vec3& e : cases) {
    const Quat q = QuatFromEuler(e);
    const Quat q2 = QuatFromEuler(EulerFromQuat(q));
    // Compares rotations, not angles. A quaternion and its negative are the same rotation, so the
    // absolute value of the dot product is near 1 for both.
    EXPECT_GT(std::abs(glm::dot(q, q2)), 0.9999f) << e.x << "," << e.y << "," << e.z;
  }
  // z first, then x: a point on +y rotated 90 about z goes to -x, and x then leaves it there.
  const Vec3 p = QuatFromEuler({90, 0, 90}) * Vec3(0, 1, 0);
  EXPECT_NEAR(p.x, -1, 1e-5);
}

TEST_F(CoreTest, LookRotationTurnsForwardToTarget) {
  auto* o = GameObject::Create("o");
  o->transform().LookAt({0, 0, -5});
  EXPECT_NEAR(o->transform().forward().z, -1, 1e-5);
  // The object stands at the origin, so forward is (3, 4, 0) divided by its length 5.
  o->transform().LookAt({3, 4, 0});
  const Vec3 f = o->transform().forward();
  EXPECT_NEAR(f.x, 0.6f, 1e-5);
  EXPECT_NEAR(f.y, 0.8f, 1e-5);
}

// ---- Scenes

TEST_F(CoreTest, SingleLoadKeepsOnlySurvivors) {
  // Registering stores the builder; the objects are made when the load is applied.
  SceneManager::Register("A", [] { GameObject::Create("inA"); });
  SceneManager::Register("B",
                         [] { GameObject::Create("inB")->AddComponent<Recorder>()->tag = "b"; });
  SceneManager::LoadScene("A");
  engine.RunFrames(1);
  auto* keeper = GameObject::Find("inA");
  ASSERT_NE(keeper, nullptr);
  // Moves the object out of reach of the next single load, so the same pointer is still valid
  // after "B" has replaced "A".
  SceneManager::DontDestroyOnLoad(keeper);
  auto* gone = GameObject::Create("temp");
  Handle<GameObject> hGone = gone;
  SceneManager::LoadScene("B");
  EXPECT_NE(GameObject::Find("temp"), nullptr);  // applied at the end of the frame
  engine.RunFrames(1);
  EXPECT_FALSE(hGone);
  EXPECT_EQ(GameObject::Find("inA"), keeper);
  EXPECT_NE(GameObject::Find("inB"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "B");
}

TEST_F(CoreTest, AdditiveLoadAndUnload) {
  SceneManager::Register("Main", [] { GameObject::Create("main"); });
  SceneManager::Register("Overlay", [] { GameObject::Create("overlay"); });
  SceneManager::LoadScene("Main");
  engine.RunFrames(1);
  // Additive loading keeps what is there, and the active scene stays "Main"; unloading then
  // removes just the objects of the named scene.
  SceneManager::LoadScene("Overlay", LoadSceneMode::Additive);
  engine.RunFrames(1);
  EXPECT_NE(GameObject::Find("main"), nullptr);
  EXPECT_NE(GameObject::Find("overlay"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Main");
  SceneManager::UnloadScene("Overlay");
  engine.RunFrames(1);
  EXPECT_EQ(GameObject::Find("overlay"), nullptr);
  EXPECT_NE(GameObject::Find("main"), nullptr);
}

TEST_F(CoreTest, AsyncLoadReportsProgressAndWaitsForPermission) {
  SceneManager::Register("Menu", [] { GameObject::Create("menu"); });
  auto op = SceneManager::LoadSceneAsync("Menu");
  // Must be cleared before the load gets far enough to activate the scene.
  op->allowSceneActivation = false;
  float last = 0;
  // Three times the frames a load takes, so progress has time to reach its holding point and be
  // seen to stay there without going back.
  for (int i = 0; i < SceneManager::kAsyncLoadFrames * 3; ++i) {
    engine.RunFrames(1);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  EXPECT_NEAR(op->progress(), 0.9f, 1e-4);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(GameObject::Find("menu"), nullptr);
  op->allowSceneActivation = true;
  // With permission given, one frame is enough to build the scene and bring progress from 0.9 to
  // 1.
  engine.RunFrames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_NE(GameObject::Find("menu"), nullptr);
}

// Notes what each drawn frame shows; the engine decides when it is called.
class DrawLog : public Platform {
 public:
  // Keeps a reference, so no frame may be drawn once the caller's list is gone.
  explicit DrawLog(std::vector<std::string>& drawn) : drawn_(drawn) {}
  void PollEvents(InputState&) override {}
  bool QuitRequested() const override { return false; }
  void Render(Engine&) override {
    const Scene* active = SceneManager::GetActiveScene();
    // One entry for each drawn frame, with an empty name while no scene is active, so the length
    // of the list is the number of frames drawn.
    drawn_.push_back(active ? active->name() : "");
  }
  Vec2 ScreenSize() const override { return {640, 480}; }

 private:
  std::vector<std::string>& drawn_;
};

TEST_F(CoreTest, UndrawnStepAppliesTheLoadAndRunsTheFrameWithoutDrawing) {
  std::vector<std::string> drawn;
  engine.SetPlatform(std::make_unique<DrawLog>(drawn));
  SceneManager::Register("Start",
                         [] { GameObject::Create("start")->AddComponent<Recorder>()->tag = "s"; });
  SceneManager::LoadScene("Start");
  // A frame that is not drawn still applies the requested load and raises the frame counter.
  engine.Step(0, false);
  ASSERT_NE(GameObject::Find("start"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Start");
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(engine.frameCount(), 1);
  engine.Step(1.0f / 60);
  engine.Step(1.0f / 60, true);
  EXPECT_EQ(drawn, (std::vector<std::string>{"Start", "Start"}));
  // Three steps but two Updates: the scene is built at the end of the first step, so its objects
  // get their first Update in the second.
  EXPECT_EQ(GameObject::Find("start")->GetComponent<Recorder>()->updates, 2);
}

TEST_F(CoreTest, UnknownSceneIsLoggedAndIgnored) {
  ScopedLogCapture log;
  GameObject::Create("stays");
  SceneManager::LoadScene("Nope");
  engine.RunFrames(1);
  // The failed load must leave the current scene alone: the error is logged and existing objects
  // stay.
  EXPECT_TRUE(log.Contains("Nope"));
  EXPECT_NE(GameObject::Find("stays"), nullptr);
}

// ---- Templates

TEST_F(CoreTest, CodeTemplateInstantiatesUnderParentAtItsOrigin) {
  // The builder runs anew for each instance and gets the root, already created; it adds children
  // and components to it.
  const Prefab prefab = Prefab::FromCode("thing", [](GameObject& root) {
    GameObject::Create("part", &root.transform())->transform().SetLocalPosition({0, 1, 0});
    root.AddComponent<Recorder>()->tag = "t";
  });
  auto* parent = GameObject::Create("parent");
  parent->transform().SetLocalPosition({5, 0, 0});
  GameObject* a = prefab.Instantiate(&parent->transform());
  GameObject* b = prefab.Instantiate(&parent->transform());
  EXPECT_NE(a, b);
  EXPECT_EQ(a->name(), "thing");
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  // The root sits at the parent's origin, so the part's world position is (5, 0, 0) + (0, 1, 0).
  EXPECT_NEAR(a->transform().Find("part")->position().x, 5, 1e-5);
  EXPECT_NEAR(a->transform().Find("part")->position().y, 1, 1e-5);
  // The tag is set after AddComponent, yet Awake already reports "t": Instantiate holds back Awake
  // until the builder has returned. The count of 2 is one for each instance.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.Awake"), 2);
}

TEST_F(CoreTest, ModelTemplateBuildsItsNodeTreeWithRenderers) {
  ModelNode root;
  root.name = "cart";
  ModelNode wheel;
  wheel.name = "wheel";
  wheel.localPosition = {1, 0, 0};
  wheel.mesh = Mesh::CreateBox();
  wheel.material = Material::Create("Lit", Color::White());
  ModelNode hub;
  hub.name = "hub";
  hub.localScale = Vec3(0.5f);
  hub.mesh = wheel.mesh;
  // Pushing a node copies it as it is now, so the tree is put together from the leaves up: the hub
  // goes into the wheel before the wheel goes into the root.
  wheel.children.push_back(hub);
  root.children.push_back(wheel);
  const Prefab prefab = Prefab::FromModel("cart", root);
  auto* parent = GameObject::Create("track");
  parent->transform().SetLocalPosition({0, 2, 0});
  GameObject* a = prefab.Instantiate(&parent->transform());
  GameObject* b = prefab.Instantiate(&parent->transform());
  ASSERT_NE(a, b);
  Transform* w = a->transform().Find("wheel");
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->position().y, 2, 1e-5);
  EXPECT_NEAR(w->position().x, 1, 1e-5);
  auto* renderer = w->gameObject().GetComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  // Instances share the mesh and material of the template, while their objects are separate, as
  // the last check of this test shows.
  EXPECT_EQ(renderer->mesh(), wheel.mesh);
  EXPECT_EQ(renderer->sharedMaterial(), wheel.material);
  EXPECT_EQ(a->GetComponent<MeshRenderer>(), nullptr);  // the root node has no mesh
  // A path with a slash descends through the children one name at a time.
  EXPECT_NE(a->transform().Find("wheel/hub"), nullptr);
  EXPECT_NE(b->transform().Find("wheel/hub"), a->transform().Find("wheel/hub"));
}

TEST_F(CoreTest, FindObjectOfTypeSearchesLoadedScenes) {
  EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
  auto* go = GameObject::Create("x");
  auto* r = go->AddComponent<Recorder>();
  EXPECT_EQ(FindObjectOfType<Recorder>(), r);
  go->SetActive(false);
  // Inactive objects are left out of the search unless the argument asks for them.
  EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(FindObjectOfType<Recorder>(true), r);
}

// Counts its Updates and, in an undrawn frame, asks for none until a drawn one.
class DrawnOnly : public Behaviour {
 public:
  int updates = 0;
  std::string tag;

 protected:
  void Update() override {
    ++updates;
    Trace(tag);
    // Asked for after the work is done, so an undrawn frame still gets one Update before the
    // behaviour goes to sleep.
    if (!Engine::Current().drawing()) SleepUntilDrawn();
  }
};

TEST(EngineFrame, ABehaviourSleepingUntilDrawnWakesWhenEnabledOrDrawnAndKeepsItsPlace) {
  Engine engine;
  std::vector<std::string> trace;
  // This test does not use the CoreTest fixture, so it sets the trace target itself and has to
  // clear it at the end, or the pointer would outlive the local list.
  g_trace = &trace;
  engine.SetDrawing(false);
  auto* a = GameObject::Create("a")->AddComponent<DrawnOnly>();
  a->tag = "a";
  auto* b = GameObject::Create("b")->AddComponent<DrawnOnly>();
  b->tag = "b";
  // The first undrawn frame runs both once; in the other four they are asleep.
  engine.RunFrames(5);
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 1);

  b->SetEnabled(false);
  // Switching off and on again wakes the behaviour even though nothing is drawn. It then falls
  // asleep after one Update, and the other one is not disturbed.
  b->SetEnabled(true);
  engine.RunFrames(3);
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 2) << "enabled again: one Update, then asleep again";

  a->gameObject().SetActive(false);
  // Reactivating the object wakes its behaviour in the same way as enabling the behaviour itself.
  a->gameObject().SetActive(true);
  engine.RunFrames(1);
  EXPECT_EQ(a->updates, 2);

  trace.clear();
  engine.SetDrawing(true);
  // Sleeping must not cost a behaviour its place: "a" and "b" were woken at different times but
  // still run in the order they were created.
  engine.RunFrames(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "a", "b"})) << "creation order";

  // Asleep and switched off: a drawn frame does not run it.
  engine.SetDrawing(false);
  // Lets both run once and fall asleep before "b" is switched off. Waking on a drawn frame must
  // then respect the disabled state, so only "a" shows up in the two frames.
  engine.RunFrames(1);
  b->SetEnabled(false);
  engine.SetDrawing(true);
  trace.clear();
  engine.RunFrames(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "a"}));
  g_trace = nullptr;
}

}  // namespace
