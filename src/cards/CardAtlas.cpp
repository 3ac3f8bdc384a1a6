/*
 * Pairs a sheet's sprite data with the pixel size of its picture, taken from the PNG header
 * without decoding the image. Load reads the data first and the size second, while FromData takes
 * both ready made; FindFrom then picks sprites by their distance from a named one.
 */
#include "cards/CardAtlas.h"

#include <array>
#include <fstream>

#include "engine/Log.h"

namespace tb {

std::shared_ptr<CardAtlas> CardAtlas::Load(std::string_view name) {
  return Load(name, TexturePackerData::DefaultContentDirectory());
}

std::shared_ptr<CardAtlas> CardAtlas::Load(std::string_view name,
                                           const std::filesystem::path& dir) {
  auto atlas = std::make_shared<CardAtlas>();
  // The result is non-null even on failure; a sheet whose data fails to load skips the picture.
  if (!atlas->Data.Load(name, dir)) return atlas;  // the reader has logged why
  const std::filesystem::path png = dir / (std::string(name) + ".png");
  if (auto size = ReadPngSize(png)) {
    atlas->TextureSize = *size;
  } else {
    engine::Log::Info("Sprite sheet " + png.string() + ": picture missing or not a PNG");
  }
  return atlas;
}

std::shared_ptr<CardAtlas> CardAtlas::FromData(TexturePackerData data, engine::Vec2 textureSize) {
  auto atlas = std::make_shared<CardAtlas>();
  atlas->Data = std::move(data);
  atlas->TextureSize = textureSize;
  return atlas;
}

// Relies on the order of the sheet's sprites: with `first` at index 12, offset 3 gives sprite 15.
std::optional<TPSprite> CardAtlas::FindFrom(std::string_view first, int offset) const {
  const int start = Data.FindIndexOf(first);
  // Negatives are refused before the casts below, where they would become huge indices.
  if (start < 0 || offset < 0) return std::nullopt;
  const auto& sprites = Data.Sprites();
  const size_t index = static_cast<size_t>(start) + static_cast<size_t>(offset);
  if (index >= sprites.size()) return std::nullopt;
  return sprites[index];
}

std::optional<engine::Vec2> CardAtlas::ReadPngSize(const std::filesystem::path& path) {
  // Signature (8), IHDR length (4), "IHDR" (4), width (4, big-endian), height (4).
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 24> head{};
  // A file shorter than 24 bytes fails here, as does one that did not open.
  if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) {
    return std::nullopt;
  }
  static constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                              '\r', '\n', 0x1a, '\n'};
  for (size_t i = 0; i < kSignature.size(); ++i) {
    if (head[i] != kSignature[i]) return std::nullopt;
  }
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return std::nullopt;
  // Bytes 00 00 04 00 give 1024. Widening before the shift keeps a high first byte out of the sign
  // bit of int.
  auto be32 = [&](size_t at) {
    return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) |
           (uint32_t{head[at + 2]} << 8) | uint32_t{head[at + 3]};
  };
  const uint32_t w = be32(16);
  const uint32_t h = be32(20);
  // The PNG limit is 2^31 - 1; anything near it is a damaged file for a sprite sheet.
  if (w == 0 || h == 0 || w > 65535 || h > 65535) return std::nullopt;
  return engine::Vec2(static_cast<float>(w), static_cast<float>(h));
}

}  // namespace tb
