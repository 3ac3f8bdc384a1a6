/*
 * Checks pointer, touch and key input at two levels: through a running engine fed by a scripted
 * driver, and directly on an InputState. In the engine tests a probe component copies the static
 * Input queries into a shared vector on its Update, and the tests then ask on which frames a flag
 * was set. Script events have to be added before the RunFrames call that reaches their frame,
 * since late ones are dropped. The InputState tests do the driver's work by hand: BeginFrame opens
 * a frame and the Set calls after it report what happened in it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// What game code saw through the static Input queries, frame by frame.
struct Sample {
  int64_t frame;
  bool down, up, held;
  Vec2 position;
  int touches;
  bool escapeDown, escapeHeld, escapeUp;
};

class InputProbe : public Behaviour {
 public:
  // Not owned, and dereferenced without a check: it has to be set before the first Update, as
  // SetUp does right after AddComponent.
  std::vector<Sample>* out = nullptr;

 protected:
  void Update() override {
    // The values follow the field order of Sample. Neighbouring flags are all bool, so swapping
    // two would still compile and quietly record the wrong one.
    out->push_back({Time::frameCount(), Input::PointerDown(), Input::PointerUp(),
                    Input::PointerHeld(), Input::PointerPosition(), Input::touchCount(),
                    Input::GetKeyDown(Key::Escape), Input::GetKey(Key::Escape),
                    Input::GetKeyUp(Key::Escape)});
  }
};

class ScriptedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script = std::make_shared<ScriptedInput>();
    // The fixture keeps its own pointer to the driver, so a test can add events between two
    // RunFrames calls.
    engine.SetInputDriver(script);
    GameObject::Create("probe")->AddComponent<InputProbe>()->out = &samples;
  }
  // A missing frame fails the test but still has to return a reference, so the first sample stands
  // in; this needs at least one recorded frame.
  const Sample& At(int64_t frame) const {
    for (const auto& s : samples) {
      if (s.frame == frame) return s;
    }
    ADD_FAILURE() << "no sample for frame " << frame;
    return samples.front();
  }
  // The pointer to member lets one loop serve every bool in Sample. Frames come back in the order
  // they were recorded.
  std::vector<int64_t> FramesWhere(bool Sample::*flag) const {
    std::vector<int64_t> frames;
    for (const auto& s : samples) {
      if (s.*flag) frames.push_back(s.frame);
    }
    return frames;
  }

  Engine engine;
  std::shared_ptr<ScriptedInput> script;
  std::vector<Sample> samples;
};

TEST_F(ScriptedInputTest, TapIsDownAndUpOnExactlyItsFrames) {
  // Pressed on frame 5 and released on 5 + 3 = 8. The release frame no longer counts as held,
  // which leaves 5, 6 and 7.
  script->Tap(5, {100, 200}, 3);
  engine.RunFrames(12);
  EXPECT_EQ(FramesWhere(&Sample::down), std::vector<int64_t>{5});
  EXPECT_EQ(FramesWhere(&Sample::up), std::vector<int64_t>{8});
  EXPECT_EQ(FramesWhere(&Sample::held), (std::vector<int64_t>{5, 6, 7}));
  EXPECT_EQ(At(5).position, Vec2(100, 200));
  EXPECT_EQ(At(8).position, Vec2(100, 200));
}

TEST_F(ScriptedInputTest, PressAndReleaseInOneFrameReportBoth) {
  script->Tap(3, {10, 10}, 0);
  engine.RunFrames(5);
  EXPECT_EQ(FramesWhere(&Sample::down), std::vector<int64_t>{3});
  EXPECT_EQ(FramesWhere(&Sample::up), std::vector<int64_t>{3});
  // Held is the state left after the frame's events, while down and up remember changes within it,
  // so a zero-length tap shows both changes but no hold.
  EXPECT_TRUE(FramesWhere(&Sample::held).empty());
}

TEST_F(ScriptedInputTest, DragMovesOneStepPerFrame) {
  // Four steps of (100, 25): frame 5 is three steps in, at (300, 75), and the release comes on
  // frame 2 + 4 = 6 at the end point.
  script->Drag(2, {0, 0}, {400, 100}, 4);
  engine.RunFrames(7);
  EXPECT_EQ(At(2).position, Vec2(0, 0));
  EXPECT_EQ(At(3).position, Vec2(100, 25));
  EXPECT_EQ(At(5).position, Vec2(300, 75));
  EXPECT_EQ(At(6).position, Vec2(400, 100));
  EXPECT_EQ(FramesWhere(&Sample::down), std::vector<int64_t>{2});
  EXPECT_EQ(FramesWhere(&Sample::up), std::vector<int64_t>{6});
}

TEST_F(ScriptedInputTest, KeysGoDownAndUpOnTheirFrames) {
  script->Key(4, Key::Escape, 2);
  engine.RunFrames(8);
  EXPECT_EQ(FramesWhere(&Sample::escapeDown), std::vector<int64_t>{4});
  EXPECT_EQ(FramesWhere(&Sample::escapeHeld), (std::vector<int64_t>{4, 5}));
  EXPECT_EQ(FramesWhere(&Sample::escapeUp), std::vector<int64_t>{6});
  EXPECT_FALSE(engine.input().GetKey(Key::F11));
}

TEST_F(ScriptedInputTest, TouchIsThePrimaryPointerWhilePresent) {
  // The mouse is held from frame 2 at one place; a touch from frame 4 to 6 at another.
  script->Press(2, {1, 1}).TouchTap(4, 7, {500, 300}, 2).Release(9, {1, 1});
  engine.RunFrames(10);
  EXPECT_EQ(At(3).position, Vec2(1, 1));
  EXPECT_EQ(At(4).position, Vec2(500, 300));
  EXPECT_EQ(At(4).touches, 1);
  EXPECT_EQ(At(6).touches, 1);  // ended this frame, still visible
  EXPECT_EQ(At(7).touches, 0);
  EXPECT_EQ(At(7).position, Vec2(1, 1));
  // The touch gives its own down on 4 although the mouse is already held. Falling back to the held
  // mouse on frame 7 gives no further down, and its release on 9 still counts.
  EXPECT_EQ(FramesWhere(&Sample::down), (std::vector<int64_t>{2, 4}));
  EXPECT_EQ(FramesWhere(&Sample::up), (std::vector<int64_t>{6, 9}));
}

TEST_F(ScriptedInputTest, TapNextFrameLandsOnTheFollowingFrames) {
  engine.RunFrames(3);
  // Three frames have run, so the press lands on frame 4 and the release one frame later.
  script->TapNextFrame({42, 24});
  engine.RunFrames(3);
  EXPECT_EQ(FramesWhere(&Sample::down), std::vector<int64_t>{4});
  EXPECT_EQ(FramesWhere(&Sample::up), std::vector<int64_t>{5});
  EXPECT_EQ(At(4).position, Vec2(42, 24));
  EXPECT_EQ(script->pendingCount(), 0u);
}

TEST_F(ScriptedInputTest, EventsForPastFramesAreDroppedWithAWarning) {
  engine.RunFrames(5);
  ScopedLogCapture log;
  script->Tap(2, {1, 1});
  engine.RunFrames(3);
  EXPECT_TRUE(FramesWhere(&Sample::down).empty());
  EXPECT_TRUE(log.Contains("dropped"));
  // Dropped events leave the queue too; they don't wait there for a frame that can't come again.
  EXPECT_EQ(script->pendingCount(), 0u);
}

// ---- InputState on its own --------------------------------------------------------------------

TEST(InputState, TouchPhasesAcrossFrames) {
  InputState in;
  in.BeginFrame();
  in.SetTouch(3, {10, 10}, TouchPhase::Began);
  in.SetTouch(3, {15, 12}, TouchPhase::Moved);  // same frame: still Began
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(0).position, Vec2(15, 12));
  EXPECT_TRUE(in.PointerDown());

  in.BeginFrame();
  // A touch with no report in the new frame stays in the list as Stationary and still counts as
  // held.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_FALSE(in.PointerDown());
  EXPECT_TRUE(in.PointerHeld());
  in.SetTouch(3, {20, 12}, TouchPhase::Moved);
  in.SetTouch(3, {25, 12}, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  // The delta sums the frame's moves: x goes 15 to 20 to 25, which gives 10, not the 5 of the last
  // report.
  EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(10, 0));

  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(0, 0));
  in.SetTouch(3, {25, 12}, TouchPhase::Canceled);
  EXPECT_FALSE(in.PointerUp());  // a canceled touch is no release
  EXPECT_FALSE(in.PointerHeld());

  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
  EXPECT_EQ(in.GetTouch(0).fingerId, -1);  // out of range: the empty touch
}

TEST(InputState, FirstTouchStaysPrimaryAndTheNextTakesOverWithoutADown) {
  InputState in;
  in.BeginFrame();
  in.SetTouch(1, {10, 10}, TouchPhase::Began);
  in.BeginFrame();
  in.SetTouch(2, {90, 90}, TouchPhase::Began);
  EXPECT_FALSE(in.PointerDown());  // the second finger is not the primary pointer
  EXPECT_EQ(in.PointerPosition(), Vec2(10, 10));
  in.SetTouch(1, {10, 10}, TouchPhase::Ended);
  EXPECT_TRUE(in.PointerUp());
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 2);
  EXPECT_EQ(in.PointerPosition(), Vec2(90, 90));
  // The pointer jumps from (10, 10) to (90, 90) here with held true and no down, so game code
  // can't count on a down before each change of finger.
  EXPECT_FALSE(in.PointerDown());
  EXPECT_TRUE(in.PointerHeld());
}

TEST(InputState, FingerLiftingAndTouchingAgainInOneFrameIsANewTouch) {
  InputState in;
  in.BeginFrame();
  in.SetTouch(1, {10, 10}, TouchPhase::Began);
  in.BeginFrame();
  in.SetTouch(1, {10, 10}, TouchPhase::Ended);
  in.SetTouch(1, {50, 50}, TouchPhase::Began);
  // The new touch replaces the ended one with the same finger id instead of standing beside it.
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(in.PointerDown());
  in.BeginFrame();
  // The earlier Ended must not linger, or BeginFrame would remove the finger that is down again.
  EXPECT_EQ(in.touchCount(), 1);
  EXPECT_TRUE(in.PointerHeld());
}

TEST(InputState, ReleaseAllReportsUpsAndCancelsTouches) {
  InputState in;
  in.BeginFrame();
  in.SetMouseButton(1, true);
  in.SetKey(Key::A, true);
  in.SetTouch(4, {1, 1}, TouchPhase::Began);
  in.BeginFrame();
  in.ReleaseAll();
  EXPECT_TRUE(in.GetMouseButtonUp(1));
  EXPECT_FALSE(in.GetMouseButton(1));
  EXPECT_TRUE(in.GetKeyUp(Key::A));
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputState, OutOfRangeButtonsAndKeysAreIgnored) {
  InputState in;
  in.BeginFrame();
  in.SetMouseButton(-1, true);
  // The count itself is already out of range; valid buttons end at kMouseButtons - 1.
  in.SetMouseButton(InputState::kMouseButtons, true);
  in.SetKey(Key::Unknown, true);
  in.SetKey(Key::Count, true);
  in.SetKey(static_cast<Key>(1000), true);
  EXPECT_FALSE(in.GetMouseButton(-1));
  EXPECT_FALSE(in.GetMouseButtonDown(InputState::kMouseButtons));
  EXPECT_FALSE(in.GetKey(Key::Unknown));
  EXPECT_FALSE(in.anyKeyDown());
  EXPECT_FALSE(in.PointerDown());
}

TEST(InputState, HeldButtonDoesNotRepeatDown) {
  InputState in;
  in.BeginFrame();
  in.SetMouseButton(0, true);
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  in.BeginFrame();
  in.SetMouseButton(0, true);  // repeated report of the same state
  // Down marks a change from up to held, so a driver may report the same state on every frame.
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButton(0));
}

}  // namespace
