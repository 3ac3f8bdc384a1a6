// The pictures painted at build time: the build's files are the painters' pictures pixel for
// pixel, the painters still paint what they painted before they moved to the build, and a
// missing, damaged or stale file is painted instead. The number sheets' undecoded pixels are
// the PNG's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "content/ImageFiles.h"
#include "content/PaintedArt.h"
#include "content/ProceduralArt.h"
#include "engine/PixelFile.h"
#include "engine/Render.h"
#include "util/TexturePackerData.h"

namespace fs = std::filesystem;
using tb::TexturePackerData;
namespace painted = tb::content::painted;
namespace art = tb::content::art;

class PaintedArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tb-painted-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  fs::path dir_;
};

namespace {

fs::path PaintedBuildFolder() { return TexturePackerData::DefaultContentDirectory() / "painted"; }

}  // namespace

// Hashes of the pictures as the painters painted them before the build made them: moving and
// speeding up the painters must not change a pixel.
TEST(PaintedBook, PaintersPaintThePicturesTheyAlwaysPainted) {
  const std::map<std::string, uint64_t> kBefore = {
      {"card_back", 0xd6788a07f454e7f7ull},  {"card_back_blackout", 0xc4e922ffc5aa9d83ull},
      {"card_front", 0xcd0e26b47c684135ull}, {"card_front_blackout", 0xccf7a517c5f69a3aull},
      {"fire_back", 0x5a754340e33b92a1ull},  {"fire_front", 0xf255d7e0feae6406ull},
      {"mine_rock", 0x6895cda6741006d6ull},  {"credits_icon", 0x64d895d4c517793cull},
      {"level_star", 0x68800f556f2773edull},
  };
  ASSERT_EQ(painted::Book().size(), kBefore.size());
  for (const painted::Picture& p : painted::Book()) {
    ASSERT_TRUE(kBefore.count(p.name)) << p.name;
    const std::vector<uint8_t> px = p.paint();
    ASSERT_EQ(px.size(), static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
    EXPECT_EQ(engine::pixelfile::Hash(px.data(), px.size()), kBefore.at(p.name)) << p.name;
    // One pixel at a time gives the same bytes as the whole picture.
    for (const auto& [x, y] : {std::pair{0, 0}, {p.width - 1, p.height / 2}, {p.width / 3, 7}}) {
      const auto one = painted::PaintedPixel(p, x, y);
      const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(p.width) + x) * 4;
      EXPECT_TRUE(std::equal(one.begin(), one.end(), px.begin() + static_cast<long>(at)))
          << p.name << " at " << x << "," << y;
    }
  }
}

TEST(PaintedBook, BuildFilesAreThePaintersPicturesPixelForPixel) {
  for (const painted::Picture& p : painted::Book()) {
    const std::vector<uint8_t> fromFile = engine::pixelfile::Read(
        PaintedBuildFolder() / painted::FileName(p), p.width, p.height, p.recipe);
    ASSERT_FALSE(fromFile.empty()) << "no usable build file for " << p.name;
    EXPECT_TRUE(fromFile == p.paint()) << p.name;
  }
}

TEST(PaintedBook, TexturesByNameHoldTheBookPictures) {
  const painted::Picture* rock = painted::Find("mine_rock");
  ASSERT_NE(rock, nullptr);
  const auto texture = art::Painted("mine_rock");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->name(), "mine_rock");
  EXPECT_EQ(texture->width(), 576);
  EXPECT_EQ(texture->height(), 320);
  EXPECT_TRUE(texture->pixels() == rock->paint());
  EXPECT_EQ(art::Painted("no_such_picture"), nullptr);
  EXPECT_EQ(painted::Find("no_such_picture"), nullptr);
}

TEST(PaintedBook, RecipesDifferForEveryPicture) {
  std::vector<uint64_t> recipes;
  for (const painted::Picture& p : painted::Book()) recipes.push_back(p.recipe);
  std::sort(recipes.begin(), recipes.end());
  EXPECT_EQ(std::adjacent_find(recipes.begin(), recipes.end()), recipes.end());
}

TEST_F(PaintedArtTest, MissingDamagedOrStaleFilesArePaintedInstead) {
  const painted::Picture* face = painted::Find("card_back");
  ASSERT_NE(face, nullptr);
  const std::vector<uint8_t> painted = face->paint();
  const fs::path file = dir_ / painted::FileName(*face);

  EXPECT_TRUE(art::BookPixels(*face, dir_) == painted) << "no file";

  // A file whose pixels are whole but not the painter's (another build's painter): the corner
  // is always among the pixels checked.
  std::vector<uint8_t> other = painted;
  other[0] ^= 0xff;
  Write(file, engine::pixelfile::Encode(face->width, face->height, other.data(), face->recipe));
  EXPECT_TRUE(art::BookPixels(*face, dir_) == painted) << "other painter";

  // Damaged: one byte changed after writing.
  std::string bytes =
      engine::pixelfile::Encode(face->width, face->height, painted.data(), face->recipe);
  bytes[bytes.size() / 2] ^= 0x10;
  Write(file, bytes);
  EXPECT_TRUE(art::BookPixels(*face, dir_) == painted) << "damaged";

  // Made for another recipe, and cut short.
  Write(file, engine::pixelfile::Encode(face->width, face->height, other.data(), face->recipe + 1));
  EXPECT_TRUE(art::BookPixels(*face, dir_) == painted) << "stale";
  Write(file, bytes.substr(0, 100));
  EXPECT_TRUE(art::BookPixels(*face, dir_) == painted) << "short";

  // The file is used when it is whole and current, even though the painter is not asked for all
  // pixels: a pixel outside the checked spread shows it came from the file.
  std::vector<uint8_t> marked = painted;
  const size_t unchecked = (static_cast<size_t>(1) * static_cast<size_t>(face->width) + 2) * 4;
  marked[unchecked] ^= 0x01;
  Write(file, engine::pixelfile::Encode(face->width, face->height, marked.data(), face->recipe));
  EXPECT_TRUE(art::BookPixels(*face, dir_) == marked);
}

TEST_F(PaintedArtTest, SheetPixelsAreThePngsAndServeOnlyTheirOwnPng) {
  const fs::path content = TexturePackerData::DefaultContentDirectory();
  const fs::path png = content / "BingoNumbersDetails.png";
  ASSERT_TRUE(fs::exists(content / "BingoNumbersDetails.pixels"));

  // Decoded from the PNG alone (no pixel file beside it).
  fs::copy_file(png, dir_ / "BingoNumbersDetails.png");
  const auto decoded = tb::content::LoadPngTexture(dir_ / "BingoNumbersDetails.png");
  ASSERT_NE(decoded, nullptr);
  const std::vector<uint8_t> fromPng = decoded->pixels();
  ASSERT_EQ(fromPng.size(), static_cast<size_t>(decoded->width()) * decoded->height() * 4);

  // The build's pixel file holds the same picture.
  const auto fast = tb::content::LoadPngTexture(png);
  ASSERT_NE(fast, nullptr);
  EXPECT_TRUE(fast->pixels() == fromPng);

  // Beside another sheet's PNG of the same size, the pixel file is not taken for it.
  fs::copy_file(content / "FireBingoNumbersDetails.png", dir_ / "Other.png");
  fs::copy_file(content / "BingoNumbersDetails.pixels", dir_ / "Other.pixels");
  const auto other = tb::content::LoadPngTexture(dir_ / "Other.png");
  ASSERT_NE(other, nullptr);
  const auto fireDecoded = tb::content::LoadPngTexture(content / "FireBingoNumbersDetails.png");
  EXPECT_TRUE(other->pixels() == fireDecoded->pixels());
  EXPECT_FALSE(other->pixels() == fromPng);
}
