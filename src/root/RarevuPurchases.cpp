// The root's side of store purchases: the grant of a completed purchase, whoever listens.
#include "catalogue/Enums.h"
#include "catalogue/Saturating.h"
#include "engine/Log.h"
#include "root/PurchaseLedger.h"
#include "root/Rarevu.h"

namespace tb {

PurchaseLedger& Rarevu::Ledger() {
  SaveFiles& files = Files();
  if (!ledger_ || ledgerFiles_ != &files) {
    ledger_ = std::make_unique<PurchaseLedger>(files);
    ledgerFiles_ = &files;
  }
  return *ledger_;
}

bool Rarevu::GrantPurchase(const std::string& product_id, const std::string& transaction_id) {
  const int index = Purchasing::GetProductIndex(product_id);
  const int32_t reward = Purchasing::GetReward(product_id);
  if (index < 0 || reward <= 0) return true;  // not one of ours: nothing to keep it for
  LastPurchaseGrant_ = PurchaseGrant{product_id, 0, {}};
  if (!transaction_id.empty() && Ledger().Contains(transaction_id)) {
    engine::Log::Info("Purchase of " + product_id + " was granted before; not again");
    return true;
  }
  GameData::GameStats& stats = GameData_.Stats;
  if (index <= ToInt(Purchasing::eProduct::Credits6)) {
    stats.Credits = SaturatingAdd(stats.Credits, reward);
    LastPurchaseGrant_.Credits = reward;
  } else {
    LastPurchaseGrant_.Powerups =
        PowerupsManager::GetPowerupRewards(ePowerupType::Elite, reward, stats);
    for (const auto& r : LastPurchaseGrant_.Powerups)
      stats.IncreaseOwnedPowerup(r.Powerup, r.Count);
  }
  engine::Log::Info("Purchase of " + product_id + " granted");
  SaveGame(true);
  // The store consumes the purchase once we answer: the pack must be on disk by then.
  if (!FlushSaves()) {
    engine::Log::Error("The purchase of " + product_id +
                       " could not be saved; the store keeps it for the next start");
    return false;
  }
  // Should the store not hear of the consumption, the next start must not grant it again.
  if (!transaction_id.empty()) Ledger().Add(transaction_id);
  return true;
}

}  // namespace tb
