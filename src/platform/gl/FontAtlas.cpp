#include "platform/gl/FontAtlas.h"

#include <atomic>

#include "platform/gl/FontFace.h"

namespace engine::gl {
namespace {
std::atomic<uint64_t> gNextSerial{1};
}

FontAtlas::FontAtlas(std::shared_ptr<const FontFace> face, int pixelSize, float scale)
    : face_(std::move(face)), pixelSize_(pixelSize), scale_(scale), serial_(gNextSerial++) {}

const BakedGlyph& FontAtlas::Glyph(char32_t codepoint) const {
  if (codepoint < 256) {
    return hasLatin_[codepoint] ? latin_[codepoint] : fallback_;
  }
  auto it = others_.find(codepoint);
  return it != others_.end() ? it->second : fallback_;
}

bool FontAtlas::Has(char32_t codepoint) const {
  if (codepoint < 256) return hasLatin_[codepoint];
  return others_.count(codepoint) != 0;
}

float FontAtlas::Kerning(char32_t left, char32_t right) const {
  if (!face_ || !Has(left) || !Has(right)) return 0;
  return face_->KerningUnits(left, right) * scale_;
}

}  // namespace engine::gl
