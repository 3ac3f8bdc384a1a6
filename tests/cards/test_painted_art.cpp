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

#include "content/FrontEndUI.h"
#include "content/ImageFiles.h"
#include "content/PaintedArt.h"
#include "content/ProceduralArt.h"
#include "content/RewardArt.h"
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
      {"card_back", 0xd6788a07f454e7f7ull},
      {"card_back_blackout", 0xc4e922ffc5aa9d83ull},
      {"card_front", 0xcd0e26b47c684135ull},
      {"card_front_blackout", 0xccf7a517c5f69a3aull},
      {"fire_back", 0x5a754340e33b92a1ull},
      {"fire_front", 0xf255d7e0feae6406ull},
      {"mine_rock", 0x6895cda6741006d6ull},
      {"credits_icon", 0x64d895d4c517793cull},
      {"level_star", 0x68800f556f2773edull},
      {"chest_closed", 0x5cc6c15e41689d0aull},
      {"chest_open", 0x8cea6e0761a3ecadull},
      {"reward_burst", 0xb9b545abe91bd233ull},
      {"trophy", 0x73935d31d3027374ull},
      {"results_backdrop", 0xd257af996e5c926eull},
      // The reward and powerup discs and the menu's rounded buttons.
      {"coin_icon", 0xc18c5d03236dc788ull},
      {"star_icon", 0x5c0199071a63c79aull},
      {"daub_icon", 0x767e082282399afdull},
      {"bolt_icon", 0x0be37324158e9e8aull},
      {"powerup_1", 0x14a550aca8c56884ull},
      {"powerup_2", 0xe80f162e216b2d3aull},
      {"powerup_3", 0x779feb27d22ba489ull},
      {"powerup_4", 0xb583a847b1ad3755ull},
      {"powerup_5", 0xf06171d0cd5dff26ull},
      {"powerup_6", 0xcdc31db7e20d3fcbull},
      {"powerup_7", 0xc64c39912184af4cull},
      {"powerup_8", 0x61b3ff12e14197b4ull},
      {"powerup_9", 0x7105aef6a15380bbull},
      {"powerup_10", 0xd712551deb624fa1ull},
      {"powerup_11", 0xc275fa058b319d5eull},
      {"powerup_12", 0xd479a2bde8bb080cull},
      {"powerup_13", 0xcfb8a57696beceb0ull},
      {"powerup_14", 0x1419c08a4451649cull},
      {"powerup_15", 0x01cc9ed971f1d68cull},
      {"powerup_16", 0x8a4aa1fd210a4b09ull},
      {"powerup_17", 0x6e853345300c26c0ull},
      {"powerup_18", 0x34a9d07f85e7a835ull},
      {"powerup_19", 0xa0800c9d2f9a5e3dull},
      {"powerup_20", 0xb02c74eed8059077ull},
      {"powerup_21", 0x678575fdfac4a24cull},
      {"powerup_22", 0xe0ff5e8e13ba1740ull},
      {"powerup_23", 0x8cdd4236721cec7full},
      {"powerup_24", 0xe5266580f04c5a6eull},
      {"powerup_25", 0x77f40ff54a60eaf2ull},
      {"powerup_26", 0x9f9fbd03022e27a6ull},
      {"powerup_27", 0xbd0aefefaba7078full},
      {"powerup_28", 0xb4d2d1e481199f14ull},
      {"powerup_29", 0x416ce09647e6efe5ull},
      {"powerup_30", 0x856f1edf4d7876e7ull},
      {"powerup_31", 0xa506e1c6266493e7ull},
      {"powerup_32", 0x610fa7d28e0182b6ull},
      {"rounded_330x125_r18", 0x70e33f4a3badccfeull},
      {"rounded_60x60_r24_lip", 0xefb0feef8bcc45a7ull},
      {"rounded_280x45_r15", 0x46fb8c09f062aa13ull},
      {"rounded_300x85_r24_lip", 0x6d3e9d9ea438d0dcull},
      {"rounded_165x70_r24_lip", 0x558490073931d182ull},
      {"rounded_180x60_r24_lip", 0xe5ed3ee2dd898f7aull},
      {"rounded_500x280_r18", 0xaabb56b2f763d8bbull},
      {"rounded_200x65_r24_lip", 0x63c37a0e692e366cull},
      {"rounded_450x240_r18", 0x337eb7575c230131ull},
      {"rounded_170x60_r24_lip", 0xc367545478ea78fbull},
      {"rounded_560x400_r18", 0x98f5cc939b1051adull},
      {"rounded_160x60_r24_lip", 0xa7051965f4150d5eull},
      {"rounded_160x55_r22_lip", 0x03ab59bbb696a6dbull},
      {"rounded_240x55_r22_lip", 0xcd5660e8e1f7efa8ull},
      {"rounded_240x60_r24_lip", 0xf4b67b48cbfceec5ull},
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

// The menu's buttons and the reward icons come from the book; a button size it lacks is still
// painted, with the same painter.
TEST(PaintedBook, MenuButtonsAndIconsAreTheBookPictures) {
  const auto button = tb::content::RoundedSprite(engine::Vec2(660, 250), 36, false);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->texture->name(), "rounded_330x125_r18");
  const std::vector<uint8_t>& px = button->texture->pixels();
  EXPECT_EQ(engine::pixelfile::Hash(px.data(), px.size()), 0x70e33f4a3badccfeull);

  const auto odd = tb::content::RoundedSprite(engine::Vec2(662, 250), 36, false);
  EXPECT_EQ(odd->texture->name(), "Rounded");
  EXPECT_EQ(odd->texture->width(), 331);
  // Its corner pixel is outside the rounded edge, its middle opaque white.
  const std::vector<uint8_t>& o = odd->texture->pixels();
  EXPECT_EQ(o[3], 0);
  const size_t mid = (static_cast<size_t>(62) * 331 + 165) * 4;
  EXPECT_EQ(o[mid], 255);
  EXPECT_EQ(o[mid + 3], 255);

  const auto& icons = art::RewardSprites::Get();
  ASSERT_EQ(icons.Powerups.size(), 32u);
  EXPECT_EQ(icons.Powerups[16]->texture->name(), "powerup_17");
  EXPECT_EQ(icons.Coin->texture->name(), "coin_icon");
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
