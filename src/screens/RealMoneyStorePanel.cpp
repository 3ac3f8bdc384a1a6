/*
 * Sells packs for real money and reports how each purchase ended. A buy button fills the confirm
 * dialog; confirming subscribes this panel to the purchase manager and starts the purchase, and
 * the answer comes back through Completed or Failed. Prices are drawn at once and again when the
 * store becomes available.
 */
#include "screens/RealMoneyStorePanel.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "online/Purchasing.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "screens/PurchaseConfirmController.h"
#include "screens/PurchaseFailController.h"
#include "screens/ScreenActions.h"

namespace tb {

void RealMoneyStorePanel::Start() { ShowPrices(); }

// The store may have told its prices since the panel was last drawn.
void RealMoneyStorePanel::OnEnable() { ShowPrices(); }

void RealMoneyStorePanel::Update() {
  // Ends the polling once prices have been drawn with the store available.
  if (pricesFromStore_) return;
  if (Rarevu* root = Rarevu::TryInstance(); root && root->Purchasing().Available()) ShowPrices();
}

void RealMoneyStorePanel::ShowPrices() {
  Rarevu* root = Rarevu::TryInstance();
  if (!root) return;
  pricesFromStore_ = root->Purchasing().Available();
  for (int i = 0; i < Packs; ++i) {
    if (engine::Text* t = Costs[i].Get())
      t->text = root->Purchasing().GetProductPrice(ProductIndex(i));
  }
}

void RealMoneyStorePanel::OnDestroy() {
  // The purchase manager outlives the screen.
  if (Rarevu* root = Rarevu::TryInstance()) {
    // The subscribed callbacks hold a bare pointer to this panel, so an answer arriving after its
    // destruction would call into a dead object.
    root->Purchasing().UnsubscribePurchaseComplete(this);
    root->Purchasing().UnsubscribePurchaseFailed(this);
  }
}

void RealMoneyStorePanel::Subscribe(Purchasing& purchasing) {
  purchasing.SubscribePurchaseComplete(this, [this](const std::string& id) { Completed(id); });
  purchasing.SubscribePurchaseFailed(this, [this](const std::string& id) { Failed(id); });
}

void RealMoneyStorePanel::BuyButtonPressed(int which) {
  if (which < 0 || which >= Packs) return;
  PurchaseConfirmController* confirm = PurchaseConfirmDialog.Get();
  if (!confirm) return;
  Purchasing& purchasing = Rarevu::Instance().Purchasing();
  // The button's number counts within this panel, while the purchase manager needs its own product
  // index; the callback below keeps a copy for when the player confirms.
  const int product = ProductIndex(which);
  confirm->Init(ConfirmType(), PackAmount(which), purchasing.GetProductPrice(product));
  // The dialog keeps its callbacks between uses, so an earlier caller's deny action would
  // otherwise run here.
  confirm->SetDenyCallback(nullptr);
  confirm->SetConfirmCallback([this, product] {
    Purchasing& p = Rarevu::Instance().Purchasing();
    // Subscribed before buying, so an answer given during BuyProduct itself is not missed.
    Subscribe(p);
    AudioManager::Instance().PlaySound(AudioManager::SFX_PURCHASE_CLICK);
    // A purchase refused at once is reported from here, without waiting for an answer.
    if (!p.BuyProduct(product)) ShowFailure();
  });
  confirm->Show();
}

void RealMoneyStorePanel::CloseButtonPressed() {
  ui::ButtonSound();
  gameObject().SetActive(false);
}

void RealMoneyStorePanel::Completed(const std::string& product_id) {
  if (_PurchasedCallback) _PurchasedCallback(product_id);
  gameObject().SetActive(false);
}

void RealMoneyStorePanel::Failed(const std::string& /*product_id*/) {
  Purchasing& p = Rarevu::Instance().Purchasing();
  // The earlier purchase is still going through; its answer must still be granted.
  if (p.FailedPurchaseMessage() == "existing purchase pending") Subscribe(p);
  ShowFailure();
}

void RealMoneyStorePanel::ShowFailure() {
  // Both messages are passed on, because the purchase message alone does not tell why a store
  // never started.
  const Purchasing& p = Rarevu::Instance().Purchasing();
  if (PurchaseFailController* fail = PurchaseFailedDialog.Get()) {
    fail->Show(PurchaseFailController::DescribeStoreFailure(p.FailedPurchaseMessage(),
                                                            p.FailedInitialisationMessage()));
  }
}

}  // namespace tb
