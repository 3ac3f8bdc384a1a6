/*
 * Declares a store panel that takes the coins itself but leaves handing out the pack to whoever
 * registers the callback. A purchase runs from BuyButtonPressed through the confirm dialog to
 * Confirmed, which passes on the pack index.
 */
#pragma once
// BuyStandardPowerupsController: the standard-powerup store panel, six packs of basic powerups
// paid with coins.

#include <functional>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace tb {

class PurchaseConfirmController;
class PurchaseFailController;

class BuyStandardPowerupsController : public engine::Behaviour {
 public:
  using PurchasedCallback = std::function<void(int pack)>;
  static constexpr int Packs = 6;

  engine::Handle<PurchaseConfirmController> PurchaseConfirmDialog;
  engine::Handle<PurchaseFailController> PurchaseFailDialog;

  void SetPurchasedCallback(PurchasedCallback callback) {
    _PurchasedCallback = std::move(callback);
  }
  void Show() { gameObject().SetActive(true); }
  bool Showing() const { return gameObject().activeSelf(); }

  void BuyButtonPressed(int which);
  void CloseButtonPressed();

 private:
  void Confirmed(int which);
  // Empty until set; while it is empty, a confirmed purchase costs nothing.
  PurchasedCallback _PurchasedCallback;
};

}  // namespace tb
