#pragma once
// Purchasing: the twelve consumable products (six credit packs, six elite-powerup packs) sold
// through the platform's store (engine/StoreSdk.h). Registers the catalogue, keeps the price
// texts, starts purchases and tells the subscribers whether the next purchase completed or
// failed. It grants nothing itself: its grant handler (the game root's, for the whole run) is
// called with every completed purchase before the subscribers hear of it, so a pack is granted
// even when no screen listens; the store consumes the purchase only once the handler says the
// grant is stored. Subscriptions are one-shot: the first result (real or simulated) empties both
// lists.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/StoreSdk.h"

namespace tb {

class Purchasing final : public engine::StoreSdk::Listener {
 public:
  enum class eProduct {
    Credits1,
    Credits2,
    Credits3,
    Credits4,
    Credits5,
    Credits6,
    Elites1,
    Elites2,
    Elites3,
    Elites4,
    Elites5,
    Elites6,
  };
  struct ProductInfo {
    ProductInfo(std::string id, int reward) : ProductID(std::move(id)), Reward(reward) {}
    std::string ProductID;
    int Reward;
  };
  using Subscriber = std::function<void(const std::string& product_id)>;
  // Grants the pack of a completed purchase; true once the grant is stored (the store may then
  // consume it). `transaction_id` is the store's id of the purchase, "" when simulated.
  using GrantHandler =
      std::function<bool(const std::string& product_id, const std::string& transaction_id)>;
  static constexpr int ProductCount = 12;

  Purchasing() = default;
  // Uses `store` instead of the engine's (tests).
  explicit Purchasing(std::shared_ptr<engine::StoreSdk> store) : store_(std::move(store)) {}
  ~Purchasing() override;
  Purchasing(const Purchasing&) = delete;
  Purchasing& operator=(const Purchasing&) = delete;

  static const std::array<ProductInfo, ProductCount> Products;

  void Init();
  void InitializePurchasing();
  bool IsInitialized() const;
  bool BuyProduct(int index);
  // "" for an index outside the catalogue.
  std::string GetProductPrice(int product) const;
  static int GetReward(const std::string& product_id);
  static int GetProductIndex(const std::string& id);
  // A callback is kept once: subscribing the same one twice has no effect. Callbacks are told
  // apart by `key` (the subscriber's identity, e.g. the panel's address).
  void SubscribePurchaseComplete(const void* key, Subscriber callback);
  void SubscribePurchaseFailed(const void* key, Subscriber callback);
  void UnsubscribePurchaseComplete(const void* key);
  void UnsubscribePurchaseFailed(const void* key);
  void UpdateProductPricesFromFacebook() {}
  void SetGrantHandler(GrantHandler handler) { grant_ = std::move(handler); }

  const std::string& ProductId() const { return _ProductId; }
  const std::string& FailedInitialisationMessage() const { return _InitialisationFailedMessage; }
  const std::string& FailedPurchaseMessage() const { return _PurchaseFailedMessage; }
  bool Updated() const { return _Updated; }
  bool Available() const { return _Available; }

  // Simulation mode: purchases succeed (or fail, with `fail`) at once, without a store.
  void SetSimulate(bool simulate, bool fail = false) {
    _Simulate = simulate;
    _SimulateFail = fail;
  }

  // ---- Store listener
  void OnInitialized(engine::StoreSdk::Controller& controller,
                     engine::StoreSdk::Extensions& extensions) override;
  void OnInitializeFailed(engine::StoreSdk::InitializationFailureReason error) override;
  engine::StoreSdk::ProcessingResult ProcessPurchase(const engine::StoreSdk::Product& e) override;
  void OnPurchaseFailed(const engine::StoreSdk::Product& product,
                        engine::StoreSdk::PurchaseFailureReason reason) override;

 private:
  struct Entry {
    const void* key;
    Subscriber callback;
  };
  engine::StoreSdk* Store() const;
  static void Add(std::vector<Entry>& list, const void* key, Subscriber cb);
  void Notify(std::vector<Entry>& list);

  std::string _ProductId;
  std::string _InitialisationFailedMessage;
  std::string _PurchaseFailedMessage;
  bool _Updated = false;
  bool _Available = false;
  engine::StoreSdk::Controller* _Controller = nullptr;
  engine::StoreSdk::Extensions* _Extensions = nullptr;
  std::vector<Entry> _PurchaseFailed;
  std::vector<Entry> _PurchaseComplete;
  bool _Simulate = false;
  bool _SimulateFail = false;
  std::array<std::string, ProductCount> _ProductPrices = {"$0.98",  "$2.99",  "$4.99", "$19.99",
                                                          "$49.99", "$99.99", "$0.99", "$1.99",
                                                          "$2.99",  "$4.99",  "$9.99", "$19.99"};
  std::shared_ptr<engine::StoreSdk> store_;
  engine::StoreSdk* initialisedWith_ = nullptr;
  GrantHandler grant_;
};

}  // namespace tb
