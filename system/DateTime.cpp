/*
 * Converts between the millisecond count since 30 December 1899 and calendar parts by going
 * through days since 1970-01-01: the civil-date algorithms work on that day count, and kOriginDays
 * shifts between the two origins. Encode validates the parts, turns the date into days and adds
 * the time of day; Decode splits with floor division, so times before the origin still yield a
 * time of day from 00:00:00.000 to 23:59:59.999.
 */
#include "system/DateTime.h"

#include <cmath>

#include "system/Errors.h"

namespace zv {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the previous year, so the leap day falls at the end of
  // the shifted year and each 400-year era holds 146097 days.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Equals -25569: the origin lies 25569 days before 1970-01-01.
constexpr std::int64_t kOriginDays = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division truncates toward zero; this rounds down instead, e.g. -7 / 2 gives -4, not -3.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

DateTime DateTime::FromDays(double days) {
  // Rounded to the nearest millisecond, e.g. 0.5 gives 43,200,000, noon of the zero date.
  return DateTime(static_cast<std::int64_t>(std::llround(days * kMsPerDay)));
}

bool DateTime::IsValid(const Parts& p) {
  return p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
         p.day <= DaysInMonth(p.year, p.month) && p.hour >= 0 && p.hour < 24 &&
         p.minute >= 0 && p.minute < 60 && p.second >= 0 && p.second < 60 && p.msec >= 0 &&
         p.msec < 1000;
}

DateTime DateTime::Encode(const Parts& p) {
  if (!IsValid(p)) throw DateEncodeError();
  const std::int64_t days =
      DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
      kOriginDays;
  const std::int64_t ms =
      ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.msec;
  // For example Encode(1900, 1, 1, 12) is 2 days after the origin: 2 * 86,400,000 + 43,200,000.
  return DateTime(days * kMsPerDay + ms);
}

DateTime DateTime::Encode(int year, int month, int day, int hour, int minute, int second,
                          int msec) {
  return Encode(Parts{year, month, day, hour, minute, second, msec});
}

DateTime::Parts DateTime::Decode() const {
  const std::int64_t day = FloorDiv(ms_, kMsPerDay);
  std::int64_t rest = ms_ - day * kMsPerDay;
  Parts p;
  // With ms_ = -1 the day is -1 and the rest 86,399,999, decoding to 29 December 1899
  // 23:59:59.999.
  CivilFromDays(day + kOriginDays, p.year, p.month, p.day);
  p.msec = static_cast<int>(rest % 1000);
  rest /= 1000;
  p.second = static_cast<int>(rest % 60);
  rest /= 60;
  p.minute = static_cast<int>(rest % 60);
  p.hour = static_cast<int>(rest / 60);
  return p;
}

double DateTime::Days() const { return static_cast<double>(ms_) / kMsPerDay; }

DateTime DateTime::MinuteTime() const {
  return DateTime(FloorDiv(ms_, 60'000) * 60'000);
}

double DaysBetween(DateTime later, DateTime earlier) {
  return static_cast<double>(later.Milliseconds() - earlier.Milliseconds()) / kMsPerDay;
}

}  // namespace zv
