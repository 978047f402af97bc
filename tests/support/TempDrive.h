#pragma once

// A throwaway folder that stands for drive c: (and others on demand), with
// helpers to lay out files with given times, sizes and attributes.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "system/DateTime.h"
#include "system/DriveMap.h"

namespace zv::test {

namespace fs = std::filesystem;

// Fixes the process's time zone for the life of the guard.
class TimeZoneGuard {
 public:
  explicit TimeZoneGuard(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~TimeZoneGuard() {
    if (hadOld_) ::setenv("TZ", old_.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

// Seconds since the epoch of a local wall-clock time, with the offset in
// force now (the way the program converts file times).
inline time_t UtcOfLocal(const DateTime& local) {
  time_t now = ::time(nullptr);
  struct tm tm{};
  ::localtime_r(&now, &tm);
  const long long unixMs = local.Milliseconds() - 25569LL * 86'400'000;
  long long secs = unixMs / 1000;
  if (unixMs % 1000 < 0) --secs;
  return static_cast<time_t>(secs - tm.tm_gmtoff);
}

inline void SetMtime(const fs::path& p, const DateTime& local) {
  const long long ms = local.Milliseconds() - 25569LL * 86'400'000;
  const long long nsec = ((ms % 1000) + 1000) % 1000 * 1'000'000;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = UtcOfLocal(local);
  times[1].tv_nsec = static_cast<long>(nsec);
  if (::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("utimensat failed for " + p.string());
  }
}

class TempDrive {
 public:
  TempDrive() {
    std::string tmpl = (fs::temp_directory_path() / "zvdrive-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    fs::create_directories(root_ / "c");
    map_.drives['c'] = (root_ / "c").string();
  }
  ~TempDrive() {
    std::error_code ec;
    // Read-only files and folders must be writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(root_, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    }
    fs::remove_all(root_, ec);
  }
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const DriveMap& map() const { return map_; }
  const fs::path& root() const { return root_; }

  // Adds a drive letter backed by a new folder.
  fs::path AddDrive(char letter) {
    fs::path p = root_ / std::string(1, letter);
    fs::create_directories(p);
    map_.drives[letter] = p.string();
    return p;
  }

  // Host path of a path relative to drive c:, with "/" separators.
  fs::path C(const std::string& rel = "") const { return root_ / "c" / rel; }

  fs::path Folder(const fs::path& p) const {
    fs::create_directories(p);
    return p;
  }

  fs::path File(const fs::path& p, const std::string& content = "") const {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
    return p;
  }

  fs::path File(const fs::path& p, const std::string& content, const DateTime& mtime) const {
    File(p, content);
    SetMtime(p, mtime);
    return p;
  }

  static void MakeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path root_;
  DriveMap map_;
};

}  // namespace zv::test
