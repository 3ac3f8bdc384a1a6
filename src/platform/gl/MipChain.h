#pragma once
// MipChain: the smaller levels of an RGBA8 picture, made on the CPU. llvmpipe's
// glGenerateMipmap draws every level through its rasteriser and spent half a second of the first
// menu frame on it; a box filter here costs a few milliseconds for the same sheets.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::gl {

struct MipLevel {
  int width = 0;
  int height = 0;
  size_t offset = 0;  // bytes into MipChain::pixels
};

struct MipChain {
  std::vector<uint8_t> pixels;   // levels 1.. one after another
  std::vector<MipLevel> levels;  // level 1 first, down to 1 x 1
};

// Fills `out` with levels 1 to the 1 x 1 one of the `width` x `height` RGBA picture `rgba`
// (level 0 is `rgba` itself). Each level is floor(previous / 2) on a side, never below 1, as
// OpenGL sizes them; each pixel is the rounded mean of the 2 x 2 pixels it covers (2 x 3, 3 x 2
// or 3 x 3 at the last row or column of an odd side, so no source pixel is left out). `out`'s
// storage is reused.
void BuildMipChain(const uint8_t* rgba, int width, int height, MipChain& out);

}  // namespace engine::gl
