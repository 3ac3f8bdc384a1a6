#include "content/ImageFiles.h"

#include <algorithm>
#include <vector>

#include "engine/Log.h"
#include "engine/Render.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace tb::content {

std::shared_ptr<engine::Texture> LoadPngTexture(const std::filesystem::path& path) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    engine::Log::Info("Picture " + path.string() + " cannot be read");
    return nullptr;
  }
  // The file is top row first; textures are bottom row first.
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> px(row * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    std::copy_n(data + static_cast<size_t>(h - 1 - y) * row, row,
                px.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  }
  stbi_image_free(data);
  auto t = std::make_shared<engine::Texture>(w, h);
  t->SetPixels(w, h, std::move(px));
  t->SetName(path.filename().string());
  return t;
}

}  // namespace tb::content
