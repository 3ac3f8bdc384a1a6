/*
 * Keeps the GPU copies of textures, meshes, glyph atlases and rims, uploading on first use and
 * again when the source has changed. Textures and meshes are found by address, then checked
 * against a weak owner and a version; atlases and rims share one map keyed by serial. Init makes
 * the white texture that TextureFor falls back on, so it comes before any lookup, and Sweep frees
 * the copies whose source is gone. The scratch buffers are reused between uploads, and everything
 * that makes or frees a copy needs the GL context current.
 */
#include "platform/gl/GpuResourceCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Render.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontLibrary.h"
#include "platform/gl/MipChain.h"
#include "platform/gl/RenderFrame.h"

namespace engine::gl {
namespace {

// Tells whether both pointers share a control block. The address used as key cannot tell, since a
// new object may be allocated where a destroyed one stood; the weak pointer keeps the old control
// block alive, so the new object's block must differ.
template <class T>
bool SameOwner(const std::weak_ptr<T>& w, const std::shared_ptr<T>& s) {
  return !w.expired() && !w.owner_before(s) && !s.owner_before(w);
}

}  // namespace

void GpuResourceCache::Init() {
  white_ = GlTexture::Generate();
  glBindTexture(GL_TEXTURE_2D, white_.id());
  const uint8_t pixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // The default minifying filter expects mipmaps, and without them this one-level texture would be
  // incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureGpu* GpuResourceCache::Prepare(const std::shared_ptr<Texture>& texture, RenderStats& stats) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
  auto [it, inserted] = textures_.try_emplace(texture.get());
  TextureGpu& g = it->second;
  // Another object now lives at this address. Assigning an empty entry deletes the old GL names,
  // so the new texture is uploaded even when its version number equals the old one's.
  if (!inserted && !SameOwner(g.owner, texture)) g = TextureGpu{};
  if (g.texture && g.version == texture->version()) return &g;

  const Texture& t = *texture;
  const bool resized = !g.texture || g.width != t.width() || g.height != t.height();
  if (!g.texture) g.texture = GlTexture::Generate();
  glBindTexture(GL_TEXTURE_2D, g.texture.id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  bool uploaded = false;
  if (t.isRenderTexture()) {
    // A new version at the same size keeps the storage and the picture already drawn in it; only
    // the sampling settings below are renewed.
    if (resized) {
      // This can run while a pass is drawing, so the framebuffer binding and scissor state are
      // saved and put back; otherwise the rest of the pass would land in this texture.
      GLint previous = 0;
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
      const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
      if (!g.framebuffer) g.framebuffer = GlFramebuffer::Generate();
      if (!g.depth) g.depth = GlRenderbuffer::Generate();
      glBindRenderbuffer(GL_RENDERBUFFER, g.depth.id());
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width(), t.height());
      glBindFramebuffer(GL_FRAMEBUFFER, g.framebuffer.id());
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture.id(),
                             0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth.id());
      // The result is remembered: an incomplete target is sampled as white by TextureFor and
      // refused by the renderer's read-back.
      g.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      if (!g.complete) Log::Error("Render texture " + t.name() + " is not drawable");
      // A fresh target starts clear rather than with whatever the driver left there.
      if (g.complete) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      }
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
      if (scissor) glEnable(GL_SCISSOR_TEST);
    }
  } else if (t.pixelBytes().size() == static_cast<size_t>(t.width()) * t.height() * 4) {
    // Straight from a mapped pixel file where the texture has one: no copy of our own.
    const uint8_t* pixels = t.pixelBytes().data();
    // At an unchanged size the pixels are written into the existing storage, which spares the
    // driver a new allocation.
    if (resized) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   pixels);
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels);
    }
    // Building the mipmaps reads width * height * 4 bytes, so it is allowed only where the size
    // test above has passed.
    uploaded = true;
  }
  const bool point = t.filterMode() == FilterMode::Point;
  const GLint filter = point ? GL_NEAREST : GL_LINEAR;
  const GLint wrap = t.wrapMode() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  // Card faces and number sheets are seen much smaller than their pixels: bilinear textures get
  // mipmaps so they stay smooth instead of shimmering. Render textures are drawn about 1:1.
  const bool mipmapped = !point && !t.isRenderTexture();
  if (mipmapped && uploaded) {
    // Level 0 is the picture itself, so scratch level i becomes GL level i + 1. A mipmap filter
    // needs levels down to 1x1: a 64x32 picture takes six more, from 32x16 to 1x1.
    BuildMipChain(t.pixelBytes().data(), t.width(), t.height(), mipScratch_);
    for (size_t i = 0; i < mipScratch_.levels.size(); ++i) {
      const MipLevel& level = mipScratch_.levels[i];
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, level.width, level.height, 0,
                   GL_RGBA, GL_UNSIGNED_BYTE, mipScratch_.pixels.data() + level.offset);
    }
  }
  // Mipmaps apply only to minifying, so the magnifying filter stays plain. These settings are
  // reached only past the version check, so a changed filter or wrap mode takes effect together
  // with a new version.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmapped ? GL_LINEAR_MIPMAP_LINEAR : filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  g.owner = texture;
  g.version = t.version();
  g.width = t.width();
  g.height = t.height();
  ++stats.textureUploads;
  return &g;
}

// Gives a name that can be bound in every case: white stands in for no texture, an empty one, the
// one being drawn into, and a render texture whose framebuffer is incomplete.
GLuint GpuResourceCache::TextureFor(const std::shared_ptr<Texture>* texture,
                                    const Texture* drawingInto, RenderStats& stats) {
  if (!texture || !*texture) return white_.id();
  // A camera cannot sample the picture it is drawing.
  if (texture->get() == drawingInto) return white_.id();
  TextureGpu* g = Prepare(*texture, stats);
  if (!g || ((*texture)->isRenderTexture() && !g->complete)) return white_.id();
  return g->texture.id();
}

MeshGpu* GpuResourceCache::PrepareMesh(const std::shared_ptr<Mesh>& mesh, RenderStats& stats) {
  if (!mesh) return nullptr;
  auto [it, inserted] = meshes_.try_emplace(mesh.get());
  MeshGpu& g = it->second;
  // As with textures, a reused address starts from an empty entry, which frees the old vertex
  // array and buffers.
  if (!inserted && !SameOwner(g.owner, mesh)) g = MeshGpu{};
  if (g.vao && g.version == mesh->version()) return &g;

  const Mesh& m = *mesh;
  const size_t n = m.positions().size();
  // An attribute is used only when it has one value per vertex; otherwise the whole of it is
  // replaced. Four positions with three normals get four normals of (0, 0, -1).
  const bool hasNormals = m.normals().size() == n;
  const bool hasUVs = m.uvs().size() == n;
  const bool hasColors = m.colors().size() == n;
  meshScratch_.resize(n);
  // The bounds start at the first vertex, not at zero, so a mesh spanning x 5 to 7 does not get
  // stretched to the origin. An empty mesh gets a point at the origin.
  g.low = n > 0 ? m.positions()[0] : Vec3(0.0f);
  g.high = g.low;
  for (size_t i = 0; i < n; ++i) {
    MeshVertex& v = meshScratch_[i];
    const Vec3& p = m.positions()[i];
    g.low = glm::min(g.low, p);
    g.high = glm::max(g.high, p);
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
    const Vec3 nrm = hasNormals ? m.normals()[i] : Vec3(0.0f, 0.0f, -1.0f);
    v.normal[0] = nrm.x;
    v.normal[1] = nrm.y;
    v.normal[2] = nrm.z;
    const Vec2 uv = hasUVs ? m.uvs()[i] : Vec2(0.0f);
    v.uv[0] = uv.x;
    v.uv[1] = uv.y;
    SetColorBytes(v.color, hasColors ? m.colors()[i] : Color::White());
  }
  indexScratch_.clear();
  const auto& src = m.indices();
  size_t dropped = 0;
  // One or two indices left over at the end are ignored: 8 indices give two triangles. Adding to
  // i, not subtracting from the unsigned size, keeps an empty list from wrapping round.
  for (size_t i = 0; i + 2 < src.size(); i += 3) {
    // An index past the vertices would make the GPU read outside the buffer. The triangle goes as
    // a whole, so the list stays in groups of three: with 4 vertices, (0, 1, 4) is dropped.
    if (src[i] < n && src[i + 1] < n && src[i + 2] < n) {
      indexScratch_.push_back(src[i]);
      indexScratch_.push_back(src[i + 1]);
      indexScratch_.push_back(src[i + 2]);
    } else {
      ++dropped;
    }
  }
  if (dropped > 0) {
    Log::Warning("Mesh " + m.name() + ": dropped " + std::to_string(dropped) +
                 " triangles with indices past its vertices");
  }

  // The vertex array remembers the attribute layout and the index buffer, so this is set up once.
  // It refers to the buffers by name, so it still holds after glBufferData gives them new storage.
  if (!g.vao) {
    g.vao = GlVertexArray::Generate();
    g.vertices = GlBuffer::Generate();
    g.indices = GlBuffer::Generate();
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.id());
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    // Colours are four bytes, normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
  } else {
    glBindVertexArray(g.vao.id());
    // The vertex array brings back its index buffer but not the GL_ARRAY_BUFFER binding, which the
    // uploads below write through.
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
  }
  const GLenum usage = m.dynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  const size_t vbytes = meshScratch_.size() * sizeof(MeshVertex);
  const size_t ibytes = indexScratch_.size() * sizeof(uint32_t);
  // Buffers only grow while the mesh has data: after 400 bytes, 300 go into the same storage and
  // 500 get a new one. The stale tail is harmless because the kept indices do not reach it. Zero
  // bytes go through glBufferData too, which sets the capacity back to 0. The usage hint counts
  // only when storage is made.
  if (vbytes > g.vertexBytes || vbytes == 0) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), meshScratch_.data(), usage);
    g.vertexBytes = vbytes;
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), meshScratch_.data());
  }
  if (ibytes > g.indexBytes || ibytes == 0) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), indexScratch_.data(),
                 usage);
    g.indexBytes = ibytes;
  } else {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes),
                    indexScratch_.data());
  }
  // Unbound so that a later index buffer binding does not get recorded in this mesh's vertex
  // array.
  glBindVertexArray(0);
  g.indexCount = static_cast<int>(indexScratch_.size());
  g.owner = mesh;
  g.version = m.version();
  ++stats.meshUploads;
  return &g;
}

namespace {
// Glyphs are drawn at the size they were baked, pixel for pixel.
void SetGlyphSampling() {
  // Linear filtering smooths an atlas that stands in for another size and is drawn scaled; it also
  // needs no mipmaps, which these textures lack.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
}  // namespace

GLuint GpuResourceCache::AtlasTexture(const FontAtlas& atlas, RenderStats& stats) {
  return CoverageTexture(atlas.serial(), atlas.width(), atlas.height(), atlas.bitmap().data(),
                         stats);
}

// Unlike an atlas, rims gain glyphs after their first upload, so the texture is made once and then
// patched.
GLuint GpuResourceCache::RimTexture(GlyphRims& rims, RenderStats& stats) {
  // Outline coverage in red, the face's in green, rows [y0, y1) of the rims.
  auto interleave = [&](int y0, int y1) {
    // Bitmaps are one byte per pixel in full rows. At width 256, rows 2 to 5 start at byte 512 and
    // hold 768 pixels, which become 1536 bytes here. The returned pointer lasts until the next
    // call, enough because GL copies the data before its upload call returns.
    const size_t from = static_cast<size_t>(y0) * rims.width();
    const size_t n = static_cast<size_t>(y1 - y0) * rims.width();
    rimScratch_.resize(2 * n);
    const uint8_t* rim = rims.bitmap().data() + from;
    const uint8_t* face = rims.faces().data() + from;
    for (size_t i = 0; i < n; ++i) {
      rimScratch_[2 * i] = rim[i];
      rimScratch_[2 * i + 1] = face[i];
    }
    return rimScratch_.data();
  };
  // Rims share this map with the atlases, so a serial must not be used by both.
  auto [it, inserted] = atlases_.try_emplace(rims.serial());
  int y0 = 0, y1 = 0;
  // Taken before the branch, so rows pending at the first, full upload are covered by it and not
  // left for the next call.
  const bool changed = rims.TakeChangedRows(y0, y1);
  if (inserted) {
    it->second = GlTexture::Generate();
    glBindTexture(GL_TEXTURE_2D, it->second.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, rims.width(), rims.height(), 0, GL_RG, GL_UNSIGNED_BYTE,
                 interleave(0, rims.height()));
    SetGlyphSampling();
    ++stats.textureUploads;
  } else if (changed) {
    // Glyphs made since the last upload go up as the band of rows they changed.
    glBindTexture(GL_TEXTURE_2D, it->second.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, rims.width(), y1 - y0, GL_RG, GL_UNSIGNED_BYTE,
                    interleave(y0, y1));
    ++stats.textureUploads;
  }
  return it->second.id();
}

// Uploads once per serial and does not look at the pixels again, so an atlas baked with more
// letters has to come with a new serial.
GLuint GpuResourceCache::CoverageTexture(uint64_t serial, int width, int height,
                                         const uint8_t* pixels, RenderStats& stats) {
  auto [it, inserted] = atlases_.try_emplace(serial);
  if (inserted) {
    it->second = GlTexture::Generate();
    glBindTexture(GL_TEXTURE_2D, it->second.id());
    // Rows are packed tightly, while GL by default expects them to start at multiples of 4 bytes:
    // at width 5 it would step 8 bytes per row and skew the glyphs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    SetGlyphSampling();
    ++stats.textureUploads;
  }
  return it->second.id();
}

// Looks up by address alone, without comparing versions, so the copy may be older than the
// texture.
const TextureGpu* GpuResourceCache::Find(const Texture& texture) const {
  auto it = textures_.find(&texture);
  return it == textures_.end() ? nullptr : &it->second;
}

void GpuResourceCache::Sweep(FontLibrary& fonts) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // erase returns the next entry, so the walk goes on after a removal; dropping the entry
    // deletes its GL names.
    it = it->second.owner.expired() ? meshes_.erase(it) : std::next(it);
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    it = it->second.owner.expired() ? textures_.erase(it) : std::next(it);
  }
  fonts.TakeEvicted(evicted_);
  // An atlas evicted before it was ever uploaded has no entry here, and erasing its serial does
  // nothing.
  for (uint64_t serial : evicted_) atlases_.erase(serial);
  evicted_.clear();
}

}  // namespace engine::gl
