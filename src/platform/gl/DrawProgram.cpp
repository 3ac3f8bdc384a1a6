#include "platform/gl/DrawProgram.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/Render.h"

namespace engine::gl {
namespace {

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
uniform int uTextureMode;  // 0: RGBA, 1: coverage in red (glyphs), 2: outline red, face green
uniform vec4 uOutline;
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
  vec4 c;
  if (uTextureMode == 2) {
    // The face blended over its outline, as two passes over the same pixel would.
    float face = t.g * vColor.a;
    float rim = t.r * uOutline.a * (1.0 - face);
    float a = face + rim;
    c = vec4((vColor.rgb * face + uOutline.rgb * rim) / max(a, 1e-5), a) * uColor;
  } else {
    vec4 base = uTextureMode == 1 ? vec4(1.0, 1.0, 1.0, t.r) : t;
    c = base * vColor * uColor;
  }
  if (uLit == 1) {
    float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    c.rgb *= uAmbient + uLightColor * diffuse;
  }
  c.rgb += uColor2;
  c.a = clamp(c.a * uAlpha, 0.0, 1.0);
  fragColor = c;
}
)";

// Outlined glyphs alone: the big messages cover a third of the screen, and the software
// rasteriser runs every branch of the general program for each of their pixels. The same
// blend of the face over its outline, unlit.
constexpr const char* kOutlinedVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uMVP;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uMVP * vec4(aPosition, 1.0);
}
)";

constexpr const char* kOutlinedFragmentShader = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uOutline;
uniform vec4 uColor;
uniform vec3 uColor2;
uniform float uAlpha;
out vec4 fragColor;
void main() {
  vec2 t = texture(uTexture, vUV).rg;
  float face = t.g * vColor.a;
  float rim = t.r * uOutline.a * (1.0 - face);
  float a = face + rim;
  vec4 c = vec4((vColor.rgb * face + uOutline.rgb * rim) / max(a, 1e-5), a) * uColor;
  c.rgb += uColor2;
  c.a = clamp(c.a * uAlpha, 0.0, 1.0);
  fragColor = c;
}
)";

}  // namespace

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

bool DrawProgram::Init(bool gles, std::string* error, const ProgramCache* cache) {
  if (!program_.Build(kVertexShader, kFragmentShader, gles, error, cache)) return false;
  if (!outlined_.Build(kOutlinedVertexShader, kOutlinedFragmentShader, gles, error, cache)) {
    return false;
  }
  const GLuint oid = outlined_.id();
  o_.mvp = glGetUniformLocation(oid, "uMVP");
  o_.color = glGetUniformLocation(oid, "uColor");
  o_.color2 = glGetUniformLocation(oid, "uColor2");
  o_.alpha = glGetUniformLocation(oid, "uAlpha");
  o_.outline = glGetUniformLocation(oid, "uOutline");
  outlined_.Use();
  glUniform1i(glGetUniformLocation(oid, "uTexture"), 0);
  const GLuint id = program_.id();
  u_.mvp = glGetUniformLocation(id, "uMVP");
  u_.normalMatrix = glGetUniformLocation(id, "uNormalMatrix");
  u_.texture = glGetUniformLocation(id, "uTexture");
  u_.textureMode = glGetUniformLocation(id, "uTextureMode");
  u_.color = glGetUniformLocation(id, "uColor");
  u_.color2 = glGetUniformLocation(id, "uColor2");
  u_.alpha = glGetUniformLocation(id, "uAlpha");
  u_.lit = glGetUniformLocation(id, "uLit");
  u_.lightDirection = glGetUniformLocation(id, "uLightDirection");
  u_.lightColor = glGetUniformLocation(id, "uLightColor");
  u_.ambient = glGetUniformLocation(id, "uAmbient");
  u_.outline = glGetUniformLocation(id, "uOutline");
  program_.Use();
  glUniform1i(u_.texture, 0);
  outlinedCurrent_ = false;
  outlinedMvpStale_ = true;
  return true;
}

void DrawProgram::Use() const {
  program_.Use();
  outlinedCurrent_ = false;
}

void DrawProgram::UseMain() const {
  if (outlinedCurrent_) Use();
}

void DrawProgram::SetMatrices(const Mat4& mvp, const glm::mat3& normalMatrix) const {
  UseMain();
  glUniformMatrix4fv(u_.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix3fv(u_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  mvp_ = mvp;
  outlinedMvpStale_ = true;
}

void DrawProgram::SetMvp(const Mat4& mvp) const {
  UseMain();
  glUniformMatrix4fv(u_.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
  mvp_ = mvp;
  outlinedMvpStale_ = true;
}

void DrawProgram::SetLight(const Vec3& direction, const Vec3& color, const Vec3& ambient) const {
  UseMain();
  glUniform3f(u_.lightDirection, direction.x, direction.y, direction.z);
  glUniform3f(u_.lightColor, color.x, color.y, color.z);
  glUniform3f(u_.ambient, ambient.x, ambient.y, ambient.z);
}

void DrawProgram::SetMaterial(const MaterialParams& p, unsigned int texture,
                              TextureMode mode) const {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (mode == TextureMode::Outlined && !p.lit) {
    if (!outlinedCurrent_) {
      outlined_.Use();
      outlinedCurrent_ = true;
    }
    if (outlinedMvpStale_) {
      glUniformMatrix4fv(o_.mvp, 1, GL_FALSE, glm::value_ptr(mvp_));
      outlinedMvpStale_ = false;
    }
    glUniform4f(o_.color, p.color.r, p.color.g, p.color.b, p.color.a);
    glUniform3f(o_.color2, p.color2.r, p.color2.g, p.color2.b);
    glUniform1f(o_.alpha, p.alpha);
    glUniform4f(o_.outline, p.outline.r, p.outline.g, p.outline.b, p.outline.a);
    return;
  }
  UseMain();
  glUniform1i(u_.textureMode, static_cast<int>(mode));
  glUniform4f(u_.color, p.color.r, p.color.g, p.color.b, p.color.a);
  glUniform3f(u_.color2, p.color2.r, p.color2.g, p.color2.b);
  glUniform1f(u_.alpha, p.alpha);
  glUniform1i(u_.lit, p.lit ? 1 : 0);
  glUniform4f(u_.outline, p.outline.r, p.outline.g, p.outline.b, p.outline.a);
}

}  // namespace engine::gl
