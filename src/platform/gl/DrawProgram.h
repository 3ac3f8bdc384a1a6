#pragma once
// The program every draw uses (unlit and lit looks, vertex colours, an RGBA texture or a glyph
// coverage mask, "_Color" multiplied, "_Color2" added, "_Alpha"), its uniforms, and how a
// material's properties map onto them. A software rasteriser runs every branch of a program for
// each pixel, so the common draws go through lean forms of the same numbers: plain draws (an
// unlit RGBA texture times the colours, nothing added, full alpha: most UI), lit RGBA draws (the
// stage and its props: the lighting without the glyph terms) and unlit outlined glyphs (the big
// messages). Which form draws is kept inside.

#include <array>
#include <memory>
#include <string>

#include "engine/MathTypes.h"
#include "platform/gl/ShaderProgram.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

namespace engine::gl {

// How a draw samples its texture.
enum class TextureMode : int {
  Rgba = 0,
  Coverage = 1,  // a glyph mask in the red channel
  // A glyph's outline coverage in red and its own in green: the face (the vertex colour) over
  // the outline (`MaterialParams::outline`) in one quad.
  Outlined = 2,
};

// The uniforms a material sets, with the defaults for what it leaves out.
struct MaterialParams {
  Color color = Color::White();
  Color color2 = Color::Clear();
  float alpha = 1.0f;
  bool lit = false;
  bool transparent = false;
  const std::shared_ptr<Texture>* texture = nullptr;
  Color outline = Color::Clear();  // TextureMode::Outlined only

  bool SameUniforms(const MaterialParams& o) const {
    return color == o.color && color2 == o.color2 && alpha == o.alpha && lit == o.lit &&
           outline == o.outline;
  }
};

// `defaultTransparent`: canvas graphics and texts blend whatever their material says.
MaterialParams ReadMaterial(const Material* material, bool defaultTransparent);

class DrawProgram {
 public:
  // Needs a current context; false (with `error`) when the shaders do not build. `cache` (may be
  // null) keeps the linked program for the next start.
  bool Init(bool gles, std::string* error, const ProgramCache* cache = nullptr);
  bool fromCache() const;
  // Makes the full form current (another user of GL may have changed the program).
  void Use() const;

  void SetMatrices(const Mat4& mvp, const glm::mat3& normalMatrix) const;
  void SetMvp(const Mat4& mvp) const;
  void SetLight(const Vec3& direction, const Vec3& color, const Vec3& ambient) const;
  // Binds `texture` on unit 0 and the form the draw needs, and sets the material's uniforms.
  void SetMaterial(const MaterialParams& p, unsigned int texture, TextureMode mode) const;

  enum class Form : int { Full = 0, Plain = 1, Outlined = 2, Lit = 3 };
  // The leanest form that computes the same numbers for this draw.
  static Form FormFor(const MaterialParams& p, TextureMode mode);
  static bool IsPlain(const MaterialParams& p, TextureMode mode) {
    return FormFor(p, mode) == Form::Plain;
  }
  // A lit draw of an RGBA texture that is not plain: no glyph terms.
  static bool IsLitRgba(const MaterialParams& p, TextureMode mode) {
    return FormFor(p, mode) == Form::Lit;
  }

 private:
  static constexpr int kForms = 4;
  // A form's uniform locations; -1 where it has no such uniform (GL ignores those).
  struct Uniforms {
    int mvp = -1, normalMatrix = -1, textureMode = -1, color = -1, color2 = -1, alpha = -1,
        lit = -1, lightDirection = -1, lightColor = -1, ambient = -1, outline = -1;
  };
  struct Variant {
    ShaderProgram program;
    Uniforms u;
    // The matrices or light changed since this form last had them.
    mutable bool matricesStale = true, lightStale = true;
  };
  void MakeCurrent(Form form) const;
  Form CurrentForm() const { return current_ < 0 ? Form::Full : static_cast<Form>(current_); }

  std::array<Variant, kForms> forms_;
  // The matrices and light last set, for the form made current after them.
  mutable Mat4 mvp_{1.0f};
  mutable glm::mat3 normalMatrix_{1.0f};
  mutable Vec3 lightDirection_{0.0f, 0.0f, 1.0f}, lightColor_{0.0f}, ambient_{1.0f};
  mutable int current_ = -1;
};

}  // namespace engine::gl
