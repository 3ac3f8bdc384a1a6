#pragma once
// CanvasPass: every screen-space canvas on top of the cameras' pictures, in the UI system's draw
// order. Images (simple and filled), raw images and texts become quads in one stream; runs of
// quads with the same texture and uniforms are drawn in one call.

#include <vector>

#include "engine/MathTypes.h"
#include "platform/gl/DrawProgram.h"
#include "platform/gl/RenderFrame.h"

namespace engine {
class Engine;
class Graphic;
class Image;
class Text;
struct Rect;
}  // namespace engine

namespace engine::gl {

class CanvasPass {
 public:
  explicit CanvasPass(const PassTools& tools) : tools_(tools) {}

  void Render(Engine& engine, RenderFrame& frame);

 private:
  struct Batch {
    unsigned int texture = 0;
    TextureMode mode = TextureMode::Rgba;
    MaterialParams params;
    int firstQuad = 0;
    int quadCount = 0;
  };

  void AddImage(const Image& image, const Mat4& toScreen, const Rect& r);
  // Adds the glyphs' quads and their batches (the outline's, then the faces').
  void AddText(const Text& text, const Mat4& toScreen, const Rect& r, float pixelScale,
               const MaterialParams& params, RenderFrame& frame);
  // Quads from `firstQuad` up to `endQuad` (-1: all added so far).
  void PushBatch(unsigned int texture, TextureMode mode, const MaterialParams& params,
                 int firstQuad, int endQuad = -1);

  PassTools tools_;
  // Refilled every frame into the same storage.
  std::vector<Batch> batches_;
  std::vector<Graphic*> drawOrder_;
};

}  // namespace engine::gl
