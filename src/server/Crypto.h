#pragma once
// Crypto: the few primitives the server needs, on OpenSSL: random secrets, hashes of stored
// secrets, receipt signatures and their text form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb::server {

// `bytes` random bytes from the system's generator as lowercase hex.
std::string RandomHex(size_t bytes);
// A uniform random integer in [low, high].
uint64_t RandomBetween(uint64_t low, uint64_t high);
// Lowercase hex SHA-256 of `data`.
std::string Sha256Hex(std::string_view data);
// Raw HMAC-SHA256 of `data` under `key`.
std::string HmacSha256(std::string_view key, std::string_view data);
// Comparison whose time does not depend on where the texts differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

std::string Base64UrlEncode(std::string_view data);
// Nothing for characters outside the URL-safe alphabet.
std::optional<std::string> Base64UrlDecode(std::string_view text);

}  // namespace tb::server
