#include "content/ImageFiles.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Render.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace tb::content {

std::shared_ptr<engine::Texture> LoadPngTexture(const std::filesystem::path& path,
                                                PixelFinish finish) {
  int w = 0, h = 0, n = 0;
  const std::string file = path.string();
  if (!stbi_info(file.c_str(), &w, &h, &n) || w <= 0 || h <= 0) {
    engine::Log::Info("Picture " + file + " cannot be read");
    return nullptr;
  }
  return engine::Texture::CreateLazy(
      w, h,
      [file, w, h, finish = std::move(finish)] {
        int fw = 0, fh = 0, fn = 0;
        stbi_uc* data = stbi_load(file.c_str(), &fw, &fh, &fn, 4);
        std::vector<uint8_t> px;
        if (!data || fw != w || fh != h) {
          // Changed or damaged since its size was read: a clear picture, never a crash.
          engine::Log::Info("Picture " + file + " cannot be read");
          if (data) stbi_image_free(data);
          return px;
        }
        // The file is top row first; textures are bottom row first.
        const size_t row = static_cast<size_t>(w) * 4;
        px.resize(row * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) {
          std::copy_n(data + static_cast<size_t>(h - 1 - y) * row, row,
                      px.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
        }
        stbi_image_free(data);
        if (finish) finish(px, w, h);
        return px;
      },
      path.filename().string());
}

}  // namespace tb::content
