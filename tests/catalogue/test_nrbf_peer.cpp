// Files our writer produces, read back by a real .NET BinaryFormatter (the peer, on mono): it
// must see exactly the values written. Without mono the test is skipped, except where
// TB_REQUIRE_PEER=1 (CI, which has mono) makes that a failure. TB_PEER replaces the peer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "catalogue/NrbfGameData.h"
#include "engine/Log.h"
#include "test_nrbf_dump.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// A TB_PEER variable that is set but empty counts as unset, so the path built in through the
// TB_PEER macro is used.
std::string Peer() {
  const char* peer = std::getenv("TB_PEER");
  return peer != nullptr && *peer != '\0' ? peer : TB_PEER;
}

// Only the exact text "1" makes the peer required; a value such as "true" leaves the test free to
// skip.
bool PeerRequired() {
  const char* required = std::getenv("TB_REQUIRE_PEER");
  return required != nullptr && std::string_view(required) == "1";
}

// Runs the peer; its output, or nothing when it could not run.
std::optional<std::string> PeerDumpOf(const fs::path& file, int& status) {
  // The quotes let either path contain spaces. Folding stderr into stdout puts the peer's own
  // error text into the failure messages below.
  const std::string command = "'" + Peer() + "' dump '" + file.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  // status is left untouched here, so the caller has to check the result before it looks at
  // status.
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose waits for the peer to end and gives a wait status, not an exit code; it has to be
  // unpacked with WIFEXITED and WEXITSTATUS.
  status = ::pclose(pipe);
  return out;
}

class NrbfPeer : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps this directory apart from that of the child test run started by
    // PeerTestWithoutMono, whose TearDown deletes its own.
    dir_ = fs::temp_directory_path() / ("tb-nrbf-peer-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Works for both record types through the overloads of Write and PeerDump. A fatal assertion or
  // a skip in here returns from this helper only, so the calling test goes on to its next record.
  template <typename Record>
  void ExpectPeerReads(const std::string& name, const Record& record) {
    SCOPED_TRACE(name);
    const fs::path file = dir_ / name;
    const auto bytes = NrbfGameData::Write(record);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the peer opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    int status = 0;
    const auto out = PeerDumpOf(file, status);
    ASSERT_TRUE(out.has_value());
    // Exit code 3 is how the peer reports missing mono. It must be handled before the general
    // status check, which would turn a skip into a failure.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
      if (PeerRequired())
        FAIL() << "the peer needs mono, and TB_REQUIRE_PEER=1 requires it: " << *out;
      GTEST_SKIP() << "the peer needs mono";
    }
    ASSERT_EQ(status, 0) << *out;
    // With exceptions off, bad JSON gives a discarded value, so the next assertion can print what
    // the peer really said.
    const auto seen = nlohmann::json::parse(*out, nullptr, false);
    ASSERT_FALSE(seen.is_discarded()) << *out;
    EXPECT_EQ(test::NormalisePeerDump(seen), test::PeerDump(record));
  }

  fs::path dir_;
};

TEST_F(NrbfPeer, ReadsWhatWeWrite) {
  engine::ScopedLogCapture quiet;
  ExpectPeerReads("default.gamedata.bin", GameData{});

  GameData none;
  none.Options.reset();
  none.MusicOn = false;
  ExpectPeerReads("null-options.gamedata.bin", none);

  GameData rich;
  rich.AudioOn = false;
  rich.VoiceOn = false;
  rich.LastFreeCreditsTime = DateTime::Now();
  rich.PlayTime = 123456.79f;
  rich.Stats.Level = 29;
  rich.Stats.XP = 2147483647;
  // The lowest 32-bit value, written as a subtraction because 2147483648 does not fit an int
  // literal.
  rich.Stats.Coins = -2147483647 - 1;
  rich.Stats.SecondChanceItem = eCollectionItem::FlipFlops;
  rich.Stats.ReduceOwnedPowerup(ePowerup::SingleDaub, 10);
  for (int p = 0; p < ToInt(ePowerup::MaxPowerups); ++p) {
    rich.Stats.IncreaseOwnedPowerup(static_cast<ePowerup>(p), p * 3);
  }
  // 37 and 160 share no factor, so the 100 steps give 100 different items in scattered order: 0,
  // 37, 74, 111, 148, 25 and so on. Every fourth call passes a count of 0.
  for (int i = 0; i < 100; ++i) {
    rich.Stats.IncreaseOwnedCollectionItem(static_cast<eCollectionItem>((i * 37) % 160), i % 4);
  }
  const DateTimeKind kinds[] = {DateTimeKind::Unspecified, DateTimeKind::Utc, DateTimeKind::Local};
  std::vector<GameData::CollectedAchievement> achievements;
  for (int a = 0; a < ToInt(eAchievement::MaxAchievements); ++a) {
    achievements.push_back({static_cast<eAchievement>(49 - a),
                            DateTime(638000000000000000 + int64_t{a} * 987654321, kinds[a % 3])});
  }
  achievements.push_back({eAchievement::Bingo, DateTime(DateTime::MaxTicks, DateTimeKind::Local)});
  rich.Stats.SetAchievementEntries(achievements);
  rich.SetOption("tutorial", 1);
  rich.SetOption("usedpowerups", -1);
  for (int k = 0; k < 40; ++k) rich.SetOption("opt" + std::to_string(k), k - 20);
  ExpectPeerReads("rich.gamedata.bin", rich);

  // Enough entries that the lists' spare capacity is a long run of nulls.
  GameData big;
  for (int i = 0; i < 300; ++i)
    big.Stats.IncreaseOwnedCollectionItem(static_cast<eCollectionItem>(i % 160), 1);
  std::vector<GameData::OwnedCollectionItem> items(big.Stats.CollectionItemEntries());
  // These entries repeat one item and are appended to a copy of the list, since
  // IncreaseOwnedCollectionItem would merge them. The loop above leaves 160 entries, and 140 more
  // make 300.
  for (int i = 0; i < 140; ++i) items.push_back({eCollectionItem::Hook, i});
  big.Stats.SetCollectionItemEntries(items);  // 300 entries: capacity 512
  ExpectPeerReads("big.gamedata.bin", big);

  ExpectPeerReads("default.facebook.bin", FacebookData{});
  ExpectPeerReads("logged-in.facebook.bin", FacebookData{true});
}

// Runs this test binary's peer test with a peer that reports missing mono.
int PeerTestWithoutMono(const fs::path& dir, bool required, std::string& output) {
  const fs::path stub = dir / "no-mono-peer";
  std::ofstream(stub) << "#!/bin/sh\necho 'peer: needs mono' >&2\nexit 3\n";
  fs::permissions(stub, fs::perms::owner_all);
  const fs::path self = fs::read_symlink("/proc/self/exe");
  // env -u removes a TB_REQUIRE_PEER inherited from the surrounding run. The filter keeps the
  // child from running the missing-mono test, which would start further children.
  const std::string command =
      std::string(required ? "TB_REQUIRE_PEER=1 " : "env -u TB_REQUIRE_PEER ") + "TB_PEER='" +
      stub.string() + "' '" + self.string() + "' --gtest_filter=NrbfPeer.ReadsWhatWeWrite 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(NrbfPeer, MissingMonoFailsWhereThePeerIsRequired) {
  std::string required_out, optional_out;
  EXPECT_NE(PeerTestWithoutMono(dir_, true, required_out), 0) << required_out;
  // A child that could not start also gives a non-zero result, so the message is checked to show
  // that it failed for the expected reason.
  EXPECT_NE(required_out.find("TB_REQUIRE_PEER=1 requires it"), std::string::npos) << required_out;
  EXPECT_EQ(PeerTestWithoutMono(dir_, false, optional_out), 0) << optional_out;
  EXPECT_NE(optional_out.find("SKIPPED"), std::string::npos) << optional_out;
}

}  // namespace
}  // namespace tb
