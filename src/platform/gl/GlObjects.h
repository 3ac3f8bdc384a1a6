#pragma once
// Owning wrappers of OpenGL object names. Each deletes its name when destroyed, so GPU objects
// follow the lifetime of whatever holds them. They must be created and destroyed while the
// context that made them is current.

#include <utility>

namespace engine::gl {

enum class GlKind { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer, Shader, Program };

template <GlKind K>
class GlObject {
 public:
  GlObject() = default;
  // Takes ownership of an existing name (shaders and programs are made with arguments).
  explicit GlObject(unsigned int adopt) : id_(adopt) {}
  ~GlObject() { Reset(); }
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;
  GlObject(GlObject&& other) noexcept : id_(std::exchange(other.id_, 0u)) {}
  GlObject& operator=(GlObject&& other) noexcept {
    if (this != &other) {
      Reset();
      id_ = std::exchange(other.id_, 0u);
    }
    return *this;
  }

  // A fresh name (buffers, vertex arrays, textures, framebuffers, renderbuffers).
  static GlObject Generate();

  unsigned int id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void Reset();

 private:
  unsigned int id_ = 0;
};

using GlBuffer = GlObject<GlKind::Buffer>;
using GlVertexArray = GlObject<GlKind::VertexArray>;
using GlTexture = GlObject<GlKind::Texture>;
using GlFramebuffer = GlObject<GlKind::Framebuffer>;
using GlRenderbuffer = GlObject<GlKind::Renderbuffer>;
using GlShader = GlObject<GlKind::Shader>;
using GlProgram = GlObject<GlKind::Program>;

}  // namespace engine::gl
