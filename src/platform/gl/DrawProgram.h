#pragma once
// The program every draw uses (unlit and lit looks, vertex colours, an RGBA texture or a glyph
// coverage mask, "_Color" multiplied, "_Color2" added, "_Alpha"), its uniforms, and how a
// material's properties map onto them. Plain draws (an unlit RGBA texture times the colours,
// nothing added, full alpha: most UI) go through a second program that computes only that, the
// same numbers: a software rasteriser runs every branch of the full one for each pixel. Lit RGBA
// draws (the stage and its props) get a third that computes only the lighting.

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
  bool fromCache() const { return program_.fromCache() && plain_.fromCache() && lit_.fromCache(); }
  // Makes the full program current (another user of GL may have changed it).
  void Use() const;

  void SetMatrices(const Mat4& mvp, const glm::mat3& normalMatrix) const;
  void SetMvp(const Mat4& mvp) const;
  void SetLight(const Vec3& direction, const Vec3& color, const Vec3& ambient) const;
  // Binds `texture` on unit 0 and sets the material's uniforms, in the program it needs.
  void SetMaterial(const MaterialParams& p, unsigned int texture, TextureMode mode) const;
  // The draw needs nothing the plain program leaves out.
  static bool IsPlain(const MaterialParams& p, TextureMode mode);
  // A lit draw of an RGBA texture that is not plain: no glyph terms.
  static bool IsLitRgba(const MaterialParams& p, TextureMode mode);

 private:
  enum class Form : size_t { Full = 0, Plain = 1, Lit = 2 };
  struct FormUniforms {
    int mvp, normalMatrix, lightDirection = -1, lightColor = -1, ambient = -1;
  };
  static Form FormFor(const MaterialParams& p, TextureMode mode);
  void MakeCurrent(Form form) const;

  ShaderProgram program_;
  ShaderProgram plain_;
  ShaderProgram lit_;
  struct {
    int mvp, normalMatrix, texture, textureMode, color, color2, alpha, lit, lightDirection,
        lightColor, ambient, outline;
  } u_{};
  struct {
    int mvp, normalMatrix, color;
  } plainU_{};
  struct {
    int mvp, normalMatrix, color, color2, alpha, lightDirection, lightColor, ambient;
  } litU_{};
  // The matrices and light last set, for the program made current after them.
  mutable Mat4 mvp_{1.0f};
  mutable glm::mat3 normalMatrix_{1.0f};
  mutable Vec3 lightDirection_{0.0f, 0.0f, 1.0f}, lightColor_{0.0f}, ambient_{1.0f};
  mutable Form current_ = Form::Full;
  // Per form: its matrices (and light) are older than the last ones set.
  mutable std::array<bool, 3> stale_{}, lightStale_{};
};

}  // namespace engine::gl
