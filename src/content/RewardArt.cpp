#include "content/RewardArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "content/PaintKit.h"
#include "content/ProceduralArt.h"
#include "engine/Render.h"

namespace tb::content::art {

namespace {

using paintkit::Cover;
using paintkit::Over;
using paintkit::RoundBox;
using paintkit::Smooth;
using paintkit::WithAlpha;

std::shared_ptr<engine::Sprite> SpriteOf(std::shared_ptr<engine::Texture> t) {
  return engine::Sprite::FromTexture(std::move(t));
}

using paintkit::Coverage;
using paintkit::kGoldDark;
using paintkit::kGoldLight;
const Color kWood{0.55f, 0.27f, 0.12f, 1.0f};
const Color kWoodDark{0.33f, 0.15f, 0.07f, 1.0f};

// The chest: a wooden box with gold bands and lock; `open` lifts the lid and fills the box with
// golden light.
std::shared_ptr<engine::Texture> ChestTexture(bool open) {
  constexpr int W = 256, H = 224;
  return Paint(
      W, H,
      [open](float u, float v) {
        const float x = (u - 0.5f) * W, y = (v - 0.5f) * H;
        Color c(0, 0, 0, 0);
        // Body: lower part.
        const float body = RoundBox(x, y + 40, 110, 60, 14);
        if (open) {
          // The lid stands up behind the box, seen from inside.
          const float lid = RoundBox(x, y - 62, 104, 34, 16);
          c = Over(c, WithAlpha(Mix(kWoodDark, kWood, v), Cover(lid)));
          const float lidBand = RoundBox(x, y - 62, 108, 8, 4);
          c = Over(c, WithAlpha(kGoldDark, Cover(lidBand)));
          // Light pouring out of the open box, and the gold heaped in it.
          const float gy = (y + 10) / 70.0f, gx = x / 110.0f;
          const float glow = std::exp(-(gx * gx * 1.4f + gy * gy * 2.5f));
          c = Over(c, WithAlpha(kGoldLight, std::min(1.0f, 1.3f * glow)));
          for (const Vec2& coin : {Vec2(-60, -8), Vec2(-28, 4), Vec2(8, -2), Vec2(44, 6),
                                   Vec2(74, -8), Vec2(-8, 18), Vec2(26, 22)}) {
            const float dx = (x - coin.x) / 20.0f, dy = (y - coin.y) / 14.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < 1.0f)
              c = Over(c,
                       WithAlpha(Mix(kGoldDark, kGoldLight, 1.0f - d), Cover((d - 1.0f) * 14.0f)));
          }
        } else {
          // Closed lid: a rounded top over the box.
          const float lid = RoundBox(x, y - 24, 112, 34, 30);
          c = Over(c, WithAlpha(Mix(kWood, Shade(kWood, 1.3f), (y - 0) / 60.0f), Cover(lid)));
        }
        Color wood = Mix(kWoodDark, kWood, std::clamp((y + 100) / 120.0f, 0.0f, 1.0f));
        // Planks.
        if (std::fmod(std::abs(y + 200), 30.0f) < 2.0f) wood = Shade(wood, 0.75f);
        c = Over(c, WithAlpha(wood, Cover(body)));
        // Gold bands and corners.
        for (float bx : {-70.0f, 70.0f}) {
          const float band = RoundBox(x - bx, y + (open ? 40 : 20), 10, open ? 60 : 80, 3);
          c = Over(c, WithAlpha(Mix(kGoldDark, kGoldLight, v), Cover(band)));
        }
        const float rim = RoundBox(x, y + (open ? -18 : -2), 114, 7, 3);
        c = Over(c, WithAlpha(Mix(kGoldDark, kGoldLight, 0.6f), Cover(rim)));
        // The lock.
        const float lock = RoundBox(x, y + (open ? 30 : 4), 16, 20, 5);
        c = Over(c, WithAlpha(kGoldLight, Cover(lock)));
        const float hole = RoundBox(x, y + (open ? 32 : 6), 3, 7, 2);
        c = Over(c, WithAlpha(kWoodDark, Cover(hole)));
        // Outline.
        const float shape = std::min(body, open ? 1e9f : RoundBox(x, y - 24, 112, 34, 30));
        if (shape > -4.0f && shape < 0.5f) c = Over(c, WithAlpha(kWoodDark, 0.8f * Cover(shape)));
        return c;
      },
      open ? "chest_open" : "chest_closed");
}

std::shared_ptr<engine::Texture> BurstTexture() {
  return Paint(
      256, 256,
      [](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
        const float a = std::atan2(dy, dx);
        const float rays = std::pow(0.5f + 0.5f * std::cos(a * 12.0f), 3.0f);
        const float fall = 1.0f - Smooth(0.1f, 1.0f, r);
        const float core = 1.0f - Smooth(0.0f, 0.45f, r);
        return Color(1.0f, 0.88f, 0.4f, std::clamp(rays * fall * 0.8f + core * 0.9f, 0.0f, 1.0f));
      },
      "reward_burst");
}

std::shared_ptr<engine::Texture> TrophyTexture() {
  constexpr float N = 256;
  return Paint(
      256, 256,
      [](float u, float v) {
        const float x = u - 0.5f;
        auto cup = [](float uu, float vv) {
          const float xx = uu - 0.5f;
          // Bowl: a half ellipse opening up.
          const float bx = xx / 0.3f, by = (vv - 0.78f) / 0.36f;
          const bool bowl = vv <= 0.84f && vv >= 0.42f && bx * bx + by * by <= 1.0f;
          const bool lip = vv > 0.8f && vv < 0.86f && std::abs(xx) < 0.31f;
          // Handles: rings at the sides.
          auto ring = [&](float cx) {
            const float hx = (uu - cx) / 0.1f, hy = (vv - 0.68f) / 0.11f;
            const float d = hx * hx + hy * hy;
            return d <= 1.0f && d >= 0.45f;
          };
          const bool handles = ring(0.21f) || ring(0.79f);
          const bool stem = vv >= 0.24f && vv < 0.44f && std::abs(xx) < 0.04f + (0.44f - vv) * 0.2f;
          const bool base = vv >= 0.12f && vv < 0.24f && std::abs(xx) < 0.2f;
          const bool plinth = vv >= 0.06f && vv < 0.13f && std::abs(xx) < 0.25f;
          return bowl || lip || handles || stem || base || plinth;
        };
        const float cover = Coverage(u, v, N, cup);
        if (cover <= 0.0f) return Color(0, 0, 0, 0);
        // Shine: a light band left of the centre.
        const float shine = std::exp(-std::pow((x + 0.1f) / 0.06f, 2.0f));
        Color c = Mix(kGoldDark, kGoldLight, std::clamp(0.4f + v * 0.6f - std::abs(x), 0.0f, 1.0f));
        c = Mix(c, Color(1, 1, 0.9f, 1), shine * 0.7f);
        if (v >= 0.06f && v < 0.13f) c = Color(0.35f, 0.18f, 0.45f, 1.0f);
        return WithAlpha(c, cover);
      },
      "trophy");
}

}  // namespace

std::shared_ptr<engine::Sprite> PanelSprite(Vec2 size, float radius, float border, Color top,
                                            Color bottom, Color rim) {
  using Key = std::tuple<int, int, int, int, uint32_t, uint32_t, uint32_t>;
  auto pack = [](Color c) {
    auto b = [](float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
    return (b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | b(c.a);
  };
  static std::map<Key, std::shared_ptr<engine::Sprite>> cache;
  const Key key{static_cast<int>(size.x),
                static_cast<int>(size.y),
                static_cast<int>(radius),
                static_cast<int>(border),
                pack(top),
                pack(bottom),
                pack(rim)};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // Half the canvas resolution is plenty for soft gradients; edges stay crisp enough.
  const int w = std::max(8, static_cast<int>(size.x / 2.0f));
  const int h = std::max(8, static_cast<int>(size.y / 2.0f));
  const float sx = size.x / static_cast<float>(w);
  auto texture = Paint(
      w, h,
      [=](float u, float v) {
        const float x = (u - 0.5f) * size.x, y = (v - 0.5f) * size.y;
        const float d = RoundBox(x, y, size.x / 2 - 1, size.y / 2 - 1, radius);
        const float outer = Cover(d / sx);
        if (outer <= 0.0f) return Color(0, 0, 0, 0);
        Color fill = Mix(bottom, top, v);
        // Gloss on the upper half.
        fill = Mix(fill, Color(1, 1, 1, fill.a), 0.12f * Smooth(0.5f, 1.0f, v));
        const float inner = Cover((d + border) / sx);
        Color rimColour = Mix(Shade(rim, 0.7f), rim, v);
        Color c = Mix(rimColour, fill, inner);
        return WithAlpha(c, outer);
      },
      "panel");
  auto sprite = SpriteOf(texture);
  cache.emplace(key, sprite);
  return sprite;
}

const RewardSprites& RewardSprites::Get() {
  static const RewardSprites sprites = [] {
    RewardSprites s;
    s.ChestClosed = SpriteOf(ChestTexture(false));
    s.ChestOpened = SpriteOf(ChestTexture(true));
    s.Burst = SpriteOf(BurstTexture());
    s.Glow = SpriteOf(GlowTexture("reward_glow"));
    s.Trophy = SpriteOf(TrophyTexture());
    s.Credits = SpriteOf(Painted("credits_icon"));
    s.Coin = SpriteOf(Painted("coin_icon"));
    s.Star = SpriteOf(Painted("star_icon"));
    s.LevelStar = SpriteOf(Painted("level_star"));
    s.Daub = SpriteOf(Painted("daub_icon"));
    s.Bolt = SpriteOf(Painted("bolt_icon"));
    s.Ball = SpriteOf(BallTexture(Color(0.2f, 0.5f, 0.95f, 1), "bingo_icon"));
    s.Backdrop = SpriteOf(Paint(
        96, 54,
        [](float u, float v) {
          const float dx = (u - 0.5f) * 1.6f, dy = v - 0.62f;
          const float glow = std::exp(-(dx * dx + dy * dy) * 4.0f);
          Color c = Mix(Color(0.05f, 0.03f, 0.16f, 1), Color(0.2f, 0.07f, 0.38f, 1), v);
          return Mix(c, Color(0.55f, 0.2f, 0.6f, 1), glow * 0.45f);
        },
        "results_backdrop"));
    for (int p = 1; p <= 32; ++p)
      s.Powerups.push_back(SpriteOf(Painted("powerup_" + std::to_string(p))));
    // PowerUp, Credits, Coins, ElitePowerUp, CollectionItem.
    s.RewardIcons = {s.Bolt, s.Credits, s.Coin, s.Powerups[16], s.Trophy};
    return s;
  }();
  return sprites;
}

}  // namespace tb::content::art
