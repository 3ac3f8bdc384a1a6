#pragma once
// SandboxStoreSdk: in-app purchases against the sandbox store of the game's own server. The
// products come with localised price texts; a purchase (confirmed by the player on an in-game
// sheet) returns a receipt signed by the server, which the server checks before the purchase is
// processed; the processed consumable is consumed once the game says it is stored. After a
// successful initialisation the player's unconsumed purchases (a grant the game could not store,
// a consumption that never arrived) are delivered again, through the same checks. Store answers
// map onto the store
// reasons (unavailable, pending, product unavailable, signature invalid, cancelled, declined,
// duplicate, unknown).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/StoreSdk.h"

namespace engine::store {

class SandboxStoreSdk final : public StoreSdk,
                              private StoreSdk::Controller,
                              private StoreSdk::Extensions {
 public:
  struct Config {
    std::function<std::string()> storeUrl;  // e.g. http://127.0.0.1:8640/store
    std::function<std::string()> token;     // the player's access token ("" when logged out)
    std::string locale = "en-US";
    bool confirmOnScreen = true;  // the purchase sheet; off: every purchase is confirmed
    double connectTimeout = 5.0;
    double totalTimeout = 15.0;
  };

  explicit SandboxStoreSdk(Config config);
  ~SandboxStoreSdk() override;

  void Initialize(Listener& listener, const std::vector<std::string>& consumableIds) override;
  void RemoveListener(Listener& listener) override;

  // The sandbox's switch for its failure answers: the next purchase asks the server to answer
  // it with `reason` ("user_cancelled" or "payment_declined").
  void SimulateNextPurchase(std::string reason) { simulate_ = std::move(reason); }

 private:
  const Product* WithID(const std::string& id) const override;
  void InitiatePurchase(const std::string& id) override;
  void ConfirmPendingPurchase(const Product& product) override;
  void Buy(const std::string& id);
  // `again`: an unconsumed purchase delivered after start-up; its failures are only logged,
  // since no purchase of the player's is waiting for them.
  void Verify(Product product, bool again = false);
  void DeliverUnconsumed();
  void Fail(const std::string& id, PurchaseFailureReason reason);

  Config config_;
  Listener* listener_ = nullptr;
  std::map<std::string, Product> products_;
  std::map<std::string, std::string> titles_;  // what each pack holds, as the store names it
  std::string simulate_;
  std::shared_ptr<SandboxStoreSdk*> alive_;
};

}  // namespace engine::store
