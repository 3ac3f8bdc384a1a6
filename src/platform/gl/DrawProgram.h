#pragma once
// The program every draw uses (unlit and lit looks, vertex colours, an RGBA texture or a glyph
// coverage mask, "_Color" multiplied, "_Color2" added, "_Alpha"), its uniforms, and how a
// material's properties map onto them. Unlit outlined glyphs go through a second, lean program
// of the same look; the switch between them is kept inside.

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
  bool fromCache() const { return program_.fromCache() && outlined_.fromCache(); }
  void Use() const;

  void SetMatrices(const Mat4& mvp, const glm::mat3& normalMatrix) const;
  void SetMvp(const Mat4& mvp) const;
  void SetLight(const Vec3& direction, const Vec3& color, const Vec3& ambient) const;
  // Binds `texture` on unit 0 and the program for `mode`, and sets the material's uniforms.
  void SetMaterial(const MaterialParams& p, unsigned int texture, TextureMode mode) const;

 private:
  void UseMain() const;

  ShaderProgram program_;
  ShaderProgram outlined_;
  struct {
    int mvp, normalMatrix, texture, textureMode, color, color2, alpha, lit, lightDirection,
        lightColor, ambient, outline;
  } u_{};
  struct {
    int mvp, color, color2, alpha, outline;
  } o_{};
  // Which program is bound, and the matrix the lean one has yet to be given.
  mutable bool outlinedCurrent_ = false;
  mutable bool outlinedMvpStale_ = true;
  mutable Mat4 mvp_{1.0f};
};

}  // namespace engine::gl
