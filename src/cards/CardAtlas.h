#pragma once
// CardAtlas: one of the cards' sprite sheets (numbers 1..75, prize decals, bonus letters): the
// named rectangles of its description plus the size of its picture, which the quads' texture
// coordinates are measured against.
//
// The table loads the two sheets once ("BingoNumbersDetails", "FireBingoNumbersDetails") and
// hands every card both. A sheet that cannot be read loads as an empty atlas (logged): cards
// then draw no quads instead of failing.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/MathTypes.h"
#include "util/TexturePackerData.h"

namespace engine {
class Texture;
}

namespace tb {

class CardAtlas {
 public:
  // Reads "<dir>/<name>.txt" and the picture size from "<dir>/<name>.png" (dir defaults to the
  // game's content directory). Never null; empty when the sheet is missing or damaged.
  static std::shared_ptr<CardAtlas> Load(std::string_view name);
  static std::shared_ptr<CardAtlas> Load(std::string_view name, const std::filesystem::path& dir);
  // An atlas built in memory (tests, tools).
  static std::shared_ptr<CardAtlas> FromData(TexturePackerData data, engine::Vec2 textureSize);

  TexturePackerData Data;
  // Pixel size of the sheet's picture; (0, 0) when unknown, and then nothing is drawn.
  engine::Vec2 TextureSize{0.0f};
  // The decoded picture when someone (the content layer) has loaded it; the card only needs the
  // size, the materials carry the picture.
  std::shared_ptr<engine::Texture> Texture;

  bool empty() const { return Data.Sprites().empty() || TextureSize.x <= 0 || TextureSize.y <= 0; }
  // The sprite `offset` places after the sprite named `first` (numbers: first "Lvl01Digit_01",
  // offset n - 1); none when either is missing.
  std::optional<TPSprite> FindFrom(std::string_view first, int offset) const;
  std::optional<TPSprite> Find(std::string_view name) const { return Data.Find(name); }

  // Width and height of a PNG file from its header; none for anything else.
  static std::optional<engine::Vec2> ReadPngSize(const std::filesystem::path& path);
};

}  // namespace tb
