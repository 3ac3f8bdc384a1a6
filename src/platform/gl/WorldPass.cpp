/*
 * Draws one camera's view into its render texture or the screen. Render binds and clears the
 * target, gathers meshes and world texts into items_, sorts their indices in order_, and then
 * issues the draws in that order. CollectText appends each text's quads to the stream held in
 * tools_, so the texts have to be collected before the single upload, and the upload has to come
 * before the draws. Meshes are tested against the clip volume only at draw time, once the cache
 * has given their GPU data and bounding box.
 */
#include "platform/gl/WorldPass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontLibrary.h"
#include "platform/gl/GpuResourceCache.h"
#include "platform/gl/QuadStream.h"
#include "platform/gl/RenderFrame.h"
#include "platform/gl/TextQuads.h"

namespace engine::gl {

namespace {
// Whether every point of the box [low, high] lies beyond one plane of the clip volume: such a
// mesh gives no fragment, and its textures need not be made or uploaded yet. Each plane's test
// is linear in the point, so it holds for the whole box once it holds for its corners.
bool OutsideClipVolume(const Mat4& mvp, const Vec3& low, const Vec3& high) {
  // A flag stays true only while every corner so far lies beyond that one plane. Corners that are
  // outside by different planes clear all the flags, so a false result does not prove the box is
  // visible.
  bool beyond[6] = {true, true, true, true, true, true};
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                 (corner & 4) ? high.z : low.z);
    const Vec4 c = mvp * Vec4(p, 1.0f);
    // Comparing with w instead of dividing by it keeps the test valid for corners behind the
    // camera, where w is negative or zero.
    beyond[0] = beyond[0] && c.x < -c.w;
    beyond[1] = beyond[1] && c.x > c.w;
    beyond[2] = beyond[2] && c.y < -c.w;
    beyond[3] = beyond[3] && c.y > c.w;
    beyond[4] = beyond[4] && c.z < -c.w;
    beyond[5] = beyond[5] && c.z > c.w;
  }
  for (const bool b : beyond) {
    if (b) return true;
  }
  return false;
}
}  // namespace

void WorldPass::CollectText(Text& text, Camera& camera, const Mat4& view, RenderFrame& frame) {
  if (text.text.empty() || text.fontSize <= 0 || text.worldUnitsPerFontUnit <= 0) return;
  const Mat4 model = text.transform().localToWorldMatrix();
  const Vec2 size = text.worldSize;
  // The rect's lower-left corner in local space: size (4, 2) with pivot (0.5, 0.5) gives (-2, -1).
  const Vec2 origin = -text.worldPivot * size;
  const Vec3 centre = Vec3(model * Vec4(origin + size * 0.5f, 0.0f, 1.0f));
  const float depth = Vec3(view * Vec4(centre, 1.0f)).z;
  const Rect viewport = camera.pixelRect();
  float pixelsPerUnit = 0;
  if (camera.orthographic()) {
    // Pixels per world unit do not depend on depth here: a viewport 1080 high with orthographic
    // size 5 gives 1080 / 10 = 108. The lower bound prevents a division by zero.
    pixelsPerUnit = viewport.height / (2.0f * std::max(camera.orthographicSize(), 1e-4f));
  } else {
    // View-space z grows forward here. The whole text is dropped by the depth of its centre, which
    // also keeps the division below away from zero and negative depths when the near plane is
    // positive.
    if (depth <= camera.nearClipPlane()) return;
    pixelsPerUnit =
        viewport.height / (2.0f * std::tan(glm::radians(camera.fieldOfView()) * 0.5f) * depth);
  }
  // Column 1 is the image of the local y axis, so its length is the scale that applies to glyph
  // height.
  const float scale = glm::length(Vec3(model[1]));
  // Screen pixels per font unit.
  const float unitPixels = text.worldUnitsPerFontUnit * scale * pixelsPerUnit;
  // Less than one pixel tall on screen: skipped before any atlas is asked for.
  if (text.fontSize * unitPixels < 1.0f) return;
  const LaidOutText laid =
      LayOutText(tools_.fonts, tools_.layout, text, size.x / text.worldUnitsPerFontUnit,
                 size.y / text.worldUnitsPerFontUnit, unitPixels);
  if (!laid.atlas || tools_.layout.glyphs().empty()) return;
  // Layout pixels to font units by k, then to local units: 0.01 world units per font unit with k =
  // 2 gives 0.005 per layout pixel.
  const float toLocal = text.worldUnitsPerFontUnit / laid.k;

  // The renderer stays null, which is how the draw loop recognises a text, and order stays 0, so
  // texts sort alongside meshes whose sorting order is 0.
  DrawItem item;
  item.model = model;
  item.params = ReadMaterial(text.material().get(), true);
  // A material may move a text to a later queue, but not to one below 3000.
  item.queue = text.material() ? std::max(text.material()->renderQueue(), 3000)
                               : Material::kQueueTransparent;
  item.distance = camera.SortDistance(centre);
  item.firstQuad = tools_.quads.count();
  item.atlas = tools_.cache.AtlasTexture(*laid.atlas, *frame.stats);
  const EmittedGlyphs emitted = EmitGlyphs(
      tools_.quads, tools_.layout, laid, text,
      [&](float px, float py) { return Vec3(origin.x + px * toLocal, origin.y + py * toLocal, 0); },
      [](Vec3*, float, float) {});
  // Taken as a difference because the number of quads varies: glyphs without a bitmap add none,
  // and a rim adds one per band.
  item.quadCount = tools_.quads.count() - item.firstQuad;
  item.shadowQuads = emitted.shadowQuads;
  item.rimQuads = emitted.rimQuads;
  item.params.outline = emitted.outline;
  // Asked for after EmitGlyphs, since emitting the quads is what adds this text's glyphs to the
  // rims.
  if (emitted.rims) item.rims = tools_.cache.RimTexture(*emitted.rims, *frame.stats);
  items_.push_back(item);
  ++frame.stats->texts;
}

void WorldPass::Render(Camera& camera, Engine& engine, RenderFrame& frame) {
  const std::shared_ptr<Texture>& target = camera.targetTexture();
  GLuint framebuffer = static_cast<GLuint>(frame.screenFramebuffer);
  if (target) {
    TextureGpu* g = tools_.cache.Prepare(target, *frame.stats);
    if (!g || !target->isRenderTexture() || !g->complete) return;
    framebuffer = g->framebuffer.id();
  }
  frame.currentTarget = target.get();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  const Rect r = camera.pixelRect();
  const auto x = static_cast<GLint>(std::lround(r.x));
  const auto y = static_cast<GLint>(std::lround(r.y));
  const auto w = static_cast<GLsizei>(std::lround(r.width));
  const auto h = static_cast<GLsizei>(std::lround(r.height));
  // An empty viewport leaves before the clear, and the camera is not counted in the stats.
  if (w <= 0 || h <= 0) return;
  glViewport(x, y, w, h);
  // glClear ignores the viewport but obeys the scissor box, so this confines the clear to the
  // camera's rectangle.
  glScissor(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  // glClear also obeys the depth mask; were it still off, the depth buffer would keep its old
  // contents.
  glDepthMask(GL_TRUE);
  switch (camera.clearFlags()) {
    case CameraClearFlags::SolidColor: {
      const Color c = camera.backgroundColor();
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  ++frame.stats->cameras;

  const Mat4 view = camera.worldToCameraMatrix();
  const Mat4 viewProjection = camera.projectionMatrix() * view;
  items_.clear();
  tools_.quads.Clear();
  for (MeshRenderer* renderer : engine.Registry<MeshRenderer>()) {
    if (!renderer->isVisible() || !renderer->mesh()) continue;
    if (!camera.DrawsLayer(renderer->gameObject().layer())) continue;
    const Material* material = renderer->drawMaterial();
    DrawItem item;
    item.renderer = renderer;
    item.params = ReadMaterial(material, false);
    item.model = renderer->transform().localToWorldMatrix();
    item.queue = material ? material->renderQueue() : Material::kQueueOpaque;
    // A blended mesh is raised to the transparent queue even if its material names an earlier one.
    // The plus gives std::max a plain int value to bind to.
    if (item.params.transparent) item.queue = std::max(item.queue, +Material::kQueueTransparent);
    item.order = renderer->sortingOrder();
    // Meshes sort by their origin, the translation column of the matrix, whereas texts sort by the
    // centre of their rect.
    item.distance = camera.SortDistance(Vec3(item.model[3]));
    items_.push_back(item);
  }
  // The graphics registry rather than UISystem::GetWorldTexts: no list is built per camera.
  for (Graphic* graphic : engine.Registry<Graphic>()) {
    auto* text = dynamic_cast<Text*>(graphic);
    if (!text || !text->worldSpace || !text->isActiveAndEnabled()) continue;
    if (!camera.DrawsLayer(text->gameObject().layer())) continue;
    CollectText(*text, camera, view, frame);
  }
  if (items_.empty()) return;
  tools_.quads.Upload();

  // Indices are sorted instead of the items, which hold a matrix and material parameters and would
  // be costly to swap.
  order_.resize(items_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Ties fall back to the collection order: the result of a stable sort, without the temporary
  // buffer std::stable_sort allocates every time.
  std::sort(order_.begin(), order_.end(), [this](size_t a, size_t b) {
    const DrawItem& l = items_[a];
    const DrawItem& r2 = items_[b];
    if (l.queue != r2.queue) return l.queue < r2.queue;
    if (l.params.transparent != r2.params.transparent) return !l.params.transparent;
    // Sorting order outranks distance: within a queue, a blended mesh of order 1 at distance 9 is
    // drawn after one of order 0 at distance 5.
    if (l.order != r2.order) return l.order < r2.order;
    if (l.distance != r2.distance) {
      // Blended draws back to front; opaque ones front to back, so the depth test rejects
      // hidden pixels before they are shaded.
      return l.params.transparent ? l.distance > r2.distance : l.distance < r2.distance;
    }
    if (!l.params.transparent && l.renderer != r2.renderer) {
      return l.renderer < r2.renderer;  // keeps a mesh's draws together
    }
    return a < b;
  });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  tools_.program.SetLight(frame.lightDirection, frame.lightColor, frame.ambient);
  // Mirrors the GL state, so the loop switches only on a change. It has to start in step with
  // blending disabled here and the depth mask turned on before the clear.
  bool blending = false;
  glDisable(GL_BLEND);
  for (size_t index : order_) {
    const DrawItem& item = items_[index];
    if (item.params.transparent != blending) {
      blending = item.params.transparent;
      if (blending) {
        glEnable(GL_BLEND);
        // Blended items are still hidden by nearer opaque ones, but write no depth, so they do not
        // cut holes in blended items drawn later.
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    const Mat4 mvp = viewProjection * item.model;
    if (item.renderer) {
      // Prepared before the culling test because the box comes from the GPU mesh; the texture is
      // fetched only for meshes that pass.
      MeshGpu* mesh = tools_.cache.PrepareMesh(item.renderer->mesh(), *frame.stats);
      if (!mesh || mesh->indexCount == 0) continue;
      if (OutsideClipVolume(mvp, mesh->low, mesh->high)) {
        ++frame.stats->culledMeshes;
        continue;
      }
      // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
      // multiplies a normal's x by 0.5.
      tools_.program.SetMatrices(mvp, glm::transpose(glm::inverse(glm::mat3(item.model))));
      tools_.program.SetMaterial(
          item.params,
          tools_.cache.TextureFor(item.params.texture, frame.currentTarget, *frame.stats),
          TextureMode::Rgba);
      glBindVertexArray(mesh->vao.id());
      glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
      ++frame.stats->meshes;
    } else {
      tools_.program.SetMatrices(mvp, glm::mat3(1.0f));
      // Bound for each text, since a mesh drawn in between leaves its own vertex array bound.
      tools_.quads.Bind();
      // With firstQuad 40, 12 shadow quads and quadCount 30, the glyphs start at 52 and the
      // plain-face draw covers 40 + 30 - 52 = 18 quads.
      const int rimsFrom = item.firstQuad + item.shadowQuads;
      if (item.shadowQuads > 0) {
        tools_.program.SetMaterial(item.params, item.atlas, TextureMode::Coverage);
        tools_.quads.Draw(item.firstQuad, item.shadowQuads);
        // Counts the shadow's extra draw; the increment at the end of the loop counts the glyphs.
        ++frame.stats->drawCalls;
      }
      if (item.rimQuads > 0) {
        tools_.program.SetMaterial(item.params, item.rims, TextureMode::Outlined);
        tools_.quads.Draw(rimsFrom, item.rimQuads);
      } else {
        tools_.program.SetMaterial(item.params, item.atlas, TextureMode::Coverage);
        tools_.quads.Draw(rimsFrom, item.firstQuad + item.quadCount - rimsFrom);
      }
    }
    ++frame.stats->drawCalls;
  }
  glDepthMask(GL_TRUE);
  // An index buffer binding is stored in the bound vertex array, so leaving the last one bound
  // would let later buffer setup alter it.
  glBindVertexArray(0);
}

}  // namespace engine::gl
