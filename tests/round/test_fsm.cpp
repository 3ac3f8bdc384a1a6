// The round's state machine: transitions by name, the status guards, pausing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "round/FSM.h"
#include "round/PausedState.h"

using namespace tb;

namespace {

// A state that records what the machine asks of it; entry can be made to fail or never finish.
class Probe : public State {
 public:
  // The probes of one test share this log by reference, so the order of calls across different
  // states can be compared as one list.
  Probe(std::string name, std::vector<std::string>& log) : State(std::move(name)), log_(log) {}
  // Never leaves the callback uncalled, which holds a change open for good after the old state has
  // gone out.
  enum class Mode { Succeed, Fail, Never } enterMode = Mode::Succeed;
  int running = 0;

 protected:
  // The call is logged before the outcome is chosen, so a failed or unfinished entry still shows.
  // The callback runs inside Enter, so a change that succeeds is complete when ChangeState
  // returns.
  void Enter(Callback done) override {
    log_.push_back(GetName() + ".Enter");
    if (enterMode == Mode::Succeed) done(true);
    if (enterMode == Mode::Fail) done(false);
  }
  void Exit(Callback done) override {
    log_.push_back(GetName() + ".Exit");
    done(true);
  }
  void Paused(Callback done) override {
    log_.push_back(GetName() + ".Paused");
    done(true);
  }
  void Resumed(Callback done) override {
    log_.push_back(GetName() + ".Resumed");
    done(true);
  }
  // Counted and not logged, so updates do not disturb the comparisons of the log.
  void Running() override { ++running; }

 private:
  std::vector<std::string>& log_;
};

class FSMTest : public ::testing::Test {
 protected:
  Probe& Add(const std::string& name) {
    // The machine takes ownership and hands back a State; the downcast holds because the object
    // was made as a Probe on this same line.
    return static_cast<Probe&>(fsm.AddState(std::make_unique<Probe>(name, log)));
  }
  // Declared before the machine so that it is destroyed after it: the probes the machine owns hold
  // a reference to this vector.
  std::vector<std::string> log;
  FSM fsm;
};

TEST_F(FSMTest, NothingRunsBeforeTheFirstChange) {
  Probe& a = Add("A");
  fsm.Update();
  EXPECT_EQ(a.running, 0);
  EXPECT_EQ(fsm.GetCurrentState(), nullptr);
  EXPECT_EQ(a.Status(), State::eState::Inactive);
  EXPECT_EQ(a.GetParent(), &fsm);
}

TEST_F(FSMTest, ChangeExitsTheOldAndEntersTheNew) {
  Probe& a = Add("A");
  Probe& b = Add("B");
  fsm.ChangeState("A");
  fsm.ChangeState("B");
  // The first change has nothing to exit. In the second, A is out before B is entered, so the two
  // are not active together.
  EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "A.Exit", "B.Enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), &b);
  EXPECT_EQ(a.Status(), State::eState::Inactive);
  EXPECT_EQ(b.Status(), State::eState::Active);
  fsm.Update();
  EXPECT_EQ(b.running, 1);
  EXPECT_EQ(a.running, 0);
}

TEST_F(FSMTest, ChangingToTheCurrentStateReentersIt) {
  Probe& a = Add("A");
  fsm.ChangeState("A");
  fsm.ChangeState("A");
  // A change to the current state is not skipped as a no-op: it runs the full exit and entry.
  EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "A.Exit", "A.Enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), &a);
  EXPECT_EQ(a.Status(), State::eState::Active);
}

TEST_F(FSMTest, UnknownNameWhileAStateIsCurrentExitsItAndLeavesItCurrent) {
  engine::ScopedLogCapture capture;
  Probe& a = Add("A");
  fsm.ChangeState("A");
  fsm.ChangeState("Nowhere");
  EXPECT_TRUE(capture.Contains("Warning: State not found 'Nowhere'"));
  // The exit comes before the failed lookup takes effect. A state can therefore be current and
  // Inactive at once, and Update has to go by status, not by the current pointer alone.
  EXPECT_EQ(fsm.GetCurrentState(), &a);
  EXPECT_EQ(a.Status(), State::eState::Inactive);
  fsm.Update();
  EXPECT_EQ(a.running, 0);
}

TEST_F(FSMTest, UnknownNameWithNoCurrentStateChangesNothing) {
  engine::ScopedLogCapture capture;
  Add("A");
  fsm.ChangeState("Nowhere");
  EXPECT_TRUE(capture.Contains("Warning: State not found 'Nowhere'"));
  EXPECT_EQ(fsm.GetCurrentState(), nullptr);
  EXPECT_TRUE(log.empty());
}

TEST_F(FSMTest, FirstRegisteredWinsOnDuplicateNames) {
  Probe& first = Add("A");
  Add("A");
  // The second "A" is accepted but does not replace the first in a lookup by name.
  EXPECT_EQ(fsm.FindState("A"), &first);
}

TEST_F(FSMTest, NamesAreCaseSensitive) {
  engine::ScopedLogCapture capture;
  Add("GamePlay");
  EXPECT_EQ(fsm.FindState("gameplay"), nullptr);
}

TEST_F(FSMTest, FailedEntryLeavesNoCurrentState) {
  Probe& a = Add("A");
  Probe& b = Add("B");
  fsm.ChangeState("A");
  b.enterMode = Probe::Mode::Fail;
  fsm.ChangeState("B");
  // A has already exited when B's entry fails, and the machine does not go back to it.
  EXPECT_EQ(fsm.GetCurrentState(), nullptr);
  EXPECT_EQ(b.Status(), State::eState::Inactive);
  EXPECT_EQ(a.Status(), State::eState::Inactive);
}

TEST_F(FSMTest, EntryThatNeverCompletesKeepsTheExitedStateCurrent) {
  Probe& a = Add("A");
  Probe& b = Add("B");
  fsm.ChangeState("A");
  b.enterMode = Probe::Mode::Never;
  fsm.ChangeState("B");
  // The current state moves on when the entry reports. B does not report, so A stays current
  // though it has exited, and the update below runs neither.
  EXPECT_EQ(fsm.GetCurrentState(), &a);
  fsm.Update();
  EXPECT_EQ(a.running, 0);
  EXPECT_EQ(b.running, 0);
}

TEST_F(FSMTest, PausedMachineSkipsRunningWithoutCatchUp) {
  Probe& a = Add("A");
  fsm.ChangeState("A");
  fsm.Update();
  fsm.SetPaused(true);
  // The count goes 1, 1, 2 across the pause; catching up on the five skipped updates would make it
  // 7.
  for (int i = 0; i < 5; ++i) fsm.Update();
  EXPECT_EQ(a.running, 1);
  fsm.SetPaused(false);
  fsm.Update();
  EXPECT_EQ(a.running, 2);
}

TEST_F(FSMTest, WrappersGuardOnStatusAndNeverCallBackWhenRefused) {
  // These calls go to the state itself, without a change of the machine.
  Probe& a = Add("A");
  int calls = 0;
  auto count = [&](bool) { ++calls; };
  a.Pause(count);  // Inactive: refused
  a.Resume(count);
  a.Dectivate(count);
  EXPECT_EQ(calls, 0);
  a.Activate(count);
  EXPECT_EQ(calls, 1);
  a.Activate(count);  // already Active: nothing, no callback
  EXPECT_EQ(calls, 1);
  a.Pause(count);
  EXPECT_EQ(a.Status(), State::eState::Paused);
  a.Update();
  EXPECT_EQ(a.running, 0);
  a.Resume(count);
  EXPECT_EQ(a.Status(), State::eState::Active);
  // One callback each for the accepted Activate, Pause and Resume; the four refused calls add
  // nothing here or to the log.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "A.Paused", "A.Resumed"}));
}

TEST_F(FSMTest, FailedWrapperKeepsStatusButReportsFalse) {
  Probe& a = Add("A");
  a.enterMode = Probe::Mode::Fail;
  // Starts as true so that a callback that does not come fails the test too.
  bool reported = true;
  a.Activate([&](bool ok) { reported = ok; });
  EXPECT_FALSE(reported);
  EXPECT_EQ(a.Status(), State::eState::Inactive);
}

TEST(PausedStateTest, UnsupportedOperationsThrow) {
  PausedState paused;
  EXPECT_EQ(paused.GetName(), "Paused");
  // Its entry would load the main menu; exit and running are not supported.
  struct Access : PausedState {
    using PausedState::Exit;
    using PausedState::Paused;
    using PausedState::Running;
  } access;
  // The using declarations in Access make these hooks callable from the test. The refusal is an
  // exception from the call itself, not a false passed to the callback.
  EXPECT_THROW(access.Running(), NotImplementedError);
  EXPECT_THROW(access.Exit([](bool) {}), NotImplementedError);
  EXPECT_THROW(access.Paused([](bool) {}), NotImplementedError);
}

}  // namespace
