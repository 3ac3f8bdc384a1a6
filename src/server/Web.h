#pragma once
// Web: the text handling of requests and pages — form bodies, HTML escaping, cookies, checks
// of outside text.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tb::server {

// Decodes %XX escapes and, when `plusIsSpace`, '+' as a space. Nothing for a broken escape.
std::optional<std::string> UrlDecode(std::string_view text, bool plusIsSpace);
std::string UrlEncode(std::string_view text);
// An application/x-www-form-urlencoded body, whatever the request's content type says. The
// first of repeated names wins. Nothing when the body is malformed.
std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body);
// Escapes & < > " ' for text and attribute values.
std::string HtmlEscape(std::string_view text);
bool IsValidUtf8(std::string_view text);
// Valid UTF-8 without control characters.
bool IsPrintableText(std::string_view text);
// A decimal id of 1 to 18 digits (fits a signed 64-bit value), or nothing.
std::optional<int64_t> ParseId(std::string_view text);
// A cookie's value from a Cookie header.
std::optional<std::string> CookieValue(std::string_view header, std::string_view name);
// 64 lowercase hex characters: the form of every token and session the server hands out.
bool IsTokenShaped(std::string_view text);
// "2026-12-24T03:40:00+0000" for Unix milliseconds, as the social network writes times.
std::string GraphTime(int64_t unixMs);
// "2026-12-24T03:40:00Z".
std::string IsoUtc(int64_t unixMs);

}  // namespace tb::server
