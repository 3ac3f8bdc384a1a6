#pragma once
// FontAtlas: the glyphs of one font baked at one pixel size into a single-channel coverage
// bitmap, with the metrics the layout and the quad builder need. Baked on the CPU by FontFace;
// the renderer uploads the bitmap once.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gl/TextLayout.h"

namespace engine::gl {

class FontFace;

struct BakedGlyph {
  // Quad corners relative to the pen on the baseline, in pixels, y up.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Atlas coordinates; v runs down the bitmap (row 0 is its first row).
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float advance = 0;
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

  float Advance(char32_t codepoint) const override { return Glyph(codepoint).advance; }
  float Kerning(char32_t left, char32_t right) const override;
  float ascent() const override { return ascent_; }
  float descent() const override { return descent_; }
  float lineGap() const override { return lineGap_; }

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
  uint64_t serial_ = 0;
};

}  // namespace engine::gl
