#include "system/PosixEnv.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "system/Errors.h"
#include "system/LocalTime.h"
#include "system/Texts.h"

namespace zv {
namespace {

std::string Reason(int err) {
  if (err == EWOULDBLOCK) {
    return "The process cannot access the file because it is being used by another process";
  }
  return std::strerror(err);
}

// Closes a descriptor on every path out of a scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool ReadOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The metadata of what the path (relative to the folder `at`) names as a
// file: the regular file a link leads to, or the link itself when it leads
// to no regular file (a link is never a folder). A named pipe, socket or
// device is no file.
bool StatAsFile(const std::string& path, struct stat& st, int at = AT_FDCWD) {
  if (::fstatat(at, path.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) return true;
  return ::fstatat(at, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Names of the folder's entries that another entry shares but for A-Z case.
std::set<std::string> CaseTwins(const std::vector<std::string>& names) {
  std::map<std::string, int> seen;
  for (const std::string& name : names) ++seen[LowerAZ(name)];
  std::set<std::string> twins;
  for (const std::string& name : names) {
    if (seen[LowerAZ(name)] > 1) twins.insert(name);
  }
  return twins;
}

// Every name in the folder but "." and ".."; false when it cannot be read.
// The folder stays open in `kept`, when given, for look-ups relative to it.
bool EntryNames(const std::string& host, std::vector<std::string>& names, int& err, Fd* kept = nullptr) {
  Fd folder(::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int copy = folder.ok() ? ::dup(folder.get()) : -1;
  DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
  if (dir == nullptr) {
    err = errno;
    if (copy >= 0) ::close(copy);
    return false;
  }
  while (const dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  if (kept != nullptr) *kept = std::move(folder);
  return true;
}

// The temporary files of ReplaceFile: ".<name>.<8 of a-z 0-9>.part".
constexpr std::string_view kPartSuffix = ".part";
constexpr size_t kRandomLength = 8;

bool IsReplacementTemporary(const std::string& name) {
  const size_t minimum = 1 + 1 + 1 + kRandomLength + kPartSuffix.size();
  if (name.size() < minimum || name[0] != '.' || !name.ends_with(kPartSuffix)) return false;
  const size_t random = name.size() - kPartSuffix.size() - kRandomLength;
  if (name[random - 1] != '.') return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(random),
                     name.end() - static_cast<std::ptrdiff_t>(kPartSuffix.size()),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// A size as the catalog keeps it: the low 32 bits, as a signed value.
std::int32_t LowWord(std::int64_t size) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(size)));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool IsLinkToNonFile(const std::string& host) {
  struct stat lst, st;
  return ::lstat(host.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) &&
         !(::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode));
}

int InOutCode(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return 2;
    case ENAMETOOLONG:
    case EINVAL: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM: return 5;
    default: return err;
  }
}

// Opens an existing file for reading allowing no other open of it.
Fd OpenExclusive(const std::string& path, const std::string& host) {
  if (host.empty()) throw FileOpenError(path, std::strerror(ENOENT));
  // Not blocking: a named pipe must not hold the program.
  Fd fd(::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.ok()) throw FileOpenError(path, Reason(errno));
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) throw FileOpenError(path, Reason(errno));
  if (S_ISDIR(st.st_mode)) throw FileOpenError(path, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) throw FileOpenError(path, "Not a regular file");
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) throw FileOpenError(path, Reason(errno));
  return Fd(fd.release());
}

std::string Dirname(const std::string& host) {
  const size_t cut = host.find_last_of('/');
  return cut == 0 ? "/" : host.substr(0, cut);
}

std::string Basename(const std::string& host) { return host.substr(host.find_last_of('/') + 1); }

std::string RandomSuffix() {
  static std::mt19937_64 rng{std::random_device{}()};
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(kRandomLength, ' ');
  for (char& c : s) c = kChars[rng() % (sizeof kChars - 1)];
  return s;
}

}  // namespace

PosixEnv::PosixEnv(DriveMap drives) : drives_(std::move(drives)) {}

std::string PosixEnv::HostPath(const std::string& path) const {
  return ResolveWindowsPath(drives_, path).value_or(std::string());
}

bool PosixEnv::FileExists(const std::string& path) {
  const std::string host = HostPath(path);
  struct stat st;
  if (host.empty() || !StatAsFile(host, st)) return false;
  return DosTimeFromUtc(st.st_mtim.tv_sec, UtcOffsetNow()).has_value();
}

DateTime PosixEnv::FileTime(const std::string& path) {
  const std::string host = HostPath(path);
  struct stat st;
  if (host.empty() || !StatAsFile(host, st)) throw DateEncodeError();
  auto t = DosTimeFromUtc(st.st_mtim.tv_sec, UtcOffsetNow());
  if (!t) throw DateEncodeError();
  return *t;
}

bool PosixEnv::FolderExists(const std::string& path) {
  const std::string host = HostPath(path);
  struct stat st;
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int32_t PosixEnv::FileSize(const std::string& path) { return LowWord(FileLength(path)); }

std::int64_t PosixEnv::FileLength(const std::string& path) {
  const std::string host = HostPath(path);
  if (!host.empty() && IsLinkToNonFile(host)) {
    struct stat lst;
    ::lstat(host.c_str(), &lst);
    return lst.st_size;
  }
  Fd fd = OpenExclusive(path, host);
  const off_t size = ::lseek(fd.get(), 0, SEEK_END);
  if (size < 0) throw FileOpenError(path, Reason(errno));
  return size;
}

std::string PosixEnv::ReadFile(const std::string& path) {
  std::string content;
  ReadFileInPieces(path, [&](std::string_view piece) { content.append(piece); });
  return content;
}

void PosixEnv::ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& piece) {
  Fd fd = OpenExclusive(path, HostPath(path));
  std::vector<char> buf(1 << 20);
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error("Cannot read file \"" + path + "\". " + Reason(errno));
    }
    if (n == 0) break;
    piece(std::string_view(buf.data(), static_cast<size_t>(n)));
  }
}

void PosixEnv::SetFileTime(const std::string& path, DateTime t) {
  const std::string host = HostPath(path);
  if (host.empty()) return;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ReadOnly(st)) return;
  Fd fd(::open(host.c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd.ok() || ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) return;
  const auto utc = UtcFromDosTime(t, UtcOffsetNow());
  if (!utc) return;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {*utc, 0}};
  ::futimens(fd.get(), times);
}

namespace {

// The new content goes to an exclusively made temporary file beside the old
// one, which is renamed over it at the end; the old file, locked meanwhile so
// that a program that holds it open keeps it, stays whole until then.
class PosixReplacement : public Replacement {
 public:
  PosixReplacement(std::string path, std::string host) : path_(std::move(path)), host_(std::move(host)) {}
  ~PosixReplacement() override {
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  }

  void Begin() {
    bool replacing = false;
    struct stat st;
    if (::lstat(host_.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) throw FileOpenError(path_, std::strerror(EISDIR));
      if (S_ISREG(st.st_mode)) {
        if (ReadOnly(st)) throw FileOpenError(path_, std::strerror(EACCES));
        old_ = Fd(::open(host_.c_str(), O_RDONLY | O_CLOEXEC));
        if (!old_.ok() || ::flock(old_.get(), LOCK_EX | LOCK_NB) != 0) {
          throw FileOpenError(path_, Reason(errno));
        }
        replacing = true;
      }
    }
    dir_ = Dirname(host_);
    int err = 0;
    for (int attempt = 0; attempt < 16 && !out_.ok(); ++attempt) {
      temp_ = dir_ + "/." + Basename(host_) + "." + RandomSuffix() + std::string(kPartSuffix);
      out_ = Fd(::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (!out_.ok()) {
        err = errno;
        if (err != EEXIST) break;
        continue;
      }
      // Held for as long as it is written, so that a sweep for leftovers
      // (RemoveLeftoverReplacements) spares it; a sweep that took it in the
      // moment before the lock has removed it, and another name is tried.
      struct stat mine, named;
      if (::flock(out_.get(), LOCK_EX) != 0 || ::fstat(out_.get(), &mine) != 0 ||
          ::lstat(temp_.c_str(), &named) != 0 || !SameFile(mine, named)) {
        err = EEXIST;
        out_ = Fd();
      }
    }
    if (!out_.ok()) {
      temp_.clear();
      throw FileOpenError(path_, Reason(err));
    }
    if (replacing) {
      // The new file belongs to whoever owned the old one, where we may say so.
      if (::fchown(out_.get(), st.st_uid, st.st_gid) != 0 && errno != EPERM) Fail(errno);
      if (::fchmod(out_.get(), st.st_mode & 07777) != 0) Fail(errno);
    }
  }

  void Write(std::string_view piece) override {
    const char* p = piece.data();
    size_t left = piece.size();
    while (left > 0) {
      const ssize_t n = ::write(out_.get(), p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail(errno);
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
  }

  void Commit() override {
    if (::fsync(out_.get()) != 0) Fail(errno);
    // The lock lasts until the rename: a copy of the descriptor keeps it
    // past the close, whose error still counts.
    const Fd lockKeeper(::dup(out_.get()));
    if (::close(out_.release()) != 0) Fail(errno);
    if (::rename(temp_.c_str(), host_.c_str()) != 0) Fail(errno);
    committed_ = true;
    Fd dirFd(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.ok()) ::fsync(dirFd.get());
  }

 private:
  [[noreturn]] void Fail(int err) { throw Error("Cannot write file \"" + path_ + "\". " + Reason(err)); }

  std::string path_;
  std::string host_;
  std::string dir_;
  std::string temp_;
  Fd old_;
  Fd out_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<Replacement> PosixEnv::BeginReplace(const std::string& path) {
  const std::string host = HostPath(path);
  if (host.empty()) throw FileOpenError(path, std::strerror(ENOENT));
  auto replacement = std::make_unique<PosixReplacement>(path, host);
  replacement->Begin();
  return replacement;
}

bool PosixEnv::DeleteFile(const std::string& path) {
  const std::string host = HostPath(path);
  struct stat st;
  if (host.empty() || ::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  std::vector<std::string> siblings;
  int err = 0;
  if (!EntryNames(Dirname(host), siblings, err) || CaseTwins(siblings).contains(Basename(host))) return false;
  if (S_ISREG(st.st_mode)) {
    if (ReadOnly(st)) return false;
    Fd fd(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    return ::unlink(host.c_str()) == 0;
  }
  return ::unlink(host.c_str()) == 0;
}

std::vector<std::string> PosixEnv::ListFolder(const std::string& folder, const std::string& mask,
                                              std::vector<std::string>* ambiguous) {
  const std::string host = HostPath(folder);
  if (host.empty()) throw InOutError(2);
  std::vector<std::string> entries;
  int err = 0;
  if (!EntryNames(host, entries, err)) throw InOutError(InOutCode(err));
  const std::set<std::string> twins = CaseTwins(entries);
  std::vector<std::string> names;
  for (const std::string& name : entries) {
    if (name.empty() || name[0] == '.') continue;  // hidden
    // Names no Windows path can name, and links, which could lead out of
    // the folder, are no plain files of it.
    if (name.find('\\') != std::string::npos || !IsValidUtf8(name)) continue;
    struct stat st;
    if (::lstat((host + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!MatchesMask(name, mask)) continue;
    if (twins.contains(name)) {
      if (ambiguous != nullptr) ambiguous->push_back(name);
      continue;
    }
    names.push_back(name);
  }
  if (ambiguous != nullptr) {
    std::sort(ambiguous->begin(), ambiguous->end(),
              [](const std::string& a, const std::string& b) { return LessIgnoringCaseAZ(a, b); });
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return LessIgnoringCaseAZ(a, b); });
  return names;
}

namespace {

enum class Read { Done, Gone, NotPlain };

// FileTime and FileSize of a plain file of the open folder, with one open:
// the descriptor's metadata gives both, its lock the exclusive open.
Read PlainFileFacts(int at, const std::string& name, const std::string& path, long offset, FileFacts& facts) {
  Fd fd(::openat(at, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  struct stat st;
  if (!fd.ok()) {
    const int err = errno;
    if (err == ENOENT) return Read::Gone;
    if (err == ELOOP) return Read::NotPlain;  // became a link meanwhile
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Read::Gone;
    if (!S_ISREG(st.st_mode)) return Read::NotPlain;
    facts.time = DosTimeFromUtc(st.st_mtim.tv_sec, offset);
    facts.sizeError = std::make_exception_ptr(FileOpenError(path, Reason(err)));
    return Read::Done;
  }
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Read::NotPlain;
  facts.time = DosTimeFromUtc(st.st_mtim.tv_sec, offset);
  facts.size = LowWord(st.st_size);
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    facts.sizeError = std::make_exception_ptr(FileOpenError(path, Reason(errno)));
  }
  return Read::Done;
}

}  // namespace

std::vector<FolderEntry> PosixEnv::ReadFolder(const std::string& folder, bool withFacts) {
  std::vector<FolderEntry> entries;
  const std::string host = HostPath(folder);
  if (host.empty()) return entries;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), &::closedir);
  if (!dir) return entries;
  const int at = ::dirfd(dir.get());
  struct Listed {
    std::string name;
    unsigned char type;
  };
  std::vector<Listed> listed;
  std::unordered_map<std::string, int> byCase;  // names folded to lower case
  while (const dirent* e = ::readdir(dir.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    ++byCase[LowerAZ(name)];
    listed.push_back({std::move(name), e->d_type});
  }
  const long offset = UtcOffsetNow();
  for (const Listed& l : listed) {
    // The host cannot name an entry whose whole path is this long.
    if (host.size() + 1 + l.name.size() >= PATH_MAX) continue;
    // Only an entry that a path names alone gets its facts: one with a "\"
    // in its name or with a twin in another letter case is never opened.
    const bool caseTwin = byCase[LowerAZ(l.name)] > 1;
    const bool facts = withFacts && l.name.find('\\') == std::string::npos && !caseTwin;
    mode_t kind = S_IFREG;
    // A plain file is looked at through its open below; any other entry, or
    // one the listing does not type, here. An entry that cannot be looked
    // at is left out.
    if (!facts || l.type != DT_REG) {
      struct stat st;
      if (::fstatat(at, l.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      kind = st.st_mode & S_IFMT;
    }
    FolderEntry entry{l.name, kind == S_IFDIR, kind == S_IFLNK, kind != S_IFDIR && kind != S_IFLNK && kind != S_IFREG,
                      caseTwin, {}};
    if (facts && !entry.isFolder && !entry.isSpecial) {
      const std::string path = folder + '\\' + l.name;
      const Read read = entry.isLink ? Read::NotPlain : PlainFileFacts(at, l.name, path, offset, entry.facts);
      if (read == Read::Gone) continue;
      if (read == Read::NotPlain) {
        // A link, or an entry that changed its kind: the calls themselves.
        entry.facts = {};
        try {
          entry.facts.time = FileTime(path);
        } catch (const DateEncodeError&) {
        }
        try {
          entry.facts.size = FileSize(path);
        } catch (const Error&) {
          entry.facts.sizeError = std::current_exception();
        }
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

namespace {

// A folder's names, each file's time read relative to the open folder when
// asked: a stat or two per look-up, where a path that is not there as
// written costs a look-up per component and a read of the whole folder.
class PosixFolderTimes : public FolderTimes {
 public:
  PosixFolderTimes(Env& env, std::string folder) : env_(env), folder_(std::move(folder)) {}

  void Read(const std::string& host) {
    if (host.empty()) return;  // no such drive: nothing there
    // Paths are the folder's followed by the name, as the check forms them.
    if (!folder_.ends_with('\\') && !folder_.ends_with('/')) {
      byPath_ = true;
      return;
    }
    std::vector<std::string> names;
    int err = 0;
    if (!EntryNames(host, names, err, &folderFd_)) {
      // A missing folder holds no file; one that cannot be read may.
      byPath_ = err != ENOENT && err != ENOTDIR;
      return;
    }
    for (std::string& name : names) {
      // As a path finds a name: the entry of exactly that name, else the
      // first in case-blind order of those equal to it but for case.
      auto [it, added] = firstByCase_.try_emplace(LowerAZ(name), name);
      if (!added && LessIgnoringCaseAZ(name, it->second)) it->second = name;
      names_.insert(std::move(name));
    }
  }

  std::optional<DateTime> FileTime(const std::string& name) override {
    // A name with a folder part goes where its path leads, one with a NUL
    // ends there as a path: both are looked up as paths.
    if (byPath_ || !IsPlainFileName(name) || name.find('\0') != std::string::npos) {
      const std::string path = folder_ + name;
      if (!env_.FileExists(path)) return std::nullopt;
      return env_.FileTime(path);
    }
    if (!folderFd_.ok()) return std::nullopt;
    const std::string* entry = &name;
    if (!names_.contains(name)) {
      const auto it = firstByCase_.find(LowerAZ(name));
      if (it == firstByCase_.end()) return std::nullopt;
      entry = &it->second;
    }
    struct stat st;
    if (!StatAsFile(*entry, st, folderFd_.get())) return std::nullopt;
    return DosTimeFromUtc(st.st_mtim.tv_sec, UtcOffsetNow());
  }

 private:
  Env& env_;
  const std::string folder_;
  bool byPath_ = false;
  Fd folderFd_;
  std::unordered_set<std::string> names_;
  std::unordered_map<std::string, std::string> firstByCase_;  // by the name folded to lower case
};

}  // namespace

std::unique_ptr<FolderTimes> PosixEnv::ReadFolderTimes(const std::string& folder) {
  auto times = std::make_unique<PosixFolderTimes>(*this, folder);
  times->Read(HostPath(folder));
  return times;
}

void PosixEnv::RemoveLeftoverReplacements(const std::string& folder) {
  const std::string host = HostPath(folder);
  std::vector<std::string> names;
  int err = 0;
  if (host.empty() || !EntryNames(host, names, err)) return;
  for (const std::string& name : names) {
    if (!IsReplacementTemporary(name)) continue;
    const std::string temp = host + "/" + name;
    Fd fd(::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat held, named;
    // A running replacement holds its lock until the rename; the name is
    // looked at again under the lock, since it may have moved on meanwhile.
    if (!fd.ok() || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::lstat(temp.c_str(), &named) != 0 ||
        !SameFile(held, named)) {
      continue;
    }
    ::unlink(temp.c_str());
  }
}

DateTime PosixEnv::Now() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return LocalFromUtc(ts.tv_sec, ts.tv_nsec, UtcOffsetNow());
}

void PosixEnv::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace zv
