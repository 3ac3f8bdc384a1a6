#pragma once
// Small pieces the reward and icon painters share: blending, soft edges, rounded boxes, polygons
// and supersampled coverage. Inline, for painters that run once a pixel, and free of the engine
// beyond its maths so the build-time painter compiles them too.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/MathTypes.h"

namespace tb::content::paintkit {

using engine::Color;
using engine::Vec2;

inline constexpr float kPi = 3.14159265f;

inline const Color kGoldLight{1.0f, 0.92f, 0.45f, 1.0f};
inline const Color kGoldDark{0.85f, 0.52f, 0.08f, 1.0f};

inline float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// `src` over `dst`.
inline Color Over(Color dst, Color src) {
  const float a = src.a + dst.a * (1.0f - src.a);
  if (a <= 0.0f) return Color(0, 0, 0, 0);
  auto ch = [&](float s, float d) { return (s * src.a + d * dst.a * (1.0f - src.a)) / a; };
  return Color(ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a);
}

inline Color WithAlpha(Color c, float a) { return Color(c.r, c.g, c.b, c.a * a); }

// Signed distance (pixels) from a rounded box centred at the origin with half extents h.
inline float RoundBox(float x, float y, float hx, float hy, float r) {
  const float qx = std::abs(x) - hx + r, qy = std::abs(y) - hy + r;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Coverage of a shape edge at signed distance d (pixels), one pixel soft.
inline float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

inline bool InPolygon(float x, float y, const std::vector<Vec2>& p) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].y > y) != (p[j].y > y) &&
        x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
      in = !in;
    }
  }
  return in;
}

inline std::vector<Vec2> StarPoints(float cx, float cy, float outer, float inner, int points) {
  std::vector<Vec2> p;
  for (int k = 0; k < points * 2; ++k) {
    const float a = kPi / 2.0f + static_cast<float>(k) * kPi / static_cast<float>(points);
    const float r = k % 2 == 0 ? outer : inner;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

// 4x supersampled coverage of a point test over a pixel of `n` pixels per unit square.
template <typename Inside>
float Coverage(float u, float v, float n, Inside inside) {
  int hits = 0;
  for (int sy = 0; sy < 2; ++sy) {
    for (int sx = 0; sx < 2; ++sx) {
      const float du = (static_cast<float>(sx) - 0.5f) * 0.5f / n;
      const float dv = (static_cast<float>(sy) - 0.5f) * 0.5f / n;
      if (inside(u + du, v + dv)) ++hits;
    }
  }
  return static_cast<float>(hits) / 4.0f;
}

// A rounded button of w x h pixels with corner radius r: a light top and, with `lip`, a darker
// lip at the bottom give it some body. White, so the image's colour tints it.
inline Color RoundedButtonPixel(float w, float h, float r, bool lip, float u, float v) {
  const float x = u * w, y = v * h;
  const float dx = std::max({r - x, x - (w - r), 0.0f});
  const float dy = std::max({r - y, y - (h - r), 0.0f});
  const float d = std::sqrt(dx * dx + dy * dy) - r;  // < 0 inside
  const float alpha = std::clamp(0.5f - d, 0.0f, 1.0f);
  const float shade = !lip ? 1.0f : (v < 0.12f ? 0.78f : (0.92f + 0.08f * v));
  return Color{shade, shade, shade, alpha};
}

}  // namespace tb::content::paintkit
