#include "platform/gl/FontAtlas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gl/FontFace.h"

namespace engine::gl {
namespace {
std::atomic<uint64_t> gNextSerial{1};

// The byte maxima of the rim dilation, sixteen at a time where the CPU has them: the default
// build's optimiser leaves these loops scalar.
void RimMax3(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_max_epu8(_mm_max_epu8(va, vb), vc));
  }
#endif
  for (; i < n; ++i) out[i] = std::max(std::max(a[i], b[i]), c[i]);
}
void RimMaxInto(uint8_t* out, const uint8_t* in, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i vo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const __m128i vi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_max_epu8(vo, vi));
  }
#endif
  for (; i < n; ++i) out[i] = std::max(out[i], in[i]);
}
}  // namespace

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

void FontAtlas::AppendLetters(std::vector<char32_t>& out) const {
  for (size_t c = 0; c < hasLatin_.size(); ++c) {
    if (hasLatin_[c]) out.push_back(static_cast<char32_t>(c));
  }
  for (const auto& [cp, g] : others_) out.push_back(cp);
  out.insert(out.end(), absent_.begin(), absent_.end());
}

const BakedGlyph& GlyphRims::Glyph(const BakedGlyph& face) {
  if (face.slot < 0 || static_cast<size_t>(face.slot) >= slots_.size()) return none_;
  Slot& slot = slots_[static_cast<size_t>(face.slot)];
  if (!slot.made) Make(slot);
  return slot.quad;
}

std::span<const RimBand> GlyphRims::Bands(const BakedGlyph& face) const {
  if (face.slot < 0 || static_cast<size_t>(face.slot) >= slots_.size()) return {};
  const Slot& slot = slots_[static_cast<size_t>(face.slot)];
  return {slot.bands.data(), static_cast<size_t>(slot.bandCount)};
}

void GlyphRims::Trim(Slot& slot) {
  const int pad = radius_ + 1;
  const int bw = slot.w + 2 * pad, bh = slot.h + 2 * pad;
  // Each row's inked columns [first, end), end 0 for none.
  rowInk_.assign(static_cast<size_t>(2 * bh), 0);
  for (int row = 0; row < bh; ++row) {
    const uint8_t* line = &bitmap_[static_cast<size_t>(slot.ry + row) * width_ + slot.rx];
    int first = 0;
    while (first < bw && line[first] == 0) ++first;
    int end = bw;
    while (end > first && line[end - 1] == 0) --end;
    rowInk_[static_cast<size_t>(2 * row)] = first;
    rowInk_[static_cast<size_t>(2 * row + 1)] = end;
  }
  const int n = std::min(kMaxBands, bh);
  slot.bandCount = 0;
  const float fw = static_cast<float>(bw), fh = static_cast<float>(bh);
  for (int b = 0; b < n; ++b) {
    const int r0 = bh * b / n, r1 = bh * (b + 1) / n;
    // A pixel's bilinear sample reaches the rows and columns beside it.
    int x0 = bw, x1 = 0;
    for (int row = std::max(0, r0 - 1); row < std::min(bh, r1 + 1); ++row) {
      const int first = rowInk_[static_cast<size_t>(2 * row)];
      const int end = rowInk_[static_cast<size_t>(2 * row + 1)];
      if (end <= first) continue;
      x0 = std::min(x0, first - 1);
      x1 = std::max(x1, end + 1);
    }
    if (x1 <= x0) continue;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, bw);
    const RimBand band{static_cast<float>(x0) / fw, static_cast<float>(r0) / fh,
                       static_cast<float>(x1) / fw, static_cast<float>(r1) / fh};
    RimBand* last =
        slot.bandCount > 0 ? &slot.bands[static_cast<size_t>(slot.bandCount - 1)] : nullptr;
    if (last && last->y1 == band.y0 && last->x0 == band.x0 && last->x1 == band.x1) {
      last->y1 = band.y1;
    } else {
      slot.bands[static_cast<size_t>(slot.bandCount++)] = band;
    }
  }
}

bool GlyphRims::TakeChangedRows(int& y0, int& y1) {
  if (changedY1_ <= changedY0_) return false;
  y0 = changedY0_;
  y1 = changedY1_;
  changedY0_ = changedY1_ = 0;
  return true;
}

void GlyphRims::Place(Slot& slot) {
  const int pad = radius_ + 1;
  const int bw = slot.w + 2 * pad, bh = slot.h + 2 * pad;
  if (shelfX_ + bw > width_ && shelfX_ > 0) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  slot.rx = shelfX_;
  slot.ry = shelfY_;
  shelfX_ += bw;
  shelfH_ = std::max(shelfH_, bh);
  const int need = slot.ry + bh;
  if (need > height_) {
    // Rows are appended, so every glyph keeps its pixels; only the v's change. The texture
    // of the old size stays valid for quads already emitted this frame, under its own serial.
    const int grown = std::max(need, used_ == 0 ? need : 2 * height_);
    bitmap_.resize(static_cast<size_t>(width_) * static_cast<size_t>(grown), 0);
    faces_.resize(bitmap_.size(), 0);
    height_ = grown;
    retired_.push_back(serial_);
    serial_ = gNextSerial++;
    for (Slot& s : slots_) {
      if (s.made && s.w > 0 && s.h > 0) SetUv(s);
    }
  }
  ++used_;
  BakedGlyph& q = slot.quad;
  q.x0 -= static_cast<float>(pad);
  q.x1 += static_cast<float>(pad);
  q.y0 -= static_cast<float>(pad);
  q.y1 += static_cast<float>(pad);
  SetUv(slot);
}

void GlyphRims::SetUv(Slot& slot) const {
  const int pad = radius_ + 1;
  const float rw = static_cast<float>(width_), rh = static_cast<float>(height_);
  BakedGlyph& q = slot.quad;
  q.u0 = static_cast<float>(slot.rx) / rw;
  q.u1 = static_cast<float>(slot.rx + slot.w + 2 * pad) / rw;
  q.v0 = static_cast<float>(slot.ry + slot.h + 2 * pad) / rh;
  q.v1 = static_cast<float>(slot.ry) / rh;
}

void GlyphRims::TakeRetiredSerials(std::vector<uint64_t>& out) {
  out.insert(out.end(), retired_.begin(), retired_.end());
  retired_.clear();
}

void GlyphRims::Make(Slot& slot) {
  if (slot.w <= 0 || slot.h <= 0) {
    slot.made = true;
    return;
  }
  Place(slot);
  slot.made = true;
  // Dilation by a disc as the union of horizontal runs: row dy of the disc is a run of half
  // width w(dy), and the run maximum of half width w + 1 is the three-wide maximum of the one
  // of half width w, so the runs grow one pixel per step while dy walks in. Rows outside the
  // glyph's own stay empty in the runs.
  const int pad = radius_ + 1;
  const int bw = slot.w + 2 * pad, bh = slot.h + 2 * pad;
  const auto ubw = static_cast<size_t>(bw);
  run_.assign(ubw * static_cast<size_t>(slot.h), 0);
  next_.resize(run_.size());
  const std::vector<uint8_t>& source = atlas_->bitmap();
  for (int row = 0; row < slot.h; ++row) {
    const uint8_t* src = &source[static_cast<size_t>(slot.y + row) * atlas_->width() + slot.x];
    std::copy(src, src + slot.w, &run_[static_cast<size_t>(row) * ubw + pad]);
    std::copy(src, src + slot.w,
              &faces_[static_cast<size_t>(slot.ry + pad + row) * width_ + slot.rx + pad]);
  }
  const int r2 = radius_ * radius_ + radius_;  // about (r + 1/2)^2: round rims at small radii
  uint8_t* out = &bitmap_[static_cast<size_t>(slot.ry) * width_ + slot.rx];
  int half = 0;
  for (int dy = radius_; dy >= 0; --dy) {
    const int want = static_cast<int>(std::floor(std::sqrt(static_cast<double>(r2 - dy * dy))));
    for (; half < want; ++half) {
      for (int row = 0; row < slot.h; ++row) {
        const uint8_t* in = &run_[static_cast<size_t>(row) * ubw];
        uint8_t* o = &next_[static_cast<size_t>(row) * ubw];
        o[0] = std::max(in[0], in[1]);
        RimMax3(in, in + 1, in + 2, o + 1, bw - 2);
        o[bw - 1] = std::max(in[bw - 2], in[bw - 1]);
      }
      run_.swap(next_);
    }
    // Source row `row` lands on box rows pad + row - dy and pad + row + dy.
    for (int row = 0; row < slot.h; ++row) {
      const uint8_t* in = &run_[static_cast<size_t>(row) * ubw];
      for (const int to : {pad + row - dy, pad + row + dy}) {
        RimMaxInto(out + static_cast<size_t>(to) * width_, in, bw);
        if (dy == 0) break;
      }
    }
  }
  Trim(slot);
  if (changedY1_ <= changedY0_) {
    changedY0_ = slot.ry;
    changedY1_ = slot.ry + bh;
  } else {
    changedY0_ = std::min(changedY0_, slot.ry);
    changedY1_ = std::max(changedY1_, slot.ry + bh);
  }
}

GlyphRims& FontAtlas::Rims(int radius) const {
  radius = std::clamp(radius, 1, kMaxRimRadius);
  for (const auto& r : rims_) {
    if (r->radius_ == radius) return *r;
  }
  auto rims = std::make_unique<GlyphRims>();
  rims->atlas_ = this;
  rims->radius_ = radius;
  rims->serial_ = gNextSerial++;
  std::vector<GlyphRims::Slot>& slots = rims->slots_;
  slots.resize(static_cast<size_t>(glyphCount_));

  const float aw = static_cast<float>(width_), ah = static_cast<float>(height_);
  auto take = [&](const BakedGlyph& g) {
    if (g.slot < 0 || g.slot >= glyphCount_) return;
    GlyphRims::Slot& s = slots[static_cast<size_t>(g.slot)];
    s.quad = g;
    s.x = static_cast<int>(std::lround(g.u0 * aw));
    s.y = static_cast<int>(std::lround(g.v1 * ah));
    s.w = std::max(0, static_cast<int>(std::lround(g.u1 * aw)) - s.x);
    s.h = std::max(0, static_cast<int>(std::lround(g.v0 * ah)) - s.y);
  };
  for (size_t c = 0; c < latin_.size(); ++c) {
    if (hasLatin_[c]) take(latin_[c]);
  }
  for (const auto& [cp, g] : others_) take(g);

  // A clear pixel beyond the rim keeps bilinear sampling from reaching a neighbour.
  const int pad = radius + 1;
  int widest = 1;
  for (GlyphRims::Slot& s : slots) {
    if (s.w <= 0 || s.h <= 0) {
      s.quad = BakedGlyph{};
      continue;
    }
    widest = std::max(widest, s.w + 2 * pad);
  }
  // Room for a few glyphs a shelf; the rows grow as shelves fill, so a text's few letters cost
  // a strip, not the whole character set.
  rims->width_ = std::max(64, 4 * widest);
  rims->height_ = 1;
  rims->bitmap_.assign(static_cast<size_t>(rims->width_), 0);
  rims->faces_.assign(rims->bitmap_.size(), 0);
  rims_.push_back(std::move(rims));
  return *rims_.back();
}

float FontAtlas::Kerning(char32_t left, char32_t right) const {
  if (!face_ || !Has(left) || !Has(right)) return 0;
  return face_->KerningUnits(left, right) * scale_;
}

}  // namespace engine::gl
