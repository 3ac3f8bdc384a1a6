#include "server/RateLimiter.h"

#include <algorithm>

namespace tb::server {

bool RateLimiter::Allow(const std::string& key, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  // Full buckets carry no information; dropping them bounds the map however many keys come.
  if (buckets_.size() > 100'000) {
    std::erase_if(buckets_, [&](const auto& entry) {
      return entry.second.tokens + (nowMs - entry.second.at) * rate_ / 1000.0 >= burst_;
    });
  }
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, nowMs});
  Bucket& b = it->second;
  if (!fresh && nowMs > b.at) {
    b.tokens = std::min(burst_, b.tokens + (nowMs - b.at) * rate_ / 1000.0);
    b.at = nowMs;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace tb::server
