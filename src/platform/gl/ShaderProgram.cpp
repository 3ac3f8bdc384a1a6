/*
 * Builds a GL program from two GLSL bodies, by way of a ProgramCache when one is given and the
 * driver offers binary formats. Build adds the preambles, derives the cache key from the driver's
 * strings and the full sources, and tries the stored binary first. Without a usable one it
 * compiles, links and stores the new binary. The finished program replaces the held one only on
 * success, so a failed Build leaves Use and Location working on the earlier program.
 */
#include "platform/gl/ShaderProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/Log.h"
#include "platform/gl/ProgramCache.h"

namespace engine::gl {
namespace {

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // The reported length counts the terminating null, so 1 also means an empty log.
  if (length <= 1) return {};
  std::vector<char> text(static_cast<size_t>(length));
  if (program) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  return std::string(text.data());
}

// Failure gives an empty GlShader, which Build tests, and puts the driver's log in `error` when
// the caller wants it.
GlShader Compile(GLenum stage, const std::string& source, std::string* error) {
  GlShader shader(glCreateShader(stage));
  const char* text = source.c_str();
  glShaderSource(shader.id(), 1, &text, nullptr);
  glCompileShader(shader.id());
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.id(), GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (error) {
      *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               " shader: " + InfoLog(shader.id(), false);
    }
    return GlShader();
  }
  return shader;
}

bool Linked(GLuint program) {
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  return ok == GL_TRUE;
}

// GL 4.1, ES 3.0 and the extension have program binaries; the driver may still offer no format
// (Mesa without its own shader cache).
bool ProgramBinariesOffered(bool gles) {
  // epoxy gives the version as major * 10 + minor, so 41 is 4.1. ES contexts skip the test because
  // the sources already require ES 3.0.
  if (!gles && epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary")) {
    return false;
  }
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
}

// The null byte marks where the vertex source ends: without it "ab" with "c" and "a" with "bc"
// would give the same key. A driver update changes the version string and so the key.
std::string ProgramCacheKey(const std::string& vertex, const std::string& fragment) {
  auto text = [](GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return std::string(s ? s : "?");
  };
  return text(GL_VENDOR) + "\n" + text(GL_RENDERER) + "\n" + text(GL_VERSION) + "\n" +
         text(GL_SHADING_LANGUAGE_VERSION) + "\n" + vertex + '\0' + fragment;
}

}  // namespace

// GLSL wants #version before anything else, so the sources passed to Build must not bring their
// own. ES fragment shaders have no default float precision, so one is declared.
std::string ShaderProgram::Preamble(bool gles, bool fragment) {
  if (!gles) return "#version 330 core\n";
  return fragment ? "#version 300 es\nprecision highp float;\nprecision mediump int;\n"
                  : "#version 300 es\nprecision highp float;\n";
}

bool ShaderProgram::Build(std::string_view vertexSource, std::string_view fragmentSource, bool gles,
                          std::string* error, const ProgramCache* cache) {
  fromCache_ = false;
  const std::string vertex = Preamble(gles, false) + std::string(vertexSource);
  const std::string fragment = Preamble(gles, true) + std::string(fragmentSource);
  const bool cached = cache && cache->enabled() && ProgramBinariesOffered(gles);
  std::string key;
  if (cached) {
    key = ProgramCacheKey(vertex, fragment);
    if (const auto binary = cache->Load(key)) {
      GlProgram program(glCreateProgram());
      glProgramBinary(program.id(), binary->format, binary->bytes.data(),
                      static_cast<GLsizei>(binary->bytes.size()));
      // A driver refusing its own old binary is no error: compile as if there were none.
      if (!Linked(program.id())) Log::Debug("GL program: the driver refused the cached binary");
      // Link status is the test of a loaded binary too, since glProgramBinary sets it as
      // glLinkProgram does.
      if (Linked(program.id())) {
        program_ = std::move(program);
        fromCache_ = true;
        return true;
      }
    }
    // A refused binary can leave a GL error behind; it is cleared here so that later error checks
    // do not blame other calls.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  GlShader vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return false;
  GlShader fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) return false;
  GlProgram program(glCreateProgram());
  // The hint takes effect at the next link, so it has to be set before glLinkProgram.
  if (cached) glProgramParameteri(program.id(), GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(program.id(), vs.id());
  glAttachShader(program.id(), fs.id());
  glLinkProgram(program.id());
  const bool ok = Linked(program.id());
  // GL keeps a deleted shader alive while it is attached, so both are detached, after a failed
  // link as well.
  glDetachShader(program.id(), vs.id());
  glDetachShader(program.id(), fs.id());
  if (!ok) {
    if (error) *error = "link: " + InfoLog(program.id(), true);
    return false;
  }
  if (cached) {
    GLint length = 0;
    glGetProgramiv(program.id(), GL_PROGRAM_BINARY_LENGTH, &length);
    ProgramCache::Binary binary;
    binary.bytes.resize(static_cast<size_t>(std::max(length, 0)));
    GLsizei written = 0;
    GLenum format = 0;
    if (length > 0) {
      glGetProgramBinary(program.id(), length, &written, &format, binary.bytes.data());
    }
    // Zero bytes written means the driver gave no binary, and nothing is stored. The result of
    // Store is ignored because the program is already usable.
    if (written > 0) {
      binary.bytes.resize(static_cast<size_t>(written));
      binary.format = format;
      cache->Store(key, binary);
    }
  }
  program_ = std::move(program);
  return true;
}

void ShaderProgram::Use() const { glUseProgram(program_.id()); }

// GL answers -1 for a name that is not an active uniform, including one the compiler removed as
// unused. Locations belong to one link, so look them up again after a successful Build.
int ShaderProgram::Location(const char* name) const {
  return glGetUniformLocation(program_.id(), name);
}

}  // namespace engine::gl
