/*
 * Turns a TrueType file into glyph atlases through stb_truetype. Loading keeps the whole file in
 * memory, because stb reads outlines from those bytes at every bake. Both public bakes only build
 * a list of codepoints; one shared routine drops those the font lacks, packs the rest into a
 * bitmap that doubles in height until they fit, and turns stb's boxes into quads relative to the
 * pen. Baking writes to the new atlas and to locals, not to the face, which lets FontLibrary run
 * it on a worker. Each atlas holds a shared pointer to its face, so a face must itself be owned by
 * one.
 */
#include "platform/gl/FontFace.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/gl/FileBytes.h"
#include "platform/gl/FontAtlas.h"

// Private copies of the stb implementations keep this library free of link-order surprises.
#define STBTT_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

namespace engine::gl {

struct FontFace::Info {
  stbtt_fontinfo font{};
};

namespace {

// Typographic punctuation, currency and symbols the game's texts use beyond Latin-1.
constexpr int kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                                    0x2022, 0x2026, 0x20AC, 0x2122, 0x2190, 0x2191,
                                    0x2192, 0x2193, 0x2605, 0x2713, 0x00D7, 0xFFFD};

// The smallest power of two that is at least v, and no less than 64: 300 gives 512, 512 stays 512,
// 10 gives 64.
int NextPow2(int v) {
  int p = 64;
  while (p < v) p *= 2;
  return p;
}

}  // namespace

// Info is complete only in this file, so the constructor and destructor that create and delete it
// have to be defined here.
FontFace::FontFace() : info_(std::make_unique<Info>()) {}
FontFace::~FontFace() = default;

std::shared_ptr<FontFace> FontFace::Load(const std::string& path, std::string* error) {
  auto read = ReadFileBytes(path);
  if (!read) {
    if (error) *error = "cannot open font file " + path;
    return nullptr;
  }
  std::vector<unsigned char> data = std::move(*read);
  // An empty file gets -1 without a call into stb, which would read the header bytes. Index 0
  // picks the first font when the file is a collection.
  const int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
  std::shared_ptr<FontFace> face(new FontFace());
  face->path_ = path;
  // The bytes move into the face before stbtt_InitFont, which stores a pointer to them. From then
  // on data_ must not be resized or replaced.
  face->data_ = std::move(data);
  if (offset < 0 || face->data_.size() < 12 ||
      !stbtt_InitFont(&face->info_->font, face->data_.data(), offset)) {
    if (error) *error = "not a usable TrueType font: " + path;
    return nullptr;
  }
  return face;
}

std::string FontFace::FindFontFile(const std::string& family, bool bold) {
  if (!FcInit()) return {};
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Both substitutions have to run before FcFontMatch, which expects a pattern with aliases and
  // defaults filled in. The match is the closest installed font, so it can belong to another
  // family.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string path;
  if (match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      // The string belongs to the matched pattern, so it is copied before the pattern is
      // destroyed.
      path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

float FontFace::KerningUnits(char32_t left, char32_t right) const {
  return static_cast<float>(
      stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(left), static_cast<int>(right)));
}

std::unique_ptr<FontAtlas> FontFace::Bake(int pixelSize) const {
  std::vector<int> codepoints;
  // Printable ASCII, then Latin-1 from 160; the control ranges 0-31 and 127-159 are left out.
  for (int c = 32; c < 127; ++c) codepoints.push_back(c);
  for (int c = 160; c < 256; ++c) codepoints.push_back(c);
  for (int c : kExtraCodepoints) {
    // Some extras are already in the list: 0x00D7 falls within 160-255. A second entry would take
    // a second box in the bitmap.
    if (std::find(codepoints.begin(), codepoints.end(), c) == codepoints.end()) {
      codepoints.push_back(c);
    }
  }
  return BakeCodepoints(pixelSize, std::move(codepoints), false);
}

std::unique_ptr<FontAtlas> FontFace::BakeLetters(int pixelSize,
                                                 std::span<const char32_t> letters) const {
  // '?' goes in first, so that the fallback glyph exists even when no text uses it.
  std::vector<int> codepoints{'?'};
  for (const char32_t c : letters) {
    if (c > 0x10FFFF) continue;
    codepoints.push_back(static_cast<int>(c));
  }
  // Sorting brings repeats together for unique, so each character is packed once however often the
  // texts use it.
  std::sort(codepoints.begin(), codepoints.end());
  codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());
  return BakeCodepoints(pixelSize, std::move(codepoints), true);
}

std::unique_ptr<FontAtlas> FontFace::BakeCodepoints(int pixelSize, std::vector<int> codepoints,
                                                    bool partial) const {
  if (pixelSize < 1 || pixelSize > 512) return nullptr;
  const stbtt_fontinfo& font = info_->font;
  // Maps the em, not the ascent-to-descent height, to pixelSize: with 2048 units per em and 32
  // pixels the scale is 1/64. STBTT_POINT_SIZE below asks stb for the same mapping, so metrics and
  // glyphs agree.
  const float scale = stbtt_ScaleForMappingEmToPixels(&font, static_cast<float>(pixelSize));
  auto atlas = std::unique_ptr<FontAtlas>(new FontAtlas(shared_from_this(), pixelSize, scale));
  atlas->partial_ = partial;
  // Only what the font really has: a missing glyph falls back to '?' instead of a box.
  std::erase_if(codepoints, [&](int c) {
    if (stbtt_FindGlyphIndex(&font, c) != 0) return false;
    // Asked and not in the font: held as '?', so the atlas is not baked again for it.
    if (partial) atlas->absent_.push_back(static_cast<char32_t>(c));
    return true;
  });
  if (codepoints.empty()) return nullptr;

  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
  atlas->ascent_ = std::round(static_cast<float>(ascent) * scale);
  atlas->descent_ = std::round(static_cast<float>(descent) * scale);
  atlas->lineGap_ = std::round(static_cast<float>(lineGap) * scale);

  // A first guess at a square bitmap: each glyph is taken as 0.75 em wide and one line high, plus
  // 2 pixels each way. For 200 glyphs at 32 pixels with a line height of 38 that is 200 * 26 * 40
  // = 208000, whose root 456 rounds up to 512.
  const float lineHeight = static_cast<float>(ascent - descent) * scale;
  const double area = static_cast<double>(codepoints.size()) * (pixelSize * 0.75 + 2) *
                      (static_cast<double>(lineHeight) + 2);
  int width = NextPow2(static_cast<int>(std::sqrt(area)));
  int height = width;
  std::vector<stbtt_packedchar> packed(codepoints.size());
  while (true) {
    atlas->bitmap_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    stbtt_pack_context context;
    // The padding of 1 keeps clear pixels between neighbours, so bilinear sampling at a glyph's
    // edge does not pick up the next one.
    if (!stbtt_PackBegin(&context, atlas->bitmap_.data(), width, height, 0, 1, nullptr)) {
      return nullptr;
    }
    stbtt_PackSetOversampling(&context, 1, 1);
    stbtt_pack_range range{};
    range.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = static_cast<int>(codepoints.size());
    range.chardata_for_range = packed.data();
    const int ok = stbtt_PackFontRanges(&context, data_.data(), 0, &range, 1);
    stbtt_PackEnd(&context);
    if (ok) break;
    // Only the height grows, so a 512-wide atlas tries 512, 1024, 2048 and 4096 rows before giving
    // up. Each try packs from the start, since the context is tied to one bitmap size.
    if (height >= 4096) return nullptr;
    height *= 2;
  }
  atlas->width_ = width;
  atlas->height_ = height;
  atlas->glyphCount_ = static_cast<int>(codepoints.size());

  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  for (size_t i = 0; i < codepoints.size(); ++i) {
    const stbtt_packedchar& pc = packed[i];
    BakedGlyph g;
    g.x0 = pc.xoff;
    g.x1 = pc.xoff2;
    // stb measures y downwards from the baseline and the quads upwards, so the values are negated
    // and swapped: yoff -20 and yoff2 4 become y0 -4 and y1 20. v0 takes the lower row of the box
    // to match y0.
    g.y0 = -pc.yoff2;
    g.y1 = -pc.yoff;
    g.u0 = pc.x0 / w;
    g.u1 = pc.x1 / w;
    g.v0 = pc.y1 / h;
    g.v1 = pc.y0 / h;
    g.advance = pc.xadvance;
    // Slots count the glyphs left after the missing ones were removed, so they run from 0 to
    // glyphCount_ - 1 without gaps.
    g.slot = static_cast<int>(i);
    const auto cp = static_cast<char32_t>(codepoints[i]);
    if (cp < 256) {
      atlas->latin_[cp] = g;
      atlas->hasLatin_[cp] = true;
    } else {
      atlas->others_[cp] = g;
    }
  }
  // A font without '?' gets an empty fallback: no quad, no advance and slot -1.
  atlas->fallback_ = atlas->hasLatin_['?'] ? atlas->latin_['?'] : BakedGlyph{};
  return atlas;
}

}  // namespace engine::gl
