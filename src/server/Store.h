#pragma once
// Store: the sandbox store's catalogue, its localised prices and the signed receipts.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb::server {

struct StoreProduct {
  std::string_view id;
  int reward;
  std::string_view grants;  // "credits" or "elite powerups"
  int64_t usdCents;
};

// The twelve consumables the game sells, in the game's product order.
const std::array<StoreProduct, 12>& StoreProducts();
const StoreProduct* FindProduct(std::string_view id);

struct LocalPrice {
  std::string text;      // as the store shows it, e.g. "$0.98" or "0,91 €"
  int64_t micros = 0;    // the amount in millionths of the currency unit
  std::string currency;  // ISO 4217
};
// en-US, en-GB, de-DE, fr-FR and ja-JP; any other locale gets en-US.
LocalPrice PriceFor(const StoreProduct& product, std::string_view locale);

struct Receipt {
  std::string purchaseId, productId, userId, purchaseTime;
};
// "<base64url payload JSON>.<base64url HMAC-SHA256 of the first part>".
std::string SignReceipt(const Receipt& receipt, std::string_view key);
// Nothing when the signature does not match or the payload is malformed.
std::optional<Receipt> VerifyReceipt(std::string_view text, std::string_view key);

}  // namespace tb::server
