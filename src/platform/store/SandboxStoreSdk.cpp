/*
 * Runs purchases as a chain of asynchronous HTTP requests. Initialize fills the product table and
 * then asks for unconsumed purchases; InitiatePurchase leads through an optional confirmation to
 * Buy. Both routes meet in Verify, which hands a purchase to the listener only after the server
 * has vouched for its receipt, and consumes it only when the listener answers Complete. Callbacks
 * that use the SDK hold a weak reference to alive_ and do nothing once it is gone.
 */
#include "platform/store/SandboxStoreSdk.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Http.h"
#include "engine/Log.h"
#include "platform/social/SocialOverlay.h"

namespace engine::store {

namespace {

using Weak = std::weak_ptr<SandboxStoreSdk*>;

// Missing keys, values that are not strings and JSON that failed to parse all come back as an
// empty string, so callers need only one test for empty.
std::string Str(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return {};
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Accepts 1 to 32 bytes without control characters. The cast matters for UTF-8: where char is
// signed, the bytes of a euro sign would be negative and count as control characters.
bool Displayable(const std::string& s) {
  return !s.empty() && s.size() <= 32 && std::none_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20;
  });
}

StoreSdk::PurchaseFailureReason ReasonOf(const HttpResponse& r) {
  using R = StoreSdk::PurchaseFailureReason;
  // Status is judged before the body, so a 429 is PurchasingUnavailable whatever error it names,
  // while a 409 naming "payment_declined" goes on to the table below. A body that is not JSON ends
  // as Unknown.
  if (r.networkError || r.status >= 500 || r.status == 401 || r.status == 429) {
    return R::PurchasingUnavailable;
  }
  const auto j = nlohmann::json::parse(r.body, nullptr, false);
  const std::string e = Str(j, "error");
  if (e == "existing_purchase_pending") return R::ExistingPurchasePending;
  if (e == "product_unavailable") return R::ProductUnavailable;
  if (e == "signature_invalid") return R::SignatureInvalid;
  if (e == "user_cancelled") return R::UserCancelled;
  if (e == "payment_declined") return R::PaymentDeclined;
  if (e == "duplicate_transaction" || e == "already_consumed") return R::DuplicateTransaction;
  return R::Unknown;
}

HttpRequest Request(const SandboxStoreSdk::Config& c, std::string path) {
  HttpRequest r;
  r.url = (c.storeUrl ? c.storeUrl() : std::string()) + path;
  r.connectTimeoutSeconds = c.connectTimeout;
  r.totalTimeoutSeconds = c.totalTimeout;
  r.maxBodyBytes = 256 * 1024;
  return r;
}

HttpRequest Post(const SandboxStoreSdk::Config& c, std::string path,
                 const std::vector<std::pair<std::string, std::string>>& form, bool withToken) {
  HttpRequest r = Request(c, std::move(path));
  r.method = HttpRequest::Method::Post;
  r.contentType = "application/x-www-form-urlencoded";
  r.body = Http::FormEncode(form);
  const std::string token = withToken && c.token ? c.token() : std::string();
  // Without a token the request goes out with no Authorization header at all, not with an empty
  // one.
  if (!token.empty()) r.headers = {{"Authorization", "Bearer " + token}};
  return r;
}

}  // namespace

// alive_ owns a pointer to this object; callbacks lock a weak copy of it, which fails after the
// destructor has reset it.
SandboxStoreSdk::SandboxStoreSdk(Config config)
    : config_(std::move(config)), alive_(std::make_shared<SandboxStoreSdk*>(this)) {}

SandboxStoreSdk::~SandboxStoreSdk() { alive_.reset(); }

void SandboxStoreSdk::RemoveListener(Listener& listener) {
  // Only the current listener can remove itself; a late call from an earlier one leaves its
  // successor in place.
  if (listener_ == &listener) listener_ = nullptr;
}

// The listener is kept as a plain pointer, so it must call RemoveListener before it dies. The ids
// limit which of the store's products are taken.
void SandboxStoreSdk::Initialize(Listener& listener, const std::vector<std::string>& ids) {
  listener_ = &listener;
  HttpRequest r = Request(config_, "/products?locale=" + Http::UrlEscape(config_.locale));
  Weak alive = alive_;
  Http::Send(std::move(r), [alive, ids](const HttpResponse& resp) {
    auto self = alive.lock();
    if (!self) return;
    SandboxStoreSdk& s = **self;
    using F = InitializationFailureReason;
    auto fail = [&s](F reason) {
      if (s.listener_) s.listener_->OnInitializeFailed(reason);
    };
    if (resp.networkError || resp.status >= 500) {
      Log::Info("Store: the store cannot be reached (" +
                (resp.networkError ? resp.error : "HTTP status " + std::to_string(resp.status)) +
                ")");
      return fail(F::PurchasingUnavailable);
    }
    if (resp.status == 401 || resp.status == 403 || resp.status == 404) return fail(F::AppNotKnown);
    // Parsing with exceptions off yields a discarded value for bad input, which then fails the
    // is_object test.
    const auto j = nlohmann::json::parse(resp.body, nullptr, false);
    if (resp.status != 200 || !j.is_object() || !j.contains("products") ||
        !j["products"].is_array()) {
      Log::Info("Store: the product list cannot be read");
      return fail(F::NoProductsAvailable);
    }
    // The old table is cleared only once a readable list has arrived, so a failed request leaves
    // earlier products usable.
    s.products_.clear();
    s.titles_.clear();
    for (const auto& p : j["products"]) {
      const std::string id = Str(p, "id");
      const std::string price = Str(p, "price");
      // Products the game did not ask for, or whose price cannot be shown, are left out. If none
      // remain, initialisation fails with NoProductsAvailable.
      if (std::find(ids.begin(), ids.end(), id) == ids.end() || !Displayable(price)) continue;
      Product product;
      product.id = id;
      product.availableToPurchase = true;
      product.localizedPriceString = price;
      s.products_[id] = product;
      if (const std::string title = Str(p, "title"); Displayable(title)) s.titles_[id] = title;
    }
    if (s.products_.empty()) return fail(F::NoProductsAvailable);
    if (s.listener_) s.listener_->OnInitialized(s, s);
    // Comes after OnInitialized, so the listener hears that the store is ready before any old
    // purchase is requested for it. The product table must be filled too, since DeliverUnconsumed
    // looks each purchase up there.
    s.DeliverUnconsumed();
  });
}

void SandboxStoreSdk::DeliverUnconsumed() {
  const std::string token = config_.token ? config_.token() : std::string();
  if (token.empty() || !listener_) return;  // purchases belong to a logged-in player
  HttpRequest r = Request(config_, "/purchases");
  r.headers = {{"Authorization", "Bearer " + token}};
  Weak alive = alive_;
  Http::Send(std::move(r), [alive](const HttpResponse& resp) {
    auto self = alive.lock();
    if (!self) return;
    SandboxStoreSdk& s = **self;
    const auto j = nlohmann::json::parse(resp.body, nullptr, false);
    if (!resp.ok() || resp.status != 200 || !j.is_object() || !j.contains("data") ||
        !j["data"].is_array()) {
      Log::Info("Store: unfinished purchases cannot be listed (" +
                (resp.networkError ? resp.error : "HTTP status " + std::to_string(resp.status)) +
                ")");
      return;
    }
    for (const auto& entry : j["data"]) {
      if (!entry.is_object() || entry.value("consumed", false) == true) continue;
      const Product* known = s.WithID(Str(entry, "product_id"));
      if (!known) continue;
      // Works on a copy, so the transaction id and receipt of one purchase never enter the shared
      // table.
      Product p = *known;
      p.transactionID = Str(entry, "purchase_id");
      p.receipt = Str(entry, "receipt");
      if (p.transactionID.empty() || p.receipt.empty()) continue;
      Log::Info("Store: an unfinished purchase of " + p.id + " is delivered");
      // The listing alone grants nothing; the receipt takes the same check as a fresh purchase.
      s.Verify(std::move(p), true);
    }
  });
}

const StoreSdk::Product* SandboxStoreSdk::WithID(const std::string& id) const {
  auto it = products_.find(id);
  return it == products_.end() ? nullptr : &it->second;
}

// Also serves ids missing from the table: the listener then gets a product that carries only the
// id.
void SandboxStoreSdk::Fail(const std::string& id, PurchaseFailureReason reason) {
  Product p;
  if (const Product* known = WithID(id)) p = *known;
  p.id = id;
  if (listener_) listener_->OnPurchaseFailed(p, reason);
}

void SandboxStoreSdk::InitiatePurchase(const std::string& id) {
  const Product* product = WithID(id);
  if (!product) {
    Fail(id, PurchaseFailureReason::ProductUnavailable);
    return;
  }
  // Without the sheet the request is sent at once.
  if (!config_.confirmOnScreen) {
    Buy(id);
    return;
  }
  social::SocialOverlay::Spec spec;
  spec.title = "Confirm purchase";
  // The player reads what the pack holds; the id only stands in when the store named nothing.
  const auto title = titles_.find(id);
  spec.body = "Buy " + (title != titles_.end() ? title->second : id) + " for " +
              product->localizedPriceString + "?\n(sandbox: no money is taken)";
  spec.confirmLabel = "Buy";
  // The sheet can outlive the SDK, so its callback checks alive like the network callbacks, and it
  // keeps its own copy of the id.
  Weak alive = alive_;
  social::SocialOverlay::Open(
      std::move(spec), [alive, id](social::SocialOverlay::Outcome o, const std::vector<int>&) {
        auto self = alive.lock();
        if (!self) return;
        if (o == social::SocialOverlay::Outcome::Cancelled) {
          (*self)->Fail(id, PurchaseFailureReason::UserCancelled);
        } else {
          (*self)->Buy(id);
        }
      });
}

void SandboxStoreSdk::Buy(const std::string& id) {
  std::vector<std::pair<std::string, std::string>> form = {{"product_id", id}};
  // The exchange empties simulate_, so the simulated answer applies to this purchase and the next
  // one is sent normally.
  if (!simulate_.empty()) form.emplace_back("simulate", std::exchange(simulate_, {}));
  Weak alive = alive_;
  Http::Send(Post(config_, "/purchases", form, true), [alive, id](const HttpResponse& resp) {
    auto self = alive.lock();
    if (!self) return;
    SandboxStoreSdk& s = **self;
    if (!resp.ok() || resp.status != 200) return s.Fail(id, ReasonOf(resp));
    const auto j = nlohmann::json::parse(resp.body, nullptr, false);
    Product p;
    if (const Product* known = s.WithID(id)) p = *known;
    p.id = Str(j, "product_id");
    p.transactionID = Str(j, "purchase_id");
    p.receipt = Str(j, "receipt");
    // A successful status is not enough: the answer must name the product that was asked for and
    // carry both a purchase id and a receipt, which Verify needs.
    if (p.id != id || p.transactionID.empty() || p.receipt.empty()) {
      return s.Fail(id, PurchaseFailureReason::Unknown);
    }
    s.Verify(std::move(p));
  });
}

// Sends the receipt back to the server and compares the answer with the product held here. A
// failure reaches the listener for a fresh purchase, but only the log when again is true.
void SandboxStoreSdk::Verify(Product product, bool again) {
  Weak alive = alive_;
  Http::Send(Post(config_, "/receipts/verify", {{"receipt", product.receipt}}, false),
             [alive, product, again](const HttpResponse& resp) {
               auto self = alive.lock();
               if (!self) return;
               SandboxStoreSdk& s = **self;
               const auto fail = [&](PurchaseFailureReason reason) {
                 if (!again) return s.Fail(product.id, reason);
                 Log::Info("Store: the unfinished purchase of " + product.id +
                           " is not delivered (its receipt did not check out)");
               };
               const auto j = nlohmann::json::parse(resp.body, nullptr, false);
               if (resp.networkError || resp.status >= 500) {
                 return fail(PurchaseFailureReason::PurchasingUnavailable);
               }
               const bool valid = j.is_object() && j.value("valid", false) == true;
               // The receipt must be the store's and speak of this very purchase.
               if (!valid || Str(j, "product_id") != product.id ||
                   Str(j, "purchase_id") != product.transactionID) {
                 return fail(PurchaseFailureReason::SignatureInvalid);
               }
               // A consumed purchase has already been used up; passing it on would let one receipt
               // be processed twice.
               if (j.value("consumed", false) == true) {
                 return fail(PurchaseFailureReason::DuplicateTransaction);
               }
               // With no listener the purchase is neither processed nor consumed, so it stays open
               // at the store.
               if (!s.listener_) return;
               // Any result other than Complete leaves the purchase unconsumed, and a later
               // successful Initialize can list it again.
               if (s.listener_->ProcessPurchase(product) == ProcessingResult::Complete) {
                 s.ConfirmPendingPurchase(product);
               }
             });
}

void SandboxStoreSdk::ConfirmPendingPurchase(const Product& product) {
  Http::Send(
      Post(config_, "/purchases/" + Http::UrlEscape(product.transactionID) + "/consume", {}, true),
      [id = product.id](const HttpResponse& resp) {
        if (!resp.ok()) {
          Log::Info(
              "Store: purchase of " + id + " could not be consumed (" +
              (resp.networkError ? resp.error : "HTTP status " + std::to_string(resp.status)) +
              ")");
        }
      });
}

}  // namespace engine::store
