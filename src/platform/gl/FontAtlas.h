#pragma once
// FontAtlas: the glyphs of one font baked at one pixel size into a single-channel coverage
// bitmap, with the metrics the layout and the quad builder need. Baked on the CPU by FontFace;
// the renderer uploads the bitmap once.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/gl/TextLayout.h"

namespace engine::gl {

class FontAtlas;
class FontFace;

struct BakedGlyph {
  // Quad corners relative to the pen on the baseline, in pixels, y up.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Atlas coordinates; v runs down the bitmap (row 0 is its first row).
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float advance = 0;
  int slot = -1;  // index among the atlas's glyphs; -1 for none
};

// A stretch of rows of a glyph's rim box and the columns that hold every inked pixel the
// bilinear sampling of those rows reaches (a pixel's margin round them), as fractions of the box
// from its top-left corner. The rest of the box is clear: drawing it only costs fill.
struct RimBand {
  float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};

// The outline images of an atlas's glyphs at one rim radius: each glyph's coverage spread by a
// disc of `radius` atlas pixels, in a box grown by the radius (and a clear pixel) on every side.
// Drawn as a few quads per glyph (its bands, trimmed to the ink) in place of offset copies of
// the glyph. A glyph
// is placed and made when it is first asked for, on shelves of a bitmap whose rows grow with
// them, so a text pays for its own letters only. Growing gives the rims a new serial (and new
// v's to the glyphs made so far); the old serials are handed over to be dropped after the frame.
class GlyphRims {
 public:
  int radius() const { return radius_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& bitmap() const { return bitmap_; }
  // The glyphs' own coverage at their place inside their rims (as big as bitmap()), so one
  // quad draws a glyph's outline and face.
  const std::vector<uint8_t>& faces() const { return faces_; }
  uint64_t serial() const { return serial_; }
  // The rim's quad and atlas coordinates for a glyph of the atlas (v runs down the bitmap),
  // its pixels made on the first call; all zero for a glyph without pixels.
  const BakedGlyph& Glyph(const BakedGlyph& face);
  // The bands of a glyph's rim (made by Glyph): together they hold all its ink. Empty for a
  // glyph without pixels.
  std::span<const RimBand> Bands(const BakedGlyph& face) const;
  static constexpr int kMaxBands = 8;
  // The rows made since the last call, [y0, y1); false when none.
  bool TakeChangedRows(int& y0, int& y1);
  // Serials of the sizes outgrown since the last call.
  void TakeRetiredSerials(std::vector<uint64_t>& out);

 private:
  friend class FontAtlas;
  struct Slot {
    BakedGlyph quad;
    int x = 0, y = 0, w = 0, h = 0;  // the glyph's pixels in the atlas
    int rx = 0, ry = 0;              // its box in the rims
    bool made = false;
    std::array<RimBand, kMaxBands> bands{};
    int bandCount = 0;
  };
  void Make(Slot& slot);
  void Trim(Slot& slot);
  void Place(Slot& slot);
  void SetUv(Slot& slot) const;

  const FontAtlas* atlas_ = nullptr;
  int radius_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> bitmap_;
  std::vector<uint8_t> faces_;
  std::vector<Slot> slots_;
  BakedGlyph none_;
  uint64_t serial_ = 0;
  std::vector<uint64_t> retired_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  int used_ = 0;  // glyphs placed
  int changedY0_ = 0, changedY1_ = 0;
  std::vector<uint8_t> run_, next_;  // scratch of Make
  std::vector<int> rowInk_;          // scratch of Trim
};

class FontAtlas final : public GlyphMetricsSource {
 public:
  FontAtlas(std::shared_ptr<const FontFace> face, int pixelSize, float scale);

  int pixelSize() const { return pixelSize_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // width * height bytes of coverage, first row at v = 0.
  const std::vector<uint8_t>& bitmap() const { return bitmap_; }
  // Unique for the life of the process; names the GPU copy.
  uint64_t serial() const { return serial_; }

  // The glyph for a codepoint; characters the atlas does not hold draw as '?'.
  const BakedGlyph& Glyph(char32_t codepoint) const;
  bool Has(char32_t codepoint) const;
  // True when baked with a few letters only (FontFace::BakeLetters).
  bool partial() const { return partial_; }
  // Whether a text of these letters draws as it should from this atlas: a full set draws every
  // character it can, a partial one must hold each letter.
  bool HoldsAll(std::span<const char32_t> letters) const {
    if (!partial_) return true;
    return std::all_of(letters.begin(), letters.end(), [this](char32_t c) {
      return Has(c) || std::find(absent_.begin(), absent_.end(), c) != absent_.end();
    });
  }
  // Appends the characters the atlas holds.
  void AppendLetters(std::vector<char32_t>& out) const;

  float Advance(char32_t codepoint) const override { return Glyph(codepoint).advance; }
  float Kerning(char32_t left, char32_t right) const override;
  float ascent() const override { return ascent_; }
  float descent() const override { return descent_; }
  float lineGap() const override { return lineGap_; }

  static constexpr int kMaxRimRadius = 48;
  // The rim radius of an outline `rimPixels` wide in atlas pixels: whole pixels, so a text that
  // scales uses a few rim images, not one per size; a hairline still draws.
  static int RimRadiusOf(float rimPixels) {
    return std::clamp(static_cast<int>(std::lround(rimPixels)), 1, kMaxRimRadius);
  }
  // The rims of radius `radius` (clamped to 1..kMaxRimRadius), made on the first call. Not
  // thread-safe: the renderer's thread only.
  GlyphRims& Rims(int radius) const;
  // Serials of the rims made so far (their GPU copies go with the atlas).
  template <class F>
  void ForEachRimSerial(F f) const {
    for (const auto& r : rims_) f(r->serial());
  }
  // Serials of rim sizes outgrown since the last call (their GPU copies are no longer drawn).
  void TakeRetiredRimSerials(std::vector<uint64_t>& out) const {
    for (const auto& r : rims_) r->TakeRetiredSerials(out);
  }

 private:
  friend class FontFace;
  std::shared_ptr<const FontFace> face_;
  int pixelSize_ = 0;
  float scale_ = 0;  // font units to pixels
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> bitmap_;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::array<BakedGlyph, 256> latin_{};
  std::array<bool, 256> hasLatin_{};
  std::unordered_map<char32_t, BakedGlyph> others_;
  BakedGlyph fallback_;
  int glyphCount_ = 0;
  bool partial_ = false;
  std::vector<char32_t> absent_;  // letters a partial bake was asked for that the font lacks
  uint64_t serial_ = 0;
  mutable std::vector<std::unique_ptr<GlyphRims>> rims_;
};

}  // namespace engine::gl
