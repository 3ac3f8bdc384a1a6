#include "platform/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontLibrary.h"
#include "platform/gl/GlObjects.h"
#include "platform/gl/ShaderProgram.h"
#include "platform/gl/TextLayout.h"

namespace engine::gl {
namespace {

// One program serves every material: the unlit and lit looks, vertex colours, a texture that is
// either RGBA or a glyph coverage mask, "_Color" (multiplied), "_Color2" (added) and "_Alpha".
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uMVP;
uniform mat3 uNormalMatrix;
out vec2 vUV;
out vec4 vColor;
out vec3 vNormal;
void main() {
  vUV = aUV;
  vColor = aColor;
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uMVP * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vNormal;
uniform sampler2D uTexture;
uniform int uTextureMode;  // 0: RGBA, 1: coverage in the red channel (glyphs)
uniform vec4 uColor;
uniform vec3 uColor2;
uniform float uAlpha;
uniform int uLit;
uniform vec3 uLightDirection;  // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUV);
  vec4 base = uTextureMode == 1 ? vec4(1.0, 1.0, 1.0, t.r) : t;
  vec4 c = base * vColor * uColor;
  if (uLit == 1) {
    float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    c.rgb *= uAmbient + uLightColor * diffuse;
  }
  c.rgb += uColor2;
  c.a = clamp(c.a * uAlpha, 0.0, 1.0);
  fragColor = c;
}
)";

struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

struct QuadVertex {
  float position[3];
  float uv[2];
  uint8_t color[4];
};

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void SetColorBytes(uint8_t out[4], const Color& c) {
  out[0] = ToByte(c.r);
  out[1] = ToByte(c.g);
  out[2] = ToByte(c.b);
  out[3] = ToByte(c.a);
}

// The uniforms a material sets, with the defaults for what it leaves out.
struct MaterialParams {
  Color color = Color::White();
  Color color2 = Color::Clear();
  float alpha = 1.0f;
  bool lit = false;
  bool transparent = false;
  const std::shared_ptr<Texture>* texture = nullptr;

  bool SameUniforms(const MaterialParams& o) const {
    return color == o.color && color2 == o.color2 && alpha == o.alpha && lit == o.lit;
  }
};

MaterialParams ReadMaterial(const Material* m, bool defaultTransparent) {
  MaterialParams p;
  p.transparent = defaultTransparent;
  if (!m) return p;
  const auto& colors = m->colors();
  if (auto it = colors.find("_Color"); it != colors.end()) p.color = it->second;
  if (auto it = colors.find("_Color2"); it != colors.end()) p.color2 = it->second;
  const auto& floats = m->floats();
  if (auto it = floats.find("_Alpha"); it != floats.end()) p.alpha = it->second;
  const auto& textures = m->textures();
  if (auto it = textures.find("_MainTex"); it != textures.end() && it->second) {
    p.texture = &it->second;
  }
  const std::string& shader = m->shader();
  p.lit = shader == "Lit" || shader == "LitTransparent";
  p.transparent = defaultTransparent || m->transparent() || Material::IsTransparentShader(shader) ||
                  shader == "UI" || shader == "Text";
  return p;
}

struct MeshGpu {
  std::weak_ptr<Mesh> owner;
  uint64_t version = 0;
  GlVertexArray vao;
  GlBuffer vertices;
  GlBuffer indices;
  size_t vertexBytes = 0;
  size_t indexBytes = 0;
  GLsizei indexCount = 0;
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

template <class T>
bool SameOwner(const std::weak_ptr<T>& w, const std::shared_ptr<T>& s) {
  return !w.expired() && !w.owner_before(s) && !s.owner_before(w);
}

struct DrawItem {
  const MeshRenderer* renderer = nullptr;  // a mesh, or else a world text
  MaterialParams params;
  Mat4 model{1.0f};
  int queue = Material::kQueueOpaque;
  int order = 0;
  float distance = 0;
  // World texts: quads in the frame's quad stream.
  int firstQuad = 0;
  int quadCount = 0;
  GLuint atlas = 0;
};

struct Batch {
  GLuint texture = 0;
  int textureMode = 0;
  MaterialParams params;
  int firstQuad = 0;
  int quadCount = 0;
};

// Snaps glyph sizes so a text that zooms does not bake a new atlas every frame.
int QuantizePixelSize(float pixels) {
  int p = static_cast<int>(std::lround(pixels));
  if (p > 48) p = (p + 2) / 4 * 4;
  return std::clamp(p, FontLibrary::kMinPixelSize, FontLibrary::kMaxPixelSize);
}

HorizontalAlign HorizontalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return HorizontalAlign::Left;
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
      return HorizontalAlign::Center;
    default:
      return HorizontalAlign::Right;
  }
}

VerticalAlign VerticalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return VerticalAlign::Top;
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      return VerticalAlign::Middle;
    default:
      return VerticalAlign::Bottom;
  }
}

}  // namespace

// ------------------------------------------------------------------------------------------------

struct GlRenderer::State {
  bool gles = false;
  ShaderProgram program;
  struct {
    GLint mvp, normalMatrix, texture, textureMode, color, color2, alpha, lit, lightDirection,
        lightColor, ambient;
  } u{};

  GlTexture white;
  std::unordered_map<const Mesh*, MeshGpu> meshes;
  std::unordered_map<const Texture*, TextureGpu> textures;
  std::unordered_map<uint64_t, GlTexture> atlases;

  // The quad stream: world texts of one camera, then the canvases.
  GlVertexArray quadVao;
  GlBuffer quadVertices;
  GlBuffer quadIndices;
  size_t quadVertexBytes = 0;
  int quadIndexCapacity = 0;  // in quads
  std::vector<QuadVertex> quads;

  FontLibrary fonts;
  TextLayout layout;
  std::vector<MeshVertex> meshScratch;
  std::vector<uint32_t> indexScratch;
  std::vector<DrawItem> items;
  std::vector<size_t> order;
  std::vector<Batch> batches;
  std::vector<uint64_t> evicted;
  // The frame's cameras and canvas graphics, refilled every frame into the same storage.
  std::vector<Camera*> cameras;
  std::vector<Graphic*> drawOrder;

  Stats stats;
  GLint screenFramebuffer = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  uint64_t frame = 0;
  const Texture* currentTarget = nullptr;

  // Light of the frame.
  Vec3 lightDirection{0, 0, 1};
  Vec3 lightColor{0.0f};
  Vec3 ambient{1.0f};

  bool Init(std::string* error);
  GLuint TextureFor(const std::shared_ptr<Texture>* texture);
  TextureGpu* Prepare(const std::shared_ptr<Texture>& texture);
  MeshGpu* PrepareMesh(const std::shared_ptr<Mesh>& mesh);
  GLuint AtlasTexture(const FontAtlas& atlas);
  void UploadQuads();
  void SetMaterial(const MaterialParams& p, GLuint texture, int textureMode);
  void RenderCamera(Camera& camera, Engine& engine);
  void CollectWorldText(Text& text, Camera& camera, const Mat4& view);
  void DrawCanvases(Engine& engine);
  void AddQuad(const Vec3 corners[4], const Vec2 uvs[4], const Color& color);
  void AddImage(const Image& image, const Mat4& toScreen, const Rect& r);
  // Returns the atlas texture the glyphs use (0: nothing drawn).
  GLuint AddCanvasText(const Text& text, const Mat4& toScreen, const Rect& r, float pixelScale);
  void PushBatch(GLuint texture, int mode, const MaterialParams& params, int firstQuad);
  void Sweep();
};

bool GlRenderer::State::Init(std::string* error) {
  if (!program.Build(kVertexShader, kFragmentShader, gles, error)) return false;
  const GLuint id = program.id();
  u.mvp = glGetUniformLocation(id, "uMVP");
  u.normalMatrix = glGetUniformLocation(id, "uNormalMatrix");
  u.texture = glGetUniformLocation(id, "uTexture");
  u.textureMode = glGetUniformLocation(id, "uTextureMode");
  u.color = glGetUniformLocation(id, "uColor");
  u.color2 = glGetUniformLocation(id, "uColor2");
  u.alpha = glGetUniformLocation(id, "uAlpha");
  u.lit = glGetUniformLocation(id, "uLit");
  u.lightDirection = glGetUniformLocation(id, "uLightDirection");
  u.lightColor = glGetUniformLocation(id, "uLightColor");
  u.ambient = glGetUniformLocation(id, "uAmbient");

  white = GlTexture::Generate();
  glBindTexture(GL_TEXTURE_2D, white.id());
  const uint8_t pixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  quadVao = GlVertexArray::Generate();
  quadVertices = GlBuffer::Generate();
  quadIndices = GlBuffer::Generate();
  glBindVertexArray(quadVao.id());
  glBindBuffer(GL_ARRAY_BUFFER, quadVertices.id());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices.id());
  const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(QuadVertex, position)));
  glDisableVertexAttribArray(1);
  glVertexAttrib3f(1, 0.0f, 0.0f, -1.0f);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(QuadVertex, color)));
  glBindVertexArray(0);
  return true;
}

TextureGpu* GlRenderer::State::Prepare(const std::shared_ptr<Texture>& texture) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
  auto [it, inserted] = textures.try_emplace(texture.get());
  TextureGpu& g = it->second;
  if (!inserted && !SameOwner(g.owner, texture)) g = TextureGpu{};
  if (g.texture && g.version == texture->version()) return &g;

  const Texture& t = *texture;
  const bool resized = !g.texture || g.width != t.width() || g.height != t.height();
  if (!g.texture) g.texture = GlTexture::Generate();
  glBindTexture(GL_TEXTURE_2D, g.texture.id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (t.isRenderTexture()) {
    if (resized) {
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
  } else if (t.pixels().size() == static_cast<size_t>(t.width()) * t.height() * 4) {
    if (resized) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   t.pixels().data());
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                      t.pixels().data());
    }
  }
  const bool point = t.filterMode() == FilterMode::Point;
  const GLint filter = point ? GL_NEAREST : GL_LINEAR;
  const GLint wrap = t.wrapMode() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  // Card faces and number sheets are seen much smaller than their pixels: bilinear textures get
  // mipmaps so they stay smooth instead of shimmering. Render textures are drawn about 1:1.
  const bool mipmapped = !point && !t.isRenderTexture();
  if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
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

GLuint GlRenderer::State::TextureFor(const std::shared_ptr<Texture>* texture) {
  if (!texture || !*texture) return white.id();
  // A camera cannot sample the picture it is drawing.
  if (texture->get() == currentTarget) return white.id();
  TextureGpu* g = Prepare(*texture);
  if (!g || ((*texture)->isRenderTexture() && !g->complete)) return white.id();
  return g->texture.id();
}

MeshGpu* GlRenderer::State::PrepareMesh(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh) return nullptr;
  auto [it, inserted] = meshes.try_emplace(mesh.get());
  MeshGpu& g = it->second;
  if (!inserted && !SameOwner(g.owner, mesh)) g = MeshGpu{};
  if (g.vao && g.version == mesh->version()) return &g;

  const Mesh& m = *mesh;
  const size_t n = m.positions().size();
  const bool hasNormals = m.normals().size() == n;
  const bool hasUVs = m.uvs().size() == n;
  const bool hasColors = m.colors().size() == n;
  meshScratch.resize(n);
  for (size_t i = 0; i < n; ++i) {
    MeshVertex& v = meshScratch[i];
    const Vec3& p = m.positions()[i];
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
  indexScratch.clear();
  const auto& src = m.indices();
  size_t dropped = 0;
  for (size_t i = 0; i + 2 < src.size(); i += 3) {
    if (src[i] < n && src[i + 1] < n && src[i + 2] < n) {
      indexScratch.push_back(src[i]);
      indexScratch.push_back(src[i + 1]);
      indexScratch.push_back(src[i + 2]);
    } else {
      ++dropped;
    }
  }
  if (dropped > 0) {
    Log::Warning("Mesh " + m.name() + ": dropped " + std::to_string(dropped) +
                 " triangles with indices past its vertices");
  }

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
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
  } else {
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
  }
  const GLenum usage = m.dynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  const size_t vbytes = meshScratch.size() * sizeof(MeshVertex);
  const size_t ibytes = indexScratch.size() * sizeof(uint32_t);
  if (vbytes > g.vertexBytes || vbytes == 0) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), meshScratch.data(), usage);
    g.vertexBytes = vbytes;
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), meshScratch.data());
  }
  if (ibytes > g.indexBytes || ibytes == 0) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), indexScratch.data(),
                 usage);
    g.indexBytes = ibytes;
  } else {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes),
                    indexScratch.data());
  }
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(indexScratch.size());
  g.owner = mesh;
  g.version = m.version();
  ++stats.meshUploads;
  return &g;
}

GLuint GlRenderer::State::AtlasTexture(const FontAtlas& atlas) {
  auto [it, inserted] = atlases.try_emplace(atlas.serial());
  if (inserted) {
    it->second = GlTexture::Generate();
    glBindTexture(GL_TEXTURE_2D, it->second.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, atlas.bitmap().data());
    // Glyphs are drawn at the size they were baked, pixel for pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ++stats.textureUploads;
  }
  return it->second.id();
}

void GlRenderer::State::UploadQuads() {
  const int quadCount = static_cast<int>(quads.size() / 4);
  glBindVertexArray(quadVao.id());
  if (quadCount > quadIndexCapacity) {
    int capacity = std::max(256, quadIndexCapacity);
    while (capacity < quadCount) capacity *= 2;
    indexScratch.resize(static_cast<size_t>(capacity) * 6);
    for (int q = 0; q < capacity; ++q) {
      const auto b = static_cast<uint32_t>(q * 4);
      uint32_t* out = &indexScratch[static_cast<size_t>(q) * 6];
      out[0] = b;
      out[1] = b + 1;
      out[2] = b + 2;
      out[3] = b + 2;
      out[4] = b + 3;
      out[5] = b;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch.size() * 4),
                 indexScratch.data(), GL_STATIC_DRAW);
    quadIndexCapacity = capacity;
  }
  glBindBuffer(GL_ARRAY_BUFFER, quadVertices.id());
  const size_t bytes = quads.size() * sizeof(QuadVertex);
  if (bytes > quadVertexBytes) {
    quadVertexBytes = std::max(bytes, quadVertexBytes * 2);
  }
  // Orphaning the store lets the driver keep drawing from the previous contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadVertexBytes), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), quads.data());
  }
}

void GlRenderer::State::SetMaterial(const MaterialParams& p, GLuint texture, int textureMode) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(u.textureMode, textureMode);
  glUniform4f(u.color, p.color.r, p.color.g, p.color.b, p.color.a);
  glUniform3f(u.color2, p.color2.r, p.color2.g, p.color2.b);
  glUniform1f(u.alpha, p.alpha);
  glUniform1i(u.lit, p.lit ? 1 : 0);
}

void GlRenderer::State::AddQuad(const Vec3 corners[4], const Vec2 uvs[4], const Color& color) {
  uint8_t c[4];
  SetColorBytes(c, color);
  for (int i = 0; i < 4; ++i) {
    QuadVertex v;
    v.position[0] = corners[i].x;
    v.position[1] = corners[i].y;
    v.position[2] = corners[i].z;
    v.uv[0] = uvs[i].x;
    v.uv[1] = uvs[i].y;
    std::copy(c, c + 4, v.color);
    quads.push_back(v);
  }
}

void GlRenderer::State::CollectWorldText(Text& text, Camera& camera, const Mat4& view) {
  if (text.text.empty() || text.fontSize <= 0 || text.worldUnitsPerFontUnit <= 0) return;
  const Mat4 model = text.transform().localToWorldMatrix();
  const Vec2 size = text.worldSize;
  const Vec2 origin = -text.worldPivot * size;
  const Vec3 centre = Vec3(model * Vec4(origin + size * 0.5f, 0.0f, 1.0f));
  const float depth = Vec3(view * Vec4(centre, 1.0f)).z;
  const Rect viewport = camera.pixelRect();
  float pixelsPerUnit = 0;
  if (camera.orthographic()) {
    pixelsPerUnit = viewport.height / (2.0f * std::max(camera.orthographicSize(), 1e-4f));
  } else {
    if (depth <= camera.nearClipPlane()) return;
    pixelsPerUnit =
        viewport.height / (2.0f * std::tan(glm::radians(camera.fieldOfView()) * 0.5f) * depth);
  }
  const float scale = glm::length(Vec3(model[1]));
  const float onScreen = text.fontSize * text.worldUnitsPerFontUnit * scale * pixelsPerUnit;
  if (onScreen < 1.0f) return;
  const FontAtlas* atlas = fonts.Get(text.bold, QuantizePixelSize(onScreen));
  if (!atlas) return;

  const float k = static_cast<float>(atlas->pixelSize()) / text.fontSize;  // pixels per font unit
  const float toLocal = text.worldUnitsPerFontUnit / k;
  TextLayoutParams params;
  params.width = size.x / toLocal;
  params.height = size.y / toLocal;
  params.horizontal = HorizontalOf(text.alignment);
  params.vertical = VerticalOf(text.alignment);
  params.wrap = text.wrap;
  params.lineSpacing = text.lineSpacing;
  layout.Layout(text.text, *atlas, params);
  if (layout.glyphs().empty()) return;

  DrawItem item;
  item.model = model;
  item.params = ReadMaterial(text.material().get(), true);
  item.queue = text.material() ? std::max(text.material()->renderQueue(), 3000)
                               : Material::kQueueTransparent;
  item.distance = camera.SortDistance(centre);
  item.firstQuad = static_cast<int>(quads.size() / 4);
  item.atlas = AtlasTexture(*atlas);
  const Color color = text.drawColor();
  for (const PlacedGlyph& pg : layout.glyphs()) {
    const BakedGlyph& g = atlas->Glyph(pg.codepoint);
    if (g.x1 <= g.x0) continue;
    const float x0 = origin.x + (pg.x + g.x0) * toLocal;
    const float x1 = origin.x + (pg.x + g.x1) * toLocal;
    const float y0 = origin.y + (pg.baseline + g.y0) * toLocal;
    const float y1 = origin.y + (pg.baseline + g.y1) * toLocal;
    const Vec3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    const Vec2 uvs[4] = {{g.u0, g.v0}, {g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}};
    AddQuad(corners, uvs, color);
  }
  item.quadCount = static_cast<int>(quads.size() / 4) - item.firstQuad;
  items.push_back(item);
  ++stats.texts;
}

void GlRenderer::State::RenderCamera(Camera& camera, Engine& engine) {
  const std::shared_ptr<Texture>& target = camera.targetTexture();
  GLuint framebuffer = static_cast<GLuint>(screenFramebuffer);
  if (target) {
    TextureGpu* g = Prepare(target);
    if (!g || !target->isRenderTexture() || !g->complete) return;
    framebuffer = g->framebuffer.id();
  }
  currentTarget = target.get();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  const Rect r = camera.pixelRect();
  const auto x = static_cast<GLint>(std::lround(r.x));
  const auto y = static_cast<GLint>(std::lround(r.y));
  const auto w = static_cast<GLsizei>(std::lround(r.width));
  const auto h = static_cast<GLsizei>(std::lround(r.height));
  if (w <= 0 || h <= 0) return;
  glViewport(x, y, w, h);
  glScissor(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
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
  ++stats.cameras;

  const Mat4 view = camera.worldToCameraMatrix();
  const Mat4 viewProjection = camera.projectionMatrix() * view;
  items.clear();
  quads.clear();
  for (MeshRenderer* renderer : engine.Registry<MeshRenderer>()) {
    if (!renderer->isVisible() || !renderer->mesh()) continue;
    if (!camera.DrawsLayer(renderer->gameObject().layer())) continue;
    const Material* material = renderer->drawMaterial();
    DrawItem item;
    item.renderer = renderer;
    item.params = ReadMaterial(material, false);
    item.model = renderer->transform().localToWorldMatrix();
    item.queue = material ? material->renderQueue() : Material::kQueueOpaque;
    if (item.params.transparent) item.queue = std::max(item.queue, +Material::kQueueTransparent);
    item.order = renderer->sortingOrder();
    if (item.params.transparent) item.distance = camera.SortDistance(Vec3(item.model[3]));
    items.push_back(item);
  }
  // The graphics registry rather than UISystem::GetWorldTexts: no list is built per camera.
  for (Graphic* graphic : engine.Registry<Graphic>()) {
    auto* text = dynamic_cast<Text*>(graphic);
    if (!text || !text->worldSpace || !text->isActiveAndEnabled()) continue;
    if (!camera.DrawsLayer(text->gameObject().layer())) continue;
    CollectWorldText(*text, camera, view);
  }
  if (items.empty()) return;
  UploadQuads();

  order.resize(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Ties fall back to the collection order: the result of a stable sort, without the temporary
  // buffer std::stable_sort allocates every time.
  std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    const DrawItem& l = items[a];
    const DrawItem& r2 = items[b];
    if (l.queue != r2.queue) return l.queue < r2.queue;
    if (l.params.transparent != r2.params.transparent) return !l.params.transparent;
    if (l.order != r2.order) return l.order < r2.order;
    if (l.params.transparent) {
      if (l.distance != r2.distance) return l.distance > r2.distance;  // back to front
    } else if (l.renderer != r2.renderer) {
      return l.renderer < r2.renderer;  // keeps a mesh's draws together
    }
    return a < b;
  });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glUniform3f(u.lightDirection, lightDirection.x, lightDirection.y, lightDirection.z);
  glUniform3f(u.lightColor, lightColor.x, lightColor.y, lightColor.z);
  glUniform3f(u.ambient, ambient.x, ambient.y, ambient.z);
  bool blending = false;
  glDisable(GL_BLEND);
  for (size_t index : order) {
    const DrawItem& item = items[index];
    if (item.params.transparent != blending) {
      blending = item.params.transparent;
      if (blending) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    const Mat4 mvp = viewProjection * item.model;
    glUniformMatrix4fv(u.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    if (item.renderer) {
      MeshGpu* mesh = PrepareMesh(item.renderer->mesh());
      if (!mesh || mesh->indexCount == 0) continue;
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
      glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
      SetMaterial(item.params, TextureFor(item.params.texture), 0);
      glBindVertexArray(mesh->vao.id());
      glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
      ++stats.meshes;
    } else {
      const glm::mat3 identity(1.0f);
      glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(identity));
      SetMaterial(item.params, item.atlas, 1);
      glBindVertexArray(quadVao.id());
      glDrawElements(GL_TRIANGLES, item.quadCount * 6, GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(item.firstQuad) * 24));
    }
    ++stats.drawCalls;
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

void GlRenderer::State::PushBatch(GLuint texture, int mode, const MaterialParams& params,
                                  int firstQuad) {
  const int end = static_cast<int>(quads.size() / 4);
  if (end == firstQuad) return;
  if (!batches.empty()) {
    Batch& last = batches.back();
    if (last.texture == texture && last.textureMode == mode && last.params.SameUniforms(params) &&
        last.firstQuad + last.quadCount == firstQuad) {
      last.quadCount = end - last.firstQuad;
      return;
    }
  }
  Batch b;
  b.texture = texture;
  b.textureMode = mode;
  b.params = params;
  b.firstQuad = firstQuad;
  b.quadCount = end - firstQuad;
  batches.push_back(b);
}

void GlRenderer::State::AddImage(const Image& image, const Mat4& toScreen, const Rect& r) {
  const Sprite* sprite = image.sprite().get();
  Vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);
  if (sprite && sprite->texture) uv = sprite->uv();
  Rect rect = r;
  if (image.preserveAspect() && sprite && sprite->rect.width > 0 && sprite->rect.height > 0 &&
      rect.width > 0 && rect.height > 0) {
    const float aspect = sprite->rect.width / sprite->rect.height;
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
  auto toUV = [&](float fx, float fy) {
    return Vec2(uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy);
  };
  auto addRegion = [&](float fx0, float fy0, float fx1, float fy1) {
    const Vec3 corners[4] = {toScreenPoint(fx0, fy0), toScreenPoint(fx0, fy1),
                             toScreenPoint(fx1, fy1), toScreenPoint(fx1, fy0)};
    const Vec2 uvs[4] = {toUV(fx0, fy0), toUV(fx0, fy1), toUV(fx1, fy1), toUV(fx1, fy0)};
    AddQuad(corners, uvs, color);
  };

  float amount = image.type() == Image::Type::Filled ? image.fillAmount() : 1.0f;
  if (amount <= 0.0f) return;
  if (amount >= 1.0f) {
    addRegion(0, 0, 1, 1);
    return;
  }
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
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float m = std::max(std::fabs(c), std::fabs(s));
    return Vec2(0.5f + 0.5f * c / m, 0.5f + 0.5f * s / m);
  };
  constexpr float kPi = 3.14159265358979f;
  const float start = fromOther ? -kPi * 0.5f : kPi * 0.5f;
  const float end = start - amount * 2.0f * kPi;
  std::array<float, 6> angles{};
  int count = 0;
  angles[static_cast<size_t>(count++)] = start;
  // Corners at 45 + 90k degrees, walking clockwise (decreasing angle).
  float corner = std::floor((start - kPi * 0.25f) / (kPi * 0.5f)) * (kPi * 0.5f) + kPi * 0.25f;
  if (corner >= start - 1e-5f) corner -= kPi * 0.5f;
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
    AddQuad(corners, uvs, color);
  }
}

GLuint GlRenderer::State::AddCanvasText(const Text& text, const Mat4& toScreen, const Rect& r,
                                        float pixelScale) {
  // pixelScale: screen pixels per unit of the element's own space.
  if (text.text.empty() || text.fontSize <= 0 || pixelScale <= 0) return 0;
  const FontAtlas* atlas = fonts.Get(text.bold, QuantizePixelSize(text.fontSize * pixelScale));
  if (!atlas) return 0;
  const float k = static_cast<float>(atlas->pixelSize()) / text.fontSize;  // pixels per unit
  TextLayoutParams params;
  params.width = r.width * k;
  params.height = r.height * k;
  params.horizontal = HorizontalOf(text.alignment);
  params.vertical = VerticalOf(text.alignment);
  params.wrap = text.wrap;
  params.lineSpacing = text.lineSpacing;
  layout.Layout(text.text, *atlas, params);
  // Unrotated texts land on whole pixels, which keeps the glyphs as sharp as they were baked.
  const bool axisAligned = std::fabs(toScreen[0][1]) < 1e-4f && std::fabs(toScreen[1][0]) < 1e-4f;
  const Color color = text.drawColor();
  for (const PlacedGlyph& pg : layout.glyphs()) {
    const BakedGlyph& g = atlas->Glyph(pg.codepoint);
    if (g.x1 <= g.x0) continue;
    auto at = [&](float px, float py) {
      return Vec3(toScreen * Vec4(r.x + px / k, r.y + py / k, 0.0f, 1.0f));
    };
    Vec3 corners[4] = {at(pg.x + g.x0, pg.baseline + g.y0), at(pg.x + g.x0, pg.baseline + g.y1),
                       at(pg.x + g.x1, pg.baseline + g.y1), at(pg.x + g.x1, pg.baseline + g.y0)};
    if (axisAligned) {
      const Vec3 pen = at(pg.x, pg.baseline);
      const Vec3 shift(std::round(pen.x) - pen.x, std::round(pen.y) - pen.y, 0.0f);
      for (Vec3& c : corners) c += shift;
    }
    const Vec2 uvs[4] = {{g.u0, g.v0}, {g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}};
    AddQuad(corners, uvs, color);
  }
  ++stats.texts;
  return AtlasTexture(*atlas);
}

void GlRenderer::State::DrawCanvases(Engine& engine) {
  quads.clear();
  batches.clear();
  engine.ui().GetDrawOrder(drawOrder);
  for (Graphic* graphic : drawOrder) {
    if (!graphic->isActiveAndEnabled()) continue;
    const RectTransform* rt = graphic->rectTransform();
    const Canvas* canvas = graphic->canvas();
    if (!rt || !canvas) continue;
    const float scaleFactor = canvas->rootCanvas().scaleFactor();
    Mat4 toScreen =
        glm::scale(Mat4(1.0f), Vec3(scaleFactor, scaleFactor, 1.0f)) * rt->localToCanvasMatrix();
    // The canvas is flat: depth offsets of elements must not push them out of the clip volume.
    for (int c = 0; c < 4; ++c) toScreen[c][2] = 0.0f;
    const Rect r = rt->rect();
    const int first = static_cast<int>(quads.size() / 4);
    const MaterialParams params = ReadMaterial(graphic->material().get(), true);
    ++stats.graphics;
    if (const auto* image = dynamic_cast<const Image*>(graphic)) {
      const Sprite* sprite = image->sprite().get();
      const GLuint texture = TextureFor(sprite ? &sprite->texture : params.texture);
      AddImage(*image, toScreen, r);
      PushBatch(texture, 0, params, first);
    } else if (const auto* raw = dynamic_cast<const RawImage*>(graphic)) {
      const GLuint texture = TextureFor(raw->texture() ? &raw->texture() : params.texture);
      const Rect uv = raw->uvRect();
      const Vec3 corners[4] = {Vec3(toScreen * Vec4(r.x, r.y, 0, 1)),
                               Vec3(toScreen * Vec4(r.x, r.y + r.height, 0, 1)),
                               Vec3(toScreen * Vec4(r.x + r.width, r.y + r.height, 0, 1)),
                               Vec3(toScreen * Vec4(r.x + r.width, r.y, 0, 1))};
      const Vec2 uvs[4] = {{uv.x, uv.y},
                           {uv.x, uv.y + uv.height},
                           {uv.x + uv.width, uv.y + uv.height},
                           {uv.x + uv.width, uv.y}};
      AddQuad(corners, uvs, raw->drawColor());
      PushBatch(texture, 0, params, first);
    } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
      if (text->worldSpace) continue;
      const GLuint atlas = AddCanvasText(*text, toScreen, r, glm::length(Vec3(toScreen[1])));
      if (atlas != 0) PushBatch(atlas, 1, params, first);
    }
  }
  if (batches.empty()) return;
  UploadQuads();

  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFramebuffer));
  glViewport(0, 0, screenWidth, screenHeight);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  const Mat4 projection = glm::ortho(0.0f, static_cast<float>(screenWidth), 0.0f,
                                     static_cast<float>(screenHeight), -1.0f, 1.0f);
  glUniformMatrix4fv(u.mvp, 1, GL_FALSE, glm::value_ptr(projection));
  const glm::mat3 identity(1.0f);
  glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(identity));
  glBindVertexArray(quadVao.id());
  for (const Batch& b : batches) {
    MaterialParams p = b.params;
    p.lit = false;
    SetMaterial(p, b.texture, b.textureMode);
    glDrawElements(GL_TRIANGLES, b.quadCount * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(b.firstQuad) * 24));
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

void GlRenderer::State::Sweep() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    it = it->second.owner.expired() ? meshes.erase(it) : std::next(it);
  }
  for (auto it = textures.begin(); it != textures.end();) {
    it = it->second.owner.expired() ? textures.erase(it) : std::next(it);
  }
  fonts.TakeEvicted(evicted);
  for (uint64_t serial : evicted) atlases.erase(serial);
  evicted.clear();
}

// ------------------------------------------------------------------------------------------------

GlRenderer::GlRenderer(std::unique_ptr<State> state) : s_(std::move(state)) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(bool gles, std::string* error) {
  auto state = std::make_unique<State>();
  state->gles = gles;
  if (!state->Init(error)) return nullptr;
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state)));
}

void GlRenderer::Render(Engine& engine, int width, int height) {
  State& s = *s_;
  const int64_t meshUploads = s.stats.meshUploads;
  const int64_t textureUploads = s.stats.textureUploads;
  const int64_t glErrors = s.stats.glErrors;
  s.stats = Stats{};
  s.stats.meshUploads = meshUploads;
  s.stats.textureUploads = textureUploads;
  s.stats.glErrors = glErrors;
  ++s.frame;
  s.fonts.BeginFrame();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.screenFramebuffer);
  s.screenWidth = std::max(width, 1);
  s.screenHeight = std::max(height, 1);

  s.program.Use();
  glUniform1i(s.u.texture, 0);
  glDisable(GL_CULL_FACE);  // quads and cards are seen from both sides
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, s.screenWidth, s.screenHeight);
  glClearColor(0, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (const DirectionalLight* light = DirectionalLight::Main()) {
    s.lightDirection = light->direction();
    const Color c = light->color;
    s.lightColor = Vec3(c.r, c.g, c.b) * light->intensity;
    s.ambient = Vec3(light->ambientColor.r, light->ambientColor.g, light->ambientColor.b);
  } else {
    s.lightDirection = Vec3(0, 0, 1);
    s.lightColor = Vec3(0.0f);
    s.ambient = Vec3(1.0f);
  }

  Camera::allCameras(s.cameras);
  // Cameras drawing into textures go first so the screen shows this frame's pictures.
  for (Camera* camera : s.cameras) {
    if (camera->targetTexture()) s.RenderCamera(*camera, engine);
  }
  for (Camera* camera : s.cameras) {
    if (!camera->targetTexture()) s.RenderCamera(*camera, engine);
  }
  s.currentTarget = nullptr;
  s.DrawCanvases(engine);
  // Keep the storage, drop the pointers: any of these may be destroyed before the next frame.
  s.cameras.clear();
  s.drawOrder.clear();

  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.screenFramebuffer));
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  if (s.frame % 60 == 0) s.Sweep();
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    if (s.stats.glErrors++ == 0) Log::Warning("OpenGL error " + std::to_string(error));
    while (glGetError() != GL_NO_ERROR) {
    }
  }
}

bool GlRenderer::ReadScreen(Picture& out) {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_->screenFramebuffer));
  return ReadFramebuffer(0, 0, s_->screenWidth, s_->screenHeight, out);
}

bool GlRenderer::ReadRenderTexture(const Texture& texture, Picture& out) {
  auto it = s_->textures.find(&texture);
  if (it == s_->textures.end() || !it->second.framebuffer || !it->second.complete) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer.id());
  const bool ok = ReadFramebuffer(0, 0, it->second.width, it->second.height, out);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_->screenFramebuffer));
  return ok;
}

const GlRenderer::Stats& GlRenderer::stats() const { return s_->stats; }
FontLibrary& GlRenderer::fonts() { return s_->fonts; }
const char* GlRenderer::glVersion() const {
  return reinterpret_cast<const char*>(glGetString(GL_VERSION));
}
const char* GlRenderer::glRendererName() const {
  return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

}  // namespace engine::gl
