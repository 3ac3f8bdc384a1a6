/*
 * Works out the frame from the time since Start instead of counting updates, so a slow frame skips
 * ahead and the animation keeps its speed.
 */
#include "util/UIUVAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace tb {

// Rows count from the top but y points up, hence the flip: frame 5 of a 4 x 4 sheet is column 1,
// row 1, giving {0.25, 0.5, 0.25, 0.25}.
engine::Rect UIUVAnimation::FrameRect(int frame, int columns, int rows) {
  const int x = std::max(columns, 1), y = std::max(rows, 1);
  const float w = 1.0f / static_cast<float>(x), h = 1.0f / static_cast<float>(y);
  const int column = frame % x, row = frame / x;
  return {static_cast<float>(column) * w, 1.0f - h - static_cast<float>(row) * h, w, h};
}

void UIUVAnimation::Start() {
  _RawImage = GetComponent<engine::RawImage>();
  _StartTime = engine::Time::time();
}

void UIUVAnimation::Update() {
  const int x = std::max(uvTileX, 1), y = std::max(uvTileY, 1);
  const double elapsed = engine::Time::time() - _StartTime;
  const double frames = std::floor(elapsed * static_cast<double>(std::max(fps, 0)));
  index = static_cast<int>(std::fmod(frames, static_cast<double>(x * y)));
  const engine::Rect r = FrameRect(index, x, y);
  size = {r.width, r.height};
  offset = {r.x, r.y};
  if (engine::RawImage* image = _RawImage.Get()) image->SetUVRect(r);
}

}  // namespace tb
