// The server's building blocks: signatures, text checks, rate buckets, images.

#include <gtest/gtest.h>
#include <zlib.h>

#include "server/Crypto.h"
#include "server/Png.h"
#include "server/RateLimiter.h"
#include "server/Store.h"
#include "server/Web.h"

namespace tb::server {
namespace {

// Calls the building blocks directly, with no server or database running: hashes and base64url
// against known vectors, then receipts, form and text parsing, rate limiting and PNG encoding. The
// tests share no state and may run in any order. Time reaches the limiter as an argument, so
// nothing here waits. Hex writes raw digest bytes as lowercase digits, high nibble first, so that
// a binary HMAC can be compared with printed text.
std::string Hex(const std::string& raw) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

TEST(Crypto, KnownVectors) {
  // RFC 4231 test case 2, and the SHA-256 of "abc" (FIPS 180-2).
  EXPECT_EQ(Hex(HmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // RFC 4648 section 10, in the URL alphabet without padding.
  const std::pair<const char*, const char*> base64[] = {
      {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "-_8"}};
  for (auto [plain, encoded] : base64) {
    EXPECT_EQ(Base64UrlEncode(plain), encoded);
    // The decoder's answer must hold a value to equal the plain text, so empty input counts as
    // valid and decodes to empty text.
    EXPECT_EQ(Base64UrlDecode(encoded), plain);
  }
  // '+' belongs to the standard alphabet, not the URL one, and padding is refused as well: the
  // decoder gives no value rather than a partial one.
  EXPECT_FALSE(Base64UrlDecode("Zm9v+g"));
  EXPECT_FALSE(Base64UrlDecode("Zm=="));
}

TEST(Crypto, TokensAreFreshAndFullLength) {
  const std::string a = RandomHex(32), b = RandomHex(32);
  EXPECT_TRUE(IsTokenShaped(a));
  EXPECT_NE(a, b);
  // Both bounds are inclusive. With three possible values, 1000 draws would almost surely show an
  // off-by-one at either end.
  for (int i = 0; i < 1000; ++i) {
    const uint64_t v = RandomBetween(5, 7);
    ASSERT_GE(v, 5u);
    ASSERT_LE(v, 7u);
  }
}

TEST(Receipt, SignedByTheKeyOnly) {
  const Receipt r{"123", "com.vuvuvuraradarer.tvq.coins1", "456", "2026-12-24T03:40:00Z"};
  const std::string text = SignReceipt(r, "key one");
  const auto back = VerifyReceipt(text, "key one");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->purchaseId, "123");
  EXPECT_EQ(back->productId, r.productId);
  EXPECT_EQ(back->userId, "456");
  EXPECT_FALSE(VerifyReceipt(text, "key two"));
  // A payload changed to another product keeps the old signature: refused.
  const Receipt forged{"123", "com.vuvuvuraradarer.tvq.coins6", "456", r.purchaseTime};
  // The text is payload, dot, signature. The splice joins the coins6 payload to the coins1
  // signature. Both were made with the same key, so only the tie between signature and payload can
  // refuse it.
  const std::string other = SignReceipt(forged, "key one");
  EXPECT_FALSE(
      VerifyReceipt(other.substr(0, other.find('.')) + text.substr(text.find('.')), "key one"));
}

TEST(Web, FormsAndText) {
  const auto form = ParseForm(
      "GameStats=%7B%22a%22%3A1%7D&LastFreeCreditsTime=12%2F24%2F2026+3%3A40&x=&x=2&flag");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->at("GameStats"), "{\"a\":1}");
  EXPECT_EQ(form->at("LastFreeCreditsTime"), "12/24/2026 3:40");
  // x comes twice, first empty and then as 2: the first one wins. A name without '=' reads as
  // empty text.
  EXPECT_EQ(form->at("x"), "");
  EXPECT_EQ(form->at("flag"), "");
  // One escape that is cut short or not hexadecimal refuses the whole form.
  EXPECT_FALSE(ParseForm("a=%4"));
  EXPECT_FALSE(ParseForm("a=%G0"));
  EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  // The invalid ones are a lone lead byte, an overlong slash, a surrogate (U+D800), a value past
  // U+10FFFF, a byte UTF-8 never uses and a sequence cut short.
  const std::pair<const char*, bool> utf8[] = {
      {"plain", true}, {"caf\xC3\xA9", true}, {"\xE2\x82\xAC", true},  {"\xF0\x9F\x8E\xB2", true},
      {"\xC3", false}, {"\xC0\xAF", false},   {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
      {"\xFF", false}, {"\xE2\x82", false}};
  for (auto [text, valid] : utf8) EXPECT_EQ(IsValidUtf8(text), valid) << text;
  EXPECT_FALSE(IsPrintableText("a\tb"));
  EXPECT_EQ(ParseId("100004213370001"), 100004213370001);
  // These 19 digits would fit a signed 64-bit integer, so the accepted length is tighter than the
  // type.
  EXPECT_FALSE(ParseId("1234567890123456789"));
  EXPECT_FALSE(ParseId("-1"));
  EXPECT_FALSE(ParseId(""));
  EXPECT_EQ(CookieValue("a=1; tb_csrf=xyz; b=2", "tb_csrf"), "xyz");
  EXPECT_FALSE(CookieValue("xtb_csrf=1", "tb_csrf"));
  EXPECT_EQ(GraphTime(0), "1970-01-01T00:00:00+0000");
}

TEST(RateLimiter, BurstThenRefill) {
  // Ten requests a second with a burst of 3, times in milliseconds: one request refills every 100
  // ms. By 10'000 some 99 would have built up, but three pass.
  RateLimiter limiter(10, 3);
  EXPECT_TRUE(limiter.Allow("a", 0));
  EXPECT_TRUE(limiter.Allow("a", 0));
  EXPECT_TRUE(limiter.Allow("a", 0));
  EXPECT_FALSE(limiter.Allow("a", 0));
  EXPECT_TRUE(limiter.Allow("b", 0));
  EXPECT_FALSE(limiter.Allow("a", 50));  // half a request refilled
  EXPECT_TRUE(limiter.Allow("a", 100));
  EXPECT_FALSE(limiter.Allow("a", 100));
  EXPECT_TRUE(limiter.Allow("a", 10'000));  // never more than the burst
  EXPECT_TRUE(limiter.Allow("a", 10'000));
  EXPECT_TRUE(limiter.Allow("a", 10'000));
  EXPECT_FALSE(limiter.Allow("a", 10'000));
}

TEST(Png, DecodesToThePixelsGiven) {
  std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7};
  const std::string png = EncodePng(2, 2, rgb);
  ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  // IDAT: inflate and compare with the filter-prefixed rows.
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  const auto* p = reinterpret_cast<const unsigned char*>(png.data());
  // A chunk's length is the four big-endian bytes before its type.
  const uint32_t length = (uint32_t(p[idat - 4]) << 24) | (uint32_t(p[idat - 3]) << 16) |
                          (uint32_t(p[idat - 2]) << 8) | p[idat - 1];
  // Two rows of one filter byte and six colour bytes make 14.
  std::vector<uint8_t> raw(14);
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, p + idat + 4, length), Z_OK);
  EXPECT_EQ(raw, (std::vector<uint8_t>{0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 9, 8, 7}));
  // Every chunk's CRC covers its type and data.
  const uint32_t crc = crc32(0, p + idat, length + 4);
  const unsigned char* stored = p + idat + 4 + length;
  EXPECT_EQ(crc, (uint32_t(stored[0]) << 24) | (uint32_t(stored[1]) << 16) |
                     (uint32_t(stored[2]) << 8) | stored[3]);
  // 3 by 2 pixels need 18 bytes and rgb holds 12.
  EXPECT_THROW(EncodePng(3, 2, rgb), std::invalid_argument);
  EXPECT_NE(AvatarPng("player 1", 64, 64), AvatarPng("player 2", 64, 64));
  EXPECT_EQ(AvatarPng("player 1", 64, 64), AvatarPng("player 1", 64, 64));
}

}  // namespace
}  // namespace tb::server
