// Pixel files: what the build writes is read back whole, and anything else is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "engine/PixelFile.h"

namespace fs = std::filesystem;
using engine::pixelfile::Encode;
using engine::pixelfile::Hash;
using engine::pixelfile::Map;
using engine::pixelfile::Read;

// Round-trips a small picture through Encode, a file on disk, and then Read or Map, and checks
// that both readers give back the same pixels or refuse. The fixture gives each of its tests a
// fresh temporary folder, and Write puts bytes there under one fixed name. A refusal shows as an
// empty vector from Read and a null pointer from Map. The hash is tested on its own, without the
// fixture.
class PixelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tb-pixelfile-XXXXXX").string();
    // mkdtemp fills in the X's inside the string's own buffer, so dir_ may only be taken from
    // pattern after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload does not throw on a filesystem error, so a failed cleanup cannot
    // fail a test.
    fs::remove_all(dir_, ec);
  }
  fs::path Write(const std::string& bytes) {
    const fs::path path = dir_ / "picture.pixels";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller opens the path. Each call truncates the same file, so don't call it while a mapping
    // of that file is still to be read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  fs::path dir_;
};

namespace {

// A 3 x 2 picture whose every byte differs.
std::vector<uint8_t> PixelFilePicture() {
  std::vector<uint8_t> px(3 * 2 * 4);
  // Runs 5, 16, 27 and so on; only the last value wraps, 23 * 11 + 5 = 258 becoming 2.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 11 + 5);
  return px;
}

constexpr uint64_t kPixelFileSource = 0x1234'5678'9abc'def0ull;

}  // namespace

TEST_F(PixelFileTest, WrittenPictureReadsBackAsWritten) {
  const std::vector<uint8_t> px = PixelFilePicture();
  const std::string bytes = Encode(3, 2, px.data(), kPixelFileSource);
  EXPECT_EQ(bytes.size(), engine::pixelfile::kHeaderSize + px.size());
  EXPECT_EQ(bytes.substr(0, 8), "TBPIXEL1");
  EXPECT_EQ(Read(Write(bytes), 3, 2, kPixelFileSource), px);
  const std::shared_ptr<const uint8_t> mapped = Map(Write(bytes), 3, 2, kPixelFileSource);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(mapped.get(), mapped.get() + px.size()), px);
}

TEST_F(PixelFileTest, AMappedPictureOutlivesItsFileBeingReplaced) {
  // The build writes a new file beside the old and renames it over: pixels mapped before stay.
  const std::vector<uint8_t> px = PixelFilePicture();
  const fs::path path = Write(Encode(3, 2, px.data(), kPixelFileSource));
  const std::shared_ptr<const uint8_t> mapped = Map(path, 3, 2, kPixelFileSource);
  ASSERT_NE(mapped, nullptr);
  std::vector<uint8_t> other(px.size(), 7);
  const fs::path next = dir_ / "next.pixels";
  std::ofstream(next, std::ios::binary) << Encode(3, 2, other.data(), kPixelFileSource);
  // Rename changes which file the name leads to and leaves the old file's contents alone;
  // rewriting through Write would alter the mapped file itself.
  fs::rename(next, path);
  EXPECT_EQ(std::vector<uint8_t>(mapped.get(), mapped.get() + px.size()), px);
  EXPECT_EQ(Read(path, 3, 2, kPixelFileSource), other);
}

TEST_F(PixelFileTest, RefusesEveryFileThatIsNotTheOneAskedFor) {
  const std::vector<uint8_t> px = PixelFilePicture();
  const std::string good = Encode(3, 2, px.data(), kPixelFileSource);
  struct Case {
    const char* what;
    std::string bytes;
    int width, height;
    uint64_t source;
  };
  std::string flipped = good;
  // Length and header stay valid, so only a check over the pixel bytes can notice this.
  flipped[engine::pixelfile::kHeaderSize + 7] ^= 0x01;  // one bit of one pixel
  std::string badMagic = good;
  badMagic[0] = 'X';
  // 2 x 3 needs the same 24 pixel bytes as 3 x 2, so the file's length cannot tell them apart; the
  // stored dimensions must.
  const std::vector<Case> cases = {
      {"empty", "", 3, 2, kPixelFileSource},
      {"header only", good.substr(0, engine::pixelfile::kHeaderSize), 3, 2, kPixelFileSource},
      {"short by a byte", good.substr(0, good.size() - 1), 3, 2, kPixelFileSource},
      {"a byte too long", good + "x", 3, 2, kPixelFileSource},
      {"damaged pixel", flipped, 3, 2, kPixelFileSource},
      {"other magic", badMagic, 3, 2, kPixelFileSource},
      {"other width", good, 2, 3, kPixelFileSource},
      {"other height", good, 3, 3, kPixelFileSource},
      {"made from something else (stale)", good, 3, 2, kPixelFileSource + 1},
      {"zero size asked", good, 0, 2, kPixelFileSource},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Read(Write(c.bytes), c.width, c.height, c.source).empty()) << c.what;
    EXPECT_EQ(Map(Write(c.bytes), c.width, c.height, c.source), nullptr) << c.what;
  }
  EXPECT_TRUE(Read(dir_ / "missing.pixels", 3, 2, kPixelFileSource).empty());
  EXPECT_EQ(Map(dir_ / "missing.pixels", 3, 2, kPixelFileSource), nullptr);
  EXPECT_EQ(Map(dir_, 3, 2, kPixelFileSource), nullptr) << "a folder";
}

// A pipe in a picture's place is refused at once: opening it to read would wait for a writer
// that never comes, and the picture with it.
TEST_F(PixelFileTest, APipeInThePicturesPlaceIsRefusedWithoutWaiting) {
  const fs::path pipe = dir_ / "pipe.pixels";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // launch::async forces a separate thread; a deferred call would never report ready from
  // wait_for.
  auto mapped = std::async(std::launch::async, [&] { return Map(pipe, 3, 2, kPixelFileSource); });
  if (mapped.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // Non-fatal on purpose: returning here would leave the future's destructor waiting for the
    // blocked thread.
    ADD_FAILURE() << "Map waited on the pipe";
    // Lets the blocked open return so the test can end.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    // A non-blocking write-only open fails if no reader has the pipe open, so there may be nothing
    // to close.
    if (writer >= 0) ::close(writer);
  }
  EXPECT_EQ(mapped.get(), nullptr);
}

TEST(PixelFileHash, EveryByteAndTheLengthCount) {
  // Longer than the 32-byte blocks, with a tail, so both paths of the hash are covered.
  std::vector<uint8_t> data(77);
  // 77 bytes make two 32-byte blocks and a tail of 13.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  const uint64_t base = Hash(data.data(), data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    std::vector<uint8_t> changed = data;
    changed[i] ^= 0x80;
    EXPECT_NE(Hash(changed.data(), changed.size()), base) << "byte " << i;
  }
  EXPECT_NE(Hash(data.data(), data.size() - 1), base);
  const std::vector<uint8_t> zeros(64, 0);
  // Both inputs are whole blocks of zeros, so only the length can set the hashes apart.
  EXPECT_NE(Hash(zeros.data(), 32), Hash(zeros.data(), 64));
}
