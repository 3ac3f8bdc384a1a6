/*
 * Runs a frame from start to end: takes in font work, clears the screen, gathers the light, then
 * has the world pass draw the cameras and the canvas pass draw over them. One State owns the
 * program, cache, quad stream, fonts and layout and hands the same set to both passes, while the
 * facts of the current frame travel in a RenderFrame. The read-back methods use the framebuffer
 * and size the last Render stored there, so Render has to come first.
 */
#include "platform/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "platform/gl/CanvasPass.h"
#include "platform/gl/DrawProgram.h"
#include "platform/gl/FontLibrary.h"
#include "platform/gl/GpuResourceCache.h"
#include "platform/gl/ProgramCache.h"
#include "platform/gl/QuadStream.h"
#include "platform/gl/TextLayout.h"
#include "platform/gl/TextQuads.h"
#include "platform/gl/WorldPass.h"

namespace engine::gl {

struct GlRenderer::State {
  explicit State(FontFaces faces) : fonts(std::move(faces)) {}
  DrawProgram program;
  GpuResourceCache cache;
  QuadStream quads;
  FontLibrary fonts;
  TextLayout layout;
  // The passes are declared after the five objects they are built from: members are constructed in
  // this order and destroyed in reverse, so the tools exist for as long as the passes do.
  WorldPass world{PassTools{program, cache, quads, fonts, layout}};
  CanvasPass canvas{PassTools{program, cache, quads, fonts, layout}};
  // The frame's cameras, refilled every frame into the same storage.
  std::vector<Camera*> cameras;
  RenderStats stats;
  RenderFrame frame;
  uint64_t frameCount = 0;
  std::vector<UISystem::TextAhead> ahead;
};

namespace {
// Bakes and uploads what the texts asked for ahead will draw at their sizes to come. On screen
// a canvas text is drawn at its font size times the pixels per unit of its rect's place.
void BakeTextsAhead(std::span<const UISystem::TextAhead> ahead, FontLibrary& fonts,
                    GpuResourceCache& cache, RenderStats& stats) {
  std::vector<FontLibrary::Ahead> asks;
  for (const UISystem::TextAhead& a : ahead) {
    const Text* text = a.text.Get();
    if (!text || text->worldSpace || text->text.empty() || text->fontSize <= 0) continue;
    const RectTransform* rt = text->rectTransform();
    const Canvas* canvas = text->canvas();
    if (!rt || !canvas) continue;
    const float scaleFactor = canvas->rootCanvas().scaleFactor();
    const Mat4 toScreen =
        glm::scale(Mat4(1.0f), Vec3(scaleFactor, scaleFactor, 1.0f)) * rt->localToCanvasMatrix();
    // The length of the transformed y axis is the number of pixels per text unit, whatever the
    // rotation. With a scale factor of 1.5 and a rect scaled by 2 it is 3, so a font size of 10 at
    // a coming scale of 1 gives AtlasPixelSize 30.
    const float pixelScale = glm::length(Vec3(toScreen[1]));
    // A fully transparent outline counts as width 0, so no rims are made for something that would
    // not show.
    const FontLibrary::RimWish rims{text->outlineColor.a > 0.0f ? text->outlineWidth : 0.0f,
                                    text->fontSize, text->text};
    for (const float scale : a.scales) {
      asks.push_back({text->bold, AtlasPixelSize(text->fontSize * pixelScale * scale), rims});
    }
  }
  std::vector<FontLibrary::AheadBaked> baked;
  fonts.BakeAhead(asks, baked);
  for (const FontLibrary::AheadBaked& b : baked) {
    // Uploading here as well as baking means a later draw finds the texture by its serial and has
    // nothing to send.
    cache.AtlasTexture(*b.atlas, stats);
    if (b.rims) cache.RimTexture(*b.rims, stats);
  }
}
}  // namespace

GlRenderer::GlRenderer(std::unique_ptr<State> state) : s_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it.
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(bool gles, std::string* error,
                                               const std::filesystem::path& programCache,
                                               std::optional<FontFaces> fonts) {
  auto state = std::make_unique<State>(fonts ? std::move(*fonts) : FontFaces::Load());
  // A local, so the pointer given to Init is good only during this call.
  const ProgramCache cache(programCache);
  // Only a program that fails to build stops the creation; missing fonts do not, and show in the
  // library's available().
  if (!state->program.Init(gles, error, &cache)) return nullptr;
  state->cache.Init();
  state->quads.Init();
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state)));
}

void GlRenderer::Render(Engine& engine, int width, int height) {
  State& s = *s_;
  // Uploads and errors are counted over the renderer's whole life, so they are carried across the
  // reset that starts the other counters afresh each frame.
  const int64_t meshUploads = s.stats.meshUploads;
  const int64_t textureUploads = s.stats.textureUploads;
  const int64_t glErrors = s.stats.glErrors;
  s.stats = Stats{};
  s.stats.meshUploads = meshUploads;
  s.stats.textureUploads = textureUploads;
  s.stats.glErrors = glErrors;
  ++s.frameCount;
  // Comes before the bakes and draws, so the atlases they get count as used in this frame and are
  // not evicted under it.
  s.fonts.BeginFrame();
  engine.ui().TakeBakeAheads(s.ahead);
  if (!s.ahead.empty()) BakeTextsAhead(s.ahead, s.fonts, s.cache, s.stats);
  RenderFrame& f = s.frame;
  f.stats = &s.stats;
  f.currentTarget = nullptr;
  // The window's framebuffer is not 0 on every platform, so the binding is asked for.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &f.screenFramebuffer);
  f.screenWidth = std::max(width, 1);
  f.screenHeight = std::max(height, 1);

  s.program.Use();
  glDisable(GL_CULL_FACE);  // quads and cards are seen from both sides
  // Alpha gets its own factors so that it adds up as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5
  // * 0.5 = 0.75. With the colour factors it would give 0.25 + 0.25 = 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // glClear obeys the scissor box and the depth mask, so both are reset before it; a leftover box
  // or mask would keep old pixels or old depth.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, f.screenWidth, f.screenHeight);
  glClearColor(0, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (const DirectionalLight* light = DirectionalLight::Main()) {
    f.lightDirection = light->direction();
    const Color c = light->color;
    f.lightColor = Vec3(c.r, c.g, c.b) * light->intensity;
    f.ambient = Vec3(light->ambientColor.r, light->ambientColor.g, light->ambientColor.b);
  } else {
    // Without a light the full white ambient shows surfaces in their own colours; the direction
    // has no effect beside a black light but stays a unit vector.
    f.lightDirection = Vec3(0, 0, 1);
    f.lightColor = Vec3(0.0f);
    f.ambient = Vec3(1.0f);
  }

  Camera::allCameras(s.cameras);
  // Cameras drawing into textures go first so the screen shows this frame's pictures.
  for (Camera* camera : s.cameras) {
    if (camera->targetTexture()) s.world.Render(*camera, engine, f);
  }
  for (Camera* camera : s.cameras) {
    if (!camera->targetTexture()) s.world.Render(*camera, engine, f);
  }
  // Canvases go to the screen, so no texture counts as being drawn into, whatever the cameras left
  // here.
  f.currentTarget = nullptr;
  s.canvas.Render(engine, f);
  // Keep the storage, drop the pointers: any of these may be destroyed before the next frame.
  s.cameras.clear();

  // The next Render takes the framebuffer bound at its start for the screen, so a render texture
  // must not stay bound.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(f.screenFramebuffer));
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // Walking the maps every frame is not worth it, so the copies of destroyed objects may linger
  // for up to 60 frames.
  if (s.frameCount % 60 == 0) s.cache.Sweep(s.fonts);
  // GL can hold several error flags and returns one per call, so the loop drains the rest. The
  // count goes up once per failing frame, and as it is carried over, only the first such frame is
  // logged.
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    if (s.stats.glErrors++ == 0) Log::Warning("OpenGL error " + std::to_string(error));
    while (glGetError() != GL_NO_ERROR) {
    }
  }
}

bool GlRenderer::ReadScreen(Picture& out) {
  // Call this before the buffers are swapped: a back buffer's contents are undefined afterwards.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_->frame.screenFramebuffer));
  return ReadFramebuffer(0, 0, s_->frame.screenWidth, s_->frame.screenHeight, out);
}

bool GlRenderer::ReadRenderTexture(const Texture& texture, Picture& out) {
  // Find neither creates nor uploads, so a texture that has no GPU copy yet, or is not a render
  // texture, gives false.
  const TextureGpu* g = s_->cache.Find(texture);
  if (!g || !g->framebuffer || !g->complete) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer.id());
  const bool ok = ReadFramebuffer(0, 0, g->width, g->height, out);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_->frame.screenFramebuffer));
  return ok;
}

bool GlRenderer::programFromCache() const { return s_->program.fromCache(); }
const GlRenderer::Stats& GlRenderer::stats() const { return s_->stats; }
FontLibrary& GlRenderer::fonts() { return s_->fonts; }
const char* GlRenderer::glVersion() const {
  return reinterpret_cast<const char*>(glGetString(GL_VERSION));
}
const char* GlRenderer::glRendererName() const {
  return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

}  // namespace engine::gl
