#pragma once
// Frame read-back and PNG files.

#include <cstdint>
#include <string>
#include <vector>

namespace engine::gl {

// An RGBA8 picture, rows bottom first (as GL reads them).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  // Pixel (x, y) from the bottom-left as 0xRRGGBBAA; 0 outside.
  uint32_t At(int x, int y) const;
};

// Reads the currently bound read framebuffer's colour in the rectangle.
bool ReadFramebuffer(int x, int y, int width, int height, Picture& out);
// Writes the image as a PNG (top row first, as image files are); false with a reason on failure.
bool WritePng(const std::string& path, const Picture& image, std::string* error);

}  // namespace engine::gl
