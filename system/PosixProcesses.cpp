#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "system/PosixEnv.h"
#include "system/Texts.h"

namespace zv {
namespace {

// The names a process is known by: its executable file, and its first
// argument, which is how a program under Wine shows its Windows path. Read
// relative to the open /proc; a process without an executable (a kernel
// thread, one that is ending) has no first argument either, and costs no
// more than the one look-up.
std::vector<std::string> ExecutableNames(int proc, const char* pid) {
  std::vector<std::string> names;
  char buf[4096];
  const std::string exeLink = std::string(pid) + "/exe";
  const ssize_t n = ::readlinkat(proc, exeLink.c_str(), buf, sizeof buf);
  if (n > 0) {
    std::string exe(buf, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (exe.size() > kDeleted.size() && exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
    names.push_back(std::move(exe));
  } else if (errno == ENOENT) {
    return names;
  }
  const int fd = ::openat(proc, (std::string(pid) + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return names;
  // The first argument ends at its NUL, mostly within the first read.
  std::string argv0;
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const std::string_view piece(buf, static_cast<size_t>(got));
    const size_t end = piece.find('\0');
    argv0.append(piece.substr(0, end));
    if (end != std::string_view::npos) break;
  }
  ::close(fd);
  if (!argv0.empty()) names.push_back(std::move(argv0));
  return names;
}

bool Matches(const std::string& exeName, const std::string& wanted) {
  return EqualsIgnoringCaseAZ(NamePart(exeName), wanted) || EqualsIgnoringCaseAZ(exeName, wanted);
}

}  // namespace

void PosixEnv::TerminateProcesses(const std::string& exeName) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || pid <= 0 || pid == self) continue;
    for (const std::string& name : ExecutableNames(::dirfd(proc), e->d_name)) {
      if (Matches(name, exeName)) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);  // like TerminateProcess: at once, not awaited
        break;
      }
    }
  }
  ::closedir(proc);
}

}  // namespace zv
