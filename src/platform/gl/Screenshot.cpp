#include "platform/gl/Screenshot.h"

#include <epoxy/gl.h>

#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine::gl {

uint32_t Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return (uint32_t{rgba[i]} << 24) | (uint32_t{rgba[i + 1]} << 16) | (uint32_t{rgba[i + 2]} << 8) |
         uint32_t{rgba[i + 3]};
}

bool ReadFramebuffer(int x, int y, int width, int height, Picture& out) {
  if (width <= 0 || height <= 0) return false;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  while (glGetError() != GL_NO_ERROR) {
  }
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  return glGetError() == GL_NO_ERROR;
}

bool WritePng(const std::string& path, const Picture& image, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() !=
          static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    if (error) *error = "empty or malformed image";
    return false;
  }
  const int stride = image.width * 4;
  // Pointing at the last row with a negative stride writes the rows top first without a copy.
  const uint8_t* last =
      image.rgba.data() + static_cast<size_t>(image.height - 1) * static_cast<size_t>(stride);
  errno = 0;
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, last, -stride)) {
    if (error) {
      *error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
    }
    return false;
  }
  return true;
}

}  // namespace engine::gl
