#pragma once
// Procedural art of the card table: flat meshes (rounded panels, rings, discs, stars), textures
// painted in code, and material shorthands. Everything faces -z, toward the main camera.

#include <functional>
#include <memory>
#include <string>

#include "engine/MathTypes.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class Texture;
class Transform;
}  // namespace engine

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

// ---- Textures (RGBA8, bottom row first)
// The painter runs when the texture's pixels are first read (never in a run that draws nothing),
// so it must capture by value and give the same colours whenever it runs.
using Painter = std::function<Color(float u, float v)>;  // u, v in 0..1
std::shared_ptr<engine::Texture> Paint(int width, int height, const Painter& painter,
                                       const std::string& name);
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

Color Mix(Color a, Color b, float t);
Color Shade(Color c, float factor);  // factor < 1 darker, > 1 lighter

}  // namespace tb::content::art
