/*
 * Checks the day-count calendar type: day zero is 30 December 1899, time of day is a fraction of a
 * day, invalid parts are refused with one fixed message, and differences come out in fractional
 * days.
 */
#include "system/DateTime.h"

#include <gtest/gtest.h>

#include "system/Errors.h"

namespace zv {
namespace {

TEST(DateTime, ZeroIsTheOrigin) {
  const DateTime::Parts p = DateTime().Decode();
  EXPECT_EQ(p.year, 1899);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.day, 30);
  EXPECT_EQ(p.hour, 0);
  EXPECT_TRUE(DateTime::Encode(1899, 12, 30).IsZero());
}

TEST(DateTime, EncodeDecodeRoundTrips) {
  const DateTime::Parts cases[] = {
      {1980, 1, 1, 0, 0, 0, 0},      {2000, 2, 29, 23, 59, 59, 999}, {2107, 12, 31, 12, 0, 0, 0},
      {1975, 6, 15, 8, 30, 0, 0},    {1800, 1, 1, 6, 0, 0, 0},       {2024, 3, 10, 14, 7, 58, 0},
  };
  for (const auto& c : cases) {
    const DateTime::Parts back = DateTime::Encode(c).Decode();
    EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second, back.msec),
              std::tie(c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec));
  }
}

TEST(DateTime, KnownDayCounts) {
  // 1900-01-01 is two days after the origin of 1899-12-30, and noon adds half a day, so 2000-01-01
  // 12:00 is 36526.5.
  EXPECT_DOUBLE_EQ(DateTime::Encode(1900, 1, 1).Days(), 2.0);
  EXPECT_DOUBLE_EQ(DateTime::Encode(2000, 1, 1, 12).Days(), 36526.5);
  EXPECT_EQ(DateTime::FromDays(36526.5), DateTime::Encode(2000, 1, 1, 12));
}

TEST(DateTime, InvalidPartsAreRefusedWithTheDateEncodeText) {
  // Each entry breaks one rule: 29 February in a non-leap year, month 13, day 32, hour 24, minute
  // 60, and year 0.
  const DateTime::Parts bad[] = {{2023, 2, 29, 0, 0, 0, 0}, {2024, 13, 1, 0, 0, 0, 0},
                                 {2024, 1, 32, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0},
                                 {2024, 1, 1, 0, 60, 0, 0}, {0, 1, 1, 0, 0, 0, 0}};
  for (const auto& p : bad) {
    try {
      DateTime::Encode(p);
      ADD_FAILURE() << "accepted " << p.year << "-" << p.month << "-" << p.day;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Invalid argument to date encode");
    }
  }
}

TEST(DateTime, MinuteTimeDropsSecondsAndMilliseconds) {
  EXPECT_EQ(DateTime::Encode(2022, 5, 3, 10, 15, 37, 450).MinuteTime(), DateTime::Encode(2022, 5, 3, 10, 15));
  EXPECT_EQ(DateTime::Encode(2022, 5, 3, 23, 59, 59, 999).MinuteTime(), DateTime::Encode(2022, 5, 3, 23, 59));
  // A date before the origin has a negative day count, and truncation to the minute must still
  // land on the same minute there.
  EXPECT_EQ(DateTime::Encode(1850, 5, 3, 10, 15, 37).MinuteTime(), DateTime::Encode(1850, 5, 3, 10, 15));
}

TEST(DateTime, DifferencesAreInDaysWithTheFraction) {
  const DateTime a = DateTime::Encode(2022, 3, 1, 0, 0);
  // The first argument minus the second: from March 1 00:00 to March 2 12:00 is 1.5 days, and -1.5
  // when swapped.
  EXPECT_DOUBLE_EQ(DaysBetween(DateTime::Encode(2022, 3, 2, 12, 0), a), 1.5);
  EXPECT_DOUBLE_EQ(DaysBetween(a, DateTime::Encode(2022, 3, 2, 12, 0)), -1.5);
}

}  // namespace
}  // namespace zv
