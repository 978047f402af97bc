#pragma once

// Running programs under chosen executable names: copies of sleep.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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
  // shows a Windows path there) and waits until the process shows both: the
  // kernel switches the executable link before it lays out the arguments,
  // so for a moment the first argument reads empty.
  pid_t Start(const std::string& name, const std::string& argv0 = "") {
    const auto exe = folder_ / name;
    if (!std::filesystem::exists(exe)) {
      std::filesystem::copy_file(std::filesystem::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep", exe);
    }
    const std::string arg0 = argv0.empty() ? exe.string() : argv0;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(exe.c_str(), arg0.c_str(), "300", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    started_.push_back(pid);
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 1000; ++i) {
      std::error_code ec;
      if (std::filesystem::read_symlink(proc + "/exe", ec) == exe && FirstArgument(proc) == arg0) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the copy " << name << " did not start";
    return pid;
  }

  // Whether the program was killed (SIGKILL, an immediate end); waits for it
  // a while.
  bool Killed(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        std::erase(started_, pid);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Whether the program runs and no kill is on its way to it. A signal sent
  // shows as pending until the process takes it, and a process that took it
  // is a zombie moments later; so call this after a copy killed by the same
  // call has died (Killed), and a wrong kill cannot pass for a survivor.
  bool Running(pid_t pid) {
    if (::waitpid(pid, nullptr, WNOHANG) != 0) return false;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("State:") && line.find('Z') != std::string::npos) return false;
      if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
        const unsigned long long mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
        if (mask & (1ULL << (SIGKILL - 1))) return false;
      }
    }
    return true;
  }

 private:
  static std::string FirstArgument(const std::string& proc) {
    std::ifstream cmdline(proc + "/cmdline", std::ios::binary);
    std::string arg;
    std::getline(cmdline, arg, '\0');
    return arg;
  }

  std::filesystem::path folder_;
  std::vector<pid_t> started_;
};

}  // namespace zv::test
