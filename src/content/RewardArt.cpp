/*
 * Paints rounded panels and gathers the reward icons as sprites that are made once and then
 * shared. PanelSprite keys a cache on its whole parameter set and paints a half-resolution texture
 * only when the key is new. RewardSprites::Get fills one table on its first call, mostly from
 * named pictures, and returns the same table afterwards.
 */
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
using paintkit::RoundBox;
using paintkit::Smooth;
using paintkit::WithAlpha;

std::shared_ptr<engine::Sprite> SpriteOf(std::shared_ptr<engine::Texture> t) {
  return engine::Sprite::FromTexture(std::move(t));
}

}  // namespace

std::shared_ptr<engine::Sprite> PanelSprite(Vec2 size, float radius, float border, Color top,
                                            Color bottom, Color rim) {
  using Key = std::tuple<int, int, int, int, uint32_t, uint32_t, uint32_t>;
  // Packs a colour into 32 bits, red in the top byte and alpha in the lowest; opaque red becomes
  // 0xFF0000FF. Channels are clamped first, so an out-of-range value cannot spill into its
  // neighbour.
  auto pack = [](Color c) {
    auto b = [](float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
    return (b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | b(c.a);
  };
  static std::map<Key, std::shared_ptr<engine::Sprite>> cache;
  // Sizes lose their fraction here, so radius 56.0 and 56.4 find the same sprite.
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
  // Canvas units per texel: a 1000-wide panel gives w = 500 and sx = 2. Dividing a distance by it
  // measures the edge in texels.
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
        // Adding the border moves the edge inwards by that much: where inner is 0 the rim shows,
        // where it is 1 the fill.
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
    s.ChestClosed = SpriteOf(Painted("chest_closed"));
    s.ChestOpened = SpriteOf(Painted("chest_open"));
    s.Burst = SpriteOf(Painted("reward_burst"));
    s.Glow = SpriteOf(GlowTexture("reward_glow"));
    s.Trophy = SpriteOf(Painted("trophy"));
    s.Credits = SpriteOf(Painted("credits_icon"));
    s.Coin = SpriteOf(Painted("coin_icon"));
    s.Star = SpriteOf(Painted("star_icon"));
    s.LevelStar = SpriteOf(Painted("level_star"));
    s.Daub = SpriteOf(Painted("daub_icon"));
    s.Bolt = SpriteOf(Painted("bolt_icon"));
    s.Ball = SpriteOf(BallTexture(Color(0.2f, 0.5f, 0.95f, 1), "bingo_icon"));
    s.Backdrop = SpriteOf(Painted("results_backdrop"));
    // Must run before RewardIcons is set, which takes entry 16, the picture "powerup_17".
    for (int p = 1; p <= 32; ++p)
      s.Powerups.push_back(SpriteOf(Painted("powerup_" + std::to_string(p))));
    // PowerUp, Credits, Coins, ElitePowerUp, CollectionItem.
    s.RewardIcons = {s.Bolt, s.Credits, s.Coin, s.Powerups[16], s.Trophy};
    return s;
  }();
  return sprites;
}

}  // namespace tb::content::art
