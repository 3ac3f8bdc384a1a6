#pragma once
// GlRenderer: draws the engine's render data with OpenGL 3.3 core or OpenGL ES 3.0 / WebGL 2
// (only the common subset is used). Knows nothing of windows: the platform makes a context
// current, creates the renderer and calls Render once per frame.
//
// A frame: every enabled camera that draws into a render texture (ascending depth), then every
// camera that draws to the screen (ascending depth), each with its clear flags, viewport and
// culling mask (WorldPass). Then every screen-space canvas on top, in the UI system's draw order
// (CanvasPass). Both draw with one program (DrawProgram), take their GPU copies of meshes,
// textures and glyph atlases from one cache (GpuResourceCache) and write texts and canvas
// graphics into one quad stream (QuadStream); buffers are reused from frame to frame.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/gl/FontLibrary.h"
#include "platform/gl/RenderFrame.h"
#include "platform/gl/Screenshot.h"

namespace engine {
class Engine;
class Texture;
}  // namespace engine

namespace engine::gl {

class FontLibrary;

class GlRenderer {
 public:
  using Stats = RenderStats;

  // Needs a current context. `gles` selects the GLSL ES dialect. Null (with `error`) when the
  // shaders do not build. With a `programCache` directory the linked programs are kept there
  // (as the driver's binaries) for the next start. `fonts`, when given, are the UI fonts read
  // already (otherwise they are read here).
  static std::unique_ptr<GlRenderer> Create(bool gles, std::string* error,
                                            const std::filesystem::path& programCache = {},
                                            std::optional<FontFaces> fonts = std::nullopt);
  // The draw program came from the program cache.
  bool programFromCache() const;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws `engine`'s scenes into the framebuffer bound now (the window's), which is
  // `width` x `height` pixels.
  void Render(Engine& engine, int width, int height);
  // Reads back what the last Render drew into the screen framebuffer.
  bool ReadScreen(Picture& out);
  // Reads back what a camera drew into a render texture (for tests and tools).
  bool ReadRenderTexture(const engine::Texture& texture, Picture& out);

  const Stats& stats() const;
  FontLibrary& fonts();
  const char* glVersion() const;
  const char* glRendererName() const;

 private:
  struct State;
  explicit GlRenderer(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

}  // namespace engine::gl
