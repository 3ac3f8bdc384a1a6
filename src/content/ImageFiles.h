#pragma once
// Pictures from image files (the generated number sheets) as engine textures.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Texture;
}

namespace tb::content {

// Work on a picture's pixels (RGBA, rows bottom first) before the texture holds them.
using PixelFinish = std::function<void(std::vector<uint8_t>& rgba, int width, int height)>;

// The PNG at `path` as a texture (rows bottom first, as textures keep them); nullptr, logged,
// when it cannot be read. Only its size is read now: the pixels are decoded (and `finish` run on
// them) when they are first needed, so a run that never draws the picture never decodes it.
std::shared_ptr<engine::Texture> LoadPngTexture(const std::filesystem::path& path,
                                                PixelFinish finish = {});

}  // namespace tb::content
