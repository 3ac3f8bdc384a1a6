#pragma once
// DateTime: a calendar instant as the save files store it: a count of 100 ns ticks since
// 0001-01-01 00:00:00 plus a kind (unspecified, UTC or local wall-clock time). The stored form
// packs the ticks into the low 62 bits of a 64-bit word and the kind into the top 2 bits.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

// "Unspecified", "Utc" or "Local".
std::string_view ToString(DateTimeKind kind);
std::optional<DateTimeKind> DateTimeKindFromString(std::string_view text);

class DateTime {
 public:
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerDay = TicksPerSecond * 86'400;
  // 9999-12-31 23:59:59.9999999, the last representable instant.
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
  // Ticks from 0001-01-01 to the Unix epoch 1970-01-01.
  static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

  // The minimum date, 0001-01-01 00:00:00, kind unspecified.
  constexpr DateTime() = default;
  // `ticks` is clamped to 0..MaxTicks.
  constexpr DateTime(int64_t ticks, DateTimeKind kind)
      : ticks_(ticks < 0 ? 0 : (ticks > MaxTicks ? MaxTicks : ticks)), kind_(kind) {}

  static constexpr DateTime MinValue() { return DateTime(); }
  // The current local wall-clock time, kind Local.
  static DateTime Now();
  // The current time in UTC, kind Utc.
  static DateTime UtcNow();
  // A calendar date and time; nothing when a field is out of range. `fraction` is in ticks
  // (0..9999999).
  static std::optional<DateTime> FromCivil(int year, int month, int day, int hour, int minute,
                                           int second, int64_t fraction, DateTimeKind kind);

  // The 64-bit stored form. A top-bit pattern of 3 (a local time in an ambiguous daylight-saving
  // hour) reads as Local; tick counts past MaxTicks give nothing.
  static std::optional<DateTime> FromBinary(uint64_t raw);
  uint64_t ToBinary() const;

  constexpr int64_t Ticks() const { return ticks_; }
  constexpr DateTimeKind Kind() const { return kind_; }

  // "YYYY-MM-DDTHH:MM:SS.fffffff" (always seven fraction digits, no zone).
  std::string ToIsoString() const;
  // Reads the form ToIsoString writes; the fraction may have 0 to 7 digits.
  static std::optional<DateTime> FromIsoString(std::string_view text, DateTimeKind kind);

  // Seconds from `earlier` to this instant, ignoring kinds.
  double SecondsSince(const DateTime& earlier) const;
  // This instant moved by `seconds` (clamped to the representable range), same kind.
  DateTime AddSeconds(double seconds) const;

  friend constexpr bool operator==(const DateTime&, const DateTime&) = default;

 private:
  int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace tb
