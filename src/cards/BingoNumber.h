#pragma once
// BingoNumber: one bingo number drawn as a textured quad cut from the number sheet (balls and
// signs outside the cards). The sheet's rectangles are read once from its description text.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace tb {

class BingoNumber : public engine::Behaviour {
 public:
  static constexpr std::string_view kDetailsResource = "BingoNumbersDetails";

  std::string SpritePrefix = "Lvl01Digit_";
  int Number = 1;
  // The number sheet's picture.
  std::shared_ptr<engine::Texture> Texture;

  // Shows `number` (1..75); a number the sheet has no sprite for leaves the quad as it was.
  void SetNumber(int number);

  // The rectangles of every sprite whose name starts with the prefix, in file order (read on
  // first use from the content directory).
  static const std::vector<engine::Rect>& UVs(std::string_view prefix);
  // Reads the rectangles from a description text instead (tests, tools); replaces what was read.
  static void LoadUVs(std::string_view text, std::string_view prefix);
  static std::vector<engine::Rect> ParseUVs(std::string_view text, std::string_view prefix);

  const std::shared_ptr<engine::Mesh>& mesh() const { return _Mesh; }

 protected:
  void Start() override;

 private:
  std::shared_ptr<engine::Mesh> _Mesh;
};

}  // namespace tb
