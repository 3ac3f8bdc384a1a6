#include "content/ImageFiles.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PixelFile.h"
#include "engine/Render.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace tb::content {

namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::string bytes;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
  if (!f) return bytes;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;) bytes.append(buffer, n);
  return bytes;
}

// The PNG's pixels, rows bottom first; empty (logged) when it is not a w x h picture.
std::vector<uint8_t> DecodePng(const std::string& png, const std::string& file, int w, int h) {
  std::vector<uint8_t> px;
  int fw = 0, fh = 0, fn = 0;
  stbi_uc* data = png.empty()
                      ? nullptr
                      : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                              static_cast<int>(png.size()), &fw, &fh, &fn, 4);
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
  return px;
}

}  // namespace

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
      [path, file, w, h, finish = std::move(finish)] {
        const std::string png = ReadWholeFile(path);
        // The build writes each sheet's pixels undecoded beside it; they serve only for the PNG
        // they were made from. Mapped and handed on as they are, unless a finish changes them.
        const auto pixelFile = std::filesystem::path(path).replace_extension(".pixels");
        const uint64_t pngHash = engine::pixelfile::Hash(png);
        std::vector<uint8_t> px;
        if (!finish) {
          if (auto mapped = engine::pixelfile::Map(pixelFile, w, h, pngHash)) {
            return engine::Texture::MadePixels(std::move(mapped));
          }
        } else {
          px = engine::pixelfile::Read(pixelFile, w, h, pngHash);
        }
        if (px.empty()) px = DecodePng(png, file, w, h);
        if (!px.empty() && finish) finish(px, w, h);
        return engine::Texture::MadePixels(std::move(px));
      },
      path.filename().string());
}

}  // namespace tb::content
