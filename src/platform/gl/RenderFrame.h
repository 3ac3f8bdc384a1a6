#pragma once
// What the passes of one frame share: the counters the renderer reports, and the frame's target
// and light. Filled by GlRenderer::Render, read by the world and canvas passes.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/MathTypes.h"

namespace engine {
class Texture;
}

namespace engine::gl {

class DrawProgram;
class FontLibrary;
class GpuResourceCache;
class QuadStream;
class TextLayout;

// The renderer's pieces a pass draws with, shared by the world and canvas passes.
struct PassTools {
  const DrawProgram& program;
  GpuResourceCache& cache;
  QuadStream& quads;
  FontLibrary& fonts;
  TextLayout& layout;
};

// Counters of the last frame (and of the renderer's whole life, for the uploads).
struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int meshes = 0;              // mesh draws
  int culledMeshes = 0;        // meshes wholly outside their camera's view, not drawn
  int texts = 0;               // texts drawn (canvas and world)
  int graphics = 0;            // canvas images, raw images and texts
  int64_t meshUploads = 0;     // cumulative
  int64_t textureUploads = 0;  // cumulative, atlases included
  int64_t glErrors = 0;        // cumulative: frames that ended with a GL error
};

// A colour as the four bytes of a vertex.
inline void SetColorBytes(uint8_t out[4], const Color& c) {
  auto byte = [](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  out[0] = byte(c.r);
  out[1] = byte(c.g);
  out[2] = byte(c.b);
  out[3] = byte(c.a);
}

struct RenderFrame {
  int screenFramebuffer = 0;  // the framebuffer bound when the frame began (the window's)
  int screenWidth = 1;
  int screenHeight = 1;
  // The render texture a camera is drawing into now (it cannot also be sampled).
  const Texture* currentTarget = nullptr;
  Vec3 lightDirection{0, 0, 1};
  Vec3 lightColor{0.0f};
  Vec3 ambient{1.0f};
  RenderStats* stats = nullptr;
};

}  // namespace engine::gl
