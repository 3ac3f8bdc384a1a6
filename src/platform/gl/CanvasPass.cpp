/*
 * Draws the canvas interface: images, raw images and texts, in the order the UI system gives.
 * Render first walks the graphics and turns each into screen-space quads in a shared stream, while
 * PushBatch records which quad ranges go with which texture, mode and material. Only then is the
 * stream uploaded and the batches drawn in sequence. Quads must therefore be added before the
 * batch that covers them is pushed, and batches must keep their order, since later ones paint over
 * earlier ones.
 */
#include "platform/gl/CanvasPass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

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

// Records quads [firstQuad, endQuad) as one draw; a negative `endQuad` means up to the quads added
// so far. An empty range, such as an image filled to 0, leaves no batch.
void CanvasPass::PushBatch(unsigned int texture, TextureMode mode, const MaterialParams& params,
                           int firstQuad, int endQuad) {
  const int end = endQuad < 0 ? tools_.quads.count() : endQuad;
  if (end == firstQuad) return;
  if (!batches_.empty()) {
    Batch& last = batches_.back();
    // Only the latest batch may grow, because joining an older one would change what paints over
    // what. The ranges must also touch: a batch of quads 0 to 3 followed by matching quads 4 and 5
    // becomes one batch of six.
    if (last.texture == texture && last.mode == mode && last.params.SameUniforms(params) &&
        last.firstQuad + last.quadCount == firstQuad) {
      last.quadCount = end - last.firstQuad;
      return;
    }
  }
  Batch b;
  b.texture = texture;
  b.mode = mode;
  b.params = params;
  b.firstQuad = firstQuad;
  b.quadCount = end - firstQuad;
  batches_.push_back(b);
}

void CanvasPass::AddImage(const Image& image, const Mat4& toScreen, const Rect& r) {
  const Sprite* sprite = image.sprite().get();
  Vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);
  if (sprite && sprite->texture) uv = sprite->uv();
  Rect rect = r;
  if (image.preserveAspect() && sprite && sprite->rect.width > 0 && sprite->rect.height > 0 &&
      rect.width > 0 && rect.height > 0) {
    const float aspect = sprite->rect.width / sprite->rect.height;
    // Shrinks the longer side and centres the result. A 100x50 sprite in a 300x100 rect has aspect
    // 2 against 3, so the width becomes 200 and x moves by 50.
    if (rect.width / rect.height > aspect) {
      const float w = rect.height * aspect;
      rect.x += (rect.width - w) * 0.5f;
      rect.width = w;
    } else {
      const float h = rect.width / aspect;
      rect.y += (rect.height - h) * 0.5f;
      rect.height = h;
    }
  }
  const Color color = image.drawColor();
  auto toScreenPoint = [&](float fx, float fy) {
    // fx, fy: 0..1 across the rect
    return Vec3(toScreen * Vec4(rect.x + fx * rect.width, rect.y + fy * rect.height, 0.0f, 1.0f));
  };
  // `uv` holds two opposite corners, (x, y) and (z, w), so a partly filled image shows the
  // matching part of its sprite instead of a squeezed whole.
  auto toUV = [&](float fx, float fy) {
    return Vec2(uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy);
  };
  auto addRegion = [&](float fx0, float fy0, float fx1, float fy1) {
    // Positions and texture coordinates must list the corners in the same order.
    const Vec3 corners[4] = {toScreenPoint(fx0, fy0), toScreenPoint(fx0, fy1),
                             toScreenPoint(fx1, fy1), toScreenPoint(fx1, fy0)};
    const Vec2 uvs[4] = {toUV(fx0, fy0), toUV(fx0, fy1), toUV(fx1, fy1), toUV(fx1, fy0)};
    tools_.quads.Add(corners, uvs, color);
  };

  // Image types other than Filled ignore the fill amount and are drawn whole.
  float amount = image.type() == Image::Type::Filled ? image.fillAmount() : 1.0f;
  if (amount <= 0.0f) return;
  if (amount >= 1.0f) {
    addRegion(0, 0, 1, 1);
    return;
  }
  // A non-zero origin fills from the far end of the axis: at amount 0.25 a horizontal fill covers
  // 0.75 to 1 instead of 0 to 0.25. For the radial fill it moves the start from the top to the
  // bottom.
  const bool fromOther = image.fillOrigin() != 0;
  switch (image.fillMethod()) {
    case Image::FillMethod::Horizontal:
      if (fromOther) {
        addRegion(1.0f - amount, 0, 1, 1);
      } else {
        addRegion(0, 0, amount, 1);
      }
      return;
    case Image::FillMethod::Vertical:
      if (fromOther) {
        addRegion(0, 1.0f - amount, 1, 1);
      } else {
        addRegion(0, 0, 1, amount);
      }
      return;
    case Image::FillMethod::Radial360:
      break;
  }
  // Radial: a fan from the centre, clockwise from the top (or the bottom), through the corners
  // it passes. Each triangle goes out as a quad with a repeated corner.
  auto boundary = [](float angle) {
    // Finds where a ray from the centre meets the edge of the unit square, by dividing by the
    // larger component. 90 degrees gives (0.5, 1) and 45 degrees gives the corner (1, 1).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float m = std::max(std::fabs(c), std::fabs(s));
    return Vec2(0.5f + 0.5f * c / m, 0.5f + 0.5f * s / m);
  };
  constexpr float kPi = 3.14159265358979f;
  const float start = fromOther ? -kPi * 0.5f : kPi * 0.5f;
  const float end = start - amount * 2.0f * kPi;
  // Room for the start, up to four corners and the end. The loop below stops at five entries to
  // keep the last slot for the end.
  std::array<float, 6> angles{};
  int count = 0;
  angles[static_cast<size_t>(count++)] = start;
  // Corners at 45 + 90k degrees, walking clockwise (decreasing angle).
  float corner = std::floor((start - kPi * 0.25f) / (kPi * 0.5f)) * (kPi * 0.5f) + kPi * 0.25f;
  if (corner >= start - 1e-5f) corner -= kPi * 0.5f;
  // A half fill from the top runs from 90 to -90 degrees and passes the corners at 45 and -45, so
  // four angles make three triangles. The small margin avoids an empty triangle when the fill ends
  // on a corner.
  for (; corner > end + 1e-5f && count < 5; corner -= kPi * 0.5f) {
    angles[static_cast<size_t>(count++)] = corner;
  }
  angles[static_cast<size_t>(count++)] = end;
  const Vec3 centre = toScreenPoint(0.5f, 0.5f);
  const Vec2 centreUV = toUV(0.5f, 0.5f);
  for (int i = 0; i + 1 < count; ++i) {
    const Vec2 a = boundary(angles[static_cast<size_t>(i)]);
    const Vec2 b = boundary(angles[static_cast<size_t>(i + 1)]);
    const Vec3 pb = toScreenPoint(b.x, b.y);
    const Vec3 corners[4] = {centre, toScreenPoint(a.x, a.y), pb, pb};
    const Vec2 ub = toUV(b.x, b.y);
    const Vec2 uvs[4] = {centreUV, toUV(a.x, a.y), ub, ub};
    tools_.quads.Add(corners, uvs, color);
  }
}

void CanvasPass::AddText(const Text& text, const Mat4& toScreen, const Rect& r, float pixelScale,
                         const MaterialParams& params, RenderFrame& frame) {
  // pixelScale: screen pixels per unit of the element's own space.
  const LaidOutText laid =
      LayOutText(tools_.fonts, tools_.layout, text, r.width, r.height, pixelScale);
  // Without an atlas there is nothing to draw, and the text is not counted in the statistics.
  if (!laid.atlas) return;
  const int first = tools_.quads.count();
  // Unrotated texts land on whole pixels, which keeps the glyphs as sharp as they were baked.
  const bool axisAligned = std::fabs(toScreen[0][1]) < 1e-4f && std::fabs(toScreen[1][0]) < 1e-4f;
  auto at = [&](float px, float py) {
    return Vec3(toScreen * Vec4(r.x + px / laid.k, r.y + py / laid.k, 0.0f, 1.0f));
  };
  const EmittedGlyphs emitted = EmitGlyphs(
      tools_.quads, tools_.layout, laid, text, at, [&](Vec3 corners[4], float penX, float penY) {
        if (!axisAligned) return;
        const Vec3 pen = at(penX, penY);
        // All four corners move by the same amount, taken from the pen position, so the glyph
        // keeps its size. A pen at x 10.3 shifts its glyph by -0.3.
        const Vec3 shift(std::round(pen.x) - pen.x, std::round(pen.y) - pen.y, 0.0f);
        for (int c = 0; c < 4; ++c) corners[c] += shift;
      });
  ++frame.stats->texts;
  const GLuint atlas = tools_.cache.AtlasTexture(*laid.atlas, *frame.stats);
  // The shadow quads come first in the stream, so they are drawn beneath the glyphs. They get
  // their own batch because outlined glyphs use another texture and mode.
  const int rimsFrom = first + emitted.shadowQuads;
  if (emitted.shadowQuads > 0) {
    PushBatch(atlas, TextureMode::Coverage, params, first, rimsFrom);
  }
  if (emitted.rims) {
    // A copy, so that the outline does not reach the shadow's batch.
    MaterialParams outlined = params;
    outlined.outline = emitted.outline;
    PushBatch(tools_.cache.RimTexture(*emitted.rims, *frame.stats), TextureMode::Outlined, outlined,
              rimsFrom);
  } else {
    PushBatch(atlas, TextureMode::Coverage, params, rimsFrom);
  }
}

void CanvasPass::Render(Engine& engine, RenderFrame& frame) {
  tools_.quads.Clear();
  batches_.clear();
  engine.ui().GetDrawOrder(drawOrder_);
  for (Graphic* graphic : drawOrder_) {
    if (!graphic->isActiveAndEnabled()) continue;
    const RectTransform* rt = graphic->rectTransform();
    const Canvas* canvas = graphic->canvas();
    if (!rt || !canvas) continue;
    const float scaleFactor = canvas->rootCanvas().scaleFactor();
    // Takes element space to canvas units and then to screen pixels: at scale factor 2, canvas
    // position 100 lands on pixel 200.
    Mat4 toScreen =
        glm::scale(Mat4(1.0f), Vec3(scaleFactor, scaleFactor, 1.0f)) * rt->localToCanvasMatrix();
    // The canvas is flat: depth offsets of elements must not push them out of the clip volume.
    for (int c = 0; c < 4; ++c) toScreen[c][2] = 0.0f;
    const Rect r = rt->rect();
    // Remembered before any quads are added, so that the PushBatch call after them covers exactly
    // this graphic's quads.
    const int first = tools_.quads.count();
    const MaterialParams params = ReadMaterial(graphic->material().get(), true);
    ++frame.stats->graphics;
    if (const auto* image = dynamic_cast<const Image*>(graphic)) {
      const Sprite* sprite = image->sprite().get();
      // A sprite's own texture takes precedence over the material's, which is used only when the
      // image has no sprite.
      const GLuint texture = tools_.cache.TextureFor(sprite ? &sprite->texture : params.texture,
                                                     frame.currentTarget, *frame.stats);
      AddImage(*image, toScreen, r);
      PushBatch(texture, TextureMode::Rgba, params, first);
    } else if (const auto* raw = dynamic_cast<const RawImage*>(graphic)) {
      const GLuint texture = tools_.cache.TextureFor(
          raw->texture() ? &raw->texture() : params.texture, frame.currentTarget, *frame.stats);
      const Rect uv = raw->uvRect();
      const Vec3 corners[4] = {Vec3(toScreen * Vec4(r.x, r.y, 0, 1)),
                               Vec3(toScreen * Vec4(r.x, r.y + r.height, 0, 1)),
                               Vec3(toScreen * Vec4(r.x + r.width, r.y + r.height, 0, 1)),
                               Vec3(toScreen * Vec4(r.x + r.width, r.y, 0, 1))};
      const Vec2 uvs[4] = {{uv.x, uv.y},
                           {uv.x, uv.y + uv.height},
                           {uv.x + uv.width, uv.y + uv.height},
                           {uv.x + uv.width, uv.y}};
      tools_.quads.Add(corners, uvs, raw->drawColor());
      PushBatch(texture, TextureMode::Rgba, params, first);
    } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
      // World-space texts are left out of this pass.
      if (text->worldSpace) continue;
      // The length of the matrix's y column is the number of screen pixels per element unit, and
      // it stays right when the text is rotated.
      AddText(*text, toScreen, r, glm::length(Vec3(toScreen[1])), params, frame);
    }
  }
  // Keep the storage, drop the pointers: any of these may be destroyed before the next frame.
  drawOrder_.clear();
  // With nothing to draw, the pass returns before it binds the framebuffer or changes the blend
  // and depth state.
  if (batches_.empty()) return;
  tools_.quads.Upload();

  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frame.screenFramebuffer));
  glViewport(0, 0, frame.screenWidth, frame.screenHeight);
  glDisable(GL_SCISSOR_TEST);
  // Order alone decides what covers what, so depth is neither tested nor written.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // One unit is one pixel, with the origin at the bottom left and y pointing up. The flattened z
  // of 0 lies in the middle of the -1 to 1 range.
  const Mat4 projection = glm::ortho(0.0f, static_cast<float>(frame.screenWidth), 0.0f,
                                     static_cast<float>(frame.screenHeight), -1.0f, 1.0f);
  tools_.program.SetMatrices(projection, glm::mat3(1.0f));
  tools_.quads.Bind();
  for (const Batch& b : batches_) {
    MaterialParams p = b.params;
    p.lit = false;
    tools_.program.SetMaterial(p, b.texture, b.mode);
    tools_.quads.Draw(b.firstQuad, b.quadCount);
    ++frame.stats->drawCalls;
  }
  glBindVertexArray(0);
  // Depth writes must be on again, because glClear leaves the depth buffer untouched while they
  // are masked. The blend, depth test and scissor settings made above are not restored here.
  glDepthMask(GL_TRUE);
}

}  // namespace engine::gl
