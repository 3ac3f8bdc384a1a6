#pragma once
// UIUVAnimation: plays a texture-sheet animation on the object's RawImage by moving its texture
// rectangle. The sheet holds uvTileX columns by uvTileY rows of frames, read left to right from
// the top row down, at `fps` frames per second of scaled time, repeating.

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {
class RawImage;
}

namespace tb {

class UIUVAnimation : public engine::Behaviour {
 public:
  int uvTileY = 4;  // rows
  int uvTileX = 4;  // columns
  int fps = 30;

  // The frame shown and its texture rectangle (0..1 sheet coordinates, y up).
  int index = 0;
  engine::Vec2 size{0.25f, 0.25f};
  engine::Vec2 offset{0.0f, 0.75f};

  // The texture rectangle of `frame` on a columns x rows sheet.
  static engine::Rect FrameRect(int frame, int columns, int rows);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Handle<engine::RawImage> _RawImage;
  double _StartTime = 0.0;
};

}  // namespace tb
