// The cleaning scan over a large offline tree, beside `find` listing the
// same files with their sizes. Prints wall time and peak memory of each.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include "support/CleaningActions.h"
#include "support/TempDrive.h"
#include "system/PosixEnv.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTopFolders = 10;
constexpr int kSubFolders = 99;  // per top folder: 10 + 990 = 1,000 folders
constexpr int kFilesPerFolder = 100;

class NullListPane : public zv::ListPane {
 public:
  void Clear() override { lines_ = 0, entries_ = 0; }
  void Append(const QString& line) override {
    ++lines_;
    if (!line.startsWith(QLatin1String("//"))) ++entries_;
  }
  int Count() const override { return lines_; }
  QString Line(int) const override { return QString(); }
  int entries() const { return entries_; }

 private:
  int lines_ = 0;
  int entries_ = 0;
};

class NullLogPane : public zv::LogPane {
 public:
  void Clear() override {}
  void Replace(const QString&) override {}
  void Append(const QString&) override {}
  void Repaint() override {}
};

class NullPump : public zv::MessagePump {
 public:
  void HandlePendingMessages() override {}
};

long PeakKb(int who) {
  struct rusage ru {};
  ::getrusage(who, &ru);
  return ru.ru_maxrss;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ages from 1 to 59 days that avoid the day past 30, so that `find -mtime +30`
// (whole days) and the scan's "older than 30.0 days" pick the same files.
void MakeFile(const std::string& path, std::mt19937& rng, time_t now) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  const std::string content(rng() % 512, 'x');
  if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
    throw std::runtime_error("cannot write " + path);
  }
  int days = 1 + static_cast<int>(rng() % 57);
  if (days >= 30) days += 2;
  const time_t mtime = now - days * 86400L - static_cast<time_t>(rng() % 80000);
  const struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
  ::futimens(fd, times);
  ::close(fd);
}

void MakeFolder(const std::string& folder, std::mt19937& rng, time_t now) {
  ::mkdir(folder.c_str(), 0755);
  for (int f = 0; f < kFilesPerFolder; ++f) {
    MakeFile(folder + "/arquivo" + std::to_string(f) + ".dat", rng, now);
  }
}

struct FindRun {
  long lines = 0;
  double seconds = 0;
  long peakKb = 0;
};

FindRun RunFind(const std::string& tree) {
  const std::string command = "find '" + tree + "' -type f -mtime +30 -printf '%s %p\\n' | wc -l";
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  FindRun run;
  run.seconds = Seconds(start);
  run.lines = std::stol(text);
  // The shell's children (find, wc) count towards its own figures.
  run.peakKb = PeakKb(RUSAGE_CHILDREN);
  return run;
}

// The least a walk that lists every file with its time and reads each
// size through an exclusive open can do: per file one open, its metadata,
// its lock and the close, relative to the open folder. What the scan costs
// beyond `find` and within this loop is its own.
long BareExclusiveWalk(int at) {
  DIR* dir = ::fdopendir(at);
  if (dir == nullptr) throw std::runtime_error("cannot read a folder");
  long files = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
    if (e->d_type == DT_DIR) {
      const int sub = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (sub >= 0) files += BareExclusiveWalk(sub);
      continue;
    }
    const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        st.st_mtime < ::time(nullptr) - 30 * 86400L) {
      ++files;
    }
    if (fd >= 0) ::close(fd);
  }
  ::closedir(dir);
  return files;
}

}  // namespace

int main() {
  zv::test::TempDrive drive;
  const std::string tree = drive.C("tarnvale/velkor/velkoroff").string();
  drive.Folder(drive.C("tarnvale/temp"));
  drive.Folder(drive.C("tarnvale/velkor/erros"));
  drive.Folder(tree);

  std::mt19937 rng(20221214);
  const time_t now = ::time(nullptr);
  const auto buildStart = Clock::now();
  for (int t = 0; t < kTopFolders; ++t) {
    const std::string top = tree + "/grupo" + std::to_string(t);
    MakeFolder(top, rng, now);
    for (int s = 0; s < kSubFolders; ++s) MakeFolder(top + "/pasta" + std::to_string(s), rng, now);
  }
  const int folders = kTopFolders * (1 + kSubFolders);
  std::printf("tree: %d files in %d folders, built in %.2f s\n", folders * kFilesPerFolder, folders,
              Seconds(buildStart));

  zv::PosixEnv env(drive.map());
  NullListPane mLixo;
  NullLogPane memo1;
  NullPump pump;
  zv::test::CleaningActions limpeza(env, mLixo, memo1, pump, [] { return false; });

  RunFind(tree);  // the same warm caches for all
  // Best of five rounds, the three taking turns, so that a slow moment of
  // the shared machine counts for none of them.
  constexpr int kRounds = 5;
  const long peakBefore = PeakKb(RUSAGE_SELF);
  double scanBest = 1e9, findBest = 1e9, bareBest = 1e9;
  FindRun find;
  long bareFiles = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    limpeza.scan.Run();
    scanBest = std::min(scanBest, Seconds(start));
    find = RunFind(tree);
    findBest = std::min(findBest, find.seconds);
    start = Clock::now();
    bareFiles = BareExclusiveWalk(::open(tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bareBest = std::min(bareBest, Seconds(start));
  }
  const long peakAfter = PeakKb(RUSAGE_SELF);

  std::printf("scan: %d entries, best of 5 %.3f s, peak RSS %ld KB (%ld KB before the scan)\n",
              mLixo.entries(), scanBest, peakAfter, peakBefore);
  std::printf("find: %ld lines, best of 5 %.3f s, peak RSS of its processes %ld KB\n", find.lines,
              findBest, find.peakKb);
  std::printf("bare exclusive walk: %ld files, best of 5 %.3f s\n", bareFiles, bareBest);
  const bool holds = scanBest <= 2 * findBest;
  std::printf("ratio scan/find: %.2f (goal <= 2: %s); scan/bare exclusive walk %.2f, bare walk/find %.2f\n",
              scanBest / findBest, holds ? "holds" : "does not hold", scanBest / bareBest, bareBest / findBest);
  return mLixo.entries() == find.lines && bareFiles == find.lines ? 0 : 1;
}
