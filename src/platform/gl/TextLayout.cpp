/*
 * Turns UTF-8 text into glyphs placed on aligned lines, using only the metrics of the font it is
 * given. Layout decodes into codepoints_, cuts that array into index ranges in lines_, and places
 * the glyphs in a second pass, because vertical alignment needs the number of lines first. The
 * passes and Measure add up kerning and advance in the same way, so a line's measured width
 * matches where its glyphs land.
 */
#include "platform/gl/TextLayout.h"

#include <algorithm>

namespace engine::gl {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSpace(char32_t c) { return c == U' ' || c == 0x00A0 || c == 0x3000; }
// No-break space keeps words together.
bool IsBreakableSpace(char32_t c) { return c == U' ' || c == 0x3000; }

}  // namespace

void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    char32_t cp = kReplacement;
    size_t length = 1;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b <= 0xF4) {
      // The lead byte gives the length and the top bits, and each continuation byte adds six more:
      // E2 82 AC starts as 2, becomes 0x82, then 0x20AC. Leads C0 and C1 are not accepted above
      // because they could only begin overlong forms.
      const size_t need = b < 0xE0 ? 2 : (b < 0xF0 ? 3 : 4);
      char32_t value = b & (need == 2 ? 0x1F : (need == 3 ? 0x0F : 0x07));
      size_t k = 1;
      for (; k < need && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) {
        value = (value << 6) | (s[i + k] & 0x3F);
      }
      if (k == need) {
        const bool overlong = (need == 3 && value < 0x800) || (need == 4 && value < 0x10000);
        const bool invalid = value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF);
        if (!overlong && !invalid) cp = value;
        // A complete but forbidden sequence, such as the surrogate ED A0 80, is consumed whole and
        // yields a single replacement.
        length = need;
      } else {
        length = k;  // resynchronise at the first byte that is not a continuation
      }
    }
    i += length;
    if (cp == U'\r') {
      if (i < n && s[i] == '\n') ++i;
      cp = U'\n';
    } else if (cp == U'\t') {
      cp = U' ';
    }
    out.push_back(cp);
  }
}

float TextLayout::Measure(int first, int end, const GlyphMetricsSource& font) const {
  float pen = 0;
  for (int i = first; i < end; ++i) {
    if (i > first) pen += font.Kerning(codepoints_[i - 1], codepoints_[i]);
    pen += font.Advance(codepoints_[i]);
  }
  return pen;
}

void TextLayout::Layout(std::string_view text, const GlyphMetricsSource& font,
                        const TextLayoutParams& params) {
  DecodeUtf8(text, codepoints_);
  lines_.clear();
  glyphs_.clear();
  width_ = 0;
  height_ = 0;

  const int n = static_cast<int>(codepoints_.size());
  const bool wrap = params.wrap && params.width > 0;
  int start = 0;
  // The test is <= so that empty text still gives one line and text ending in a newline gives a
  // last, empty one.
  while (start <= n) {
    // One line from `start`: up to a newline, or as many words as fit.
    int end = start;
    int next = start;
    float pen = 0;
    int lastBreak = -1;  // index of the space where the line can break
    bool broke = false;
    for (int i = start; i < n; ++i) {
      const char32_t c = codepoints_[i];
      if (c == U'\n') {
        end = i;
        next = i + 1;
        broke = true;
        break;
      }
      const float step = (i > start ? font.Kerning(codepoints_[i - 1], c) : 0.0f) + font.Advance(c);
      // Spaces may run past the edge; the next visible character causes the break. Requiring i >
      // start makes a line consume at least one codepoint, so a width narrower than a glyph cannot
      // loop forever.
      if (wrap && !IsSpace(c) && i > start && pen + step > params.width + 0.01f) {
        if (lastBreak >= 0) {
          end = lastBreak;
          next = lastBreak + 1;
        } else {
          end = i;  // a word wider than the line breaks between characters
          next = i;
        }
        while (next < n && IsBreakableSpace(codepoints_[next])) ++next;
        broke = true;
        break;
      }
      if (IsBreakableSpace(c)) lastBreak = i;
      pen += step;
    }
    if (!broke) {
      end = n;
      next = n + 1;
    }
    int drawnEnd = end;
    while (drawnEnd > start && IsSpace(codepoints_[drawnEnd - 1])) --drawnEnd;
    Line line;
    line.first = start;
    line.end = drawnEnd;
    // Measured again because pen may include trailing spaces, which would shift centred and
    // right-aligned lines.
    line.width = Measure(start, drawnEnd, font);
    lines_.push_back(line);
    start = next;
    if (broke && next == n && codepoints_[n - 1] != U'\n') break;  // wrapped at trailing spaces
  }

  const float fontHeight = font.ascent() - font.descent();
  const float lineHeight = (fontHeight + font.lineGap()) * params.lineSpacing;
  const int count = static_cast<int>(lines_.size());
  // The last line adds only the font's own height: ascent 8, descent -2, gap 1 and three lines at
  // spacing 1 give 10 + 11 * 2 = 32.
  height_ = fontHeight + lineHeight * static_cast<float>(count - 1);
  float top = params.height;
  // With y up, a text 32 high in a rectangle 100 high starts at 66 and ends at 34, leaving 34 on
  // both sides.
  if (params.vertical == VerticalAlign::Middle) top = (params.height + height_) * 0.5f;
  if (params.vertical == VerticalAlign::Bottom) top = height_;
  const float firstBaseline = top - font.ascent();

  for (int l = 0; l < count; ++l) {
    Line& line = lines_[static_cast<size_t>(l)];
    width_ = std::max(width_, line.width);
    line.baseline = firstBaseline - lineHeight * static_cast<float>(l);
    switch (params.horizontal) {
      case HorizontalAlign::Left:
        line.x = 0;
        break;
      case HorizontalAlign::Center:
        line.x = (params.width - line.width) * 0.5f;
        break;
      case HorizontalAlign::Right:
        line.x = params.width - line.width;
        break;
    }
    float pen = line.x;
    for (int i = line.first; i < line.end; ++i) {
      const char32_t c = codepoints_[static_cast<size_t>(i)];
      if (i > line.first) pen += font.Kerning(codepoints_[static_cast<size_t>(i - 1)], c);
      if (!IsSpace(c)) glyphs_.push_back(PlacedGlyph{c, pen, line.baseline});
      pen += font.Advance(c);
    }
  }
}

}  // namespace engine::gl
