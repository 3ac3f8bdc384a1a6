#pragma once
// Procedural art of the card table: flat meshes (rounded panels, rings, discs, stars), textures
// painted in code, and material shorthands. Everything faces -z, toward the main camera.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MathTypes.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class Texture;
class Transform;
}  // namespace engine

namespace tb::content::painted {
struct Picture;
}

namespace tb::content::art {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// ---- Meshes (xy plane, centred on the origin). Each shape is made once per run and shared by
// everything that asks for it: never change one.
// A rectangle with rounded corners; uvs span the bounding box.
std::shared_ptr<engine::Mesh> RoundedRect(Vec2 size, float radius, int cornerSegments = 6);
// A frame: the rounded rectangle `outer` minus an inset of `width`.
std::shared_ptr<engine::Mesh> RoundedFrame(Vec2 outer, float radius, float width,
                                           int cornerSegments = 6);
std::shared_ptr<engine::Mesh> Disc(float radius, int segments = 32);
std::shared_ptr<engine::Mesh> Ring(float inner, float outer, int segments = 40);
// A star with `points` tips; vertex colours from `centre` to `tip`.
std::shared_ptr<engine::Mesh> Star(float outer, float inner, int points, Color centre, Color tip);
// A band between radii `inner` and `outer` from angle a0 to a1 (radians), in one colour.
std::shared_ptr<engine::Mesh> ArcBand(float inner, float outer, float a0, float a1, int segments,
                                      Color colour);

// ---- Textures (RGBA8, bottom row first)
using Painter = std::function<Color(float u, float v)>;  // u, v in 0..1
// A lazy texture of `width` x `height` whose pixels `make` gives when first read.
std::shared_ptr<engine::Texture> PaintLater(int width, int height,
                                            std::function<std::vector<uint8_t>()> make,
                                            const std::string& name);
// `painter(u, v)` at every pixel centre, rows bottom first. Kept a template so the painter is
// called directly (and inlined) rather than through a std::function a pixel.
// A painted channel as a byte (rounded, clamped to 0..1 first).
inline uint8_t PixelByte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
template <class PainterFn>
std::vector<uint8_t> PaintPixels(int width, int height, const PainterFn& painter) {
  std::vector<uint8_t> px(static_cast<size_t>(std::max(width, 0)) *
                          static_cast<size_t>(std::max(height, 0)) * 4);
  uint8_t* out = px.data();
  for (int y = 0; y < height; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    for (int x = 0; x < width; ++x) {
      const Color c = painter((static_cast<float>(x) + 0.5f) / static_cast<float>(width), v);
      out[0] = PixelByte(c.r);
      out[1] = PixelByte(c.g);
      out[2] = PixelByte(c.b);
      out[3] = PixelByte(c.a);
      out += 4;
    }
  }
  return px;
}
// The painter runs when the texture's pixels are first read (never in a run that draws nothing),
// so it must capture by value and give the same colours whenever it runs.
template <class PainterFn>
std::shared_ptr<engine::Texture> Paint(int width, int height, PainterFn painter,
                                       const std::string& name) {
  return PaintLater(
      width, height,
      [width, height, painter = std::move(painter)] { return PaintPixels(width, height, painter); },
      name);
}
// The pixels of a picture of the painted book: from its pixel file in `folder` when that is
// whole and current, painted here otherwise. (Painted textures keep the file mapped instead.)
std::vector<uint8_t> BookPixels(const painted::Picture& picture,
                                const std::filesystem::path& folder);
// A picture of the painted book (content/PaintedArt.h) by name: read from the pixel file the
// build painted, or painted here when that file is missing, damaged or stale. nullptr for a name
// the book does not hold.
std::shared_ptr<engine::Texture> Painted(std::string_view name);
// Vertical gradient from `bottom` to `top`.
std::shared_ptr<engine::Texture> Gradient(Color bottom, Color top, const std::string& name);
// A shaded ball (called-ball backgrounds): a glossy disc of `colour` with a white centre patch.
std::shared_ptr<engine::Texture> BallTexture(Color colour, const std::string& name);
// A soft round glow, white with falling alpha (hints, sparks).
std::shared_ptr<engine::Texture> GlowTexture(const std::string& name);

// ---- Materials
std::shared_ptr<engine::Material> Unlit(Color c);
std::shared_ptr<engine::Material> Lit(Color c);
std::shared_ptr<engine::Material> Transparent(Color c,
                                              std::shared_ptr<engine::Texture> texture = nullptr);
std::shared_ptr<engine::Material> TextMaterial(Color c);

// ---- Objects
// A child object with a renderer of `mesh` and `material` at a local position.
engine::GameObject* MeshChild(const std::string& name, engine::Transform* parent,
                              std::shared_ptr<engine::Mesh> mesh,
                              std::shared_ptr<engine::Material> material, Vec3 position = Vec3(0),
                              Vec3 scale = Vec3(1));
// A world-space text (card labels, risers) of `size` local units; `height` is its line height
// in local units.
engine::GameObject* WorldText(const std::string& name, engine::Transform* parent,
                              const std::string& text, Vec3 position, Vec2 size, float height,
                              Color colour, bool bold = true);

inline Color Mix(Color a, Color b, float t) {
  return engine::Lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}
// factor < 1 darker, > 1 lighter
inline Color Shade(Color c, float f) {
  if (f <= 1.0f) return {c.r * f, c.g * f, c.b * f, c.a};
  const float t = f - 1.0f;
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

}  // namespace tb::content::art
