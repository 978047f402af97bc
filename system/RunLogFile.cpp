/*
 * Appends lines to a log file that is opened on first use. Once the file reaches the size limit,
 * it is renamed to the path plus ".1", replacing any earlier one, and a new file is started, so at
 * most one older file is kept.
 */
#include "system/RunLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zv {

RunLogFile::RunLogFile(std::string path, std::uint64_t limit) : path_(std::move(path)), limit_(limit) {}

RunLogFile::~RunLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RunLogFile::OpenForAppending(std::string& error) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot make " + folder.string() + ": " + ec.message();
    return false;
  }
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error = "cannot open " + path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool RunLogFile::Append(const std::string& line, std::string& error) {
  if (fd_ < 0 && !OpenForAppending(error)) return false;
  struct stat st;
  // The size is checked before each line, so a file may pass the limit by one line: with a limit
  // of 1000 and a size of 990, a 50-byte line leaves 1040 and the next Append rotates.
  if (::fstat(fd_, &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= limit_) {
    // Another run may have moved it already: only a file that is still the
    // one at the path is moved.
    struct stat named;
    if (::stat(path_.c_str(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev &&
        ::rename(path_.c_str(), (path_ + ".1").c_str()) != 0) {
      error = "cannot move " + path_ + " aside: " + std::strerror(errno);
      return false;
    }
    ::close(fd_);
    fd_ = -1;
    if (!OpenForAppending(error)) return false;
  }
  const std::string text = line + "\n";
  const char* p = text.data();
  size_t left = text.size();
  // write may take only part of the text or be interrupted, so the loop carries on from where it
  // stopped.
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot write " + path_ + ": " + std::strerror(errno);
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace zv
