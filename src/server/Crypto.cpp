/*
 * Wraps OpenSSL's random, hash and HMAC calls and adds the text forms around them. Random values
 * all come through one filler that throws when the generator fails, so no caller goes on with
 * unfilled bytes. Digests and random strings share one hex helper, while HmacSha256 returns raw
 * bytes that need encoding before they are used as text.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace tb::server {

namespace {

std::string ToHex(const unsigned char* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    // High half first: the byte 0xAF becomes "af".
    out[2 * i] = kDigits[data[i] >> 4];
    out[2 * i + 1] = kDigits[data[i] & 15];
  }
  return out;
}

void FillRandom(unsigned char* data, size_t size) {
  if (RAND_bytes(data, static_cast<int>(size)) != 1) {
    throw std::runtime_error("the system's random generator failed");
  }
}

}  // namespace

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  FillRandom(buffer.data(), buffer.size());
  return ToHex(buffer.data(), buffer.size());
}

uint64_t RandomBetween(uint64_t low, uint64_t high) {
  // Needs low <= high. For 5 to 7 the span is 3; for the full range the sum wraps to 0, which the
  // next branch handles because a modulo by 0 is undefined.
  const uint64_t span = high - low + 1;
  if (span == 0) {  // the whole 64-bit range
    uint64_t value = 0;
    FillRandom(reinterpret_cast<unsigned char*>(&value), sizeof value);
    return value;
  }
  // Rejection sampling keeps the draw uniform.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  for (;;) {
    uint64_t value = 0;
    FillRandom(reinterpret_cast<unsigned char*>(&value), sizeof value);
    // The limit is a multiple of span, so each remainder is equally frequent below it. In a 3-bit
    // example with maximum 7 and span 3, the limit is 6: 0 to 5 give each remainder twice, and 6
    // and 7 are drawn again.
    if (value < limit) return low + value % span;
  }
}

std::string Sha256Hex(std::string_view data) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
  return ToHex(digest.data(), digest.size());
}

std::string HmacSha256(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data(), &length);
  // Cut to the length HMAC reported, 32 bytes for SHA-256. Passing the length also keeps zero
  // bytes inside the digest.
  return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp takes one length for both sides, so sizes must match first. This early return
  // depends on the lengths alone.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Base64UrlEncode(std::string_view data) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  uint32_t bits = 0;
  int count = 0;
  for (unsigned char c : data) {
    // At most 4 bits are still waiting when a byte is added, so whatever is shifted off the top
    // has already been written.
    bits = (bits << 8) | c;
    count += 8;
    while (count >= 6) {
      count -= 6;
      out.push_back(kAlphabet[(bits >> count) & 63]);
    }
  }
  // One byte left over leaves 2 bits and two leave 4, filled up with zeros on the right. No '='
  // follows: "M" becomes "TQ".
  if (count > 0) out.push_back(kAlphabet[(bits << (6 - count)) & 63]);
  return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '-')
      value = 62;
    else if (c == '_')
      value = 63;
    // The padding sign '=' ends up here too, so padded text is refused.
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  // Spare bits of the last character are dropped: "TQ" carries 12 bits, of which the first 8 make
  // "M".
  return out;
}

}  // namespace tb::server
