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

// The full program's result for a plain draw: its other terms are zero or one there.
constexpr const char* kPlainFragmentShader = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUV) * vColor * uColor; }
)";

// The full program's result for a lit RGBA draw (the stage, the props), in the same steps: the
// glyph branches it leaves out cost a software rasteriser more than the lighting.
constexpr const char* kLitFragmentShader = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vNormal;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uColor2;
uniform float uAlpha;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTexture, vUV) * vColor * uColor;
  float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
  c.rgb *= uAmbient + uLightColor * diffuse;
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
  if (!plain_.Build(kVertexShader, kPlainFragmentShader, gles, error, cache)) return false;
  const GLuint plainId = plain_.id();
  plainU_.mvp = glGetUniformLocation(plainId, "uMVP");
  plainU_.normalMatrix = glGetUniformLocation(plainId, "uNormalMatrix");
  plainU_.color = glGetUniformLocation(plainId, "uColor");
  if (!lit_.Build(kVertexShader, kLitFragmentShader, gles, error, cache)) return false;
  const GLuint litId = lit_.id();
  litU_.mvp = glGetUniformLocation(litId, "uMVP");
  litU_.normalMatrix = glGetUniformLocation(litId, "uNormalMatrix");
  litU_.color = glGetUniformLocation(litId, "uColor");
  litU_.color2 = glGetUniformLocation(litId, "uColor2");
  litU_.alpha = glGetUniformLocation(litId, "uAlpha");
  litU_.lightDirection = glGetUniformLocation(litId, "uLightDirection");
  litU_.lightColor = glGetUniformLocation(litId, "uLightColor");
  litU_.ambient = glGetUniformLocation(litId, "uAmbient");
  lit_.Use();
  glUniform1i(glGetUniformLocation(litId, "uTexture"), 0);
  plain_.Use();
  glUniform1i(glGetUniformLocation(plainId, "uTexture"), 0);
  program_.Use();
  glUniform1i(u_.texture, 0);
  current_ = Form::Full;
  return true;
}

bool DrawProgram::IsPlain(const MaterialParams& p, TextureMode mode) {
  return mode == TextureMode::Rgba && !p.lit && p.color2.r == 0.0f && p.color2.g == 0.0f &&
         p.color2.b == 0.0f && p.alpha == 1.0f && p.color.r >= 0.0f && p.color.g >= 0.0f &&
         p.color.b >= 0.0f && p.color.a >= 0.0f && p.color.a <= 1.0f;
}

bool DrawProgram::IsLitRgba(const MaterialParams& p, TextureMode mode) {
  return mode == TextureMode::Rgba && p.lit;
}

DrawProgram::Form DrawProgram::FormFor(const MaterialParams& p, TextureMode mode) {
  if (IsPlain(p, mode)) return Form::Plain;
  if (IsLitRgba(p, mode)) return Form::Lit;
  return Form::Full;
}

void DrawProgram::Use() const {
  program_.Use();
  current_ = Form::Full;
  stale_ = {true, true, true};
  lightStale_ = {true, true, true};
  MakeCurrent(Form::Full);
}

void DrawProgram::MakeCurrent(Form form) const {
  const auto f = static_cast<size_t>(form);
  if (form != current_) {
    (form == Form::Plain ? plain_ : form == Form::Lit ? lit_ : program_).Use();
    current_ = form;
  }
  const FormUniforms u =
      form == Form::Plain ? FormUniforms{plainU_.mvp, plainU_.normalMatrix}
      : form == Form::Lit
          ? FormUniforms{litU_.mvp, litU_.normalMatrix, litU_.lightDirection, litU_.lightColor,
                         litU_.ambient}
          : FormUniforms{u_.mvp, u_.normalMatrix, u_.lightDirection, u_.lightColor, u_.ambient};
  if (stale_[f]) {
    glUniformMatrix4fv(u.mvp, 1, GL_FALSE, glm::value_ptr(mvp_));
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix_));
    stale_[f] = false;
  }
  if (form != Form::Plain && lightStale_[f]) {
    glUniform3f(u.lightDirection, lightDirection_.x, lightDirection_.y, lightDirection_.z);
    glUniform3f(u.lightColor, lightColor_.x, lightColor_.y, lightColor_.z);
    glUniform3f(u.ambient, ambient_.x, ambient_.y, ambient_.z);
    lightStale_[f] = false;
  }
}

void DrawProgram::SetMatrices(const Mat4& mvp, const glm::mat3& normalMatrix) const {
  mvp_ = mvp;
  normalMatrix_ = normalMatrix;
  stale_ = {true, true, true};
  MakeCurrent(current_);
}

void DrawProgram::SetMvp(const Mat4& mvp) const {
  mvp_ = mvp;
  stale_ = {true, true, true};
  MakeCurrent(current_);
}

void DrawProgram::SetLight(const Vec3& direction, const Vec3& color, const Vec3& ambient) const {
  lightDirection_ = direction;
  lightColor_ = color;
  ambient_ = ambient;
  lightStale_ = {true, true, true};
  MakeCurrent(current_);
}

void DrawProgram::SetMaterial(const MaterialParams& p, unsigned int texture,
                              TextureMode mode) const {
  const Form form = FormFor(p, mode);
  MakeCurrent(form);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (form == Form::Plain) {
    glUniform4f(plainU_.color, p.color.r, p.color.g, p.color.b, p.color.a);
    return;
  }
  if (form == Form::Lit) {
    glUniform4f(litU_.color, p.color.r, p.color.g, p.color.b, p.color.a);
    glUniform3f(litU_.color2, p.color2.r, p.color2.g, p.color2.b);
    glUniform1f(litU_.alpha, p.alpha);
    return;
  }
  glUniform1i(u_.textureMode, static_cast<int>(mode));
  glUniform4f(u_.color, p.color.r, p.color.g, p.color.b, p.color.a);
  glUniform3f(u_.color2, p.color2.r, p.color2.g, p.color2.b);
  glUniform1f(u_.alpha, p.alpha);
  glUniform1i(u_.lit, p.lit ? 1 : 0);
  glUniform4f(u_.outline, p.outline.r, p.outline.g, p.outline.b, p.outline.a);
}

}  // namespace engine::gl
