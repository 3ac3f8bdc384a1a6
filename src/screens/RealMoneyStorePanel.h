#pragma once
// RealMoneyStorePanel: what the credit and elite-powerup store panels share. Six packs with the
// store's price texts; a pack is confirmed, then bought through the root's Purchasing. A
// completed purchase goes to the purchased callback (the inventory grants it) and closes the
// panel; a failed one shows the failed dialog with the reason in words.
//
// Each attempt subscribes anew (subscriptions end with the first result). When the store refuses
// a second purchase because the first is still going through, the panel stays subscribed, so the
// first one's result still reaches it.

#include <array>
#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace engine {
class Text;
}

namespace tb {

class PurchaseConfirmController;
class PurchaseFailController;
class Purchasing;

class RealMoneyStorePanel : public engine::Behaviour {
 public:
  using PurchasedCallback = std::function<void(const std::string& product_id)>;
  static constexpr int Packs = 6;

  std::array<engine::Handle<engine::Text>, Packs> Costs;
  engine::Handle<PurchaseConfirmController> PurchaseConfirmDialog;
  engine::Handle<PurchaseFailController> PurchaseFailedDialog;

  void SetPurchasedCallback(PurchasedCallback callback) {
    _PurchasedCallback = std::move(callback);
  }
  void Show() { gameObject().SetActive(true); }
  bool Showing() const { return gameObject().activeSelf(); }

  // Bound to the six buy buttons (0..5).
  void BuyButtonPressed(int which);
  void CloseButtonPressed();
  // Redraws the six price texts.
  void ShowPrices();

  // The store product of pack `which`.
  virtual int ProductIndex(int which) const = 0;

 protected:
  virtual const char* ConfirmType() const = 0;
  virtual int32_t PackAmount(int which) const = 0;

  void Start() override;
  void OnEnable() override;
  // Redraws the prices once the store has told them.
  void Update() override;
  void OnDestroy() override;

 private:
  void Subscribe(Purchasing& purchasing);
  void Completed(const std::string& product_id);
  void Failed(const std::string& product_id);
  void ShowFailure();

  PurchasedCallback _PurchasedCallback;
  bool pricesFromStore_ = false;
};

}  // namespace tb
