// Text layout without a GPU: decoding, line breaking, alignment, spacing; and the font atlases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontLibrary.h"
#include "platform/gl/TextLayout.h"
#include "platform/gl/TextQuads.h"

using namespace engine::gl;

namespace {

// Every character 10 wide, ascent 8, descent -2, gap 2 (line height 12); "AV" kerns by -3.
class FixedMetrics : public GlyphMetricsSource {
 public:
  float Advance(char32_t) const override { return 10; }
  float Kerning(char32_t a, char32_t b) const override {
    return (a == U'A' && b == U'V') ? -3.0f : 0.0f;
  }
  float ascent() const override { return 8; }
  float descent() const override { return -2; }
  float lineGap() const override { return 2; }
};

std::vector<std::u32string> LineTexts(const TextLayout& layout, const std::string& utf8) {
  std::vector<char32_t> cps;
  DecodeUtf8(utf8, cps);
  std::vector<std::u32string> out;
  for (const auto& line : layout.lines()) {
    out.emplace_back(cps.begin() + line.first, cps.begin() + line.end);
  }
  return out;
}

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
  struct Case {
    std::string in;
    std::u32string want;
  };
  const Case cases[] = {
      {"abc", U"abc"},
      {"caf\xC3\xA9 \xE2\x82\xAC", U"caf\u00E9 \u20AC"},
      {"\xF0\x9F\x8E\xB1", U"\U0001F3B1"},
      {"a\r\nb\rc\td", U"a\nb\nc d"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},  // overlong lead byte, lone continuation
      {"x\xE2\x82", U"x\uFFFD"},      // truncated at the end
      {"\xE2\x82z", U"\uFFFDz"},      // truncated before an ASCII byte
      {"\xED\xA0\x80", U"\uFFFD"},    // surrogate
      {"\xE0\x80\x80", U"\uFFFD"},    // overlong three-byte form
  };
  std::vector<char32_t> out;
  for (const Case& c : cases) {
    DecodeUtf8(c.in, out);
    EXPECT_EQ(std::u32string(out.begin(), out.end()), c.want) << c.in;
  }
}

TEST(TextLayout, BreaksLinesAtSpacesNewlinesAndInsideLongWords) {
  struct Case {
    std::string text;
    float width;
    bool wrap;
    std::vector<std::u32string> lines;
  };
  const Case cases[] = {
      {"aaa bbb ccc", 75, true, {U"aaa bbb", U"ccc"}},
      {"aaa bbb ccc", 65, true, {U"aaa", U"bbb", U"ccc"}},
      {"aaa bbb ccc", 65, false, {U"aaa bbb ccc"}},
      {"abcdefghij", 35, true, {U"abc", U"def", U"ghi", U"j"}},
      {"a\n\nb", 100, true, {U"a", U"", U"b"}},
      {"ab\n", 100, true, {U"ab", U""}},
      {"aaa    bbb", 45, true, {U"aaa", U"bbb"}},  // the spaces at the break vanish
      {"", 100, true, {U""}},
      {"a\u00A0b c", 35, true, {U"a\u00A0b", U"c"}},  // no-break space holds a word together
  };
  FixedMetrics font;
  TextLayout layout;
  for (const Case& c : cases) {
    TextLayoutParams params;
    params.width = c.width;
    params.height = 100;
    params.wrap = c.wrap;
    layout.Layout(c.text, font, params);
    EXPECT_EQ(LineTexts(layout, c.text), c.lines) << c.text << " in " << c.width;
  }
}

TEST(TextLayout, AlignsNineWaysWithLineSpacing) {
  FixedMetrics font;
  TextLayout layout;
  struct Case {
    HorizontalAlign h;
    VerticalAlign v;
    float spacing;
    float firstX, firstBaseline, secondBaseline;
  };
  // Two lines "abc" (30) and "de" (20) in a 100 x 100 box; line height 12 x spacing.
  const Case cases[] = {
      {HorizontalAlign::Left, VerticalAlign::Top, 1, 0, 92, 80},
      {HorizontalAlign::Center, VerticalAlign::Top, 1, 35, 92, 80},
      {HorizontalAlign::Right, VerticalAlign::Top, 1, 70, 92, 80},
      // Block height 10 + 12 = 22, centred: top at 61.
      {HorizontalAlign::Left, VerticalAlign::Middle, 1, 0, 53, 41},
      {HorizontalAlign::Left, VerticalAlign::Bottom, 1, 0, 14, 2},
      {HorizontalAlign::Left, VerticalAlign::Top, 1.5f, 0, 92, 74},
      {HorizontalAlign::Left, VerticalAlign::Bottom, 1.5f, 0, 20, 2},
  };
  for (const Case& c : cases) {
    TextLayoutParams params;
    params.width = 100;
    params.height = 100;
    params.horizontal = c.h;
    params.vertical = c.v;
    params.lineSpacing = c.spacing;
    layout.Layout("abc\nde", font, params);
    ASSERT_EQ(layout.glyphs().size(), 5u);
    EXPECT_FLOAT_EQ(layout.glyphs()[0].x, c.firstX);
    EXPECT_FLOAT_EQ(layout.glyphs()[0].baseline, c.firstBaseline);
    EXPECT_FLOAT_EQ(layout.glyphs()[3].baseline, c.secondBaseline);
    // The second line is aligned on its own width.
    const float secondX = c.h == HorizontalAlign::Left     ? 0
                          : c.h == HorizontalAlign::Center ? 40
                                                           : 80;
    EXPECT_FLOAT_EQ(layout.glyphs()[3].x, secondX);
  }
  EXPECT_FLOAT_EQ(layout.width(), 30);
}

TEST(TextLayout, KerningAndSpacesMoveThePenButDrawNothing) {
  FixedMetrics font;
  TextLayout layout;
  TextLayoutParams params;
  params.width = 200;
  params.height = 20;
  layout.Layout("AV A", font, params);
  ASSERT_EQ(layout.glyphs().size(), 3u);
  EXPECT_FLOAT_EQ(layout.glyphs()[1].x, 7);
  EXPECT_FLOAT_EQ(layout.glyphs()[2].x, 27);
  EXPECT_FLOAT_EQ(layout.lines()[0].width, 37);
  // Trailing spaces do not count for alignment.
  params.horizontal = HorizontalAlign::Right;
  layout.Layout("ab  ", font, params);
  EXPECT_FLOAT_EQ(layout.glyphs()[0].x, 180);
}

TEST(FontLibrary, BakesDejaVuPerSizeAndKeepsAtlasesByFontAndSize) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << "DejaVu Sans not found: " << fonts.error();
  const FontAtlas* regular = fonts.Get(false, 32);
  ASSERT_NE(regular, nullptr);
  EXPECT_EQ(fonts.Get(false, 32), regular);
  const FontAtlas* bold = fonts.Get(true, 32);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(bold, regular);
  EXPECT_EQ(regular->pixelSize(), 32);
  // A 32 px em: capitals about 23 px tall, ascent + descent about 37 px.
  const BakedGlyph& h = regular->Glyph(U'H');
  EXPECT_NEAR(h.y1 - h.y0, 23, 2);
  EXPECT_NEAR(regular->ascent() - regular->descent(), 37, 2);
  EXPECT_GT(bold->Advance(U'H'), regular->Advance(U'H'));
  EXPECT_TRUE(regular->Has(U'\u00E9'));
  EXPECT_TRUE(regular->Has(U'\u20AC'));
  // Characters outside the set draw as '?'.
  EXPECT_FLOAT_EQ(regular->Advance(U'\u4E00'), regular->Advance(U'?'));
  EXPECT_LT(regular->Kerning(U'A', U'V'), 0.0f);
  // The glyph's box holds ink in the bitmap.
  int ink = 0;
  for (uint8_t v : regular->bitmap()) ink += v > 128;
  EXPECT_GT(ink, 2000);

  // A zooming text asks for many sizes; old atlases go, the ones in use this frame stay.
  const FontAtlas* inUse = fonts.Get(false, 20);
  for (int size = 40; size < 40 + static_cast<int>(FontLibrary::kMaxAtlases) + 10; ++size) {
    fonts.BeginFrame();
    ASSERT_NE(fonts.Get(false, 20), nullptr);
    ASSERT_NE(fonts.Get(false, size), nullptr);
  }
  EXPECT_LE(fonts.atlasCount(), FontLibrary::kMaxAtlases);
  EXPECT_EQ(fonts.Get(false, 20), inUse);
  std::vector<uint64_t> evicted;
  fonts.TakeEvicted(evicted);
  EXPECT_FALSE(evicted.empty());
}

TEST(FontLibrary, MissingFontFileIsAnErrorNotACrash) {
  FontLibrary fonts("/nonexistent/font.ttf", "/nonexistent/bold.ttf");
  EXPECT_FALSE(fonts.available());
  EXPECT_FALSE(fonts.error().empty());
  EXPECT_EQ(fonts.Get(false, 20), nullptr);
  FontLibrary damaged(TB_SOURCE_DIR "/CMakeLists.txt", "");
  EXPECT_FALSE(damaged.available());
}

}  // namespace

namespace {

// Big counts and long messages in small HUD boxes: a shrink-to-fit text ends up on one line and
// inside its box, at the size it asked for when it already fits.
TEST(TextFit, ShrinkToFitTextsStayOnOneLineInsideTheirBox) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available());
  TextLayout layout;
  struct Case {
    const char* text;
    float width, height, fontSize;
  };
  const Case cases[] = {{"x900", 120, 60, 44},
                        {"x123456", 120, 60, 44},
                        {"ROUND OVER", 900, 234, 180},
                        {"+1250 COINS", 200, 50, 40},
                        {"BONUS ROUND UNLOCKED!", 900, 117, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::Text text;
    text.text = c.text;
    text.fontSize = c.fontSize;
    text.bold = true;
    text.wrap = false;
    text.shrinkToFit = true;
    for (const float pixelsPerUnit : {0.5f, 0.667f, 1.0f}) {
      const LaidOutText laid = LayOutText(fonts, layout, text, c.width, c.height, pixelsPerUnit);
      ASSERT_NE(laid.atlas, nullptr);
      EXPECT_EQ(layout.lines().size(), 1u);
      EXPECT_LE(layout.width() / laid.k, c.width + 0.5f);
      EXPECT_LE(layout.height() / laid.k, c.height + 0.5f);
    }
  }
  // A text that fits keeps its size: its glyphs are as big as asked.
  engine::Text fits;
  fits.text = "x0";
  fits.fontSize = 44;
  fits.shrinkToFit = true;
  fits.wrap = false;
  const LaidOutText laid = LayOutText(fonts, layout, fits, 190, 64, 1.0f);
  ASSERT_NE(laid.atlas, nullptr);
  EXPECT_NEAR(laid.k, static_cast<float>(laid.atlas->pixelSize()) / 44.0f, 1e-4f);
  // Without shrinking the same big count overflows its box: the case above is not a free pass.
  engine::Text overflow;
  overflow.text = "x123456";
  overflow.fontSize = 44;
  overflow.wrap = false;
  const LaidOutText wide = LayOutText(fonts, layout, overflow, 120, 60, 1.0f);
  ASSERT_NE(wide.atlas, nullptr);
  EXPECT_GT(layout.width() / wide.k, 120.0f);
}

// A size that is not baked yet is drawn from the nearest baked size while a worker bakes it;
// once finished, the exact size is there.
TEST(FontLibrary, BackgroundBakesStandInWithTheNearestSize) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available());
  const FontAtlas* first = fonts.Get(true, 40);
  ASSERT_NE(first, nullptr);
  fonts.SetBackgroundBakes(true);
  const FontAtlas* stand_in = fonts.Get(true, 120);
  ASSERT_NE(stand_in, nullptr);
  EXPECT_EQ(stand_in->pixelSize(), 40);
  fonts.FinishBakes();
  const FontAtlas* exact = fonts.Get(true, 120);
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(exact->pixelSize(), 120);
  // Off again: every size is baked at once.
  fonts.SetBackgroundBakes(false);
  const FontAtlas* now = fonts.Get(true, 72);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->pixelSize(), 72);
}

}  // namespace

namespace {

// A glyph's pixel box in a coverage bitmap, from its atlas coordinates.
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
};
PixelBox BoxOf(const BakedGlyph& g, int width, int height) {
  PixelBox b;
  b.x = static_cast<int>(std::lround(g.u0 * static_cast<float>(width)));
  b.y = static_cast<int>(std::lround(g.v1 * static_cast<float>(height)));
  b.w = static_cast<int>(std::lround(g.u1 * static_cast<float>(width))) - b.x;
  b.h = static_cast<int>(std::lround(g.v0 * static_cast<float>(height))) - b.y;
  return b;
}
// The rim's box of a glyph, read after it is made (making it may grow the rims).
PixelBox RimBox(GlyphRims& rims, const BakedGlyph& face) {
  const BakedGlyph& rim = rims.Glyph(face);
  return BoxOf(rim, rims.width(), rims.height());
}

}  // namespace

TEST(GlyphRims, EachGlyphIsItsCoverageSpreadByADiscOfTheRadius) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << fonts.error();
  const FontAtlas* atlas = fonts.Get(true, 40);
  ASSERT_NE(atlas, nullptr);
  for (const int radius : {1, 3, 6}) {
    GlyphRims& rims = atlas->Rims(radius);
    EXPECT_EQ(rims.radius(), radius);
    const int pad = radius + 1;
    for (const char32_t c : {U'O', U'A', U'g', U'!', U'\u20AC'}) {
      SCOPED_TRACE(std::to_string(radius) + " " + std::to_string(static_cast<int>(c)));
      const BakedGlyph& face = atlas->Glyph(c);
      const BakedGlyph& rim = rims.Glyph(face);
      // The quad: the glyph's box grown by the rim and a clear pixel.
      EXPECT_FLOAT_EQ(rim.x0, face.x0 - pad);
      EXPECT_FLOAT_EQ(rim.x1, face.x1 + pad);
      EXPECT_FLOAT_EQ(rim.y0, face.y0 - pad);
      EXPECT_FLOAT_EQ(rim.y1, face.y1 + pad);
      const PixelBox src = BoxOf(face, atlas->width(), atlas->height());
      const PixelBox dst = BoxOf(rim, rims.width(), rims.height());
      ASSERT_EQ(dst.w, src.w + 2 * pad);
      ASSERT_EQ(dst.h, src.h + 2 * pad);
      auto coverage = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= src.w || y >= src.h) return 0;
        return atlas->bitmap()[static_cast<size_t>(src.y + y) * atlas->width() + src.x + x];
      };
      int mismatches = 0, ink = 0;
      for (int y = 0; y < dst.h; ++y) {
        for (int x = 0; x < dst.w; ++x) {
          // Brute force: the most coverage within the disc (radius r + 1/2 on the lattice).
          int want = 0;
          for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
              if (dx * dx + dy * dy > radius * radius + radius) continue;
              want = std::max(want, coverage(x - pad + dx, y - pad + dy));
            }
          }
          const int got = rims.bitmap()[static_cast<size_t>(dst.y + y) * rims.width() + dst.x + x];
          mismatches += got != want;
          ink += got > 128;
        }
      }
      EXPECT_EQ(mismatches, 0);
      EXPECT_GT(ink, 0);
    }
  }
}

TEST(GlyphRims, MadeOncePerRadiusAndPackedWithoutOverlap) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << fonts.error();
  const FontAtlas* atlas = fonts.Get(false, 24);
  ASSERT_NE(atlas, nullptr);
  GlyphRims& two = atlas->Rims(2);
  EXPECT_EQ(&atlas->Rims(2), &two);
  GlyphRims& five = atlas->Rims(5);
  EXPECT_NE(&five, &two);
  EXPECT_NE(five.serial(), two.serial());
  EXPECT_NE(two.serial(), atlas->serial());
  // Out-of-range radii are clamped, not refused.
  EXPECT_EQ(atlas->Rims(0).radius(), 1);
  EXPECT_EQ(atlas->Rims(1000).radius(), FontAtlas::kMaxRimRadius);
  // Only the glyphs asked for are made, and their rows are reported once for upload.
  int y0 = -1, y1 = -1;
  EXPECT_FALSE(five.TakeChangedRows(y0, y1));
  const PixelBox w = RimBox(five, atlas->Glyph(U'W'));
  ASSERT_TRUE(five.TakeChangedRows(y0, y1));
  EXPECT_LE(y0, w.y);
  EXPECT_GE(y1, w.y + w.h);
  EXPECT_FALSE(five.TakeChangedRows(y0, y1));
  five.Glyph(atlas->Glyph(U'W'));
  EXPECT_FALSE(five.TakeChangedRows(y0, y1)) << "a glyph is made once";
  int ink = 0;
  for (uint8_t v : five.bitmap()) ink += v > 0;
  int inW = 0;
  for (int y = w.y; y < w.y + w.h; ++y) {
    for (int x = w.x; x < w.x + w.w; ++x)
      inW += five.bitmap()[static_cast<size_t>(y) * five.width() + x] > 0;
  }
  EXPECT_GT(inW, 0);
  EXPECT_EQ(ink, inW) << "nothing but the W is made yet";

  std::vector<uint64_t> serials;
  atlas->ForEachRimSerial([&](uint64_t s) { serials.push_back(s); });
  EXPECT_EQ(serials.size(), 4u);

  // Every printable glyph has a box of its own inside the bitmap.
  std::vector<PixelBox> boxes;
  for (char32_t c = 33; c < 127; ++c) {
    const PixelBox b = RimBox(five, atlas->Glyph(c));
    ASSERT_GT(b.w, 0) << static_cast<int>(c);
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.x + b.w, five.width());
    EXPECT_LE(b.y + b.h, five.height());
    for (const PixelBox& o : boxes) {
      const bool apart =
          b.x + b.w <= o.x || o.x + o.w <= b.x || b.y + b.h <= o.y || o.y + o.h <= b.y;
      EXPECT_TRUE(apart) << "glyph " << static_cast<int>(c) << " overlaps another";
    }
    boxes.push_back(b);
  }
  // A glyph without pixels has no rim.
  const BakedGlyph& space = five.Glyph(atlas->Glyph(U' '));
  EXPECT_LE(space.x1, space.x0);
}

TEST(GlyphRims, GrowWithTheGlyphsAskedForAndKeepThoseMadeBefore) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << fonts.error();
  const FontAtlas* atlas = fonts.Get(true, 120);
  ASSERT_NE(atlas, nullptr);
  GlyphRims& rims = atlas->Rims(8);
  // A few letters take a strip of the size of their boxes, not the whole character set's.
  double boxes = 0;
  for (const char32_t c : std::u32string_view(U"READY")) {
    const PixelBox b = RimBox(rims, atlas->Glyph(c));
    boxes += static_cast<double>(b.w) * b.h;
  }
  const PixelBox r = RimBox(rims, atlas->Glyph(U'R'));
  EXPECT_LE(static_cast<double>(rims.width()) * rims.height(), 4 * boxes);
  std::vector<uint8_t> before;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const auto row = rims.bitmap().begin() + static_cast<std::ptrdiff_t>(y) * rims.width();
    before.insert(before.end(), row + r.x, row + r.x + r.w);
  }
  const uint64_t serial = rims.serial();
  const int height = rims.height();
  for (char32_t c = 33; c < 127; ++c) rims.Glyph(atlas->Glyph(c));
  ASSERT_GT(rims.height(), height) << "the rest of the set does not fit the first strip";
  EXPECT_NE(rims.serial(), serial);
  // The outgrown size is handed to the renderer's sweep once; the one in use is kept.
  std::vector<uint64_t> retired;
  fonts.TakeEvicted(retired);
  EXPECT_NE(std::find(retired.begin(), retired.end(), serial), retired.end());
  EXPECT_EQ(std::find(retired.begin(), retired.end(), rims.serial()), retired.end());
  retired.clear();
  fonts.TakeEvicted(retired);
  EXPECT_TRUE(retired.empty());
  // The R made before the growth: the same pixels at the same place, found by its new v's.
  const PixelBox moved = RimBox(rims, atlas->Glyph(U'R'));
  EXPECT_EQ(moved.x, r.x);
  EXPECT_EQ(moved.y, r.y);
  EXPECT_EQ(moved.w, r.w);
  EXPECT_EQ(moved.h, r.h);
  std::vector<uint8_t> after;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const auto row = rims.bitmap().begin() + static_cast<std::ptrdiff_t>(y) * rims.width();
    after.insert(after.end(), row + r.x, row + r.x + r.w);
  }
  EXPECT_EQ(after, before);
}

TEST(GlyphRims, RadiusIsTheOutlineInWholeAtlasPixels) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << fonts.error();
  const FontAtlas* atlas = fonts.Get(false, 24);
  ASSERT_NE(atlas, nullptr);
  struct Case {
    float width, k, alpha;
    int radius;
  };
  const Case cases[] = {
      {3, 1, 1, 3},
      {3, 2.4f, 1, 7},
      {7, 1.5f, 1, 11},
      {3, 0.4f, 1, 1},  // 1.2 rounds down
      {0.1f, 1, 1, 1},  // a hairline still draws
      {0, 1, 1, 0},
      {3, 1, 0, 0},  // no width, or an invisible colour: none
      {200, 1, 1, FontAtlas::kMaxRimRadius},
  };
  for (const Case& c : cases) {
    engine::Text text;
    text.outlineWidth = c.width;
    text.outlineColor = engine::Color(0, 0, 0, c.alpha);
    EXPECT_EQ(RimRadius(LaidOutText{atlas, c.k}, text), c.radius)
        << c.width << " x " << c.k << " alpha " << c.alpha;
  }
  EXPECT_EQ(RimRadius(LaidOutText{nullptr, 1}, engine::Text{}), 0);
}

TEST(GlyphRims, AnOutlinedTextIsItsRimsBandsThatDrawTheFaceToo) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << fonts.error();
  TextLayout layout;
  engine::Text text;
  text.text = "GO! A B";
  text.fontSize = 40;
  text.wrap = false;
  const LaidOutText laid = LayOutText(fonts, layout, text, 400, 60, 1.0f);
  ASSERT_NE(laid.atlas, nullptr);
  const int inked = 5;  // the spaces draw nothing
  auto place = [](float x, float y) { return engine::Vec3(x, y, 0); };
  auto keep = [](engine::Vec3*, float, float) {};
  QuadStream quads;
  const EmittedGlyphs plain = EmitGlyphs(quads, layout, laid, text, place, keep);
  EXPECT_EQ(plain.rims, nullptr);
  EXPECT_EQ(plain.rimQuads, 0);
  EXPECT_EQ(quads.count(), inked);

  quads.Clear();
  text.outlineWidth = 4;
  const EmittedGlyphs outlined = EmitGlyphs(quads, layout, laid, text, place, keep);
  ASSERT_NE(outlined.rims, nullptr);
  EXPECT_EQ(outlined.rims->radius(), 4);
  const GlyphRims& rims = *outlined.rims;
  const FontAtlas& atlas = *laid.atlas;
  // Every band of every inked letter, and nothing else.
  int bands = 0;
  for (const char c : std::string("GO!AB")) {
    const size_t n = rims.Bands(atlas.Glyph(static_cast<char32_t>(c))).size();
    EXPECT_GE(n, 1u) << c;
    EXPECT_LE(n, static_cast<size_t>(GlyphRims::kMaxBands)) << c;
    bands += static_cast<int>(n);
  }
  EXPECT_TRUE(rims.Bands(atlas.Glyph(U' ')).empty());
  EXPECT_EQ(outlined.rimQuads, bands);
  EXPECT_EQ(quads.count(), bands);
  // The faces are in the rims' image, each at its place inside its rim.
  for (const char c : std::string("GO!AB")) {
    SCOPED_TRACE(c);
    const BakedGlyph& face = atlas.Glyph(static_cast<char32_t>(c));
    const PixelBox f = BoxOf(face, atlas.width(), atlas.height());
    const PixelBox r = RimBox(*outlined.rims, face);
    const int pad = rims.radius() + 1;
    ASSERT_EQ(r.w, f.w + 2 * pad);
    for (int y = 0; y < f.h; ++y) {
      const auto from =
          atlas.bitmap().begin() + static_cast<std::ptrdiff_t>(f.y + y) * atlas.width();
      const auto to = rims.faces().begin() +
                      static_cast<std::ptrdiff_t>(r.y + pad + y) * rims.width() + r.x + pad;
      ASSERT_TRUE(std::equal(from + f.x, from + f.x + f.w, to)) << "row " << y;
    }
  }
}

TEST(GlyphRims, ATextWhoseLettersGrowTheRimsDrawsEachRimFromItsOwnPixels) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << fonts.error();
  TextLayout layout;
  engine::Text text;
  text.text = "READYGO!WM";
  text.fontSize = 150;
  text.wrap = false;
  text.outlineWidth = 6;
  const LaidOutText laid = LayOutText(fonts, layout, text, 2000, 200, 1.0f);
  ASSERT_NE(laid.atlas, nullptr);
  auto place = [](float x, float y) { return engine::Vec3(x, y, 0); };
  auto keep = [](engine::Vec3*, float, float) {};
  QuadStream quads;
  const EmittedGlyphs emitted = EmitGlyphs(quads, layout, laid, text, place, keep);
  ASSERT_NE(emitted.rims, nullptr);
  GlyphRims& rims = *emitted.rims;
  const int n = static_cast<int>(text.text.size());
  int row0 = -1;
  bool shelves = false;
  int quad = 0;
  const float w = static_cast<float>(rims.width()), h = static_cast<float>(rims.height());
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const BakedGlyph& face = laid.atlas->Glyph(static_cast<char32_t>(text.text[i]));
    const PixelBox want = RimBox(rims, face);
    if (row0 < 0) row0 = want.y;
    shelves |= want.y != row0;
    // The letter's quads sample its own rim box and reach its inked top and bottom rows.
    const int bands = static_cast<int>(rims.Bands(face).size());
    ASSERT_GE(bands, 1);
    ASSERT_LE(quad + bands, emitted.rimQuads);
    float top = h, bottom = 0;
    for (int b = quad; b < quad + bands; ++b) {
      // Corners bottom-left, top-left, top-right, bottom-right: (u0,v0) (u0,v1) (u1,v1) (u1,v0).
      const engine::Vec2 bl = quads.uv(b, 0), tr = quads.uv(b, 2);
      EXPECT_GE(bl.x * w, want.x - 0.01f);
      EXPECT_LE(tr.x * w, want.x + want.w + 0.01f);
      EXPECT_LT(bl.x, tr.x);
      EXPECT_GE(tr.y * h, want.y - 0.01f);
      EXPECT_LE(bl.y * h, want.y + want.h + 0.01f);
      top = std::min(top, tr.y * h);
      bottom = std::max(bottom, bl.y * h);
    }
    // The rim box has a clear pixel on every side; the ink starts a pixel in.
    EXPECT_LE(top, static_cast<float>(want.y) + 1.01f);
    EXPECT_GE(bottom, static_cast<float>(want.y + want.h) - 1.01f);
    quad += bands;
  }
  EXPECT_EQ(quad, emitted.rimQuads);
  EXPECT_TRUE(shelves) << "the letters should fill more than one shelf";
}

// A rim's bands hold every pixel a bilinear sample of its ink lands on, so the picture is the one
// a whole box draws, and they leave out the empty corners of letters such as A and Y.
TEST(GlyphRims, BandsHoldEveryPixelTheInkReachesAndLeaveTheEmptyCornersOut) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << fonts.error();
  const FontAtlas* atlas = fonts.Get(true, 256);
  ASSERT_NE(atlas, nullptr);
  GlyphRims& rims = atlas->Rims(12);
  const std::string letters = "READYGO!WMAVT.";
  for (const char c : letters) rims.Glyph(atlas->Glyph(static_cast<char32_t>(c)));
  for (const char c : letters) {
    SCOPED_TRACE(c);
    const BakedGlyph& face = atlas->Glyph(static_cast<char32_t>(c));
    const PixelBox box = RimBox(rims, face);
    const std::span<const RimBand> bands = rims.Bands(face);
    ASSERT_FALSE(bands.empty());
    const float bw = static_cast<float>(box.w), bh = static_cast<float>(box.h);
    // The columns [x0, x1) the band holding row position `y` covers (box pixels); none: empty.
    auto columnsAt = [&](float y, float& x0, float& x1) {
      x0 = x1 = 0;
      for (const RimBand& b : bands) {
        if (y >= b.y0 * bh && y < b.y1 * bh) {
          x0 = b.x0 * bw;
          x1 = b.x1 * bw;
          return;
        }
      }
    };
    double area = 0;
    for (const RimBand& b : bands) {
      ASSERT_LE(0.0f, b.x0);
      ASSERT_LT(b.x0, b.x1);
      ASSERT_LE(b.x1, 1.0f);
      ASSERT_LE(0.0f, b.y0);
      ASSERT_LT(b.y0, b.y1);
      ASSERT_LE(b.y1, 1.0f);
      area += static_cast<double>((b.x1 - b.x0) * (b.y1 - b.y0));
    }
    int missed = 0;
    for (int y = 0; y < box.h; ++y) {
      // A sample takes a pixel in from within a pixel of its centre (x + 0.5, y + 0.5).
      float cx0[3], cx1[3];
      bool rowIn[3];
      const float dys[3] = {-0.49f, 0.5f, 1.49f};
      for (int i = 0; i < 3; ++i) {
        const float sy = static_cast<float>(y) + dys[i];
        rowIn[i] = sy >= 0 && sy < bh;
        columnsAt(sy, cx0[i], cx1[i]);
      }
      for (int x = 0; x < box.w; ++x) {
        const size_t at = static_cast<size_t>(box.y + y) * rims.width() + box.x + x;
        if (rims.bitmap()[at] == 0 && rims.faces()[at] == 0) continue;
        const float left = std::max(0.0f, static_cast<float>(x) - 0.49f);
        const float right = std::min(bw - 0.01f, static_cast<float>(x) + 1.49f);
        for (int i = 0; i < 3; ++i) {
          if (rowIn[i] && (left < cx0[i] || right >= cx1[i])) ++missed;
        }
      }
    }
    EXPECT_EQ(missed, 0);
    // Bands overlap nowhere: their rows follow one another.
    for (size_t i = 1; i < bands.size(); ++i) EXPECT_GE(bands[i].y0, bands[i - 1].y1);
    if (c == 'A' || c == 'Y' || c == 'V' || c == 'T') {
      EXPECT_LT(area, 0.85) << "the empty corners should be cut";
    }
  }
  // A glyph without pixels has no band.
  EXPECT_TRUE(rims.Bands(atlas->Glyph(U' ')).empty());
}

// The shadow is hidden when the rim, opaque, reaches at least a pixel past the copy's move.
TEST(TextShadow, DrawnUnlessAnOpaqueRimCoversTheMovedCopy) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << fonts.error();
  const FontAtlas* atlas = fonts.Get(true, 48);
  ASSERT_NE(atlas, nullptr);
  struct Case {
    engine::Vec2 offset;
    float k, outline, outlineAlpha, textAlpha, shadowAlpha;
    bool drawn;
  };
  const Case cases[] = {
      {{6, -6}, 1, 0, 0.9f, 1, 0.55f, true},       // no outline
      {{6, -6}, 1, 10, 0.9f, 1, 0.55f, false},     // a 10 px rim over a move of 8.5
      {{6, -6}, 1, 9, 0.9f, 1, 0.55f, true},       // 9 px: not a pixel past the move
      {{6, -6}, 2, 9, 0.9f, 1, 0.55f, false},      // 18 px over 17: at twice the pixels it is
      {{6, -6}, 1, 10.4f, 0.9f, 1, 0.55f, false},  // whole pixels: 10
      {{6, -6}, 1, 9.4f, 0.9f, 1, 0.55f, true},    // whole pixels: 9
      {{6, -6}, 1, 10, 0.5f, 1, 0.55f, true},      // a see-through rim (0.75)
      {{6, -6}, 1, 10, 0.9f, 0.5f, 0.55f, true},   // a fading text's rim lets it through
      {{0, 0}, 1, 0, 0.9f, 1, 0.55f, false},       // no move: none
      {{6, -6}, 1, 0, 0.9f, 1, 0, false},          // invisible
      {{-3, 0}, 1, 4, 1, 1, 0.55f, false},         // any direction
      {{-3, 0}, 1, 3, 1, 1, 0.55f, true},
  };
  for (const Case& c : cases) {
    engine::Text text;
    text.SetColor(engine::Color(1, 1, 1, c.textAlpha));
    text.outlineWidth = c.outline;
    text.outlineColor = engine::Color(0, 0, 0, c.outlineAlpha);
    text.shadowOffset = c.offset;
    text.shadowColor = engine::Color(0, 0, 0, c.shadowAlpha);
    const LaidOutText laid{atlas, c.k};
    EXPECT_EQ(DrawsShadow(laid, text, RimRadius(laid, text)), c.drawn)
        << c.offset.x << "," << c.offset.y << " x " << c.k << " rim " << c.outline << " alpha "
        << c.outlineAlpha << " text " << c.textAlpha;
  }
}

// The shadow is one quad per inked glyph, the face's moved by the offset in layout pixels, in
// the shadow's colour faded with the text, emitted before the rims and the faces.
TEST(TextShadow, IsTheFacesMovedAndTintedBeforeTheRims) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << fonts.error();
  TextLayout layout;
  engine::Text text;
  text.text = "GO! A";
  text.fontSize = 40;
  text.wrap = false;
  text.SetColor(engine::Color(1, 0.8f, 0, 0.5f));
  text.outlineWidth = 2;
  text.outlineColor = engine::Color(0, 0, 0, 1);
  text.shadowOffset = {5, -3};
  text.shadowColor = engine::Color(0.1f, 0.2f, 0.3f, 0.6f);
  const LaidOutText laid = LayOutText(fonts, layout, text, 400, 60, 1.5f);
  ASSERT_NE(laid.atlas, nullptr);
  const int inked = 4;
  auto place = [](float x, float y) { return engine::Vec3(x, y, 0); };
  auto keep = [](engine::Vec3*, float, float) {};
  QuadStream quads;
  const EmittedGlyphs emitted = EmitGlyphs(quads, layout, laid, text, place, keep);
  ASSERT_EQ(emitted.shadowQuads, inked);
  ASSERT_GE(emitted.rimQuads, inked);
  ASSERT_EQ(quads.count(), inked + emitted.rimQuads);
  QuadStream plain;  // where the faces go without the outline
  text.outlineWidth = 0;
  EmitGlyphs(plain, layout, laid, text, place, keep);
  ASSERT_EQ(plain.count(), 2 * inked);
  for (int i = 0; i < inked; ++i) {
    SCOPED_TRACE(i);
    for (int corner = 0; corner < 4; ++corner) {
      const engine::Vec3 s = quads.position(i, corner), f = plain.position(inked + i, corner);
      EXPECT_NEAR(s.x - f.x, 5 * laid.k, 1e-3f);
      EXPECT_NEAR(s.y - f.y, -3 * laid.k, 1e-3f);
      EXPECT_EQ(quads.uv(i, corner), plain.uv(inked + i, corner));
    }
    // Stored as bytes: 0.1, 0.3 and 0.6 x 0.5.
    const engine::Color c = quads.color(i);
    EXPECT_NEAR(c.r, 0.1f, 0.5f / 255);
    EXPECT_NEAR(c.b, 0.3f, 0.5f / 255);
    EXPECT_NEAR(c.a, 0.3f, 0.5f / 255);
  }
}

// A background bake makes the rims the asking text will draw, with the pixels the frame would
// have made: taking the new atlas, the text's letters make nothing more.
TEST(GlyphRims, ABackgroundBakeMakesTheWishedRimsWithTheAtlas) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.available()) << fonts.error();
  ASSERT_NE(fonts.Get(true, 40), nullptr);
  fonts.SetBackgroundBakes(true);
  const FontLibrary::RimWish wish{10, 220, "READY"};
  const FontAtlas* stand_in = fonts.Get(true, 120, &wish);
  ASSERT_NE(stand_in, nullptr);
  ASSERT_EQ(stand_in->pixelSize(), 40);
  fonts.FinishBakes();
  const FontAtlas* atlas = fonts.Get(true, 120, &wish);
  ASSERT_NE(atlas, nullptr);
  ASSERT_EQ(atlas->pixelSize(), 120);
  // 10 units at 120 / 220 pixels a unit: 5.45, so 5 px. (Bigger sizes bake their letters at
  // once, on the frame's thread.)
  GlyphRims& rims = atlas->Rims(5);
  int y0 = 0, y1 = 0;
  ASSERT_TRUE(rims.TakeChangedRows(y0, y1)) << "the worker made no rims";
  const int height = rims.height();
  for (const char c : std::string("READY")) rims.Glyph(atlas->Glyph(static_cast<char32_t>(c)));
  EXPECT_FALSE(rims.TakeChangedRows(y0, y1)) << "a letter was left for the frame to make";
  EXPECT_EQ(rims.height(), height);

  // The same rims made on demand, as a text drawn without background bakes makes them.
  FontLibrary direct;
  const FontAtlas* same = direct.Get(true, 120);
  ASSERT_NE(same, nullptr);
  GlyphRims& made = same->Rims(5);
  for (const char c : std::string("READY")) {
    SCOPED_TRACE(c);
    const BakedGlyph& face = atlas->Glyph(static_cast<char32_t>(c));
    const PixelBox a = RimBox(rims, face), b = RimBox(made, same->Glyph(static_cast<char32_t>(c)));
    ASSERT_EQ(a.w, b.w);
    ASSERT_EQ(a.h, b.h);
    for (int y = 0; y < a.h; ++y) {
      const auto ra = rims.bitmap().begin() + static_cast<std::ptrdiff_t>(a.y + y) * rims.width();
      const auto rb = made.bitmap().begin() + static_cast<std::ptrdiff_t>(b.y + y) * made.width();
      ASSERT_TRUE(std::equal(ra + a.x, ra + a.x + a.w, rb + b.x)) << "row " << y;
    }
  }
}
