#pragma once
// BuyCreditsController: the credit store panel. Six credit packs for real money, and the
// free-credit timer with its collect button.

#include "engine/MathTypes.h"
#include "screens/RealMoneyStorePanel.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace tb {

class BuyCreditsController : public RealMoneyStorePanel {
 public:
  engine::Handle<engine::RectTransform> CreditTimerBar;
  engine::Handle<engine::Text> CreditTimerText;
  engine::Handle<engine::GameObject> CollectCreditsButton;

  int ProductIndex(int which) const override { return which; }
  void CollectCreditsPressed();
  void DrawTimer();

 protected:
  const char* ConfirmType() const override { return "credits"; }
  int32_t PackAmount(int which) const override;
  void Start() override;
  void Update() override;

 private:
  engine::Rect _OriginalCreditTimerBarRect;
};

}  // namespace tb
