#include "platform/gl/ShaderProgram.h"

#include <epoxy/gl.h>

#include <vector>

namespace engine::gl {
namespace {

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  if (length <= 1) return {};
  std::vector<char> text(static_cast<size_t>(length));
  if (program) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  return std::string(text.data());
}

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

}  // namespace

std::string ShaderProgram::Preamble(bool gles, bool fragment) {
  if (!gles) return "#version 330 core\n";
  return fragment ? "#version 300 es\nprecision highp float;\nprecision mediump int;\n"
                  : "#version 300 es\nprecision highp float;\n";
}

bool ShaderProgram::Build(std::string_view vertexSource, std::string_view fragmentSource, bool gles,
                          std::string* error) {
  GlShader vs = Compile(GL_VERTEX_SHADER, Preamble(gles, false) + std::string(vertexSource), error);
  if (!vs) return false;
  GlShader fs =
      Compile(GL_FRAGMENT_SHADER, Preamble(gles, true) + std::string(fragmentSource), error);
  if (!fs) return false;
  GlProgram program(glCreateProgram());
  glAttachShader(program.id(), vs.id());
  glAttachShader(program.id(), fs.id());
  glLinkProgram(program.id());
  GLint ok = GL_FALSE;
  glGetProgramiv(program.id(), GL_LINK_STATUS, &ok);
  glDetachShader(program.id(), vs.id());
  glDetachShader(program.id(), fs.id());
  if (ok != GL_TRUE) {
    if (error) *error = "link: " + InfoLog(program.id(), true);
    return false;
  }
  program_ = std::move(program);
  return true;
}

void ShaderProgram::Use() const { glUseProgram(program_.id()); }

int ShaderProgram::Location(const char* name) const {
  return glGetUniformLocation(program_.id(), name);
}

}  // namespace engine::gl
