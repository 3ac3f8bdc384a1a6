/*
 * Holds the product catalogue, prices it per locale, and issues and checks signed purchase
 * receipts. PriceFor derives each local price from the US cents in the catalogue. A receipt is
 * base64url JSON, a dot and a base64url HMAC of the encoded part, so SignReceipt and VerifyReceipt
 * must agree on that layout, the field names and the key.
 */
#include "server/Store.h"

#include <nlohmann/json.hpp>

#include "server/Crypto.h"

namespace tb::server {

// The table is built once and lives until the program ends, so the pointers FindProduct returns
// into it stay valid.
const std::array<StoreProduct, 12>& StoreProducts() {
  static const std::array<StoreProduct, 12> kProducts = {{
      {"com.vuvuvuraradarer.tvq.coins1", 30, "credits", 98},
      {"com.vuvuvuraradarer.tvq.coins2", 90, "credits", 299},
      {"com.vuvuvuraradarer.tvq.coins3", 150, "credits", 499},
      {"com.vuvuvuraradarer.tvq.coins4", 660, "credits", 1999},
      {"com.vuvuvuraradarer.tvq.coins5", 1700, "credits", 4999},
      {"com.vuvuvuraradarer.tvq.coins6", 3500, "credits", 9999},
      {"com.vuvuvuraradarer.tvq.elite1", 5, "elite powerups", 99},
      {"com.vuvuvuraradarer.tvq.elite2", 12, "elite powerups", 199},
      {"com.vuvuvuraradarer.tvq.elite3", 20, "elite powerups", 299},
      {"com.vuvuvuraradarer.tvq.elite4", 40, "elite powerups", 499},
      {"com.vuvuvuraradarer.tvq.elite5", 90, "elite powerups", 999},
      {"com.vuvuvuraradarer.tvq.elite6", 200, "elite powerups", 1999},
  }};
  return kProducts;
}

const StoreProduct* FindProduct(std::string_view id) {
  for (const auto& p : StoreProducts()) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

namespace {

std::string TwoDecimals(int64_t cents, char separator) {
  // The remainder needs padding: 205 cents leave "5", which becomes "05" and gives "2.05". Amounts
  // must not be negative.
  std::string fraction = std::to_string(cents % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  return std::to_string(cents / 100) + separator + fraction;
}

}  // namespace

LocalPrice PriceFor(const StoreProduct& product, std::string_view locale) {
  // Sandbox price points: a fixed conversion of the US price, rounded down to the cent (the yen
  // has no cents).
  const int64_t usd = product.usdCents;
  if (locale == "en-GB") {
    // Multiplying before dividing keeps the precision: 299 * 79 / 100 gives 236 pence, shown as
    // 2.36. Times 10,000 that is 2,360,000, the price in millionths of a pound.
    const int64_t pence = usd * 79 / 100;
    return {"\xC2\xA3" + TwoDecimals(pence, '.'), pence * 10'000, "GBP"};
  }
  if (locale == "de-DE" || locale == "fr-FR") {
    const int64_t cents = usd * 92 / 100;
    return {TwoDecimals(cents, ',') + "\xC2\xA0\xE2\x82\xAC", cents * 10'000, "EUR"};
  }
  if (locale == "ja-JP") {
    // US cents times 150 yen per dollar, over 100, gives whole yen: 299 becomes 448. Hence the
    // factor of 1,000,000 for millionths, not 10,000.
    const int64_t yen = usd * 150 / 100;
    return {"\xC2\xA5" + std::to_string(yen), yen * 1'000'000, "JPY"};
  }
  // Any locale not matched above gets the US price.
  return {"$" + TwoDecimals(usd, '.'), usd * 10'000, "USD"};
}

std::string SignReceipt(const Receipt& receipt, std::string_view key) {
  const nlohmann::ordered_json payload = {{"purchase_id", receipt.purchaseId},
                                          {"product_id", receipt.productId},
                                          {"user_id", receipt.userId},
                                          {"purchase_time", receipt.purchaseTime}};
  const std::string body = Base64UrlEncode(payload.dump());
  // The HMAC covers the encoded text, not the JSON, so checking it never depends on serialising
  // the fields the same way again.
  return body + "." + Base64UrlEncode(HmacSha256(key, body));
}

std::optional<Receipt> VerifyReceipt(std::string_view text, std::string_view key) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos || text.size() > 4096) return std::nullopt;
  const std::string_view body = text.substr(0, dot);
  const auto signature = Base64UrlDecode(text.substr(dot + 1));
  // The signature is checked before the body is decoded or parsed, so only text signed with this
  // key reaches the JSON parser.
  if (!signature || !ConstantTimeEqual(*signature, HmacSha256(key, body))) return std::nullopt;
  const auto decoded = Base64UrlDecode(body);
  if (!decoded) return std::nullopt;
  // With exceptions turned off, malformed JSON yields a discarded value, which the is_object test
  // rejects.
  const auto json = nlohmann::json::parse(*decoded, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  Receipt out;
  for (auto [field, name] :
       {std::pair{&out.purchaseId, "purchase_id"}, std::pair{&out.productId, "product_id"},
        std::pair{&out.userId, "user_id"}, std::pair{&out.purchaseTime, "purchase_time"}}) {
    const auto it = json.find(name);
    // All four fields must be present as strings; a number is refused, not converted.
    if (it == json.end() || !it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
  }
  return out;
}

}  // namespace tb::server
