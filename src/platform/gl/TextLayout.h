#pragma once
// Text layout on the CPU: UTF-8 decoding, line breaking (explicit newlines and word wrap inside a
// width), 9-way alignment and line spacing. Works on any glyph metrics source, so it is tested
// without a GPU; the renderer turns the placed glyphs into quads.
//
// Coordinates are in pixels of the font size, y up, with (0, 0) the bottom-left of the text's
// rectangle; each glyph is given by its pen position on its baseline.

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::gl {

// What the layout needs to know about a font at one pixel size.
class GlyphMetricsSource {
 public:
  virtual ~GlyphMetricsSource() = default;
  virtual float Advance(char32_t codepoint) const = 0;
  // Extra advance between a pair (usually <= 0).
  virtual float Kerning(char32_t left, char32_t right) const = 0;
  virtual float ascent() const = 0;   // above the baseline, > 0
  virtual float descent() const = 0;  // below the baseline, <= 0
  virtual float lineGap() const = 0;
};

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextLayoutParams {
  float width = 0;  // rectangle size; with wrap, lines break to stay within width
  float height = 0;
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  bool wrap = false;
  float lineSpacing = 1.0f;  // multiple of the font's line height
};

struct PlacedGlyph {
  char32_t codepoint = 0;
  float x = 0;         // pen position
  float baseline = 0;  // y of the baseline
};

// Replaces every malformed sequence by U+FFFD; "\r\n" and lone "\r" become "\n", tabs a space.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

class TextLayout {
 public:
  struct Line {
    int first = 0;  // index into the decoded codepoints
    int end = 0;    // one past the last codepoint drawn on this line
    float width = 0;
    float x = 0;  // start of the line after alignment
    float baseline = 0;
  };

  // Lays out `text`; results stay valid until the next call. Reuses its buffers, so laying out
  // texts of similar length does not allocate.
  void Layout(std::string_view text, const GlyphMetricsSource& font,
              const TextLayoutParams& params);

  // Visible glyphs (white space produces none).
  const std::vector<PlacedGlyph>& glyphs() const { return glyphs_; }
  const std::vector<Line>& lines() const { return lines_; }
  // Widest line.
  float width() const { return width_; }
  // From the top of the first line to the bottom of the last.
  float height() const { return height_; }

 private:
  float Measure(int first, int end, const GlyphMetricsSource& font) const;

  std::vector<char32_t> codepoints_;
  std::vector<Line> lines_;
  std::vector<PlacedGlyph> glyphs_;
  float width_ = 0;
  float height_ = 0;
};

}  // namespace engine::gl
