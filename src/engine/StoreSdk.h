#pragma once
// StoreSdk: in-app purchases as a platform service, shaped like the app stores' purchasing
// SDKs: a catalogue of consumables is registered, the store answers through a listener with its
// controller (products with localised prices; purchases) or a failure reason; a purchase ends in
// ProcessPurchase or OnPurchaseFailed, and a processed consumable is confirmed (consumed).
//
// Contract: every call returns at once; the listener is called on the main thread in a later
// frame. platform/store has the real one (a sandbox store over HTTP).

#include <string>
#include <vector>

namespace engine {

class StoreSdk {
 public:
  enum class InitializationFailureReason {
    PurchasingUnavailable,
    NoProductsAvailable,
    AppNotKnown
  };
  enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
  };
  enum class ProcessingResult { Complete, Pending };

  struct Product {
    std::string id;
    bool availableToPurchase = false;
    std::string localizedPriceString;
    std::string transactionID;  // of the purchase being reported
    std::string receipt;        // signed by the store
  };

  // The store's handles, given on successful initialisation.
  class Controller {
   public:
    virtual ~Controller() = default;
    // Null when the store does not know the id.
    virtual const Product* WithID(const std::string& id) const = 0;
    virtual void InitiatePurchase(const std::string& id) = 0;
    // Finishes a purchase that ProcessPurchase left pending.
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
  };
  class Extensions {
   public:
    virtual ~Extensions() = default;
  };

  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnInitialized(Controller& controller, Extensions& extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual ProcessingResult ProcessPurchase(const Product& product) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
  };

  virtual ~StoreSdk() = default;
  // Registers the consumables and starts initialisation; `listener` must outlive the store or be
  // removed with RemoveListener first.
  virtual void Initialize(Listener& listener, const std::vector<std::string>& consumableIds) = 0;
  virtual void RemoveListener(Listener& listener) = 0;
};

}  // namespace engine
