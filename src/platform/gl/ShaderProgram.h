#pragma once
// A linked GLSL program built from version-less sources: the first line becomes "#version 330
// core" on desktop GL and "#version 300 es" (with float precision) on GLES 3 / WebGL 2, so one
// source serves both.

#include <string>
#include <string_view>

#include "platform/gl/GlObjects.h"

namespace engine::gl {

class ProgramCache;

class ShaderProgram {
 public:
  // Compiles and links; on failure returns false and describes the compiler's complaint. With a
  // cache (and a driver that hands out program binaries) a stored binary of the same sources
  // and driver is used instead, and a program compiled here is stored for the next start.
  bool Build(std::string_view vertexSource, std::string_view fragmentSource, bool gles,
             std::string* error, const ProgramCache* cache = nullptr);
  void Use() const;
  // Uniform location, -1 when the program has no such (active) uniform.
  int Location(const char* name) const;
  unsigned int id() const { return program_.id(); }
  bool valid() const { return static_cast<bool>(program_); }
  // The last Build took the program from the cache.
  bool fromCache() const { return fromCache_; }

  // The version line and defaults prepended to every stage.
  static std::string Preamble(bool gles, bool fragment);

 private:
  GlProgram program_;
  bool fromCache_ = false;
};

}  // namespace engine::gl
