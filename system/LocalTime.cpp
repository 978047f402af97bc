/*
 * Converts host UTC seconds to local DateTime values and back with the current UTC offset.
 * DateTime counts milliseconds from 1899-12-30, and the MS-DOS conversions also apply the
 * two-second and 1980 to 2107 rules.
 */
#include "system/LocalTime.h"

namespace zv {
namespace {

constexpr std::int64_t kUnixEpochMs = 25569LL * 86'400'000;  // 1970-01-01 from 1899-12-30

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Rounds toward negative infinity: -1500 / 1000 gives -1 in C++, corrected here to -2.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

long UtcOffsetNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  return tm.tm_gmtoff;
}

DateTime LocalFromUtc(std::time_t utc, long nanoseconds, long offset) {
  return DateTime::FromMilliseconds((static_cast<std::int64_t>(utc) + offset) * 1000 +
                                    nanoseconds / 1'000'000 + kUnixEpochMs);
}

std::optional<DateTime> DosTimeFromUtc(std::time_t utc, long offset) {
  const DateTime local = LocalFromUtc(utc, 0, offset);
  DateTime::Parts p = local.Decode();
  if (p.year < 1980 || p.year > 2107) return std::nullopt;
  // An odd second is dropped, so 12:00:37.250 becomes 12:00:36.000.
  p.second -= p.second % 2;
  p.msec = 0;
  return DateTime::Encode(p);
}

std::optional<std::time_t> UtcFromDosTime(DateTime local, long offset) {
  const DateTime::Parts p = local.Decode();
  if (p.year < 1980 || p.year > 2107) return std::nullopt;
  const std::int64_t wholeSeconds = FloorDiv(local.Milliseconds() - kUnixEpochMs, 1000);
  // A local time on an odd second moves back one second, as in DosTimeFromUtc, before the offset
  // is taken off to give UTC.
  const std::int64_t even = wholeSeconds - (p.second % 2);
  return static_cast<std::time_t>(even - offset);
}

}  // namespace zv
