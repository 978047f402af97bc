#pragma once

#include <cstdint>
#include <string>

namespace zv {

// A log file of the host that lines are appended to, one write a line.
// When the file has passed its limit it is moved to "<path>.1" (the one old
// file kept) and a new one begun. Nothing here throws: a failure is
// answered with its reason, for the caller to mention.
class RunLogFile {
 public:
  static constexpr std::uint64_t kDefaultLimit = 1 << 20;

  explicit RunLogFile(std::string path, std::uint64_t limit = kDefaultLimit);
  ~RunLogFile();
  RunLogFile(const RunLogFile&) = delete;
  RunLogFile& operator=(const RunLogFile&) = delete;

  const std::string& path() const { return path_; }
  // Appends the line and a line break; false, with the reason in `error`,
  // when it cannot. The folder is made when missing.
  bool Append(const std::string& line, std::string& error);

 private:
  bool OpenForAppending(std::string& error);

  std::string path_;
  std::uint64_t limit_;
  int fd_ = -1;
};

}  // namespace zv
