#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/TempDrive.h"
#include "system/PosixEnv.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;

// Real programs: copies of sleep under the names the catalog would carry.
class Processes : public ::testing::Test {
 protected:
  ~Processes() override {
    for (pid_t pid : started_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  fs::path Program(const std::string& name) {
    const fs::path p = d.C("tarnvale") / name;
    fs::create_directories(p.parent_path());
    if (!fs::exists(p)) fs::copy_file(SleepBinary(), p);
    return p;
  }

  pid_t Start(const fs::path& exe, const std::string& argv0 = "") {
    const std::string arg0 = argv0.empty() ? exe.string() : argv0;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(exe.c_str(), arg0.c_str(), "300", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    started_.push_back(pid);
    // Wait until the child runs the program, not our copy of the test binary.
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    for (int i = 0; i < 500; ++i) {
      std::error_code ec;
      if (fs::read_symlink(link, ec) == exe) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
  }

  // Whether the process was ended by SIGKILL; waits for it a while.
  bool Killed(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      const pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        std::erase(started_, pid);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  bool Running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

  static fs::path SleepBinary() { return fs::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep"; }

  TempDrive d;
  PosixEnv env{d.map()};
  std::vector<pid_t> started_;
};

TEST_F(Processes, EveryProcessOfTheNameDiesInAnyLetterCase) {
  const pid_t a = Start(Program("velkor.exe"));
  const pid_t b = Start(Program("velkor.exe"));
  const pid_t upper = Start(Program("VELKOR.EXE"));
  const pid_t mixed = Start(Program("Velkor.Exe"));
  const pid_t other = Start(Program("velkor2.exe"));
  const pid_t old = Start(Program("velkor.exe.old"));
  env.TerminateProcesses("velkor.exe");
  EXPECT_TRUE(Killed(a));
  EXPECT_TRUE(Killed(b));
  EXPECT_TRUE(Killed(upper));
  EXPECT_TRUE(Killed(mixed));
  EXPECT_TRUE(Running(other));
  EXPECT_TRUE(Running(old));
}

TEST_F(Processes, AWindowsPathAsFirstArgumentMatchesByItsNamePart) {
  const pid_t wine = Start(Program("wine-preloader"), "C:\\tarnvale\\VELKOR.exe");
  const pid_t bystander = Start(Program("bystander"), "C:\\tarnvale\\velkor.exe.bak");
  env.TerminateProcesses("velkor.exe");
  EXPECT_TRUE(Killed(wine));
  EXPECT_TRUE(Running(bystander));
}

TEST_F(Processes, AFullPathMatchesTheWholeExecutableName) {
  const fs::path exe = Program("runner.exe");
  const pid_t pid = Start(exe, "C:\\Tarnvale\\Runner.exe");
  env.TerminateProcesses("c:\\TARNVALE\\runner.EXE");
  EXPECT_TRUE(Killed(pid));
}

TEST_F(Processes, AccentedLettersAreNotFolded) {
  const pid_t pid = Start(Program("ação.exe"));
  env.TerminateProcesses("AÇÃO.EXE");
  EXPECT_TRUE(Running(pid));
  env.TerminateProcesses("AçãO.EXE");
  EXPECT_TRUE(Killed(pid));
}

TEST_F(Processes, NoMatchAndItsOwnNameAreQuietNoOps) {
  const pid_t pid = Start(Program("velkor.exe"));
  env.TerminateProcesses("nothing-runs-by-this-name.exe");
  env.TerminateProcesses("");
  // Its own executable: the caller must survive this call.
  env.TerminateProcesses(fs::read_symlink("/proc/self/exe").filename().string());
  EXPECT_TRUE(Running(pid));
}

}  // namespace
}  // namespace zv
