#pragma once
// FontFace: a TrueType font file in memory, found through fontconfig, that bakes atlases.

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::gl {

class FontAtlas;

class FontFace : public std::enable_shared_from_this<FontFace> {
 public:
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Reads and checks a font file; null (and `error` says why) when it is missing or damaged.
  static std::shared_ptr<FontFace> Load(const std::string& path, std::string* error);
  // Path of the installed font matching a family and weight ("DejaVu Sans", bold), or "" when
  // fontconfig knows none.
  static std::string FindFontFile(const std::string& family, bool bold);

  const std::string& path() const { return path_; }
  // Bakes the game's character set (Latin-1 and common punctuation) at `pixelSize` pixels per
  // em (the usual meaning of a font size). Null when it cannot be packed (absurd sizes).
  std::unique_ptr<FontAtlas> Bake(int pixelSize) const;
  // Bakes only `letters` (and '?', drawn for the others) at `pixelSize`: a big size holds the
  // few letters of the texts drawn at it, not the whole set. Null when none of them is in the
  // font.
  std::unique_ptr<FontAtlas> BakeLetters(int pixelSize, std::span<const char32_t> letters) const;
  // Kerning of a pair in font units.
  float KerningUnits(char32_t left, char32_t right) const;

 private:
  struct Info;
  FontFace();
  std::unique_ptr<FontAtlas> BakeCodepoints(int pixelSize, std::vector<int> codepoints,
                                            bool partial) const;
  std::string path_;
  std::vector<unsigned char> data_;
  std::unique_ptr<Info> info_;
};

}  // namespace engine::gl
