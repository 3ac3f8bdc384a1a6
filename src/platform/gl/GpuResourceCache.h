#pragma once
// GpuResourceCache: the GPU copies of the engine's meshes, textures (render textures with their
// framebuffers) and glyph atlases. A copy is made on first use and refreshed only when the
// source's version() changes; copies whose source is gone are dropped by Sweep.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/MathTypes.h"
#include "platform/gl/GlObjects.h"
#include "platform/gl/MipChain.h"

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace engine::gl {

class FontAtlas;
class FontLibrary;
class GlyphRims;
struct RenderStats;

struct MeshGpu {
  std::weak_ptr<Mesh> owner;
  uint64_t version = 0;
  GlVertexArray vao;
  GlBuffer vertices;
  GlBuffer indices;
  size_t vertexBytes = 0;
  size_t indexBytes = 0;
  int indexCount = 0;
  // Box around the positions, in the mesh's own space.
  Vec3 low{0.0f};
  Vec3 high{0.0f};
};

struct TextureGpu {
  std::weak_ptr<Texture> owner;
  uint64_t version = 0;
  int width = 0;
  int height = 0;
  GlTexture texture;
  // Render textures only.
  GlFramebuffer framebuffer;
  GlRenderbuffer depth;
  bool complete = false;
};

class GpuResourceCache {
 public:
  // Needs a current context.
  void Init();

  // The texture name to sample for a material's texture: white for none, for the render target
  // being drawn (`drawingInto`) and for an incomplete render texture.
  unsigned int TextureFor(const std::shared_ptr<Texture>* texture, const Texture* drawingInto,
                          RenderStats& stats);
  // The up-to-date GPU copy, null for an empty texture.
  TextureGpu* Prepare(const std::shared_ptr<Texture>& texture, RenderStats& stats);
  MeshGpu* PrepareMesh(const std::shared_ptr<Mesh>& mesh, RenderStats& stats);
  unsigned int AtlasTexture(const FontAtlas& atlas, RenderStats& stats);
  // The outline images of `rims`, with the glyphs made since the last call uploaded.
  unsigned int RimTexture(GlyphRims& rims, RenderStats& stats);
  // The copy made for `texture`, if any (render-texture read-backs).
  const TextureGpu* Find(const Texture& texture) const;

  // Drops copies of destroyed meshes and textures and of atlases the font library evicted.
  void Sweep(FontLibrary& fonts);

 private:
  struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
  };

  GlTexture white_;
  std::unordered_map<const Mesh*, MeshGpu> meshes_;
  std::unordered_map<const Texture*, TextureGpu> textures_;
  std::unordered_map<uint64_t, GlTexture> atlases_;
  std::vector<MeshVertex> meshScratch_;
  std::vector<uint32_t> indexScratch_;
  std::vector<uint8_t> rimScratch_;  // outline and face coverage interleaved for an upload
  MipChain mipScratch_;
  std::vector<uint64_t> evicted_;

  unsigned int CoverageTexture(uint64_t serial, int width, int height, const uint8_t* pixels,
                               RenderStats& stats);
};

}  // namespace engine::gl
