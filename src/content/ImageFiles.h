#pragma once
// Pictures from image files (the generated number sheets) as engine textures.

#include <filesystem>
#include <memory>

namespace engine {
class Texture;
}

namespace tb::content {

// The PNG at `path` as a texture (rows bottom first, as textures keep them); nullptr, logged,
// when it cannot be read.
std::shared_ptr<engine::Texture> LoadPngTexture(const std::filesystem::path& path);

}  // namespace tb::content
