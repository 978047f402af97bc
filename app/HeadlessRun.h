#pragma once

#include <cstdio>

#include "app/ProgramParts.h"

namespace zv {

// The runs without a window, for a fleet's timers and scripts. Both answer
// by their exit status:
//   0  every entry's local copy is current;
//   1  some entries are due (their names on `err`, or on `out` for the
//      dry run, one a line);
//   2  the run could not be made (settings refused, no connection, the
//      check failed): the message, as the error box shows it, on `err`.
enum ExitStatus { kCurrent = 0, kDue = 1, kCouldNotRun = 2 };

// --unattended: the check, then the download, with the window's log lines
// on `out` as they come; recorded in the run log like the window's own
// unattended run. No waits; the marker file is not looked at.
int RunUnattended(ProgramParts& parts, std::FILE* out, std::FILE* err);

// --check: compares as the check does and prints the name of every due
// entry; writes no flag and nothing to the disk.
int RunCheck(ProgramParts& parts, std::FILE* out, std::FILE* err);

}  // namespace zv
