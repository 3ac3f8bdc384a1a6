/*
 * Makes flat meshes in the XY plane, textures computed from formulas or loaded from pixel files,
 * and small helpers that put them on materials and game objects. A shape function computes an
 * outline, joins it into a fan or a band, and keeps the mesh in a cache under its parameters.
 * Callers with equal parameters therefore hold the same mesh, and changing it changes it for all
 * of them. Named pictures are looked up in the book, then taken from a mapped pixel file if a
 * sample of its pixels agrees with the painter, or else painted.
 */
#include "content/ProceduralArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <vector>

#include "content/PaintedArt.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PixelFile.h"
#include "engine/Render.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "util/TexturePackerData.h"

namespace tb::content::art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Outline of a rounded rectangle, counter-clockwise from the right edge's bottom.
std::vector<Vec2> RoundedOutline(Vec2 size, float radius, int seg) {
  const Vec2 h = size * 0.5f;
  // Keeps the corner arcs from overlapping: for a 3 x 2 size the radius is at most 1, which turns
  // the short sides into half circles.
  radius = std::clamp(radius, 0.0f, std::min(h.x, h.y));
  seg = std::max(seg, 1);
  std::vector<Vec2> out;
  const Vec2 centres[4] = {{h.x - radius, -h.y + radius},
                           {h.x - radius, h.y - radius},
                           {-h.x + radius, h.y - radius},
                           {-h.x + radius, -h.y + radius}};
  for (int c = 0; c < 4; ++c) {
    // Corner c sweeps a quarter turn from -90 + 90c degrees, so the corners run bottom right, top
    // right, top left, bottom left. The straight sides need no points of their own; they arise
    // between the last point of one corner and the first of the next.
    const float a0 = -0.5f * kPi + static_cast<float>(c) * 0.5f * kPi;
    for (int i = 0; i <= seg; ++i) {
      const float a = a0 + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(seg);
      // Both ends of each arc are included, giving 4 * (seg + 1) points whatever the radius. A
      // zero radius just repeats the corner point, so the count still matches that of another
      // outline with the same seg, which Band relies on.
      out.push_back(centres[c] + radius * Vec2(std::cos(a), std::sin(a)));
    }
  }
  return out;
}

// A fan mesh: centre plus outline; front faces toward -z.
std::shared_ptr<engine::Mesh> Fan(const std::vector<Vec2>& outline, Vec2 size,
                                  const std::vector<Color>* colours = nullptr,
                                  Color centreColour = Color::White()) {
  auto m = std::make_shared<engine::Mesh>("fan");
  std::vector<Vec3> pos{{0, 0, 0}};
  std::vector<Vec2> uv{{0.5f, 0.5f}};
  std::vector<Color> col;
  // Vertex 0 is the centre, so its colour must go in first to keep colours and positions in step.
  // A given colour list needs one entry for each outline point.
  if (colours) col.push_back(centreColour);
  for (size_t i = 0; i < outline.size(); ++i) {
    const Vec2 p = outline[i];
    pos.emplace_back(p, 0.0f);
    uv.emplace_back(p.x / size.x + 0.5f, p.y / size.y + 0.5f);
    if (colours) col.push_back((*colours)[i]);
  }
  std::vector<uint32_t> idx;
  const auto n = static_cast<uint32_t>(outline.size());
  for (uint32_t i = 0; i < n; ++i) {
    // Counter-clockwise outline seen from -z: (centre, next, current) faces -z.
    idx.insert(idx.end(), {0u, 1u + (i + 1) % n, 1u + i});
  }
  m->SetPositions(std::move(pos));
  m->SetUVs(std::move(uv));
  m->SetNormals(std::vector<Vec3>(m->positions().size(), Vec3(0, 0, -1)));
  if (colours) m->SetColors(std::move(col));
  m->SetIndices(std::move(idx));
  return m;
}

// A band between two outlines with the same number of points.
std::shared_ptr<engine::Mesh> Band(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner,
                                   Vec2 size) {
  auto m = std::make_shared<engine::Mesh>("band");
  std::vector<Vec3> pos;
  std::vector<Vec2> uv;
  for (size_t i = 0; i < outer.size(); ++i) {
    for (const Vec2& p : {outer[i], inner[i]}) {
      pos.emplace_back(p, 0.0f);
      uv.emplace_back(p.x / size.x + 0.5f, p.y / size.y + 0.5f);
    }
  }
  std::vector<uint32_t> idx;
  const auto n = static_cast<uint32_t>(outer.size());
  for (uint32_t i = 0; i < n; ++i) {
    // Vertices alternate outer, inner, so point i owns 2i and 2i + 1. The modulo joins the last
    // point back to the first: with n = 4 and i = 3, the quad uses 6, 7, 0 and 1.
    const uint32_t o0 = 2 * i, i0 = 2 * i + 1, o1 = 2 * ((i + 1) % n), i1 = o1 + 1;
    idx.insert(idx.end(), {o0, i0, o1, o1, i0, i1});
  }
  m->SetPositions(std::move(pos));
  m->SetUVs(std::move(uv));
  m->SetNormals(std::vector<Vec3>(m->positions().size(), Vec3(0, 0, -1)));
  m->SetIndices(std::move(idx));
  return m;
}

// Stops one step short of the full turn, because Fan and Band close the loop themselves; a
// repeated first point would add an empty triangle or quad.
std::vector<Vec2> Circle(float r, int seg) {
  std::vector<Vec2> out;
  for (int i = 0; i < seg; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(seg);
    out.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return out;
}

// Smoothstep: 0 up to e0, 1 from e1 on, with a flat slope at both ends. Halfway gives one half:
// for 0.94 to 1.0, x = 0.97 makes t = 0.5 and 0.25 * 2 = 0.5. The two edges must differ, as their
// difference is the divisor.
float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

namespace {

// The shapes never change once made, and effects ask for the same few again at every use: each
// is made once per run and shared.
enum class ShapeKind { RoundedRect, RoundedFrame, Disc, Ring, Star, ArcBand };
struct ShapeKey {
  ShapeKind kind;
  // Unused slots stay zero, so keys of the same kind compare equal whenever their given numbers
  // do. The order of the numbers is each shape's own choice, and a new shape may use at most 12.
  std::array<float, 12> values{};
  // The segment count, or the number of points for a star.
  int count = 0;
  bool operator<(const ShapeKey& o) const {
    if (kind != o.kind) return kind < o.kind;
    if (count != o.count) return count < o.count;
    return values < o.values;
  }
};

// The statics belong to one instantiation, and each lambda has its own type, so every shape
// function gets its own lock and map. The lock is held while make runs: two threads asking for the
// same shape get one mesh, but make must not ask for a shape through the same function, since the
// mutex is not recursive. Entries are never removed.
template <class Make>
std::shared_ptr<engine::Mesh> MadeOnce(const ShapeKey& key, Make make) {
  static std::mutex lock;
  static std::map<ShapeKey, std::shared_ptr<engine::Mesh>> made;
  std::lock_guard<std::mutex> hold(lock);
  auto it = made.find(key);
  if (it == made.end()) it = made.emplace(key, make()).first;
  return it->second;
}

}  // namespace

std::shared_ptr<engine::Mesh> RoundedRect(Vec2 size, float radius, int cornerSegments) {
  return MadeOnce({ShapeKind::RoundedRect, {size.x, size.y, radius}, cornerSegments},
                  [&] { return Fan(RoundedOutline(size, radius, cornerSegments), size); });
}

std::shared_ptr<engine::Mesh> RoundedFrame(Vec2 outer, float radius, float width,
                                           int cornerSegments) {
  return MadeOnce(
      {ShapeKind::RoundedFrame, {outer.x, outer.y, radius, width}, cornerSegments}, [&] {
        // Taking the width off both the size and the radius keeps the corner centres in place, so
        // the band is equally wide around the bends. With outer 3 x 3, radius 0.3 and width 0.1,
        // the inner outline is 2.8 x 2.8 with radius 0.2, and both have corner centres at 1.2.
        // Twice the width must not exceed the shorter side.
        const Vec2 inner = outer - Vec2(2 * width);
        return Band(RoundedOutline(outer, radius, cornerSegments),
                    RoundedOutline(inner, std::max(0.0f, radius - width), cornerSegments), outer);
      });
}

std::shared_ptr<engine::Mesh> Disc(float radius, int segments) {
  return MadeOnce({ShapeKind::Disc, {radius}, segments},
                  [&] { return Fan(Circle(radius, segments), Vec2(2 * radius)); });
}

std::shared_ptr<engine::Mesh> Ring(float inner, float outer, int segments) {
  return MadeOnce({ShapeKind::Ring, {inner, outer}, segments}, [&] {
    // Texture coordinates are scaled by the outer diameter, so a texture lies across the ring as
    // it would across a full disc, with the hole cutting out its middle.
    return Band(Circle(outer, segments), Circle(inner, segments), Vec2(2 * outer));
  });
}

std::shared_ptr<engine::Mesh> ArcBand(float inner, float outer, float a0, float a1, int segments,
                                      Color colour) {
  const ShapeKey key{
      ShapeKind::ArcBand, {inner, outer, a0, a1, colour.r, colour.g, colour.b, colour.a}, segments};
  return MadeOnce(key, [&] {
    auto m = std::make_shared<engine::Mesh>("arc");
    std::vector<Vec3> pos;
    std::vector<Vec2> uv;
    std::vector<Color> col;
    std::vector<uint32_t> idx;
    // An open strip has one more station than segments, and its ends are not joined. The segment
    // count must be at least 1, since it divides the angle.
    for (int i = 0; i <= segments; ++i) {
      const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
      const Vec2 d(std::cos(a), std::sin(a));
      pos.emplace_back(d * outer, 0.0f);
      pos.emplace_back(d * inner, 0.0f);
      // The texture is bent along the arc: u runs from a0 to a1, v from 0 at the inner edge to 1
      // at the outer.
      const float u = static_cast<float>(i) / static_cast<float>(segments);
      uv.emplace_back(u, 1.0f);
      uv.emplace_back(u, 0.0f);
      col.push_back(colour);
      col.push_back(colour);
      if (i > 0) {
        // Index of this station's outer vertex; b - 2 and b - 1 are the previous station's pair.
        // At i = 1 the quad uses 0 to 3.
        const auto b = static_cast<uint32_t>(2 * i);
        idx.insert(idx.end(), {b - 2, b, b - 1, b - 1, b, b + 1});
      }
    }
    // Must come before the positions are moved away, because it reads their count.
    m->SetNormals(std::vector<Vec3>(pos.size(), Vec3(0, 0, -1)));
    m->SetPositions(std::move(pos));
    m->SetUVs(std::move(uv));
    m->SetColors(std::move(col));
    m->SetIndices(std::move(idx));
    return m;
  });
}

std::shared_ptr<engine::Mesh> Star(float outer, float inner, int points, Color centre, Color tip) {
  const ShapeKey key{
      ShapeKind::Star,
      {outer, inner, centre.r, centre.g, centre.b, centre.a, tip.r, tip.g, tip.b, tip.a},
      points};
  return MadeOnce(key, [&] {
    std::vector<Vec2> outline;
    std::vector<Color> colours;
    for (int i = 0; i < 2 * points; ++i) {
      // Starts at 90 degrees so that the first tip points along +y. Tips and notches alternate: 5
      // points give 10 vertices, 36 degrees apart.
      const float a = 0.5f * kPi + kPi * static_cast<float>(i) / static_cast<float>(points);
      const float r = (i % 2 == 0) ? outer : inner;
      outline.emplace_back(r * std::cos(a), r * std::sin(a));
      colours.push_back(i % 2 == 0 ? tip : Mix(centre, tip, 0.4f));
    }
    return Fan(outline, Vec2(2 * outer), &colours, centre);
  });
}

std::shared_ptr<engine::Texture> PaintLater(int width, int height,
                                            std::function<std::vector<uint8_t>()> make,
                                            const std::string& name) {
  return engine::Texture::CreateLazy(width, height, std::move(make), name);
}

namespace {

// A pixel file is taken only when a spread of its pixels is what the painter paints now: a file
// left from a build whose painters differed is refused even if its recipe's inputs are the same.
bool PaintsLikeBook(const painted::Picture& p, const uint8_t* px) {
  constexpr int kSamples = 96;
  for (int i = 0; i < kSamples + 4; ++i) {
    int x = 0, y = 0;
    // The first four samples are the corners; the other 96 are scattered by multiplying with two
    // different primes and wrapping. In a 256 x 256 picture, i = 4 lands on (188, 100). Width and
    // height must not be zero.
    if (i < 4) {
      x = (i & 1) ? p.width - 1 : 0;
      y = (i & 2) ? p.height - 1 : 0;
    } else {
      x = static_cast<int>((static_cast<uint64_t>(i) * 7919u) % static_cast<uint64_t>(p.width));
      y = static_cast<int>((static_cast<uint64_t>(i) * 104729u) % static_cast<uint64_t>(p.height));
    }
    const std::array<uint8_t, 4> want = painted::PaintedPixel(p, x, y);
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
    // All four channels must match exactly; one differing byte rejects the file.
    if (!std::equal(want.begin(), want.end(), px + at)) {
      return false;
    }
  }
  return true;
}

// A book picture's pixel file, mapped, when it is whole and current; painted here otherwise.
engine::Texture::MadePixels BookPicture(const painted::Picture& p,
                                        const std::filesystem::path& folder) {
  const auto path = folder / painted::FileName(p);
  std::shared_ptr<const uint8_t> px = engine::pixelfile::Map(path, p.width, p.height, p.recipe);
  // The null test comes first, as the comparison reads through the pointer. The result then shares
  // the mapping instead of copying the pixels.
  if (px && PaintsLikeBook(p, px.get())) return px;
  engine::Log::Debug("Picture " + p.name + ": no usable " + path.string() + ", painting it");
  return p.paint();
}

}  // namespace

std::vector<uint8_t> BookPixels(const painted::Picture& p, const std::filesystem::path& folder) {
  engine::Texture::MadePixels made = BookPicture(p, folder);
  // Freshly painted pixels are already owned here and can be moved out. Mapped ones are copied
  // below, since the returned vector cannot share the mapping.
  if (!made.shared) return std::move(made.owned);
  const size_t size = static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4;
  return std::vector<uint8_t>(made.shared.get(), made.shared.get() + size);
}

std::shared_ptr<engine::Texture> Painted(std::string_view name) {
  const painted::Picture* p = painted::Find(name);
  // An unknown name gives null, which the caller has to handle.
  if (!p) return nullptr;
  // The book lives for the whole run.
  return engine::Texture::CreateLazy(
      p->width, p->height,
      [p] { return BookPicture(*p, TexturePackerData::DefaultContentDirectory() / "painted"); },
      p->name);
}

std::shared_ptr<engine::Texture> Gradient(Color bottom, Color top, const std::string& name) {
  // The colour depends on v alone, so the four columns are alike.
  return Paint(
      4, 64, [=](float, float v) { return Mix(bottom, top, v); }, name);
}

std::shared_ptr<engine::Texture> BallTexture(Color colour, const std::string& name) {
  return Paint(
      128, 128,
      [=](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;  // 0 centre, 1 edge
        // Alpha fades over the outer 6 percent of the radius, which softens the round edge. The
        // square's corners, where r reaches about 1.41, end up fully clear.
        const float edge = 1.0f - Smooth(0.94f, 1.0f, r);
        // Light from the upper left.
        const float lx = u - 0.38f, ly = v - 0.64f;
        const float hl = 1.0f - Smooth(0.0f, 0.35f, std::sqrt(lx * lx + ly * ly));
        // Full colour out to half the radius, then darkening toward the edge.
        Color c = Mix(Shade(colour, 0.55f), colour, 1.0f - Smooth(0.5f, 1.0f, r));
        c = Mix(c, Shade(colour, 1.6f), hl * 0.6f);
        // White label disc in the middle for the number.
        const float label = 1.0f - Smooth(0.56f, 0.6f, r);
        // Painted over the highlight, whose centre lies at about r = 0.37 and is therefore hidden;
        // only its outer falloff shows on the coloured part.
        c = Mix(c, Color(1, 1, 1, 1), label);
        // A thin dark line around the label: it rises from r = 0.6, where the label has just
        // ended, peaks at 0.63 and is gone by 0.68.
        const float rim = Smooth(0.6f, 0.63f, r) * (1.0f - Smooth(0.63f, 0.68f, r));
        c = Mix(c, Shade(colour, 0.5f), rim * 0.8f);
        // Set last, so that the mixing above has no say in the transparency.
        c.a = edge;
        return c;
      },
      name);
}

std::shared_ptr<engine::Texture> GlowTexture(const std::string& name) {
  return Paint(
      64, 64,
      [](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
        const float a = 1.0f - Smooth(0.0f, 1.0f, r);
        // Squaring draws the glow in toward the middle: halfway out, a is 0.5 and the alpha 0.25.
        // It reaches zero at r = 1, so no square outline shows.
        return Color(1, 1, 1, a * a);
      },
      name);
}

std::shared_ptr<engine::Material> Unlit(Color c) { return engine::Material::Create("Unlit", c); }

std::shared_ptr<engine::Material> Lit(Color c) { return engine::Material::Create("Lit", c); }

std::shared_ptr<engine::Material> Transparent(Color c, std::shared_ptr<engine::Texture> texture) {
  auto m = engine::Material::Create("UnlitTransparent", c);
  // Without a texture the material keeps whatever main texture it was created with.
  if (texture) m->SetMainTexture(std::move(texture));
  return m;
}

std::shared_ptr<engine::Material> TextMaterial(Color c) {
  return engine::Material::Create("Text", c);
}

engine::GameObject* MeshChild(const std::string& name, engine::Transform* parent,
                              std::shared_ptr<engine::Mesh> mesh,
                              std::shared_ptr<engine::Material> material, Vec3 position,
                              Vec3 scale) {
  engine::GameObject* o = engine::GameObject::Create(name, parent);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalScale(scale);
  o->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
  return o;
}

engine::GameObject* WorldText(const std::string& name, engine::Transform* parent,
                              const std::string& text, Vec3 position, Vec2 size, float height,
                              Color colour, bool bold) {
  engine::GameObject* o = engine::GameObject::Create(name, parent);
  o->transform().SetLocalPosition(position);
  auto* t = o->AddComponent<engine::Text>();
  t->text = text;
  t->worldSpace = true;
  t->worldSize = size;
  t->fontSize = 100.0f;
  // Cancels the font size above, so a font height of 100 units comes out as `height` in the world:
  // for 0.5, 100 * 0.005. Change the two lines together.
  t->worldUnitsPerFontUnit = height / 100.0f;
  t->bold = bold;
  t->wrap = false;
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->SetColor(colour);
  return o;
}

}  // namespace tb::content::art
