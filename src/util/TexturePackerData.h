#pragma once
// TexturePackerData: the named rectangles of a sprite sheet, read from its description text.
//
// Description format, one sprite per line:
//   name;x;y;width;height[;anything else...]
// x, y, width and height are decimal integers in pixels, measured from the bottom-left corner of
// the texture (white space around a number is allowed). Empty lines, lines starting with white
// space and lines starting with '#' are skipped. Sprites keep their file order, so a sheet can
// hold a run of sprites that callers address by offset from the first (the numbers 1..75).
//
// A damaged description never half-loads: Load reports the first bad line and keeps the sprites
// read before.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MathTypes.h"

namespace tb {

struct TPSprite {
  std::string Name;
  engine::Rect Rect;  // pixels, from the bottom-left of the texture
};

class TexturePackerData {
 public:
  // Outcome of reading a description; Line is 1-based, 0 when the problem is not a line's.
  struct ParseResult {
    std::vector<TPSprite> Sprites;
    int Line = 0;
    std::string Error;
    bool ok() const { return Error.empty(); }
  };

  // Reads the text and nothing else (no logging, no state).
  static ParseResult Parse(std::string_view text);

  // Reads the content resource `resourceName` ("<dir>/<resourceName>.txt"; dir defaults to the
  // game's content directory). On failure logs the error with its line, keeps the current
  // sprites and returns false.
  bool Load(std::string_view resourceName);
  bool Load(std::string_view resourceName, const std::filesystem::path& dir);
  // Same for a text already in memory; `sourceName` only labels the error.
  bool LoadText(std::string_view text, std::string_view sourceName);

  const std::vector<TPSprite>& Sprites() const { return _Sprites; }
  // The first sprite with that name.
  std::optional<TPSprite> Find(std::string_view name) const;
  // Index of the first sprite with that name, or -1.
  int FindIndexOf(std::string_view name) const;

  // The last load's error ("" after a good load) and its line (0 when none).
  const std::string& LastError() const { return _LastError; }
  int LastErrorLine() const { return _LastErrorLine; }

  // Where Load(resourceName) looks: the generated content of this build.
  static std::filesystem::path DefaultContentDirectory();

 private:
  std::vector<TPSprite> _Sprites;
  std::string _LastError;
  int _LastErrorLine = 0;
};

}  // namespace tb
