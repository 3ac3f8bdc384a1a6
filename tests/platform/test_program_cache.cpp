// Linked programs kept between starts: the file layout, what a damaged or foreign file does, and
// a real driver's binary loaded back (Mesa's software OpenGL on an offscreen window).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/OffscreenWindow.h"
#include "platform/gl/ProgramCache.h"
#include "platform/gl/ShaderProgram.h"
#include "platform/sdl/SdlPlatform.h"

using engine::gl::ProgramCache;

namespace program_cache_test {

// Lowest byte first, whatever the host's byte order: 0x1234 becomes 34 12 00 00.
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutChars(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
}

// A file written out by hand: key "driver\nsources", format 0x1234, binary "123456789", whose
// CRC-32 is the polynomial's published check value.
std::vector<uint8_t> HandMadeFile(uint32_t version = 1, uint32_t crc = 0xCBF43926u) {
  // Offsets with the 14-byte key: magic 0, version 4, key length 8, key 12, format 26, binary
  // length 30, CRC 34, binary 38, 47 bytes in all. The tests below change bytes by these offsets.
  std::vector<uint8_t> f;
  PutChars(f, "TBPB");
  PutLe32(f, version);
  PutLe32(f, 14);
  PutChars(f, "driver\nsources");
  PutLe32(f, 0x1234);
  PutLe32(f, 9);
  PutLe32(f, crc);
  PutChars(f, "123456789");
  return f;
}

const std::string kKey = "driver\nsources";

// The same format and bytes as in HandMadeFile, so the two can be compared through Encode and
// Decode.
ProgramCache::Binary Digits() { return {0x1234, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}}; }

// Removes what an earlier run left but does not create the directory, so the cache has to make it.
// The process id keeps parallel runs apart.
std::filesystem::path FreshDirectory(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tb-program-cache-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace program_cache_test

using namespace program_cache_test;

TEST(ProgramCacheFile, WritesTheLayoutAndReadsItBack) {
  // Each direction is checked against the hand-made bytes; a plain round trip would miss a mistake
  // that Encode and Decode share.
  EXPECT_EQ(ProgramCache::Encode(kKey, Digits()), HandMadeFile());
  const auto read = ProgramCache::Decode(kKey, HandMadeFile());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, Digits());
}

TEST(ProgramCacheFile, RefusesFilesForOtherKeysOrDamaged) {
  struct Case {
    const char* what;
    std::string key;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  // Both keys are 14 bytes long, so the length alone cannot tell them apart and the key's text has
  // to be compared.
  cases.push_back({"another driver, same length", "drivex\nsources", HandMadeFile()});
  cases.push_back({"another key length", "driver\nsources2", HandMadeFile()});
  cases.push_back({"another layout", kKey, HandMadeFile(2)});
  cases.push_back({"wrong CRC", kKey, HandMadeFile(1, 0xCBF43927u)});
  auto flipped = HandMadeFile();
  // Byte 44 of 47, the digit 7, turns into 6 while the stored CRC stays as it was.
  flipped[flipped.size() - 3] ^= 0x01;
  cases.push_back({"a binary byte changed", kKey, flipped});
  auto magic = HandMadeFile();
  magic[0] = 'X';
  cases.push_back({"no magic", kKey, magic});
  auto longer = HandMadeFile();
  longer.push_back(0);
  cases.push_back({"a byte left over", kKey, longer});
  auto huge = HandMadeFile();
  // The length 9 becomes 255, while only 9 bytes follow the header.
  huge[30] = 0xFF;  // binary length's top byte: a length past the file
  cases.push_back({"binary length past the end", kKey, huge});
  // The CRC-32 of no bytes is 0, so the checksum here is right and the file must be refused for
  // its zero length.
  std::vector<uint8_t> empty;
  PutChars(empty, "TBPB");
  PutLe32(empty, 1);
  PutLe32(empty, 14);
  PutChars(empty, kKey);
  PutLe32(empty, 0x1234);
  PutLe32(empty, 0);
  PutLe32(empty, 0);
  cases.push_back({"empty binary", kKey, empty});
  for (const Case& c : cases) {
    EXPECT_FALSE(ProgramCache::Decode(c.key, c.file).has_value()) << c.what;
  }
  const auto whole = HandMadeFile();
  // Tries each shorter length from 0 to 46, so the end falls once inside every field, including a
  // binary with an intact header before it.
  for (size_t n = 0; n < whole.size(); ++n) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    EXPECT_FALSE(ProgramCache::Decode(kKey, cut).has_value()) << "cut to " << n << " bytes";
  }
}

TEST(ProgramCacheFile, StoresLoadsAndIgnoresDamage) {
  const auto dir = FreshDirectory("disk");
  // Neither directory level exists yet: the first Load has to cope with that, and Store has to
  // create both.
  const ProgramCache cache(dir / "programs");
  EXPECT_FALSE(cache.Load(kKey).has_value());
  ASSERT_TRUE(cache.Store(kKey, Digits()));
  EXPECT_EQ(ReadAll(cache.FileFor(kKey)), HandMadeFile());
  ASSERT_TRUE(cache.Load(kKey).has_value());
  EXPECT_EQ(*cache.Load(kKey), Digits());
  EXPECT_FALSE(cache.Load("driver\nother sources").has_value());
  // Nothing but the file is left in the directory (the aside copy was renamed).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "programs"),
                          std::filesystem::directory_iterator()),
            1);

  auto damaged = HandMadeFile();
  // The last digit changes but the length does not, so only the checksum can show the damage.
  damaged[damaged.size() - 1] = 'X';
  WriteAll(cache.FileFor(kKey), damaged);
  EXPECT_FALSE(cache.Load(kKey).has_value());

  // A directory that cannot be made (a file is in its way) costs only the caching.
  WriteAll(dir / "blocked", {1});
  // The parent of this path is a regular file, so no directory can be created below it.
  const ProgramCache blocked(dir / "blocked" / "programs");
  EXPECT_FALSE(blocked.Store(kKey, Digits()));
  EXPECT_FALSE(blocked.Load(kKey).has_value());

  // With an empty path the cache is switched off, and Store reports false instead of writing
  // somewhere.
  const ProgramCache off{std::filesystem::path()};
  EXPECT_FALSE(off.enabled());
  EXPECT_FALSE(off.Store(kKey, Digits()));
  std::filesystem::remove_all(dir);
}

// What can stand where a cache file should be: each is passed over (no program read from it,
// nothing allocated for the size a file claims), and the next Store puts a real file there.
TEST(ProgramCacheFile, OddThingsInPlaceOfTheFileAreIgnored) {
  const auto dir = FreshDirectory("odd");
  const ProgramCache cache(dir / "programs");
  ASSERT_TRUE(cache.Store(kKey, Digits()));
  const auto file = cache.FileFor(kKey);
  // The lambdas capture nothing, which lets them convert to plain function pointers; each gets the
  // file's path as its argument.
  const struct {
    const char* what;
    void (*make)(const std::filesystem::path&);
  } cases[] = {
      // A file claiming 40 GiB (sparse: no disk is used).
      {"huge",
       [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 40ull << 30); }},
      {"symlink to /dev/zero",
       [](const std::filesystem::path& p) {
         // Creating a symlink fails if the name is taken, so the stored file has to go first.
         std::filesystem::remove(p);
         std::filesystem::create_symlink("/dev/zero", p);
       }},
      {"symlink out of the directory",
       [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         std::filesystem::create_symlink("/etc/passwd", p);
       }},
      {"empty", [](const std::filesystem::path& p) { WriteAll(p, {}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(file);
    EXPECT_FALSE(cache.Load(kKey).has_value());
    // Store must replace the link itself; writing through it would reach the link's target. It
    // also gives the next case a good file to start from.
    ASSERT_TRUE(cache.Store(kKey, Digits()));
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(cache.Load(kKey), Digits());
  }
  // A directory cannot be replaced: only the caching is lost.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_FALSE(cache.Load(kKey).has_value());
  EXPECT_FALSE(cache.Store(kKey, Digits()));
  std::filesystem::remove_all(dir);
}

namespace program_cache_test {

// A triangle over the whole view in one uniform colour.
constexpr const char* kVertex = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
constexpr const char* kFragment = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Gives each test its own window and OpenGL context. A skip in SetUp leaves out the test's body,
// but TearDown still runs.
class ProgramCacheOnDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    platform = tbtest::CreateOffscreenPlatform(64, 64, &error);
    ASSERT_NE(platform, nullptr) << error;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats == 0) GTEST_SKIP() << "this driver hands out no program binaries";
    glGenVertexArrays(1, &vao);
  }
  void TearDown() override {
    // vao is still 0 if SetUp stopped early, perhaps without a context, and then no GL call is
    // made. Otherwise the context is still there, as platform is destroyed after TearDown.
    if (vao) glDeleteVertexArrays(1, &vao);
  }

  // The program's colour as drawn, read back from the middle of the view.
  std::array<int, 4> Draws(const engine::gl::ShaderProgram& program, float r, float g, float b) {
    // Sets the state the result depends on, so an earlier draw cannot affect it. Clearing to black
    // makes a program that draws nothing differ from the colours the tests expect.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 64, 64);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glUniform4f writes to the program in use, so this has to come before it.
    program.Use();
    glUniform4f(program.Location("uColor"), r, g, b, 1.0f);
    glBindVertexArray(vao);
    // No vertex buffer is needed: the shader turns vertex numbers 0, 1 and 2 into (-1,-1), (3,-1)
    // and (-1,3), a triangle that covers the whole view and so the pixel read below.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    uint8_t pixel[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
  }

  std::unique_ptr<engine::SdlPlatform> platform;
  GLuint vao = 0;
};

}  // namespace program_cache_test

TEST_F(ProgramCacheOnDriver, SecondBuildUsesTheStoredBinary) {
  const auto dir = FreshDirectory("driver");
  const ProgramCache cache(dir);
  const bool gles = platform->usesGles();
  std::string error;

  engine::gl::ShaderProgram first;
  ASSERT_TRUE(first.Build(kVertex, kFragment, gles, &error, &cache)) << error;
  EXPECT_FALSE(first.fromCache());
  // Exactly one file shows that the first Build stored its program, which the second Build can
  // then find.
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);

  engine::gl::ShaderProgram second;
  ASSERT_TRUE(second.Build(kVertex, kFragment, gles, &error, &cache)) << error;
  EXPECT_TRUE(second.fromCache());
  // Drawing proves that the loaded binary works and that its uniform can still be found, beyond
  // fromCache() being true.
  EXPECT_EQ(Draws(second, 1.0f, 0.0f, 1.0f), (std::array<int, 4>{255, 0, 255, 255}));

  // Other sources are another program: compiled, not taken from the first one's file.
  engine::gl::ShaderProgram other;
  // An added GLSL comment leaves the drawing the same but changes the text, and the text is what
  // the key must follow.
  const std::string otherFragment = std::string(kFragment) + "\n// other\n";
  ASSERT_TRUE(other.Build(kVertex, otherFragment, gles, &error, &cache)) << error;
  EXPECT_FALSE(other.fromCache());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  std::filesystem::remove_all(dir);
}

TEST_F(ProgramCacheOnDriver, DamagedOrRefusedFilesAreCompiledAgain) {
  const auto dir = FreshDirectory("refused");
  const ProgramCache cache(dir);
  const bool gles = platform->usesGles();
  std::string error;
  engine::gl::ShaderProgram made;
  ASSERT_TRUE(made.Build(kVertex, kFragment, gles, &error, &cache)) << error;
  // Relies on the directory holding just the one file that Build stored.
  const auto file = std::filesystem::directory_iterator(dir)->path();
  const auto good = ReadAll(file);

  // A byte of the binary changed: the CRC catches it.
  auto damaged = good;
  // Three quarters of the way in: for 1000 bytes, index 750. That is inside the binary as long as
  // header and key take up less than this. XOR with a nonzero value is sure to change the byte.
  damaged[damaged.size() / 2 + damaged.size() / 4] ^= 0x5A;
  WriteAll(file, damaged);
  engine::gl::ShaderProgram afterDamage;
  ASSERT_TRUE(afterDamage.Build(kVertex, kFragment, gles, &error, &cache)) << error;
  EXPECT_FALSE(afterDamage.fromCache());
  EXPECT_EQ(Draws(afterDamage, 0.0f, 1.0f, 0.0f), (std::array<int, 4>{0, 255, 0, 255}));
  // Equality also needs the driver to give the same bytes when it compiles the same sources again.
  EXPECT_EQ(ReadAll(file), good) << "the compiled program is stored again";

  // A whole file whose binary the driver does not take: compiled, nothing left in error.
  const uint32_t keyLength = static_cast<uint32_t>(good[8]) | static_cast<uint32_t>(good[9]) << 8 |
                             static_cast<uint32_t>(good[10]) << 16 |
                             static_cast<uint32_t>(good[11]) << 24;
  // The key Build used is taken from the file itself: its length is at offset 8, its text at 12. A
  // file stored under any other key would not be the one the next Build looks up.
  const std::string realKey(good.begin() + 12, good.begin() + 12 + keyLength);
  ProgramCache::Binary junk;
  // The format follows the key, at 12 + keyLength. Keeping the real one means the driver is handed
  // a format it produced itself, with contents that are not a program.
  junk.format = static_cast<uint32_t>(good[12 + keyLength]) |
                static_cast<uint32_t>(good[13 + keyLength]) << 8 |
                static_cast<uint32_t>(good[14 + keyLength]) << 16 |
                static_cast<uint32_t>(good[15 + keyLength]) << 24;
  junk.bytes.assign(64, 0xAB);
  // Store writes a matching length and CRC around the junk, so the file decodes well and it is
  // left to the driver to refuse it.
  ASSERT_TRUE(cache.Store(realKey, junk));
  engine::gl::ShaderProgram afterJunk;
  ASSERT_TRUE(afterJunk.Build(kVertex, kFragment, gles, &error, &cache)) << error;
  EXPECT_FALSE(afterJunk.fromCache());
  EXPECT_EQ(Draws(afterJunk, 0.0f, 0.0f, 1.0f), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Loading from the cache now shows that the build before it replaced the junk with a working
  // binary.
  engine::gl::ShaderProgram next;
  ASSERT_TRUE(next.Build(kVertex, kFragment, gles, &error, &cache)) << error;
  EXPECT_TRUE(next.fromCache());
  std::filesystem::remove_all(dir);
}
