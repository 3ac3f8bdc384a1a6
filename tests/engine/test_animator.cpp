// Animator parameters, trigger delivery to content hooks, states and listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

using namespace engine;

namespace {

// Checks an animator by setting triggers, states and parameters on it, stepping the engine a fixed
// number of frames and reading back what changed. Setting a trigger only marks it pending; a later
// frame hands it to a handler or a transition, which consumes it, so the tests run frames between
// setting and checking. The fixture gives each test a fresh engine and one animator, and the tests
// share no other state.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : animator(*GameObject::Create("cart")->AddComponent<Animator>()) {}
  // Must stay declared before animator: members initialise in declaration order, so the engine
  // exists by the time the constructor creates the cart.
  Engine engine;
  Animator& animator;
};

TEST_F(AnimatorTest, TriggersReachTheirHandlerOnceAndAreConsumed) {
  int tips = 0;
  animator.OnTrigger("isTipping", [&](Animator& a) {
    EXPECT_EQ(&a, &animator);
    ++tips;
  });
  engine.RunFrames(1);
  animator.SetTrigger("isTipping");
  animator.SetTrigger("isTipping");  // setting twice is still one trigger
  EXPECT_TRUE(animator.GetTrigger("isTipping"));
  EXPECT_EQ(tips, 0);  // delivered in the frame, not at once
  engine.RunFrames(1);
  EXPECT_EQ(tips, 1);
  EXPECT_FALSE(animator.GetTrigger("isTipping"));
  // Five further frames would expose a trigger that was delivered but not cleared.
  engine.RunFrames(5);
  EXPECT_EQ(tips, 1);
}

class TriggerSetter : public Behaviour {
 public:
  Animator* target = nullptr;
  int frame = 0;

 protected:
  void Update() override {
    // The increment comes first, so the trigger is set during the third Update, which is frame 3
    // here.
    if (++frame == 3) target->SetTrigger("go");
  }
};

TEST_F(AnimatorTest, ATriggerSetInUpdateIsDeliveredTheSameFrame) {
  // The setter is created after the animator, so its Update runs later in the frame.
  auto* setter = GameObject::Create("setter")->AddComponent<TriggerSetter>();
  setter->target = &animator;
  int64_t deliveredAt = -1;
  animator.OnTrigger("go", [&](Animator&) { deliveredAt = engine.frameCount(); });
  engine.RunFrames(5);
  // Delivery put off to the next frame would record 4, and no delivery would leave -1.
  EXPECT_EQ(deliveredAt, 3);
}

TEST_F(AnimatorTest, TriggersNobodyTakesStayUntilReset) {
  animator.SetTrigger("unused");
  engine.RunFrames(3);
  EXPECT_TRUE(animator.GetTrigger("unused"));
  animator.ResetTrigger("unused");
  EXPECT_FALSE(animator.GetTrigger("unused"));
  // A trigger reset before the frame's delivery never reaches its handler.
  int calls = 0;
  animator.OnTrigger("late", [&](Animator&) { ++calls; });
  animator.SetTrigger("late");
  animator.ResetTrigger("late");
  engine.RunFrames(2);
  EXPECT_EQ(calls, 0);
}

TEST_F(AnimatorTest, TransitionsChangeStateAndListenersHearIt) {
  std::vector<std::string> log;
  animator.SetDefaultState("Idle");
  animator.AddTransition("Idle", "isTipping", "Tipping");
  animator.AddTransition(std::string(Animator::kAnyState), "reset", "Idle");
  animator.AddStateListener(
      [&](const std::string& from, const std::string& to) { log.push_back(from + ">" + to); });
  // Counts entries separately from the listener's log, which records both ends of each change.
  int tippingEntered = 0;
  animator.OnStateEnter("Tipping", [&](Animator&) { ++tippingEntered; });
  engine.RunFrames(1);
  EXPECT_EQ(animator.currentState(), "Idle");
  animator.SetTrigger("isTipping");
  engine.RunFrames(1);
  EXPECT_TRUE(animator.IsInState("Tipping"));
  EXPECT_EQ(tippingEntered, 1);
  EXPECT_FALSE(animator.GetTrigger("isTipping"));
  // No transition from Tipping on this trigger: it stays pending.
  animator.SetTrigger("isTipping");
  engine.RunFrames(1);
  EXPECT_TRUE(animator.GetTrigger("isTipping"));
  animator.SetTrigger("reset");
  // Both triggers are pending here, yet the frame ends in Idle: one delivery does not chain
  // Tipping>Idle into Idle>Tipping.
  engine.RunFrames(1);
  EXPECT_EQ(animator.currentState(), "Idle");
  // Back in Idle, the pending trigger fires its transition on the next delivery.
  engine.RunFrames(1);
  EXPECT_EQ(animator.currentState(), "Tipping");
  // The first entry has an empty source because no state preceded the default one.
  EXPECT_EQ(log,
            (std::vector<std::string>{">Idle", "Idle>Tipping", "Tipping>Idle", "Idle>Tipping"}));
}

TEST_F(AnimatorTest, StateTimeRunsWithSpeedAndRestartsOnPlay) {
  engine.RunFrames(1);
  animator.Play("Spin");
  animator.SetSpeed(2.0f);
  engine.RunFrames(30);  // 0.5 s
  // 30 frames make 0.5 s, and speed 2 doubles that to 1.0 s of state time.
  EXPECT_NEAR(animator.stateTime(), 1.0f, 1e-4f);
  animator.Play("Spin");
  // Replaying the current state resets its time at once, with no frame in between.
  EXPECT_EQ(animator.stateTime(), 0.0f);
}

TEST_F(AnimatorTest, NothingIsDeliveredWhileDisabledOrInactive) {
  int calls = 0;
  animator.OnTrigger("t", [&](Animator&) { ++calls; });
  engine.RunFrames(1);
  animator.SetEnabled(false);
  animator.SetTrigger("t");
  engine.RunFrames(2);
  EXPECT_EQ(calls, 0);
  animator.SetEnabled(true);
  // No frame runs between enabling the component and deactivating its object, so the trigger set
  // earlier is still pending and inactivity alone must hold it back.
  animator.gameObject().SetActive(false);
  engine.RunFrames(2);
  EXPECT_EQ(calls, 0);
  animator.gameObject().SetActive(true);
  engine.RunFrames(1);
  // The single trigger outlasted four blocked frames and is delivered exactly once.
  EXPECT_EQ(calls, 1);
}

TEST_F(AnimatorTest, ParametersDefaultToZero) {
  EXPECT_FALSE(animator.GetBool("open"));
  EXPECT_EQ(animator.GetFloat("speed"), 0.0f);
  EXPECT_EQ(animator.GetInteger("n"), 0);
  animator.SetBool("open", true);
  animator.SetFloat("speed", 1.5f);
  animator.SetInteger("n", -3);
  EXPECT_TRUE(animator.GetBool("open"));
  EXPECT_EQ(animator.GetFloat("speed"), 1.5f);
  EXPECT_EQ(animator.GetInteger("n"), -3);
}

TEST_F(AnimatorTest, AHandlerMayDestroyTheObject) {
  int second = 0;
  // Destruction is deferred to the end of the frame, so the handler for b still runs after this
  // one. The fixture's animator reference dangles once those frames have run and must not be used
  // again.
  animator.OnTrigger("a", [&](Animator& a) { GameObject::Destroy(&a.gameObject()); });
  animator.OnTrigger("b", [&](Animator&) { ++second; });
  engine.RunFrames(1);
  animator.SetTrigger("a");
  animator.SetTrigger("b");
  engine.RunFrames(2);  // destroyed at the end of the first frame; no crash under ASan
  EXPECT_EQ(second, 1);
}

}  // namespace
