/*
 * Copies a rectangle of the framebuffer into a Picture and encodes a Picture as a PNG on disk.
 * ReadFramebuffer leaves the rows bottom first and tightly packed, the layout that At indexes and
 * WritePng checks before encoding. WritePng builds the whole PNG in memory before it opens the
 * file, so a picture that cannot be encoded leaves an existing file untouched.
 */
#include "platform/gl/Screenshot.h"

#include <epoxy/gl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine::gl {

uint32_t Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // In a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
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
  // Rows must follow each other without padding to fit the buffer sized above. The setting stays
  // in the context afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Older errors are drained first, so the check after the read reports this read alone.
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
  int length = 0;
  // stb allocates the encoded bytes with malloc, hence std::free as the deleter on every way out.
  const std::unique_ptr<unsigned char, decltype(&std::free)> png(
      stbi_write_png_to_mem(last, -stride, image.width, image.height, 4, &length), &std::free);
  if (!png || length <= 0) {
    if (error) *error = "cannot encode " + path;
    return false;
  }
  // Every write is checked: stb's own file writer reports a full disk as a written picture.
  auto fail = [&](int code) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(code);
    return false;
  };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(errno);
  size_t done = 0;
  const auto total = static_cast<size_t>(length);
  int writeError = 0;
  while (done < total) {
    // A write may take fewer bytes than asked, so the loop goes on from `done`, and a call
    // interrupted by a signal is simply repeated.
    const ssize_t n = ::write(fd, png.get() + done, total - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno; it is reported as a full disk and ends a loop that
      // might otherwise spin.
      writeError = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close. An earlier write error is kept, being
  // the first cause.
  if (::close(fd) != 0 && writeError == 0) writeError = errno;
  if (writeError != 0) return fail(writeError);
  return true;
}

}  // namespace engine::gl
