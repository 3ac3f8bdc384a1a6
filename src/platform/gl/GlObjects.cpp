/*
 * Makes and deletes OpenGL names for GlObject, choosing the gl call at compile time, so each
 * instantiation holds just the call for its own kind.
 */
#include "platform/gl/GlObjects.h"

#include <epoxy/gl.h>

namespace engine::gl {

template <GlKind K>
GlObject<K> GlObject<K>::Generate() {
  GLuint id = 0;
  if constexpr (K == GlKind::Buffer) glGenBuffers(1, &id);
  if constexpr (K == GlKind::VertexArray) glGenVertexArrays(1, &id);
  if constexpr (K == GlKind::Texture) glGenTextures(1, &id);
  if constexpr (K == GlKind::Framebuffer) glGenFramebuffers(1, &id);
  if constexpr (K == GlKind::Renderbuffer) glGenRenderbuffers(1, &id);
  // The condition depends on K, so it stops the build only when Generate is instantiated for a
  // shader or a program.
  static_assert(K != GlKind::Shader && K != GlKind::Program, "shaders and programs are adopted");
  return GlObject(id);
}

template <GlKind K>
void GlObject<K>::Reset() {
  // Zero means nothing is owned, as after a move, so resetting twice or destroying a moved-from
  // object makes no GL call.
  if (id_ == 0) return;
  GLuint id = id_;
  id_ = 0;
  if constexpr (K == GlKind::Buffer) glDeleteBuffers(1, &id);
  if constexpr (K == GlKind::VertexArray) glDeleteVertexArrays(1, &id);
  if constexpr (K == GlKind::Texture) glDeleteTextures(1, &id);
  if constexpr (K == GlKind::Framebuffer) glDeleteFramebuffers(1, &id);
  if constexpr (K == GlKind::Renderbuffer) glDeleteRenderbuffers(1, &id);
  if constexpr (K == GlKind::Shader) glDeleteShader(id);
  if constexpr (K == GlKind::Program) glDeleteProgram(id);
}

// The member bodies live in this file, so other files can link only the kinds instantiated here; a
// new kind needs its own line.
template class GlObject<GlKind::Buffer>;
template class GlObject<GlKind::VertexArray>;
template class GlObject<GlKind::Texture>;
template class GlObject<GlKind::Framebuffer>;
template class GlObject<GlKind::Renderbuffer>;

// Shaders and programs have no Generate; instantiate only what they use.
template void GlObject<GlKind::Shader>::Reset();
template void GlObject<GlKind::Program>::Reset();

}  // namespace engine::gl
