#pragma once
// The pictures painted in code that are the same in every run (the card faces and bodies, the
// gold mine's rock wall, the reward and powerup icons, the menu's rounded buttons). The build
// paints them once into pixel files (tools/artgen); the game reads those and paints a picture
// itself only when its file is missing, damaged or stale. Nothing here needs the engine beyond its
// maths, so the build-time tool compiles it alone.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/CardTemplates.h"
#include "engine/MathTypes.h"

namespace tb::content::painted {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// The gold mine's wall and what lights it: its painter and the mine's layout share these.
namespace mine {
inline const Color kRock{0.3f, 0.2f, 0.13f, 1.0f};
inline const Color kGoldColour{1.0f, 0.8f, 0.22f, 1.0f};
// Depth (world z, away from the camera) of the rock wall behind the coins' flight home (10 units
// in front of the camera, at z 1.8).
inline constexpr float kWallZ = 3.0f;
// The wall quad: kWallSize world units, centred at kWallCentre.
inline constexpr Vec2 kWallSize{36.0f, 20.0f};
inline const Vec3 kWallCentre{0.0f, 0.5f, kWallZ};
// Lanterns hang from the props here (world x, y).
inline constexpr std::array<Vec2, 3> kLanterns{Vec2(-6.4f, 3.25f), Vec2(-0.5f, 3.4f),
                                               Vec2(6.4f, 3.25f)};
}  // namespace mine

// One picture: its name (the texture's), size, a hash of everything its pixels are painted from
// (size and colours), the painter of one pixel and of the whole picture (rows bottom first).
struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  uint64_t recipe = 0;
  std::function<Color(float u, float v)> pixel;
  std::function<std::vector<uint8_t>()> paint;
};

// Every picture of the book, in a fixed order.
const std::vector<Picture>& Book();
// The picture named `name`, or nullptr.
const Picture* Find(std::string_view name);
// The picture's pixel at column x, row y (from the bottom) as PaintPixels makes it.
std::array<uint8_t, 4> PaintedPixel(const Picture& picture, int x, int y);

// The book's name of a rounded button w x h pixels with corner radius r (PaintKit.h).
std::string RoundedButtonName(int width, int height, float radius, bool lip);

// The pixel file of a picture in `folder`.
std::string FileName(const Picture& picture);

}  // namespace tb::content::painted
