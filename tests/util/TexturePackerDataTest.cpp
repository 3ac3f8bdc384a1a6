/*
 * Checks the reader of sprite sheet text, where a line holds a name and a rectangle separated by
 * semicolons. Parse turns text into sprites or into an error with a line number; LoadText and Load
 * put that result into a sheet object, which keeps its old sprites when a load fails. Lookups then
 * go by name. The final test reads the generated number sheets and holds their rectangles against
 * the size of the matching PNG.
 */
#include "util/TexturePackerData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "PngSize.h"
#include "engine/Log.h"

namespace tb {
namespace {

TEST(TexturePackerData, ReadsSpritesInFileOrderAndSkipsCommentsAndBlankLines) {
  const std::string text =
      "# sheet: numbers.png\n"
      "\n"
      "coin;10;20;30;40;0.5;0.5\n"
      "  indented;1;2;3;4\n"
      "\tstar;1;2;3;4\n"
      "star; 5 ;6\t; 7;8 \r\n"
      "#coin;0;0;0;0\n"
      "coin;100;200;16;16";
  const auto r = TexturePackerData::Parse(text);
  ASSERT_TRUE(r.ok()) << r.Error;
  // The two indented lines yield no sprite, just like the # lines. The first coin's two extra
  // fields are ignored.
  ASSERT_EQ(r.Sprites.size(), 3u);
  EXPECT_EQ(r.Sprites[0].Name, "coin");
  EXPECT_EQ(r.Sprites[0].Rect, (engine::Rect{10, 20, 30, 40}));
  EXPECT_EQ(r.Sprites[1].Name, "star");
  // Spaces and tabs around a number and the trailing carriage return are trimmed.
  EXPECT_EQ(r.Sprites[1].Rect, (engine::Rect{5, 6, 7, 8}));
  // A repeated name is kept as its own sprite, and the last line counts without a newline.
  EXPECT_EQ(r.Sprites[2].Name, "coin");
  EXPECT_EQ(r.Sprites[2].Rect, (engine::Rect{100, 200, 16, 16}));
}

TEST(TexturePackerData, FindTakesTheFirstSpriteOfAName) {
  TexturePackerData sheet;
  ASSERT_TRUE(sheet.LoadText("a;0;0;1;1\nb;1;0;1;1\na;2;0;1;1\n", "test"));
  EXPECT_EQ(sheet.FindIndexOf("a"), 0);
  EXPECT_EQ(sheet.FindIndexOf("b"), 1);
  EXPECT_EQ(sheet.FindIndexOf("c"), -1);
  ASSERT_TRUE(sheet.Find("a").has_value());
  // The second "a" has x = 2, so 0 shows that the first one won.
  EXPECT_EQ(sheet.Find("a")->Rect.x, 0.0f);
  EXPECT_FALSE(sheet.Find("c").has_value());
  EXPECT_FALSE(sheet.Find("").has_value());
}

// The line is counted from 1 and includes blank and comment lines; the fragment need only occur
// somewhere in the error message.
struct BadCase {
  const char* text;
  int line;
  const char* fragment;
};

TEST(TexturePackerData, FormatErrorsNameTheirLineAndKeepTheOldSprites) {
  // Field numbers count from the name as 0, so "coin;1;2;3;" fails at an empty field 4. Values
  // must be plain whole numbers: a fraction, a plus sign, trailing letters or a number as large as
  // 99999999999 is refused.
  const BadCase cases[] = {
      {"coin;1;2;3\n", 1, "expected 5 fields"},
      {"# header\n\nstar;1;2;3;4\nbad line without fields\n", 4, "found 1"},
      {"coin;1;2;3;", 1, "field 4 (height)"},
      {"coin;x;2;3;4\n", 1, "field 1 (x)"},
      {"ok;1;2;3;4\ncoin;1;2.5;3;4\n", 2, "field 2 (y)"},
      {"coin;1;2;+3;4\n", 1, "field 3 (width)"},
      {"coin;1;2;3;4px\n", 1, "field 4 (height)"},
      {"coin;1;2;99999999999;4\n", 1, "field 3 (width)"},
      {"coin;1; ;3;4\n", 1, "field 2 (y)"},
      {"a;1;2;3;4\r\nb;1;2\r\n", 2, "expected 5 fields"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = TexturePackerData::Parse(c.text);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.Line, c.line);
    EXPECT_NE(r.Error.find(c.fragment), std::string::npos) << r.Error;
    // One bad line discards the good lines before it too.
    EXPECT_TRUE(r.Sprites.empty());

    TexturePackerData sheet;
    // A good load comes first so that the failing one has sprites it could lose.
    ASSERT_TRUE(sheet.LoadText("keep;1;2;3;4\n", "good"));
    engine::ScopedLogCapture log;
    EXPECT_FALSE(sheet.LoadText(c.text, "BingoNumbersDetails"));
    ASSERT_EQ(sheet.Sprites().size(), 1u);
    EXPECT_EQ(sheet.Sprites()[0].Name, "keep");
    EXPECT_EQ(sheet.LastErrorLine(), c.line);
    const std::string where = "BingoNumbersDetails:" + std::to_string(c.line) + ":";
    EXPECT_NE(sheet.LastError().find(where), std::string::npos) << sheet.LastError();
    EXPECT_TRUE(log.Contains(where));
  }
}

TEST(TexturePackerData, EmptyTextHasNoSprites) {
  // Text without sprites is a valid, empty sheet, not an error.
  for (const char* text : {"", "\n\n", "# only a comment\n"}) {
    const auto r = TexturePackerData::Parse(text);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.Sprites.empty());
  }
}

TEST(TexturePackerData, LoadReadsAResourceFileAndRefusesMissingOnesAndPaths) {
  const auto dir = std::filesystem::temp_directory_path() / "tb_tpd_test";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "Sheet.txt") << "first;0;0;8;8\nsecond;8;0;8;8\n"; }
  // The stream above is a temporary, so the file is flushed and closed before Load reads it.
  TexturePackerData sheet;
  ASSERT_TRUE(sheet.Load("Sheet", dir)) << sheet.LastError();
  EXPECT_EQ(sheet.Sprites().size(), 2u);

  engine::ScopedLogCapture log;
  EXPECT_FALSE(sheet.Load("Missing", dir));
  EXPECT_EQ(sheet.Sprites().size(), 2u);
  EXPECT_NE(sheet.LastError().find("Missing.txt"), std::string::npos);
  // A name must be a bare file name: empty names, separators and ".." are refused.
  for (const char* name : {"", "../Sheet", "a/b", ".."}) {
    EXPECT_FALSE(sheet.Load(name, dir)) << name;
  }
  EXPECT_EQ(sheet.Sprites().size(), 2u);
  std::filesystem::remove_all(dir);
}

TEST(TexturePackerData, GeneratedNumberSheetsHoldTheNumbersInOrderAndTheDecals) {
  const char* const decals[] = {
      "----",         "00_UIDecalBonus", "00_UIDecalCoin", "00_UIDecalChest", "00_UIDecalStar",
      "BonusLetterB", "BonusLetterI",    "BonusLetterN",   "BonusLetterG",    "BonusLetterO"};
  for (const char* name : {"BingoNumbersDetails", "FireBingoNumbersDetails"}) {
    SCOPED_TRACE(name);
    TexturePackerData sheet;
    ASSERT_TRUE(sheet.Load(name)) << sheet.LastError();
    const int first = sheet.FindIndexOf("Lvl01Digit_01");
    // A result of -1 would turn into a huge index once cast to size_t, so the test stops here.
    ASSERT_GE(first, 0);
    // The loop below reaches index first + 74, which needs at least first + 75 sprites.
    ASSERT_GE(sheet.Sprites().size(), static_cast<size_t>(first + 75));
    for (int n = 1; n <= 75; ++n) {
      char expected[32];
      std::snprintf(expected, sizeof expected, "Lvl01Digit_%02d", n);
      EXPECT_EQ(sheet.Sprites()[static_cast<size_t>(first + n - 1)].Name, expected);
    }
    for (const char* decal : decals) EXPECT_GE(sheet.FindIndexOf(decal), 0) << decal;

    int w = 0, h = 0;
    ASSERT_TRUE(test::PngSize(
        TexturePackerData::DefaultContentDirectory() / (std::string(name) + ".png"), w, h));
    for (const TPSprite& s : sheet.Sprites()) {
      EXPECT_GT(s.Rect.width, 0.0f) << s.Name;
      EXPECT_GT(s.Rect.height, 0.0f) << s.Name;
      EXPECT_GE(s.Rect.x, 0.0f) << s.Name;
      EXPECT_GE(s.Rect.y, 0.0f) << s.Name;
      // The right and bottom edges are exclusive, so a tile may end exactly at the picture's width
      // or height.
      EXPECT_LE(s.Rect.x + s.Rect.width, static_cast<float>(w)) << s.Name;
      EXPECT_LE(s.Rect.y + s.Rect.height, static_cast<float>(h)) << s.Name;
    }
  }
}

}  // namespace
}  // namespace tb
