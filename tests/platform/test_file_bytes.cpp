// Whole-file replacement: a reader sees the old file or the new one, and a write that fails
// leaves the old file as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gl/FileBytes.h"

namespace file_bytes_test {

namespace fs = std::filesystem;

fs::path FreshDirectory(const std::string& name) {
  const auto dir =
      fs::temp_directory_path() / ("tb-file-bytes-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// Files may grow to `limit` bytes while it lives; a write past that fails (EFBIG) instead of
// ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = old_;
    low.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &low);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

TEST(WriteFileReplacing, MakesTheDirectoryAndLeavesOnlyTheFile) {
  const auto dir = FreshDirectory("new");
  const auto file = dir / "cache" / "sizes.txt";
  std::string error;
  ASSERT_TRUE(engine::gl::WriteFileReplacing(file, Bytes("20 32 48\n"), &error)) << error;
  EXPECT_EQ(ReadAll(file), "20 32 48\n");
  EXPECT_EQ(Names(dir / "cache"), std::vector<std::string>{"sizes.txt"});
  // Nothing to write still makes an empty file, not none.
  ASSERT_TRUE(engine::gl::WriteFileReplacing(dir / "empty", {}, &error)) << error;
  EXPECT_TRUE(fs::exists(dir / "empty"));
  EXPECT_EQ(fs::file_size(dir / "empty"), 0u);
  fs::remove_all(dir);
}

TEST(WriteFileReplacing, AReaderOfTheOldFileKeepsItWhole) {
  const auto dir = FreshDirectory("replace");
  const auto file = dir / "program.bin";
  ASSERT_TRUE(engine::gl::WriteFileReplacing(file, Bytes("old contents, long ones")));
  // Opened before the replacement: rewriting in place would cut or change what it reads.
  std::ifstream reader(file, std::ios::binary);
  ASSERT_TRUE(reader.good());
  ASSERT_TRUE(engine::gl::WriteFileReplacing(file, Bytes("new")));
  const std::string seen{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
  EXPECT_EQ(seen, "old contents, long ones");
  EXPECT_EQ(ReadAll(file), "new");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"program.bin"});
  fs::remove_all(dir);
}

TEST(WriteFileReplacing, AFailedWriteLeavesTheOldFile) {
  const auto dir = FreshDirectory("fail");
  const auto file = dir / "sizes.txt";
  ASSERT_TRUE(engine::gl::WriteFileReplacing(file, Bytes("the old file")));
  std::string error;
  {
    // The disk "fills" after 100 bytes of the 4000.
    const FileSizeLimit limit(100);
    EXPECT_FALSE(engine::gl::WriteFileReplacing(file, std::vector<uint8_t>(4000, 'x'), &error));
  }
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(ReadAll(file), "the old file");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"sizes.txt"});
  fs::remove_all(dir);
}

TEST(WriteFileReplacing, ATargetThatCannotBeReplacedIsLeftAsItWas) {
  const auto dir = FreshDirectory("blocked");
  // A directory with something in it where the file should go: the rename is refused.
  fs::create_directories(dir / "sizes.txt" / "inside");
  std::string error;
  EXPECT_FALSE(engine::gl::WriteFileReplacing(dir / "sizes.txt", Bytes("text"), &error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(dir / "sizes.txt" / "inside"));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"sizes.txt"});
  // A plain file in the way of the directory: nothing can be created, the file stays.
  { std::ofstream(dir / "plain") << "kept"; }
  EXPECT_FALSE(engine::gl::WriteFileReplacing(dir / "plain" / "sizes.txt", Bytes("text"), &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_EQ(ReadAll(dir / "plain"), "kept");
  fs::remove_all(dir);
}

}  // namespace file_bytes_test
