/*
 * Builds four GL programs and picks one for each draw, so that cheap draws skip shader work they
 * don't need. The matrices and light live once in the object; each form has flags saying its copy
 * is out of date and receives them only when it is made current. Material uniforms have no such
 * flags and are written in full by every `SetMaterial`. `Init` must succeed before anything else
 * is called, and `Use` must come again after other code binds a program, because redundant binds
 * are skipped on the strength of `current_`.
 */
#include "platform/gl/DrawProgram.h"

#include <epoxy/gl.h>

#include <array>

#include <glm/gtc/type_ptr.hpp>

#include "engine/Render.h"

namespace engine::gl {
namespace {

// Shared by the full, plain and lit forms. The normal leaves here unnormalised, since
// interpolation would change its length anyway; the lit fragment code normalises it for each
// pixel.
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

// The reference the leaner shaders must agree with: a change to the arithmetic here has to be made
// in them too. In mode 2 the division by `a` gives a straight, not premultiplied, colour, and the
// 1e-5 floor avoids 0/0 where neither face nor rim covers. With opaque colours, t.r = 1 and t.g =
// 0.5, face and rim are both 0.5, so the pixel is an even mix at alpha 1.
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

// The vertex alpha fades only the face; the rim has its own alpha in `uOutline`, and shows through
// more as the face fades. `uColor` and `uAlpha` then scale both together.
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

// Without a material the defaults stand, with only the blending chosen by the caller. Properties
// the material lacks keep their defaults one by one.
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
  // An entry holding a null texture counts as absent. The result points at the map's own entry,
  // taking no reference, so it must not be kept beyond that entry's life.
  if (auto it = textures.find("_MainTex"); it != textures.end() && it->second) {
    p.texture = &it->second;
  }
  const std::string& shader = m->shader();
  p.lit = shader == "Lit" || shader == "LitTransparent";
  // Any one of these is enough to blend; a material can't switch off the caller's
  // `defaultTransparent`.
  p.transparent = defaultTransparent || m->transparent() || Material::IsTransparentShader(shader) ||
                  shader == "UI" || shader == "Text";
  return p;
}

namespace {

// Each form's uniforms; those a form's sources lack come back -1.
template <typename Uniforms>
Uniforms LocateUniforms(unsigned int id) {
  // A template because the struct is private to `DrawProgram` and can't be named out here; `Init`
  // supplies it.
  Uniforms u;
  u.mvp = glGetUniformLocation(id, "uMVP");
  u.normalMatrix = glGetUniformLocation(id, "uNormalMatrix");
  u.textureMode = glGetUniformLocation(id, "uTextureMode");
  u.color = glGetUniformLocation(id, "uColor");
  u.color2 = glGetUniformLocation(id, "uColor2");
  u.alpha = glGetUniformLocation(id, "uAlpha");
  u.lit = glGetUniformLocation(id, "uLit");
  u.lightDirection = glGetUniformLocation(id, "uLightDirection");
  u.lightColor = glGetUniformLocation(id, "uLightColor");
  u.ambient = glGetUniformLocation(id, "uAmbient");
  u.outline = glGetUniformLocation(id, "uOutline");
  return u;
}

}  // namespace

bool DrawProgram::Init(bool gles, std::string* error, const ProgramCache* cache) {
  struct Sources {
    const char* vertex;
    const char* fragment;
  };
  // The order must follow the values of `Form`, which index `forms_` directly.
  const std::array<Sources, kForms> sources = {{
      {kVertexShader, kFragmentShader},
      {kVertexShader, kPlainFragmentShader},
      {kOutlinedVertexShader, kOutlinedFragmentShader},
      {kVertexShader, kLitFragmentShader},
  }};
  for (int i = 0; i < kForms; ++i) {
    Variant& v = forms_[static_cast<size_t>(i)];
    // The first form that fails ends the setup with the later ones unbuilt, so nothing may be
    // drawn after a false return.
    if (!v.program.Build(sources[static_cast<size_t>(i)].vertex,
                         sources[static_cast<size_t>(i)].fragment, gles, error, cache)) {
      return false;
    }
    v.u = LocateUniforms<Uniforms>(v.program.id());
    // `glUniform1i` writes to the program in use, hence the bind first. The sampler's unit is
    // stored in the program, so setting it once is enough; 0 matches the `GL_TEXTURE0` of
    // `SetMaterial`.
    v.program.Use();
    glUniform1i(glGetUniformLocation(v.program.id(), "uTexture"), 0);
    v.matricesStale = v.lightStale = true;
  }
  // The loop left the last form bound behind the back of `current_`; -1 forces a real bind.
  current_ = -1;
  MakeCurrent(Form::Full);
  return true;
}

// True only when all the forms came from the cache; one fresh build makes it false.
bool DrawProgram::fromCache() const {
  for (const Variant& v : forms_) {
    if (!v.program.fromCache()) return false;
  }
  return true;
}

// An unlit white RGBA draw at alpha 1 is plain; at alpha 0.5 it goes to the full form. Lit
// outlined glyphs also need the full form, as the outlined one has no lighting terms.
DrawProgram::Form DrawProgram::FormFor(const MaterialParams& p, TextureMode mode) {
  if (mode == TextureMode::Outlined) return p.lit ? Form::Full : Form::Outlined;
  // The full form clamps the alpha it multiplies and adds colour2: plain only where both are
  // no-ops.
  const bool plain = mode == TextureMode::Rgba && !p.lit && p.color2.r == 0.0f &&
                     p.color2.g == 0.0f && p.color2.b == 0.0f && p.alpha == 1.0f &&
                     p.color.r >= 0.0f && p.color.g >= 0.0f && p.color.b >= 0.0f &&
                     p.color.a >= 0.0f && p.color.a <= 1.0f;
  if (plain) return Form::Plain;
  // Coverage glyphs end up in the full form, lit or not.
  return mode == TextureMode::Rgba && p.lit ? Form::Lit : Form::Full;
}

void DrawProgram::Use() const {
  current_ = -1;
  MakeCurrent(Form::Full);
}

// Uploads go to the bound program, so the bind comes before the two checks. A form unused for
// several `SetMatrices` calls gets only the latest values when its turn comes.
void DrawProgram::MakeCurrent(Form form) const {
  const int index = static_cast<int>(form);
  const Variant& v = forms_[static_cast<size_t>(index)];
  if (current_ != index) {
    v.program.Use();
    current_ = index;
  }
  if (v.matricesStale) {
    glUniformMatrix4fv(v.u.mvp, 1, GL_FALSE, glm::value_ptr(mvp_));
    glUniformMatrix3fv(v.u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix_));
    v.matricesStale = false;
  }
  if (v.lightStale) {
    glUniform3f(v.u.lightDirection, lightDirection_.x, lightDirection_.y, lightDirection_.z);
    glUniform3f(v.u.lightColor, lightColor_.x, lightColor_.y, lightColor_.z);
    glUniform3f(v.u.ambient, ambient_.x, ambient_.y, ambient_.z);
    v.lightStale = false;
  }
}

void DrawProgram::SetMatrices(const Mat4& mvp, const glm::mat3& normalMatrix) const {
  mvp_ = mvp;
  normalMatrix_ = normalMatrix;
  for (const Variant& v : forms_) v.matricesStale = true;
  MakeCurrent(CurrentForm());
}

// The normal matrix stays as last set, so a lit draw after this still uses the earlier one.
void DrawProgram::SetMvp(const Mat4& mvp) const {
  mvp_ = mvp;
  for (const Variant& v : forms_) v.matricesStale = true;
  MakeCurrent(CurrentForm());
}

// The shader normalises the normal but not `direction`, whose length therefore scales the diffuse
// term: length 2 would double it.
void DrawProgram::SetLight(const Vec3& direction, const Vec3& color, const Vec3& ambient) const {
  lightDirection_ = direction;
  lightColor_ = color;
  ambient_ = ambient;
  for (const Variant& v : forms_) v.lightStale = true;
  MakeCurrent(CurrentForm());
}

void DrawProgram::SetMaterial(const MaterialParams& p, unsigned int texture,
                              TextureMode mode) const {
  // Must come first: it settles `current_`, which selects both the locations below and the program
  // they write to.
  MakeCurrent(FormFor(p, mode));
  const Uniforms& u = forms_[static_cast<size_t>(current_)].u;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The enum's values are the numbers the shader compares `uTextureMode` with. Forms without this
  // uniform ignore the write.
  glUniform1i(u.textureMode, static_cast<int>(mode));
  glUniform4f(u.color, p.color.r, p.color.g, p.color.b, p.color.a);
  glUniform3f(u.color2, p.color2.r, p.color2.g, p.color2.b);
  glUniform1f(u.alpha, p.alpha);
  glUniform1i(u.lit, p.lit ? 1 : 0);
  glUniform4f(u.outline, p.outline.r, p.outline.g, p.outline.b, p.outline.a);
}

}  // namespace engine::gl
