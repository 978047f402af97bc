/*
 * Builds the texts of the program's errors: I/O codes mapped to fixed messages, and the
 * open-failure message from a path and a reason.
 */
#include "system/Errors.h"

namespace zv {
namespace {

std::string TrimReason(std::string reason) {
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
  return reason;
}

}  // namespace

std::string InOutError::TextFor(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    // E.g. code 13 gives "I/O error 13".
    default: return "I/O error " + std::to_string(code);
  }
}

InOutError::InOutError(int code) : Error(TextFor(code)), code_(code) {}

FileOpenError::FileOpenError(const std::string& path, const std::string& reason)
    : Error("Cannot open file \"" + path + "\". " + TrimReason(reason)) {}

}  // namespace zv
