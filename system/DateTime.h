#pragma once

#include <compare>
#include <cstdint>

namespace zv {

// A local wall-clock date and time without zone, to the millisecond, counted
// from 30 December 1899 00:00 (the zero date-time). Kept as whole
// milliseconds so that equal times compare equal.
class DateTime {
 public:
  struct Parts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
  };

  constexpr DateTime() = default;

  static constexpr DateTime FromMilliseconds(std::int64_t ms) { return DateTime(ms); }
  static DateTime FromDays(double days);
  // Throws DateEncodeError ("Invalid argument to date encode") for a date or
  // time that does not exist.
  static DateTime Encode(const Parts& p);
  static DateTime Encode(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int msec = 0);
  static bool IsValid(const Parts& p);

  Parts Decode() const;
  std::int64_t Milliseconds() const { return ms_; }
  double Days() const;
  bool IsZero() const { return ms_ == 0; }

  // The start of the minute in which this time lies.
  DateTime MinuteTime() const;

  friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;

 private:
  constexpr explicit DateTime(std::int64_t ms) : ms_(ms) {}
  std::int64_t ms_ = 0;
};

// later - earlier in days of 24 hours, with the fraction.
double DaysBetween(DateTime later, DateTime earlier);

}  // namespace zv
