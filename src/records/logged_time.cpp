/*
 * Converts between the log's UTC time text and seconds since 1970, and formats such seconds for
 * display. ParseLoggedTime checks the fixed shape first, then reads the numbers by position with
 * Digits, and lets the calendar types judge the date. LocalTimeText goes the other way, with the
 * offset from UTC supplied by its caller. The two share only the length of a day, and keep no
 * state.
 */
#include "records/logged_time.h"

#include <chrono>
#include <cstdio>

namespace sorvel::platform {
namespace {

constexpr std::int64_t kDaySeconds = 86'400;

// The number of `digits` decimal digits at `at`, or nothing.
std::optional<int> Digits(std::u16string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  int n = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    n = n * 10 + (text[i] - u'0');
  }
  return n;
}

}  // namespace

std::optional<std::int64_t> ParseLoggedTime(std::u16string_view text) {
  // YYYY-MM-DDTHH:MM:SS, then an optional fraction, then Z and nothing after it.
  constexpr std::u16string_view kShape = u"0000-00-00T00:00:00";
  // The one extra character leaves room for the Z, and makes reading text[at] after the shape
  // valid.
  if (text.size() < kShape.size() + 1) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] != u'0' && text[i] != kShape[i]) return std::nullopt;
  }
  const auto year = Digits(text, 0, 4);
  const auto month = Digits(text, 5, 2);
  const auto day = Digits(text, 8, 2);
  const auto hour = Digits(text, 11, 2);
  const auto minute = Digits(text, 14, 2);
  const auto second = Digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  std::size_t at = kShape.size();
  if (text[at] == u'.') {
    const std::size_t first = ++at;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') ++at;
    // A point needs at least one digit after it. The digits are then dropped, so 08:30:00.999Z
    // gives the same second as 08:30:00Z.
    if (at == first) return std::nullopt;
  }
  if (at + 1 != text.size() || text[at] != u'Z') return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // Digits admits any two-digit number, so 2026-02-30 is caught here, as is a leap second written
  // as 60.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  // 1970-01-02T00:00:01Z is day 1, which gives 86,400 + 1 = 86,401.
  return days * kDaySeconds + *hour * 3600 + *minute * 60 + *second;
}

std::u16string LocalTimeText(std::int64_t utc_seconds, std::int64_t offset_seconds) {
  const std::int64_t local = utc_seconds + offset_seconds;
  // Floored, so that a moment before 1970 falls on its own day.
  std::int64_t days = local / kDaySeconds;
  // Division truncates toward zero: for local = -1 it gives day 0, corrected here to -1, and
  // in_day becomes 86,399, shown as 1969/12/31 23:59:59.
  if (local % kDaySeconds < 0) --days;
  const std::int64_t in_day = local - days * kDaySeconds;
  const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
  char text[40];
  std::snprintf(text, sizeof text, "%04d/%02u/%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(in_day / 3600), static_cast<int>(in_day / 60 % 60), static_cast<int>(in_day % 60));
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace sorvel::platform
