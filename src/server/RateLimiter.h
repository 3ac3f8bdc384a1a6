#pragma once
// RateLimiter: token buckets per key (a token's hash, or a client address for the requests that
// carry no token). Per process: N processes behind a balancer allow up to N times the rate.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tb::server {

class RateLimiter {
 public:
  RateLimiter(double perSecond, double burst) : rate_(perSecond), burst_(burst) {}
  // Takes one request from the key's bucket at `nowMs`; false when it is empty.
  bool Allow(const std::string& key, int64_t nowMs);

 private:
  struct Bucket {
    double tokens;
    int64_t at;
  };
  double rate_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace tb::server
