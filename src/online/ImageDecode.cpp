/*
 * Turns PNG or JPEG bytes held in memory into a texture: the header gives the size, the picture is
 * expanded to four channels, and the rows are flipped before the pixels move into the texture.
 */
#include "online/ImageDecode.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/Render.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace tb {

std::shared_ptr<engine::Texture> DecodeImage(std::string_view bytes, int maxSide) {
  // stb_image takes the length as an int, so a longer buffer is refused before the cast.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  // The size is checked before anything is decoded.
  if (!stbi_info_from_memory(data, len, &w, &h, &n) || w <= 0 || h <= 0 || w > maxSide ||
      h > maxSide) {
    return nullptr;
  }
  stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &n, 4);
  if (!px) return nullptr;
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> out(row * static_cast<size_t>(h));
  // stb_image puts the top row first. With h = 3, output rows 0, 1, 2 come from source rows 2, 1,
  // 0.
  for (int y = 0; y < h; ++y) {
    std::copy_n(px + static_cast<size_t>(h - 1 - y) * row, row,
                out.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  }
  stbi_image_free(px);
  auto t = std::make_shared<engine::Texture>(w, h);
  t->SetPixels(w, h, std::move(out));
  return t;
}

}  // namespace tb
