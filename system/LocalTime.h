#pragma once

#include <ctime>
#include <optional>

#include "system/DateTime.h"

namespace zv {

// File times cross between the host's stored time (seconds since the epoch,
// UTC) and local time with the offset in force now, not the one of the
// file's own date, as Windows converts them.
long UtcOffsetNow();
DateTime LocalFromUtc(std::time_t utc, long nanoseconds, long offset);
// The time in the MS-DOS form: two-second steps, years 1980 to 2107 only.
std::optional<DateTime> DosTimeFromUtc(std::time_t utc, long offset);
std::optional<std::time_t> UtcFromDosTime(DateTime local, long offset);

}  // namespace zv
