#pragma once
// InventoryController: the inventory screen (scene "Inventory"). One tile per powerup with the
// owned count (or "coming soon"), the powerup information panel, and the three store panels:
// credits and elite powerups for real money, standard powerups for coins. It grants what the
// panels report bought.
//
// Other screens open it by setting PreviousScreen (where Back returns to) and EntryDialog (the
// panel to open at once: "credits", "standard", "elite" or "") and loading "Inventory".

#include <array>
#include <string>
#include <vector>

#include "catalogue/PowerupsManager.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace tb {

class BuyCreditsController;
class BuyElitePowerupsController;
class BuyStandardPowerupsController;
class PowerupInfoController;
class PurchaseCompleteController;

class InventoryController : public engine::Behaviour {
 public:
  static constexpr int Tiles = 32;
  static constexpr std::array<int32_t, 6> CreditPurchaseAmounts = {30, 90, 150, 660, 1700, 3500};
  static constexpr std::array<int32_t, 6> ElitePurchaseAmounts = {5, 12, 20, 40, 90, 200};
  static constexpr std::array<int32_t, 6> StandardPurchaseAmounts = {3, 6, 9, 15, 25, 30};
  static constexpr std::array<int32_t, 6> StandardPurchaseCosts = {300, 500, 700, 900, 1200, 1500};

  static inline InventoryController* Instance = nullptr;
  static inline std::string PreviousScreen;
  static inline std::string EntryDialog;

  engine::Handle<engine::GameObject> CreditMeter;
  // One tile per powerup 1..32, each with the children "Text" and "ComingSoon".
  std::vector<engine::Handle<engine::GameObject>> PowerupInfo;
  engine::Handle<tb::PowerupInfoController> PowerupInfoController;
  engine::Handle<tb::BuyCreditsController> BuyCreditsController;
  engine::Handle<tb::BuyStandardPowerupsController> BuyStandardPowerupsController;
  engine::Handle<tb::BuyElitePowerupsController> BuyElitePowerupsController;
  engine::Handle<tb::PurchaseCompleteController> PurchaseCompleteController;
  engine::Handle<engine::GameObject> SettingsPanel;
  // Built at start from the tiles' children, in tile order.
  std::vector<engine::Handle<engine::Text>> PowerupCounts;
  std::vector<engine::Handle<engine::GameObject>> ComingSoon;
  engine::Handle<engine::GameObject> BreadCrumbTrail;

  // "credits", "standard" or "elite"; anything else does nothing.
  void ShowDialog(const std::string& which);
  void UpdateUI();
  // A tile's button (0-based).
  void ShowPowerupInfo(int which);
  void BackButtonPressed();

  // A store pack the root has granted (Rarevu::GrantPurchase): shows what it brought.
  void CreditsPurchased(const std::string& product_id);
  void ElitePowerupsPurchased(const std::string& product_id);
  // Standard powerups bought with credits: granted and saved here.
  void StandardPowerupsPurchased(int which);

  // True while a panel over the tiles is showing (info, a store, options).
  bool AnyPanelShowing() const;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Grant(const std::vector<PowerupsManager::PowerupReward>& rewards);
  void ShowGranted(const std::vector<PowerupsManager::PowerupReward>& rewards);
};

}  // namespace tb
