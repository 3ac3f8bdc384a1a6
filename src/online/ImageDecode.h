#pragma once
// Pictures downloaded from the network (profile pictures) as textures.

#include <memory>
#include <string_view>

namespace engine {
class Texture;
}

namespace tb {

// A PNG or JPEG image as a texture (rows bottom first); null when the bytes are not one, or when
// it is larger than `maxSide` pixels on a side.
std::shared_ptr<engine::Texture> DecodeImage(std::string_view bytes, int maxSide = 2048);

}  // namespace tb
