/*
 * Sells a fixed table of products through the platform store, or pretends to when simulating.
 * InitializePurchasing registers this object as the store's listener; the store answers through
 * OnInitialized, which supplies the controller that BuyProduct needs, or OnInitializeFailed. A
 * purchase started by BuyProduct ends in ProcessPurchase or OnPurchaseFailed, which record the
 * product and message and then call the subscribers through Notify. The reward is handed out by
 * the grant_ callback, not by the subscribers.
 */
#include "online/Purchasing.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace tb {

using engine::Log;
using Store = engine::StoreSdk;

namespace {
constexpr const char* kStars = "***************************";
}

// The position in this table is the product number taken by BuyProduct and GetProductPrice, and
// the slot in _ProductPrices, so reordering rows changes what callers buy. Number 6, for example,
// is the first elite product, with a reward of 5.
const std::array<Purchasing::ProductInfo, Purchasing::ProductCount> Purchasing::Products = {{
    {"com.vuvuvuraradarer.tvq.coins1", 30},
    {"com.vuvuvuraradarer.tvq.coins2", 90},
    {"com.vuvuvuraradarer.tvq.coins3", 150},
    {"com.vuvuvuraradarer.tvq.coins4", 660},
    {"com.vuvuvuraradarer.tvq.coins5", 1700},
    {"com.vuvuvuraradarer.tvq.coins6", 3500},
    {"com.vuvuvuraradarer.tvq.elite1", 5},
    {"com.vuvuvuraradarer.tvq.elite2", 12},
    {"com.vuvuvuraradarer.tvq.elite3", 20},
    {"com.vuvuvuraradarer.tvq.elite4", 40},
    {"com.vuvuvuraradarer.tvq.elite5", 90},
    {"com.vuvuvuraradarer.tvq.elite6", 200},
}};

// The store was given a reference to this object, so it must drop it before the object goes away.
Purchasing::~Purchasing() {
  if (initialisedWith_) initialisedWith_->RemoveListener(*this);
}

// A store set in store_ takes precedence over the engine's. The result is null when there is
// neither a store nor a running engine.
engine::StoreSdk* Purchasing::Store() const {
  if (store_) return store_.get();
  engine::Engine* e = engine::Engine::TryCurrent();
  return e ? e->storeSdk() : nullptr;
}

// A failed attempt leaves _Controller null, so calling this again retries.
void Purchasing::Init() {
  if (_Simulate || _Controller) return;
  InitializePurchasing();
}

void Purchasing::InitializePurchasing() {
  Log::Info("Initialize purchasing");
  if (_Simulate || IsInitialized()) return;
  engine::StoreSdk* store = Store();
  if (!store) {
    Log::Info("Purchasing: no store on this platform");
    OnInitializeFailed(Store::InitializationFailureReason::PurchasingUnavailable);
    return;
  }
  std::vector<std::string> ids;
  for (const auto& p : Products) ids.push_back(p.ProductID);
  // The listener is registered with one store at a time; when Store() now gives a different one,
  // the old registration is withdrawn first.
  if (initialisedWith_ && initialisedWith_ != store) initialisedWith_->RemoveListener(*this);
  initialisedWith_ = store;
  store->Initialize(*this, ids);
}

// True in simulation even though both pointers may be null, so code that uses _Controller has to
// handle _Simulate first, as BuyProduct does.
bool Purchasing::IsInitialized() const {
  return _Simulate || (_Controller != nullptr && _Extensions != nullptr);
}

// True means that the purchase was started, not that it succeeded: the outcome reaches the
// subscribers. When simulating, they are called before this returns. On false nobody is notified
// and the reason is in _PurchaseFailedMessage.
bool Purchasing::BuyProduct(int index) {
  if (index < 0 || index >= ProductCount) {
    Log::Info("BuyProductID FAIL. No product " + std::to_string(index));
    _PurchaseFailedMessage = "product not found or unavailable for purchase";
    return false;
  }
  const std::string& id = Products[static_cast<size_t>(index)].ProductID;
  if (_Simulate) {
    _ProductId = id;
    _Updated = true;
    // Same order as in ProcessPurchase: the grant comes first, so subscribers run after it. There
    // is no transaction here, hence the empty transaction id.
    if (!_SimulateFail && grant_) grant_(id, "");
    Notify(_SimulateFail ? _PurchaseFailed : _PurchaseComplete);
    return true;
  }
  if (!_Controller || !_Extensions) {
    Log::Info("BuyProductID FAIL. Not initialized.");
    _PurchaseFailedMessage = "not initialised";
    return false;
  }
  const Store::Product* product = _Controller->WithID(id);
  if (!product || !product->availableToPurchase) {
    Log::Info(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
        "purchase");
    _PurchaseFailedMessage = "product not found or unavailable for purchase";
    return false;
  }
  Log::Info("Purchasing product asychronously: '" + id + "'");
  _Controller->InitiatePurchase(id);
  return true;
}

std::string Purchasing::GetProductPrice(int product) const {
  if (product < 0 || product >= ProductCount) return {};
  return _ProductPrices[static_cast<size_t>(product)];
}

// Gives -1 for an id outside the table, which callers must tell apart from a real amount; the id
// ending in "coins2" gives 90.
int Purchasing::GetReward(const std::string& product_id) {
  for (const auto& p : Products) {
    if (p.ProductID == product_id) return p.Reward;
  }
  return -1;
}

int Purchasing::GetProductIndex(const std::string& id) {
  for (size_t i = 0; i < Products.size(); ++i) {
    if (Products[i].ProductID == id) return static_cast<int>(i);
  }
  return -1;
}

// Each key has at most one entry per list. Subscribing again with the same key keeps the first
// callback and drops the new one; to replace it, unsubscribe first.
void Purchasing::Add(std::vector<Entry>& list, const void* key, Subscriber cb) {
  for (const auto& e : list) {
    if (e.key == key) return;
  }
  list.push_back({key, std::move(cb)});
}

void Purchasing::SubscribePurchaseComplete(const void* key, Subscriber callback) {
  Add(_PurchaseComplete, key, std::move(callback));
}
void Purchasing::SubscribePurchaseFailed(const void* key, Subscriber callback) {
  Add(_PurchaseFailed, key, std::move(callback));
}
void Purchasing::UnsubscribePurchaseComplete(const void* key) {
  std::erase_if(_PurchaseComplete, [key](const Entry& e) { return e.key == key; });
}
void Purchasing::UnsubscribePurchaseFailed(const void* key) {
  std::erase_if(_PurchaseFailed, [key](const Entry& e) { return e.key == key; });
}

// Subscriptions last for one outcome. A screen that subscribed to both lists loses its failure
// entry when a purchase completes, and the reverse, so it has to subscribe again before the next
// purchase. The callbacks receive _ProductId, which must therefore be set before this is called.
void Purchasing::Notify(std::vector<Entry>& list) {
  // Both lists are emptied before anyone is called: a subscriber may subscribe again.
  std::vector<Entry> called = std::move(list);
  list.clear();
  _PurchaseComplete.clear();
  _PurchaseFailed.clear();
  for (auto& e : called) {
    if (e.callback) e.callback(_ProductId);
  }
}

void Purchasing::OnInitialized(Store::Controller& controller, Store::Extensions& extensions) {
  Log::Info("Purchasing OnInitialized");
  // Only the addresses are kept: both objects stay the store's and must outlive their use here.
  // From now on Init does nothing and BuyProduct can reach the store.
  _Controller = &controller;
  _Extensions = &extensions;
  for (size_t i = 0; i < Products.size(); ++i) {
    const std::string& id = Products[i].ProductID;
    // A product the store does not know keeps its previous price text, and BuyProduct will refuse
    // it.
    if (const Store::Product* p = controller.WithID(id)) {
      _ProductPrices[i] = p->localizedPriceString;
      Log::Info(">>>> Product " + id + " costs " + _ProductPrices[i]);
    }
  }
  _Updated = true;
  _Available = true;
  _InitialisationFailedMessage = "";
}

// Purchase subscribers are not called for this; the result is visible only through the message and
// _Updated.
void Purchasing::OnInitializeFailed(Store::InitializationFailureReason error) {
  switch (error) {
    case Store::InitializationFailureReason::PurchasingUnavailable:
      _InitialisationFailedMessage = "purchasing unavailable";
      break;
    case Store::InitializationFailureReason::NoProductsAvailable:
      _InitialisationFailedMessage = "no products available";
      break;
    case Store::InitializationFailureReason::AppNotKnown:
      _InitialisationFailedMessage = "unknown app";
      break;
  }
  Log::Info(kStars);
  Log::Info(_InitialisationFailedMessage);
  Log::Info(kStars);
  _Updated = true;
}

// The return value tells the store whether the purchase is finished. Without a grant_ callback it
// counts as stored. An id outside the table is answered with Complete, with no grant and no
// notification.
Store::ProcessingResult Purchasing::ProcessPurchase(const Store::Product& e) {
  _ProductId = e.id;
  _PurchaseFailedMessage = "";
  bool stored = true;
  if (GetProductIndex(e.id) >= 0) {
    // Granted here, not by whoever listens: the screen that started it may be gone.
    if (grant_) stored = grant_(e.id, e.transactionID);
    Notify(_PurchaseComplete);
  }
  _Updated = true;
  // A grant that could not be stored leaves the purchase with the store, which delivers it
  // again at the next start instead of it being lost.
  return stored ? Store::ProcessingResult::Complete : Store::ProcessingResult::Pending;
}

void Purchasing::OnPurchaseFailed(const Store::Product& product,
                                  Store::PurchaseFailureReason reason) {
  _ProductId = product.id;
  using R = Store::PurchaseFailureReason;
  switch (reason) {
    case R::PurchasingUnavailable:
      _PurchaseFailedMessage = "purchasing unavailable";
      break;
    case R::ExistingPurchasePending:
      _PurchaseFailedMessage = "existing purchase pending";
      break;
    case R::ProductUnavailable:
      _PurchaseFailedMessage = "product unavailable";
      break;
    case R::SignatureInvalid:
      _PurchaseFailedMessage = "signature invalid";
      break;
    case R::UserCancelled:
      _PurchaseFailedMessage = "user cancelled";
      break;
    case R::PaymentDeclined:
      _PurchaseFailedMessage = "payment declined";
      break;
    case R::DuplicateTransaction:
      break;
    case R::Unknown:
      _PurchaseFailedMessage = "unknown error";
      break;
  }
  Log::Info(kStars);
  Log::Info(_PurchaseFailedMessage);
  Log::Info(kStars);
  _Updated = true;
  // Comes last so that subscribers already find the product id, the message and _Updated in place.
  Notify(_PurchaseFailed);
}

}  // namespace tb
