/*
 * Converts instants between tick counts, calendar fields, the packed 64-bit form and ISO text.
 * Calendar work goes through day numbers relative to 1970, shifted by kDaysTo1970 to or from the
 * tick origin. Text parsing checks only the layout and leaves field ranges to FromCivil. The kind
 * is carried along as a label and never shifts the ticks, except that Now adds the local offset
 * before labelling its result.
 */
#include "catalogue/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tb {
namespace {

constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;
constexpr int64_t kDaysTo1970 = DateTime::UnixEpochTicks / DateTime::TicksPerDay;  // 719162

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so a leap day falls at the end of the year; January and February
  // belong to the previous one.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the shifted year is 1969: era 4, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year, month, day;
};

constexpr Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The divisions take out leap days before dividing by 365. On the last day of an era, 146096,
  // the final term matters: 146000 / 365 would give year 400, 145999 / 365 gives 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  return {y + (m <= 2 ? 1 : 0), m, d};
}

constexpr bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int DaysInMonth(int64_t y, int64_t m) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, as it indexes the table.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

int64_t UnixTicksNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

}  // namespace

std::string_view ToString(DateTimeKind kind) {
  switch (kind) {
    case DateTimeKind::Unspecified:
      return "Unspecified";
    case DateTimeKind::Utc:
      return "Utc";
    case DateTimeKind::Local:
      return "Local";
  }
  return "";
}

std::optional<DateTimeKind> DateTimeKindFromString(std::string_view text) {
  if (text == "Unspecified") return DateTimeKind::Unspecified;
  if (text == "Utc") return DateTimeKind::Utc;
  if (text == "Local") return DateTimeKind::Local;
  return std::nullopt;
}

DateTime DateTime::UtcNow() { return DateTime(UnixEpochTicks + UnixTicksNow(), DateTimeKind::Utc); }

DateTime DateTime::Now() {
  const int64_t unix_ticks = UnixTicksNow();
  const std::time_t seconds = static_cast<std::time_t>(unix_ticks / TicksPerSecond);
  std::tm local{};
  long offset = 0;
  // tm_gmtoff is seconds east of UTC, so UTC+2 adds 7200. If the conversion fails the offset stays
  // 0 and the result carries UTC digits.
  if (localtime_r(&seconds, &local) != nullptr) offset = local.tm_gmtoff;
  return DateTime(UnixEpochTicks + unix_ticks + int64_t{offset} * TicksPerSecond,
                  DateTimeKind::Local);
}

std::optional<DateTime> DateTime::FromCivil(int year, int month, int day, int hour, int minute,
                                            int second, int64_t fraction, DateTimeKind kind) {
  // The month is tested before DaysInMonth uses it as an index. Second 60 is refused, so leap
  // seconds have no representation.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || fraction < 0 || fraction >= TicksPerSecond) {
    return std::nullopt;
  }
  const int64_t days = DaysFromCivil(year, month, day) + kDaysTo1970;
  const int64_t ticks = days * TicksPerDay +
                        (int64_t{hour} * 3600 + minute * 60 + second) * TicksPerSecond + fraction;
  return DateTime(ticks, kind);
}

std::optional<DateTime> DateTime::FromBinary(uint64_t raw) {
  const uint64_t ticks = raw & kTicksMask;
  // Refused here because the constructor would otherwise clamp an oversized count to the last
  // instant.
  if (ticks > static_cast<uint64_t>(MaxTicks)) return std::nullopt;
  const uint64_t kind_bits = raw >> 62;
  const DateTimeKind kind = kind_bits == 0   ? DateTimeKind::Unspecified
                            : kind_bits == 1 ? DateTimeKind::Utc
                                             : DateTimeKind::Local;
  return DateTime(static_cast<int64_t>(ticks), kind);
}

uint64_t DateTime::ToBinary() const {
  // MaxTicks is below 2^62, so the ticks never reach the kind bits.
  return static_cast<uint64_t>(ticks_) | (static_cast<uint64_t>(kind_) << 62);
}

std::string DateTime::ToIsoString() const {
  const int64_t days = ticks_ / TicksPerDay;
  int64_t rest = ticks_ % TicksPerDay;
  const Civil c = CivilFromDays(days - kDaysTo1970);
  // Taken before the next step reduces rest to whole seconds.
  const int64_t fraction = rest % TicksPerSecond;
  rest /= TicksPerSecond;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07d", static_cast<int>(c.year),
                static_cast<int>(c.month), static_cast<int>(c.day), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60),
                static_cast<int>(fraction));
  return buf;
}

std::optional<DateTime> DateTime::FromIsoString(std::string_view text, DateTimeKind kind) {
  // YYYY-MM-DDTHH:MM:SS[.f{1,7}]
  auto digits = [&](size_t pos, size_t count) -> std::optional<int> {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  // The length test comes first so that the fixed positions can be indexed.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2), hour = digits(11, 2),
             minute = digits(14, 2), second = digits(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  int64_t fraction = 0;
  if (text.size() > 19) {
    // A lone trailing point gives a count of 0 and is refused.
    const size_t count = text.size() - 20;
    if (text[19] != '.' || count < 1 || count > 7) return std::nullopt;
    const auto f = digits(20, count);
    if (!f) return std::nullopt;
    fraction = *f;
    // Scales to ticks: ".5" is read as 5 and becomes 5000000.
    for (size_t i = count; i < 7; ++i) fraction *= 10;
  }
  return FromCivil(*year, *month, *day, *hour, *minute, *second, fraction, kind);
}

double DateTime::SecondsSince(const DateTime& earlier) const {
  // Subtracting as integers first keeps small gaps exact; the result is negative when `earlier` is
  // the later instant.
  return static_cast<double>(ticks_ - earlier.ticks_) / static_cast<double>(TicksPerSecond);
}

DateTime DateTime::AddSeconds(double seconds) const {
  // Whole ticks of the step, added in integers so that no precision of the instant is lost.
  const double step = seconds * static_cast<double>(TicksPerSecond);
  // The negated comparison also catches NaN, which yields tick 0.
  if (!(step > -static_cast<double>(MaxTicks))) return DateTime(0, kind_);
  if (!(step < static_cast<double>(MaxTicks))) return DateTime(MaxTicks, kind_);
  // Both terms are at most MaxTicks in size, so the sum fits in 64 bits before clamping.
  return DateTime(ticks_ + std::llround(step), kind_);  // the constructor clamps
}

}  // namespace tb
