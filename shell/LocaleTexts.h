#pragma once

#include <QString>

#include "system/DateTime.h"

// Dates and times written the way the system's locale writes them.
namespace zv {

// The locale's short date form ("dd/MM/yyyy" in pt_BR).
QString ShortDateText(DateTime t);
// The locale's long time form without any zone: hours, minutes, seconds
// ("14:32:00" where the clock has 24 hours).
QString LongTimeText(DateTime t);
// Short date and long time with a blank between; the time is left out at
// midnight exactly.
QString DateTimeText(DateTime t);
// The separators of the locale's dates and times ("/" and ":" in pt_BR).
QString DateSeparator();
QString TimeSeparator();

}  // namespace zv
