#pragma once
// PurchaseCompleteController: what a purchase brought. Credits show on one panel for 3 seconds;
// powerups show in pages of at most five (a layout per number shown), 3 seconds a page. Then the
// panel hides itself.

#include <array>
#include <memory>
#include <vector>

#include "catalogue/PowerupsManager.h"
#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace engine

namespace tb {

class PurchaseCompleteController : public engine::Behaviour {
 public:
  static constexpr float PageSeconds = 3.0f;
  static constexpr int MaxSlots = 5;

  struct RewardSlot {
    engine::Handle<engine::Image> Icon;
    engine::Handle<engine::Text> Amount;
    engine::Handle<engine::Text> Text;
  };
  // Layout k - 1 has k slots.
  struct SlotLayout {
    std::vector<RewardSlot> Slots;
  };

  engine::Handle<engine::GameObject> CreditsPanel;
  std::array<engine::Handle<engine::GameObject>, MaxSlots> ElitesPanels;
  std::array<SlotLayout, MaxSlots> EliteLayouts;
  engine::Handle<engine::Text> CreditsAmount;
  // Index = powerup value - 1.
  std::vector<std::shared_ptr<engine::Sprite>> PowerupSprites;

  void Init(int32_t credits);
  void Init(std::vector<PowerupsManager::PowerupReward> rewards);
  bool Showing() const { return gameObject().activeSelf(); }
  // The page being shown: its first reward's index and how many it holds (0 for credits).
  int PageStart() const { return pageStart_; }
  int PageCount() const { return pageCount_; }

 private:
  engine::Coroutine ShowCredits();
  engine::Coroutine ShowRewards();
  void ShowPage(int index, int count);
  void Restart(engine::Coroutine sequence);

  std::vector<PowerupsManager::PowerupReward> _Rewards;
  engine::CoroutineId sequence_ = 0;
  int pageStart_ = 0;
  int pageCount_ = 0;
};

}  // namespace tb
