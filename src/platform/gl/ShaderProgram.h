#pragma once
// A linked GLSL program built from version-less sources: the first line becomes "#version 330
// core" on desktop GL and "#version 300 es" (with float precision) on GLES 3 / WebGL 2, so one
// source serves both.

#include <string>
#include <string_view>

#include "platform/gl/GlObjects.h"

namespace engine::gl {

class ShaderProgram {
 public:
  // Compiles and links; on failure returns false and describes the compiler's complaint.
  bool Build(std::string_view vertexSource, std::string_view fragmentSource, bool gles,
             std::string* error);
  void Use() const;
  // Uniform location, -1 when the program has no such (active) uniform.
  int Location(const char* name) const;
  unsigned int id() const { return program_.id(); }
  bool valid() const { return static_cast<bool>(program_); }

  // The version line and defaults prepended to every stage.
  static std::string Preamble(bool gles, bool fragment);

 private:
  GlProgram program_;
};

}  // namespace engine::gl
