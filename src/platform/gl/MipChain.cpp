#include "platform/gl/MipChain.h"

#include <algorithm>

namespace engine::gl {
namespace {

// One level down from `src` (w x h) into `dst` (floor(w / 2) x floor(h / 2), at least 1).
void HalveLevel(const uint8_t* src, int w, int h, uint8_t* dst, int dw, int dh) {
  const size_t srcRow = static_cast<size_t>(w) * 4;
  if (w % 2 == 0 && h % 2 == 0) {
    // The usual case, 2 x 2 blocks only, kept simple enough for the compiler to vectorise.
    for (int y = 0; y < dh; ++y) {
      const uint8_t* top = src + static_cast<size_t>(2 * y) * srcRow;
      const uint8_t* bottom = top + srcRow;
      uint8_t* out = dst + static_cast<size_t>(y) * static_cast<size_t>(dw) * 4;
      for (size_t i = 0; i < static_cast<size_t>(dw) * 4; ++i) {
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
