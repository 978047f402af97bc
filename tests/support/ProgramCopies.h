#pragma once

// Running programs under chosen executable names: copies of sleep.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

class ProgramCopies {
 public:
  explicit ProgramCopies(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
  }
  ~ProgramCopies() {
    for (pid_t pid : started_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Starts a copy named `name` (with `argv0` as its first argument, as Wine
  // shows a Windows path there) and waits until it runs.
  pid_t Start(const std::string& name, const std::string& argv0 = "") {
    const auto exe = folder_ / name;
    if (!std::filesystem::exists(exe)) {
      std::filesystem::copy_file(std::filesystem::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep", exe);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string arg0 = argv0.empty() ? exe.string() : argv0;
      ::execl(exe.c_str(), arg0.c_str(), "300", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    started_.push_back(pid);
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    for (int i = 0; i < 500; ++i) {
      std::error_code ec;
      if (std::filesystem::read_symlink(link, ec) == exe) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
  }

  // Whether the program was killed (SIGKILL, an immediate end); waits for it
  // a while.
  bool Killed(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        std::erase(started_, pid);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  bool Running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

 private:
  std::filesystem::path folder_;
  std::vector<pid_t> started_;
};

}  // namespace zv::test
