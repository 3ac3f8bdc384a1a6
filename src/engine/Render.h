#pragma once
// Render data: what the renderer draws. Plain data, no GPU state; a backend (the GL renderer)
// uploads it and re-uploads whatever's version() has changed since it last looked.
//
// Index
//   Mesh              positions, normals, uvs, colours, triangle indices; procedural shapes
//   Texture           RGBA8 pixels (bottom row first); render textures
//   Sprite            a pixel rectangle of a texture with a pivot (sprite sheets)
//   Material          a shader name and named properties ("_Color", "_Color2", "_Alpha",
//   "_MainTex") MeshRenderer      draws a mesh with a material on its object's transform
//   DirectionalLight  the scene's one light and the ambient colour
//
// What a renderer walks each frame: Camera::allCameras() (depth order), for each camera the
// visible MeshRenderers of Engine::Current().Registry<MeshRenderer>() on layers in its culling
// mask plus the world-space texts of Engine::Current().ui().GetWorldTexts(); then the canvases'
// graphics in Engine::Current().ui().GetDrawOrder(). Light: DirectionalLight::Main().
//
// Sharing: meshes, textures, sprites and materials are held by std::shared_ptr and shared between
// renderers. MeshRenderer::material() gives the renderer its own copy of the material on first
// use, so changing "_Color" through it affects that renderer only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/MathTypes.h"

namespace engine {

// ------------------------------------------------------------------------------------------------
// Mesh
// ------------------------------------------------------------------------------------------------

// A triangle mesh. Attribute arrays are parallel (one entry per vertex); normals, uvs and colours
// may be empty (the renderer then uses (0,0,-1), (0,0) and white). Every setter bumps version().
// Front faces: for a triangle (p0, p1, p2), cross(p1 - p0, p2 - p0) points out of the front side,
// which makes front faces clockwise on screen (the usual left-handed convention).
class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const std::vector<Vec3>& positions() const { return positions_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec2>& uvs() const { return uvs_; }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<uint32_t>& indices() const { return indices_; }  // triangles, 3 per face
  int vertexCount() const { return static_cast<int>(positions_.size()); }

  void SetPositions(std::vector<Vec3> p);
  void SetNormals(std::vector<Vec3> n);
  void SetUVs(std::vector<Vec2> uv);
  void SetColors(std::vector<Color> c);
  // Indices at or past vertexCount() are dropped by the renderer (with a warning), never read.
  void SetIndices(std::vector<uint32_t> i);
  void Clear();
  // Copies into the arrays' own room, which a mesh rewritten as it plays (a batch) keeps from
  // one rewrite to the next.
  void AssignPositions(std::span<const Vec3> p);
  void AssignUVs(std::span<const Vec2> uv);
  void AssignIndices(std::span<const int> i);  // each at least 0
  // Smooth normals from the triangles.
  void RecalculateNormals();

  // Box around the positions in the mesh's own space.
  Bounds bounds() const;
  // Increases whenever any array changes; the renderer re-uploads when it differs.
  uint64_t version() const { return version_; }
  // Hint for the renderer: this mesh changes often (batches, dynamic quads).
  bool dynamic() const { return dynamic_; }
  void SetDynamic(bool d) { dynamic_ = d; }

  // ---- Procedural shapes, centred on the origin, facing -z (toward the main camera) where flat.
  // Quad in the xy plane, uvs (0,0) bottom-left to (1,1) top-right.
  static std::shared_ptr<Mesh> CreateQuad(Vec2 size = Vec2(1.0f));
  static std::shared_ptr<Mesh> CreateBox(Vec3 size = Vec3(1.0f));
  static std::shared_ptr<Mesh> CreateSphere(float radius = 0.5f, int segments = 24, int rings = 16);
  // Cylinder along y.
  static std::shared_ptr<Mesh> CreateCylinder(float radius = 0.5f, float height = 1.0f,
                                              int segments = 24);

 private:
  void Touch() { ++version_; }

  std::string name_;
  std::vector<Vec3> positions_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uvs_;
  std::vector<Color> colors_;
  std::vector<uint32_t> indices_;
  uint64_t version_ = 1;
  bool dynamic_ = false;
};

// ------------------------------------------------------------------------------------------------
// Texture
// ------------------------------------------------------------------------------------------------

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

// RGBA8 pixels, rows stored bottom row first (so pixel (x, y) is at uv (x / w, y / h), matching
// sprite rectangles measured from the bottom-left). Loaders of top-first image files flip rows.
class Texture {
 public:
  Texture() = default;
  // A width x height texture filled with `fill`. Negative sizes become 0.
  Texture(int width, int height, Color fill = Color::Clear());
  // A texture a camera renders into (Camera::SetTargetTexture). Its CPU pixels stay as created;
  // the picture lives in the renderer.
  static std::shared_ptr<Texture> CreateRenderTexture(int width, int height);
  // A width x height texture whose pixels `make` produces (width * height * 4 bytes, RGBA) the
  // first time anything reads or changes them: a run that never draws it (headless) never pays
  // for it. `make` must give the same pixels whenever it runs: its own, or read-only ones it
  // shares (a mapped pixel file), which the texture keeps and the renderer uploads without a copy.
  struct MadePixels {
    MadePixels() = default;
    MadePixels(std::vector<uint8_t> px) : owned(std::move(px)) {}  // NOLINT: makers return these
    MadePixels(std::shared_ptr<const uint8_t> px) : shared(std::move(px)) {}  // NOLINT
    std::vector<uint8_t> owned;
    std::shared_ptr<const uint8_t> shared;  // width * height * 4 bytes when set
  };
  using PixelMaker = std::function<MadePixels()>;
  static std::shared_ptr<Texture> CreateLazy(int width, int height, PixelMaker make,
                                             std::string name);
  // Makes the pixels of lazy textures not read yet, oldest first, until `budgetMicroseconds`
  // have passed (at least one). A windowed game calls it after a frame, so textures are ready
  // before they are first drawn. Returns how many are still waiting.
  static size_t MakeWaitingPixels(double budgetMicroseconds);
  // Makes the pixels of every lazy texture not read yet on `threads` threads (the caller's one
  // among them) and returns once all are made: a scene's first frame draws most of what its
  // build created. Makers then run side by side, so they must share no mutable state (painters
  // capture by value). With one thread it is MakeWaitingPixels without a budget. Returns how
  // many were made.
  static size_t MakeAllWaitingPixels(unsigned threads);
  bool lazy() const { return static_cast<bool>(make_); }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  bool isRenderTexture() const { return renderTexture_; }

  // width * height * 4 bytes, RGBA. Shared read-only pixels are copied out on the first call.
  const std::vector<uint8_t>& pixels() const {
    if (make_) MakePixels();
    if (shared_) CopyOutShared();
    return pixels_;
  }
  // The same bytes without copying shared ones: what the renderer uploads.
  std::span<const uint8_t> pixelBytes() const {
    if (make_) MakePixels();
    if (shared_)
      return {shared_.get(), static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4};
    return pixels_;
  }
  // Replaces the pixels; false (and nothing changes) when the size does not match.
  bool SetPixels(int width, int height, std::vector<uint8_t> rgba);
  // Out-of-range coordinates are ignored (Set) or read as clear (Get).
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  void Resize(int width, int height, Color fill = Color::Clear());

  FilterMode filterMode() const { return filter_; }
  void SetFilterMode(FilterMode f) {
    filter_ = f;
    ++version_;
  }
  WrapMode wrapMode() const { return wrap_; }
  void SetWrapMode(WrapMode w) {
    wrap_ = w;
    ++version_;
  }

  // Increases whenever pixels, size or sampling change.
  uint64_t version() const { return version_; }

 private:
  void MakePixels() const;
  // Takes a maker's answer; one of the wrong size leaves a clear picture instead.
  void TakeMadePixels(MadePixels px) const;
  void CopyOutShared() const;

  std::string name_;
  int width_ = 0;
  int height_ = 0;
  mutable std::vector<uint8_t> pixels_;
  mutable std::shared_ptr<const uint8_t> shared_;  // in place of pixels_ while set
  mutable PixelMaker make_;
  FilterMode filter_ = FilterMode::Bilinear;
  WrapMode wrap_ = WrapMode::Clamp;
  bool renderTexture_ = false;
  uint64_t version_ = 1;
};

// ------------------------------------------------------------------------------------------------
// Sprite
// ------------------------------------------------------------------------------------------------

// A rectangle of a texture (in pixels from the bottom-left) with a pivot (0..1 within the rect).
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  Rect rect;               // pixels
  Vec2 pivot{0.5f, 0.5f};  // normalised within rect
  float pixelsPerUnit = 100.0f;

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                        Vec2 pivot = Vec2(0.5f), std::string name = {});
  // Whole texture.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture,
                                             std::string name = {});
  // Texture coordinates of the rect: (u0, v0, u1, v1); zeros without a texture.
  Vec4 uv() const;
  // Size in pixels.
  Vec2 size() const { return {rect.width, rect.height}; }
};

// ------------------------------------------------------------------------------------------------
// Material
// ------------------------------------------------------------------------------------------------

// The shaders the renderer knows: "Unlit", "Lit", "UnlitTransparent", "LitTransparent", "UI",
// "Text". Properties are looked up by name; a missing colour reads as white, a missing float as 0
// and a missing texture as null, so the renderer's defaults apply.
class Material {
 public:
  static constexpr int kQueueOpaque = 2000;
  static constexpr int kQueueTransparent = 3000;

  explicit Material(std::string shader = "Unlit", std::string name = {});
  static std::shared_ptr<Material> Create(std::string shader, Color color = Color::White());

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& shader() const { return shader_; }
  // Changing the shader resets the render queue to the shader's default.
  void SetShader(std::string shader);

  // Drawn after the opaque queue (>= kQueueTransparent), blended and sorted back to front.
  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int q) {
    renderQueue_ = q;
    ++version_;
  }
  bool transparent() const { return renderQueue_ >= kQueueTransparent; }

  void SetColor(std::string_view property, Color c);
  Color GetColor(std::string_view property) const;
  void SetFloat(std::string_view property, float v);
  float GetFloat(std::string_view property) const;
  void SetTexture(std::string_view property, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> GetTexture(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

  // Shorthands for "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color c) { SetColor("_Color", c); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

  // All properties (for the renderer).
  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, std::shared_ptr<Texture>, std::less<>>& textures() const {
    return textures_;
  }
  uint64_t version() const { return version_; }

  static bool IsTransparentShader(std::string_view shader);

 private:
  std::string shader_;
  std::string name_;
  int renderQueue_ = kQueueOpaque;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
  uint64_t version_ = 1;
};

// ------------------------------------------------------------------------------------------------
// MeshRenderer
// ------------------------------------------------------------------------------------------------

// Draws `mesh()` with its material on the object's transform, for every camera whose culling
// mask has the object's layer. Skipped while disabled or while its object is inactive.
class MeshRenderer final : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
      : mesh_(std::move(mesh)), sharedMaterial_(std::move(material)) {}

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  // Enabled and its object active in the hierarchy.
  bool isVisible() const;

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

  // The material as set (possibly shared with other renderers).
  const std::shared_ptr<Material>& sharedMaterial() const { return sharedMaterial_; }
  // Sets the shared material; drops this renderer's own instance.
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own material: a copy of the shared one made on first use (an empty "Unlit"
  // material without one). Changes to it affect this renderer only.
  Material& material();
  // True once material() has made this renderer's own copy.
  bool hasMaterialInstance() const { return instance_ != nullptr; }
  // What the renderer draws with: the instance if one was made, else the shared material.
  const Material* drawMaterial() const {
    return instance_ ? instance_.get() : sharedMaterial_.get();
  }

  // Among objects in the same queue, higher orders draw later (on top).
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int o) { sortingOrder_ = o; }

  // World-space box of the mesh on the object's transform (empty box at the position without a
  // mesh).
  Bounds bounds() const;

 protected:
  void OnAttached() override;
  void OnDetaching() override;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Material> sharedMaterial_;
  std::shared_ptr<Material> instance_;  // this renderer's own copy, once material() was used
  bool enabled_ = true;
  int sortingOrder_ = 0;
};

// ------------------------------------------------------------------------------------------------
// DirectionalLight
// ------------------------------------------------------------------------------------------------

// The scene's light: shines along its object's forward (+z) axis. "Lit" materials use the first
// active one; without one they see only the ambient colour of white.
class DirectionalLight final : public Component {
 public:
  Color color = Color::White();
  float intensity = 1.0f;
  Color ambientColor{0.4f, 0.4f, 0.4f, 1.0f};
  bool enabled = true;

  // Direction the light travels, in world space (unit length).
  Vec3 direction() const;
  // The first enabled light on an active object, or nullptr.
  static DirectionalLight* Main();

 protected:
  void OnAttached() override;
  void OnDetaching() override;
};

}  // namespace engine
