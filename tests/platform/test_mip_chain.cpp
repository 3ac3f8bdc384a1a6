// The CPU mipmap levels: OpenGL's level sizes, box means with rounding, odd sides folded into the
// last pixel, channels kept apart.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gl/MipChain.h"

using engine::gl::BuildMipChain;
using engine::gl::MipChain;

namespace {

// A picture whose red channel is `values` (row 0 first); green, blue and alpha are fixed.
std::vector<uint8_t> RedPicture(const std::vector<int>& values) {
  std::vector<uint8_t> px;
  for (int v : values) {
    px.push_back(static_cast<uint8_t>(v));
    px.push_back(10);
    px.push_back(200);
    px.push_back(255);
  }
  return px;
}

int Red(const MipChain& chain, size_t level, int x, int y) {
  const auto& l = chain.levels[level];
  return chain.pixels[l.offset + (static_cast<size_t>(y) * l.width + x) * 4];
}

}  // namespace

TEST(MipChain, LevelSizesHalveDownToOnePixelAsOpenGlCountsThem) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> sizes;
  };
  const Case cases[] = {
      {4, 4, {{2, 2}, {1, 1}}},
      {1000,
       300,
       {{500, 150}, {250, 75}, {125, 37}, {62, 18}, {31, 9}, {15, 4}, {7, 2}, {3, 1}, {1, 1}}},
      {5, 1, {{2, 1}, {1, 1}}},
      {1, 8, {{1, 4}, {1, 2}, {1, 1}}},
      {1, 1, {}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> px(static_cast<size_t>(c.w) * c.h * 4, 7);
    MipChain chain;
    BuildMipChain(px.data(), c.w, c.h, chain);
    std::vector<std::pair<int, int>> got;
    size_t bytes = 0;
    for (const auto& l : chain.levels) {
      EXPECT_EQ(l.offset, bytes) << c.w << "x" << c.h;
      bytes += static_cast<size_t>(l.width) * l.height * 4;
      got.emplace_back(l.width, l.height);
    }
    EXPECT_EQ(got, c.sizes) << c.w << "x" << c.h;
    EXPECT_EQ(chain.pixels.size(), bytes);
  }
}

TEST(MipChain, EachPixelIsTheRoundedMeanOfTheFourItCovers) {
  // 4 x 2: the left 2 x 2 block holds 0, 0, 0, 2 (mean 0.5, rounds up to 1), the right one 10,
  // 20, 30, 41 (mean 25.25, rounds to 25).
  const auto px = RedPicture({0, 0, 10, 20,  //
                              0, 2, 30, 41});
  MipChain chain;
  BuildMipChain(px.data(), 4, 2, chain);
  ASSERT_EQ(chain.levels.size(), 2u);
  EXPECT_EQ(Red(chain, 0, 0, 0), 1);
  EXPECT_EQ(Red(chain, 0, 1, 0), 25);
  EXPECT_EQ(Red(chain, 1, 0, 0), 13);  // (1 + 25) / 2
  // The other channels were the same everywhere and stay so.
  const auto& l = chain.levels[0];
  EXPECT_EQ(chain.pixels[l.offset + 1], 10);
  EXPECT_EQ(chain.pixels[l.offset + 2], 200);
  EXPECT_EQ(chain.pixels[l.offset + 3], 255);
}

TEST(MipChain, TheLastColumnAndRowOfAnOddSideJoinTheLastPixel) {
  // 5 x 1 to 2 x 1: columns 0-1, then 2-4; a 3 x 3 picture to one pixel: the mean of all nine.
  MipChain row;
  const auto line = RedPicture({10, 20, 30, 60, 90});
  BuildMipChain(line.data(), 5, 1, row);
  EXPECT_EQ(Red(row, 0, 0, 0), 15);
  EXPECT_EQ(Red(row, 0, 1, 0), 60);
  MipChain square;
  const auto nine = RedPicture({0, 9, 18, 27, 36, 45, 54, 63, 225});
  BuildMipChain(nine.data(), 3, 3, square);
  ASSERT_EQ(square.levels.size(), 1u);
  EXPECT_EQ(Red(square, 0, 0, 0), 53);  // 477 / 9
}

TEST(MipChain, ChannelsAreAveragedApartAndStorageIsReused) {
  // Two pixels: opaque red and clear blue; the mean keeps straight (not premultiplied) colour.
  const std::vector<uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 0};
  MipChain chain;
  chain.pixels.assign(100, 1);
  chain.levels.resize(5);
  BuildMipChain(px.data(), 2, 1, chain);
  ASSERT_EQ(chain.levels.size(), 1u);
  const std::array<uint8_t, 4> want = {128, 0, 128, 128};
  ASSERT_EQ(chain.pixels.size(), 4u);
  for (size_t c = 0; c < 4; ++c) EXPECT_EQ(chain.pixels[c], want[c]) << "channel " << c;
  BuildMipChain(nullptr, 2, 1, chain);
  EXPECT_TRUE(chain.levels.empty());
  EXPECT_TRUE(chain.pixels.empty());
}

TEST(MipChain, EveryChannelOfEveryPixelOfEvenSidesIsTheRoundedMeanOfItsBlock) {
  // Widths that fill whole two-pixel steps and ones that leave a single pixel at a row's end;
  // values spread over the whole byte range, sums up to 4 x 255 included.
  for (const int w : {2, 4, 6, 8, 10, 14, 32, 34}) {
    for (const int h : {2, 4, 6}) {
      std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
      uint32_t state = static_cast<uint32_t>(w * 131 + h);
      for (size_t i = 0; i < px.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        px[i] = (i % 7 == 0) ? 255 : static_cast<uint8_t>(state >> 24);
      }
      MipChain chain;
      BuildMipChain(px.data(), w, h, chain);
      ASSERT_FALSE(chain.levels.empty());
      const auto& l = chain.levels[0];
      ASSERT_EQ(l.width, w / 2);
      ASSERT_EQ(l.height, h / 2);
      auto at = [&](int x, int y, int c) {
        return static_cast<unsigned>(px[(static_cast<size_t>(y) * w + x) * 4 + c]);
      };
      for (int y = 0; y < h / 2; ++y) {
        for (int x = 0; x < w / 2; ++x) {
          for (int c = 0; c < 4; ++c) {
            const unsigned sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                 at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
            const int want = static_cast<int>((sum + 2) / 4);
            const int got = chain.pixels[l.offset + (static_cast<size_t>(y) * l.width + x) * 4 + c];
            ASSERT_EQ(got, want) << w << "x" << h << " pixel " << x << "," << y << " channel " << c;
          }
        }
      }
    }
  }
}
