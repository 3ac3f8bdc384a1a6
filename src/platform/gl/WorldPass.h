#pragma once
// WorldPass: what one camera sees. Clears the camera's target as its flags say, collects the
// mesh renderers and world-space texts on its culling mask, and draws opaque objects first,
// nearest first, then transparent objects and texts back to front along the camera's sort axis.

#include <vector>

#include "engine/MathTypes.h"
#include "platform/gl/DrawProgram.h"
#include "platform/gl/RenderFrame.h"

namespace engine {
class Camera;
class Engine;
class MeshRenderer;
class Text;
}  // namespace engine

namespace engine::gl {

class WorldPass {
 public:
  explicit WorldPass(const PassTools& tools) : tools_(tools) {}

  void Render(Camera& camera, Engine& engine, RenderFrame& frame);

 private:
  struct DrawItem {
    const MeshRenderer* renderer = nullptr;  // a mesh, or else a world text
    MaterialParams params;
    Mat4 model{1.0f};
    int queue = 0;
    int order = 0;
    float distance = 0;
    // World texts: quads in the pass's quad stream.
    int firstQuad = 0;
    int quadCount = 0;
    unsigned int atlas = 0;
    // The first `shadowQuads` are the shadow's (from the atlas); then `rimQuads` outlined
    // glyphs drawn from `rims`, or the plain faces.
    int shadowQuads = 0;
    int rimQuads = 0;
    unsigned int rims = 0;
  };

  void CollectText(Text& text, Camera& camera, const Mat4& view, RenderFrame& frame);

  PassTools tools_;
  // Refilled every camera into the same storage.
  std::vector<DrawItem> items_;
  std::vector<size_t> order_;
};

}  // namespace engine::gl
