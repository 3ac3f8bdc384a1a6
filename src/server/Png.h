#pragma once
// Png: generated images — the players' avatars and the share posts' pictures.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tb::server {

// An 8-bit RGB PNG file of `width` × `height` pixels, rows top first, 3 bytes per pixel.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb);

// A symmetric 5 × 5 block pattern in a colour, both derived from `seed`, scaled to the size.
std::string AvatarPng(std::string_view seed, int width, int height);

// A picture for a post image: a banded background in colours derived from `seed` with a
// block badge in the centre.
std::string PosterPng(std::string_view seed, int width, int height);

}  // namespace tb::server
