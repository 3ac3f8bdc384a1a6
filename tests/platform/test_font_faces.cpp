// The UI fonts read ahead of the renderer (on another thread while the window opens).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontFace.h"
#include "platform/gl/FontLibrary.h"

using engine::gl::FontFace;
using engine::gl::FontFaces;

namespace font_faces_test {

std::string InstalledRegular() { return FontFace::FindFontFile("DejaVu Sans", false); }

std::filesystem::path Scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("tb-font-faces-" + std::to_string(::getpid()) + "-" + name);
}

}  // namespace font_faces_test

TEST(FontFaces, ReadsTheFontAndFallsBackToItForBold) {
  const std::string regular = font_faces_test::InstalledRegular();
  if (regular.empty()) GTEST_SKIP() << "fontconfig knows no DejaVu Sans here";
  FontFaces faces = FontFaces::Load(regular, "/no/such/bold.ttf");
  ASSERT_NE(faces.regular, nullptr) << faces.error;
  EXPECT_EQ(faces.bold, faces.regular);
  EXPECT_TRUE(faces.error.empty());
  // The whole file is in memory: a glyph from near the font's end (ÿ) bakes with ink.
  const auto atlas = faces.regular->Bake(32);
  ASSERT_NE(atlas, nullptr);
  ASSERT_TRUE(atlas->Has(U'\u00ff'));
  const auto& glyph = atlas->Glyph(U'\u00ff');
  EXPECT_GT(glyph.x1 - glyph.x0, 4.0f);
  EXPECT_GT(glyph.y1 - glyph.y0, 10.0f);
  engine::gl::FontLibrary library{std::move(faces)};
  EXPECT_TRUE(library.available());
}

TEST(FontFaces, SaysWhyThereIsNoFont) {
  const FontFaces missing = FontFaces::Load("/no/such/regular.ttf", "/no/such/bold.ttf");
  EXPECT_EQ(missing.regular, nullptr);
  EXPECT_EQ(missing.error, "cannot open font file /no/such/regular.ttf");

  const auto text = font_faces_test::Scratch("text.ttf");
  std::ofstream(text) << "not a font at all, only words";
  const FontFaces notFont = FontFaces::Load(text.string(), text.string());
  EXPECT_EQ(notFont.regular, nullptr);
  EXPECT_EQ(notFont.error, "not a usable TrueType font: " + text.string());
  std::filesystem::remove(text);

  const auto empty = font_faces_test::Scratch("empty.ttf");
  std::ofstream(empty).flush();
  EXPECT_EQ(FontFaces::Load(empty.string(), empty.string()).regular, nullptr);
  std::filesystem::remove(empty);
}

TEST(FontFaces, TextSizesFileKeepsWhatItCanRead) {
  using engine::gl::TextSize;
  EXPECT_EQ(engine::gl::FormatTextSizes({{true, 92}, {false, 27}}), "bold 92\nregular 27\n");
  const std::string text =
      "bold 92\n"
      "regular 27\n"
      "regular 27\n"  // a repeat
      "italic 12\n"   // no such weight
      "regular\n"     // no size
      "regular 3\n"   // below the smallest size
      "bold 257\n"    // above the largest
      "bold 18x\n"    // not a number
      "bold -5\n"
      "\n"
      "regular 256";  // the largest, without a final newline
  const std::vector<TextSize> want{{true, 92}, {false, 27}, {false, 256}};
  EXPECT_EQ(engine::gl::ParseTextSizes(text), want);
  std::string many;
  for (int i = 0; i < 100; ++i) many += "regular " + std::to_string(4 + i) + "\n";
  EXPECT_EQ(engine::gl::ParseTextSizes(many).size(), engine::gl::FontLibrary::kMaxAtlases);
  EXPECT_TRUE(engine::gl::ParseTextSizes("").empty());
}

// The file kept between starts may be anything by the next start; the start goes on without it.
TEST(FontFaces, TextSizesFileThatIsNoneIsReadAsNoSizes) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tb-text-sizes-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "a directory");
  const auto file = dir / "text-sizes-menu.txt";
  std::ofstream(file) << "bold 92\nregular 27\n";
  EXPECT_EQ(engine::gl::ReadTextSizesFile(file),
            (std::vector<engine::gl::TextSize>{{true, 92}, {false, 27}}));
  std::filesystem::resize_file(file, 40ull << 30);  // sparse: claims 40 GiB
  EXPECT_TRUE(engine::gl::ReadTextSizesFile(file).empty());
  std::filesystem::remove(file);
  std::filesystem::create_symlink("/dev/zero", file);
  EXPECT_TRUE(engine::gl::ReadTextSizesFile(file).empty());
  EXPECT_TRUE(engine::gl::ReadTextSizesFile(dir / "a directory").empty());
  EXPECT_TRUE(engine::gl::ReadTextSizesFile(dir / "missing.txt").empty());
  std::filesystem::remove_all(dir);
}

TEST(FontFaces, SizesBakedAheadAreTheLibrarysOwn) {
  const std::string regular = font_faces_test::InstalledRegular();
  if (regular.empty()) GTEST_SKIP() << "fontconfig knows no DejaVu Sans here";
  FontFaces faces = FontFaces::Load(regular, regular);
  // A repeat, an impossible size and the sizes that hold only their texts' letters are skipped.
  faces.BakeSizes({{false, 27},
                   {true, 40},
                   {false, 27},
                   {false, 1000},
                   {true, engine::gl::FontLibrary::kFullSetMaxPixelSize + 1},
                   {true, engine::gl::FontLibrary::kMaxPixelSize}});
  ASSERT_EQ(faces.baked.size(), 2u);
  const engine::gl::FontAtlas* ahead27 = faces.baked[0].second.get();
  engine::gl::FontLibrary library{std::move(faces)};
  EXPECT_EQ(library.atlasCount(), 2u);
  const std::vector<engine::gl::TextSize> sizes{{false, 27}, {true, 40}};
  EXPECT_EQ(library.BakedSizes(), sizes);
  // Asked for, the size baked ahead is handed out as it is: nothing is baked again.
  EXPECT_EQ(library.Get(false, 27), ahead27);
  EXPECT_EQ(library.atlasCount(), 2u);
  EXPECT_EQ(library.Get(false, 27)->pixelSize(), 27);
}

using engine::gl::FontAtlas;
using engine::gl::FontLibrary;

namespace font_faces_test {

// One frame of a text drawn at `pixelSize`, as the passes ask for it.
const FontAtlas* DrawFrame(FontLibrary& library, std::string_view text, int pixelSize) {
  library.BeginFrame();
  const FontLibrary::RimWish wish{10.0f, 220.0f, text};
  return library.Get(true, pixelSize, &wish);
}

bool Holds(const FontAtlas& atlas, std::u32string_view letters) {
  for (const char32_t c : letters) {
    if (!atlas.Has(c)) return false;
  }
  return true;
}

}  // namespace font_faces_test

// A big message that pops (its size changing every frame) is drawn from an atlas already baked;
// big sizes hold the texts' letters only, and the next pop of the same text bakes nothing.
TEST(FontLibraryBigSizes, APopIsDrawnFromAtlasesAlreadyBaked) {
  const std::string regular = font_faces_test::InstalledRegular();
  if (regular.empty()) GTEST_SKIP() << "fontconfig knows no DejaVu Sans here";
  FontLibrary library{FontFaces::Load(regular, FontFace::FindFontFile("DejaVu Sans", true))};
  ASSERT_TRUE(library.available());
  using font_faces_test::DrawFrame;
  // The sizes READY passes through as it grows from 1.07 to twice its size (capped at 256).
  const int pop[] = {236, 248, 256, 256, 256};
  for (const int size : pop) ASSERT_NE(DrawFrame(library, "READY", size), nullptr);
  const size_t afterFirstPop = library.atlasCount();
  EXPECT_LE(afterFirstPop, 2u);
  for (const auto& s : library.BakedSizes()) {
    EXPECT_TRUE(s.bold);
    EXPECT_GT(s.pixelSize, FontLibrary::kFullSetMaxPixelSize);
  }
  // Hidden for a while, then popped again: nothing new is baked, each frame is drawn from an
  // atlas holding every letter, no smaller than the size asked.
  for (int i = 0; i < 30; ++i) library.BeginFrame();
  const auto sizesBefore = library.BakedSizes();
  const int again[] = {236, 240, 244, 248, 252, 256, 256};
  for (const int size : again) {
    const FontAtlas* atlas = DrawFrame(library, "READY", size);
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(font_faces_test::Holds(*atlas, U"READY")) << size;
    EXPECT_GE(atlas->pixelSize(), size);
  }
  EXPECT_EQ(library.atlasCount(), afterFirstPop);
  EXPECT_EQ(library.BakedSizes(), sizesBefore);
  // A big atlas is no full set: a letter no text asked for is not in it.
  const FontAtlas* cap = DrawFrame(library, "READY", 256);
  EXPECT_TRUE(cap->partial());
  EXPECT_FALSE(cap->Has(U'Z'));
}

TEST(FontLibraryBigSizes, ATextAtRestGetsItsOwnSize) {
  const std::string regular = font_faces_test::InstalledRegular();
  if (regular.empty()) GTEST_SKIP() << "fontconfig knows no DejaVu Sans here";
  FontLibrary library{FontFaces::Load(regular, FontFace::FindFontFile("DejaVu Sans", true))};
  using font_faces_test::DrawFrame;
  // First seen: its own size at once (a still text is never drawn scaled).
  EXPECT_EQ(DrawFrame(library, "GO!", 200)->pixelSize(), 200);
  // Changing size: drawn from a larger atlas while it changes...
  EXPECT_EQ(DrawFrame(library, "GO!", 212)->pixelSize(), 256);
  EXPECT_EQ(DrawFrame(library, "GO!", 180)->pixelSize(), 200);
  // ...and at its own size once it holds one for two frames.
  EXPECT_EQ(DrawFrame(library, "GO!", 180)->pixelSize(), 180);
  EXPECT_EQ(DrawFrame(library, "GO!", 180)->pixelSize(), 180);

  // Below the big sizes the whole set is baked, and a size change is drawn from one the same.
  const FontAtlas* first = DrawFrame(library, "+5 XP", 112);
  ASSERT_EQ(first->pixelSize(), 112);
  EXPECT_FALSE(first->partial());
  EXPECT_EQ(DrawFrame(library, "+5 XP", 104), first);
  const FontAtlas* own = DrawFrame(library, "+5 XP", 104);
  EXPECT_EQ(own->pixelSize(), 104);
  EXPECT_FALSE(own->partial());
  // The nearest larger one, not the big atlases of GO!.s letters.
  EXPECT_EQ(DrawFrame(library, "+5 XP", 100)->pixelSize(), 104);
}

TEST(FontLibraryBigSizes, TextsSharingASizeKeepEachOthersLetters) {
  const std::string regular = font_faces_test::InstalledRegular();
  if (regular.empty()) GTEST_SKIP() << "fontconfig knows no DejaVu Sans here";
  FontLibrary library{FontFaces::Load(regular, FontFace::FindFontFile("DejaVu Sans", true))};
  library.BeginFrame();
  const FontLibrary::RimWish ready{0, 220, "READY"}, go{0, 220, "GO!"};
  library.Get(true, 200, &ready);
  const FontAtlas* both = library.Get(true, 200, &go);
  ASSERT_NE(both, nullptr);
  EXPECT_TRUE(font_faces_test::Holds(*both, U"READYGO!"));
  EXPECT_EQ(library.atlasCount(), 1u);
  // Next frame both find it as it is.
  library.BeginFrame();
  EXPECT_EQ(library.Get(true, 200, &ready), both);
  EXPECT_EQ(library.Get(true, 200, &go), both);
  // A letter the font lacks draws as '?' and does not bake the size again each frame.
  const FontLibrary::RimWish odd{0, 220, "A\xe4\xb8\x80"};  // U+4E00
  const FontAtlas* withOdd = library.Get(true, 200, &odd);
  library.BeginFrame();
  EXPECT_EQ(library.Get(true, 200, &odd), withOdd);
  EXPECT_FALSE(withOdd->Has(U'\u4e00'));
  // Small sizes still hold the whole set.
  const FontAtlas* small = library.Get(true, 24, &ready);
  ASSERT_NE(small, nullptr);
  EXPECT_FALSE(small->partial());
  EXPECT_TRUE(small->Has(U'Z'));
}

// READY and GO! baked ahead of their pops: every frame of a pop, the first included, is drawn
// from what was baked, and their outlines' rims are made already.
TEST(FontLibraryBigSizes, APopBakedAheadBakesNothingFromItsFirstFrame) {
  const std::string regular = font_faces_test::InstalledRegular();
  if (regular.empty()) GTEST_SKIP() << "fontconfig knows no DejaVu Sans here";
  FontLibrary library{FontFaces::Load(regular, FontFace::FindFontFile("DejaVu Sans", true))};
  library.BeginFrame();
  const FontLibrary::RimWish ready{10.0f, 220.0f, "READY"}, go{10.0f, 220.0f, "GO!"};
  const FontLibrary::Ahead ahead[] = {
      {true, 228, ready}, {true, 256, ready}, {true, 228, go}, {true, 256, go}};
  std::vector<FontLibrary::AheadBaked> baked;
  library.BakeAhead(ahead, baked);
  // One atlas a size, holding both texts' letters.
  EXPECT_EQ(library.atlasCount(), 2u);
  ASSERT_EQ(baked.size(), 4u);
  for (size_t i = 0; i < baked.size(); ++i) {
    ASSERT_NE(baked[i].atlas, nullptr);
    EXPECT_EQ(baked[i].atlas->pixelSize(), ahead[i].pixelSize);
    EXPECT_TRUE(baked[i].atlas->partial());
    EXPECT_TRUE(font_faces_test::Holds(*baked[i].atlas, U"READYGO!"));
    ASSERT_NE(baked[i].rims, nullptr);
  }
  // A 10 unit outline of a 220 text is 10.4 px at 228 and 11.6 px at 256.
  EXPECT_EQ(baked[0].rims->radius(), 10);
  EXPECT_EQ(baked[1].rims->radius(), 12);
  for (const auto& b : baked) {
    int y0 = 0, y1 = 0;
    b.rims->TakeChangedRows(y0, y1);  // what the upload takes
  }
  // Every letter's rim is there: asking for them makes no new rows.
  for (const auto& b : baked) {
    for (const char32_t c : std::u32string_view(U"READYGO!")) b.rims->Glyph(b.atlas->Glyph(c));
    int y0 = 0, y1 = 0;
    EXPECT_FALSE(b.rims->TakeChangedRows(y0, y1));
  }
  using font_faces_test::DrawFrame;
  // The pop's sizes: its first frame at its own, the growth from the largest, settled at 256.
  const int pop[] = {228, 236, 244, 252, 256, 256};
  for (const std::string_view text : {std::string_view("READY"), std::string_view("GO!")}) {
    for (int i = 0; i < 30; ++i) library.BeginFrame();  // a new text each time
    for (const int size : pop) {
      const FontAtlas* atlas = DrawFrame(library, text, size);
      ASSERT_NE(atlas, nullptr);
      EXPECT_EQ(atlas->pixelSize(), size == 228 ? 228 : 256) << text << " " << size;
    }
  }
  EXPECT_EQ(library.atlasCount(), 2u);

  // A small size is a whole set, baked ahead too (READY at 800 x 600 starts at 96): its first
  // frame finds it and bakes nothing; a size baked whole already is kept as it is.
  const FontLibrary::Ahead small[] = {{true, 96, ready}, {true, 96, go}, {false, 96, go}};
  library.BakeAhead(small, baked);
  EXPECT_EQ(library.atlasCount(), 4u);
  ASSERT_EQ(baked.size(), 3u);
  for (size_t i = 0; i < baked.size(); ++i) {
    ASSERT_NE(baked[i].atlas, nullptr);
    EXPECT_EQ(baked[i].atlas->pixelSize(), 96);
    EXPECT_FALSE(baked[i].atlas->partial());
    EXPECT_TRUE(baked[i].atlas->Has(U'Z'));
    EXPECT_NE(baked[i].rims, nullptr);
  }
  EXPECT_EQ(baked[0].atlas, baked[1].atlas);
  EXPECT_NE(baked[0].atlas, baked[2].atlas);
  const auto sizes = library.BakedSizes();
  for (int i = 0; i < 30; ++i) library.BeginFrame();
  EXPECT_EQ(DrawFrame(library, "READY", 96), baked[0].atlas);
  library.BakeAhead(small, baked);
  EXPECT_EQ(library.BakedSizes(), sizes);
}
