#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "system/PosixEnv.h"
#include "system/Texts.h"

namespace zv {
namespace {

// The names a process is known by: its executable file, and its first
// argument, which is how a program under Wine shows its Windows path.
std::vector<std::string> ExecutableNames(const std::string& pid) {
  std::vector<std::string> names;
  char buf[4096];
  const std::string proc = "/proc/" + pid;
  const ssize_t n = ::readlink((proc + "/exe").c_str(), buf, sizeof buf);
  if (n > 0) {
    std::string exe(buf, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (exe.size() > kDeleted.size() && exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
    names.push_back(std::move(exe));
  }
  std::ifstream cmdline(proc + "/cmdline", std::ios::binary);
  std::string argv0;
  if (std::getline(cmdline, argv0, '\0') && !argv0.empty()) names.push_back(std::move(argv0));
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
    for (const std::string& name : ExecutableNames(e->d_name)) {
      if (Matches(name, exeName)) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);  // like TerminateProcess: at once, not awaited
        break;
      }
    }
  }
  ::closedir(proc);
}

}  // namespace zv
