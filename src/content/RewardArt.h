#pragma once
// The painted art of the results screen and the reward dialogs: window and ribbon panels, the
// treasure chest (shut and open), the burst behind a reward, the trophy, the credit and powerup
// icons. Painted once per run and shared by every "RoundOver" scene.

#include <memory>
#include <vector>

#include "engine/MathTypes.h"

namespace engine {
struct Sprite;
}

namespace tb::content::art {

// A rounded panel of `size` canvas units: vertical gradient from `top` to `bottom`, a `border`
// wide rim of `rim`, and a soft gloss on its upper half. Cached by its parameters.
std::shared_ptr<engine::Sprite> PanelSprite(engine::Vec2 size, float radius, float border,
                                            engine::Color top, engine::Color bottom,
                                            engine::Color rim);

struct RewardSprites {
  std::shared_ptr<engine::Sprite> ChestClosed;
  std::shared_ptr<engine::Sprite> ChestOpened;
  std::shared_ptr<engine::Sprite> Burst;  // golden rays
  std::shared_ptr<engine::Sprite> Glow;   // soft round light
  std::shared_ptr<engine::Sprite> Trophy;
  std::shared_ptr<engine::Sprite> Credits;  // a stack of bingo cards
  std::shared_ptr<engine::Sprite> Coin;
  std::shared_ptr<engine::Sprite> Star;
  std::shared_ptr<engine::Sprite> LevelStar;  // a big gold star badge
  std::shared_ptr<engine::Sprite> Daub;
  std::shared_ptr<engine::Sprite> Bolt;  // quick daubs
  std::shared_ptr<engine::Sprite> Ball;  // bingos
  std::shared_ptr<engine::Sprite> Backdrop;
  // Index = powerup value - 1 (32).
  std::vector<std::shared_ptr<engine::Sprite>> Powerups;
  // Index = eRewardType value.
  std::vector<std::shared_ptr<engine::Sprite>> RewardIcons;

  static const RewardSprites& Get();
};

}  // namespace tb::content::art
