#pragma once

// The panes and pump of tests/support, and a host whose clock stands still.

#include <utility>

#include "support/MemoryPanes.h"
#include "system/PosixEnv.h"
#include "tests/cleaning/Printers.h"

namespace zv::test {

class FixedClockEnv : public PosixEnv {
 public:
  FixedClockEnv(DriveMap drives, DateTime now) : PosixEnv(std::move(drives)), now(now) {}
  DateTime Now() override { return now; }

  DateTime now;
};

}  // namespace zv::test
