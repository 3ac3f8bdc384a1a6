// Log sinks pushed and removed in any order: each removal takes out only its own sink, lines go
// to the top sink and on down through the ones that pass them on.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"

using namespace engine;

namespace {

// Order in which three sinks pushed as A, B, C are removed (indices into {A, B, C}).
using RemovalOrder = std::array<int, 3>;

class LogSinkOrder : public ::testing::TestWithParam<RemovalOrder> {};

TEST_P(LogSinkOrder, EachRemovalTakesOutOnlyItsOwnSink) {
  ScopedLogCapture base;  // below the three: sees what they pass on
  // A and C pass lines on, B keeps them.
  const std::array<bool, 3> passOn{true, false, true};
  std::array<std::vector<std::string>, 3> got;
  std::array<Log::SinkId, 3> ids{};
  for (int s = 0; s < 3; ++s) {
    ids[s] = Log::PushSink([&got, s](LogLevel, std::string_view t) { got[s].emplace_back(t); },
                           passOn[s]);
  }
  std::array<bool, 3> present{true, true, true};
  int line = 0;
  const auto check = [&](const std::string& when) {
    const std::string text = "line " + std::to_string(line++);
    for (auto& g : got) g.clear();
    base.Clear();
    Log::Info(text);
    // Expected: from the top (C) down, every present sink hears it until one keeps it.
    bool reaching = true;
    for (int s = 2; s >= 0; --s) {
      if (!present[s]) continue;
      EXPECT_EQ(got[s].size(), reaching ? 1u : 0u) << "sink " << s << " " << when;
      if (!passOn[s]) reaching = false;
    }
    EXPECT_EQ(base.Contains(text), reaching) << when;
  };
  check("all pushed");
  for (int k : GetParam()) {
    Log::RemoveSink(ids[k]);
    present[k] = false;
    check("after removing " + std::to_string(k));
  }
}

INSTANTIATE_TEST_SUITE_P(AllOrders, LogSinkOrder,
                         ::testing::Values(RemovalOrder{0, 1, 2}, RemovalOrder{0, 2, 1},
                                           RemovalOrder{1, 0, 2}, RemovalOrder{1, 2, 0},
                                           RemovalOrder{2, 0, 1}, RemovalOrder{2, 1, 0}));

TEST(LogSinks, ACaptureEndingBeforeASinkPushedDuringItLeavesNothingDangling) {
  ScopedLogCapture outer;
  auto inner = std::make_unique<ScopedLogCapture>();
  std::vector<std::string> panel;
  const Log::SinkId id =
      Log::PushSink([&panel](LogLevel, std::string_view t) { panel.emplace_back(t); }, true);
  inner.reset();  // out of order: the later sink stays
  Log::Info("after the capture");
  EXPECT_EQ(panel, std::vector<std::string>{"after the capture"});
  EXPECT_TRUE(outer.Contains("after the capture"));
  Log::RemoveSink(id);
  Log::Info("after both");  // reaches the outer capture, not the freed inner one
  EXPECT_TRUE(outer.Contains("after both"));
  EXPECT_EQ(panel.size(), 1u);
}

TEST(LogSinks, ASinkMayRemoveItselfWhileItWrites) {
  ScopedLogCapture below;
  Log::SinkId id = 0;
  int calls = 0;
  id = Log::PushSink(
      [&](LogLevel, std::string_view) {
        ++calls;
        Log::RemoveSink(id);
      },
      true);
  Log::Info("one");
  Log::Info("two");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(below.Contains("one"));
  EXPECT_TRUE(below.Contains("two"));
}

}  // namespace
