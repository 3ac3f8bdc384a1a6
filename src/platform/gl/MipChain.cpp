#include "platform/gl/MipChain.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::gl {
namespace {

// One level down from `src` (w x h) into `dst` (floor(w / 2) x floor(h / 2), at least 1).
void HalveLevel(const uint8_t* src, int w, int h, uint8_t* dst, int dw, int dh) {
  const size_t srcRow = static_cast<size_t>(w) * 4;
  if (w % 2 == 0 && h % 2 == 0) {
    // The usual case, 2 x 2 blocks only. The compiler did not vectorise the interleaved sums
    // (a tenth of a 10-card round's first frame went here), so two output pixels are made per
    // step in 16-bit lanes: the same sums, the same rounding.
    const size_t outRow = static_cast<size_t>(dw) * 4;
    for (int y = 0; y < dh; ++y) {
      const uint8_t* top = src + static_cast<size_t>(2 * y) * srcRow;
      const uint8_t* bottom = top + srcRow;
      uint8_t* out = dst + static_cast<size_t>(y) * outRow;
      size_t i = 0;
#if defined(__SSE2__)
      const __m128i zero = _mm_setzero_si128();
      const __m128i two = _mm_set1_epi16(2);
      for (; i + 8 <= outRow; i += 8) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 2 * i));
        // Lanes: the first two source pixels' channels (lo), the next two (hi), top + bottom.
        const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
        const __m128i left = _mm_add_epi16(lo, _mm_srli_si128(lo, 8));
        const __m128i right = _mm_add_epi16(hi, _mm_srli_si128(hi, 8));
        const __m128i sums = _mm_unpacklo_epi64(left, right);
        const __m128i means = _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(means, zero));
      }
#endif
      for (; i < outRow; ++i) {
        const size_t j = (i / 4) * 8 + i % 4;
        const unsigned sum = top[j] + top[j + 4] + bottom[j] + bottom[j + 4];
        out[i] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
    return;
  }
  for (int y = 0; y < dh; ++y) {
    // Rows this pixel covers: two, a third for the last row of an odd height, one for height 1.
    const int y0 = h == 1 ? 0 : 2 * y;
    const int ny = h == 1 ? 1 : (y == dh - 1 && (h & 1) ? 3 : 2);
    uint8_t* out = dst + static_cast<size_t>(y) * static_cast<size_t>(dw) * 4;
    for (int x = 0; x < dw; ++x) {
      const int x0 = w == 1 ? 0 : 2 * x;
      const int nx = w == 1 ? 1 : (x == dw - 1 && (w & 1) ? 3 : 2);
      const unsigned count = static_cast<unsigned>(nx * ny);
      for (int c = 0; c < 4; ++c) {
        unsigned sum = 0;
        for (int yy = 0; yy < ny; ++yy) {
          const uint8_t* row = src + static_cast<size_t>(y0 + yy) * srcRow;
          for (int xx = 0; xx < nx; ++xx) sum += row[static_cast<size_t>(x0 + xx) * 4 + c];
        }
        out[static_cast<size_t>(x) * 4 + c] = static_cast<uint8_t>((sum + count / 2) / count);
      }
    }
  }
}

}  // namespace

void BuildMipChain(const uint8_t* rgba, int width, int height, MipChain& out) {
  out.levels.clear();
  if (!rgba || width <= 0 || height <= 0) {
    out.pixels.clear();
    return;
  }
  size_t total = 0;
  for (int w = width, h = height; w > 1 || h > 1;) {
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
    out.levels.push_back({w, h, total});
    total += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  }
  out.pixels.resize(total);
  const uint8_t* src = rgba;
  int w = width, h = height;
  for (const MipLevel& level : out.levels) {
    uint8_t* dst = out.pixels.data() + level.offset;
    HalveLevel(src, w, h, dst, level.width, level.height);
    src = dst;
    w = level.width;
    h = level.height;
  }
}

}  // namespace engine::gl
