#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/ProgramCopies.h"
#include "support/TempDrive.h"
#include "system/PosixEnv.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;

// Real programs: copies of sleep under the names the catalog would carry.
class Processes : public ::testing::Test {
 protected:
  pid_t Start(const std::string& name, const std::string& argv0 = "") { return programs.Start(name, argv0); }
  bool Killed(pid_t pid) { return programs.Killed(pid); }
  bool Running(pid_t pid) { return programs.Running(pid); }

  TempDrive d;
  PosixEnv env{d.map()};
  test::ProgramCopies programs{d.C("tarnvale")};
};

// Each call ends at least one copy; the survivors are looked at only after
// those have died, so that a kill sent to a survivor would have shown.
TEST_F(Processes, TheNamePartOrTheWholeNameMatchesInAZCaseOnly) {
  struct Copy {
    const char* exe;
    const char* argv0;  // "" for the executable's own path
    bool dies;
  };
  struct Case {
    const char* given;
    std::vector<Copy> copies;
  } cases[] = {
      {"velkor.exe",
       {{"velkor.exe", "", true}, {"velkor.exe", "", true}, {"VELKOR.EXE", "", true}, {"Velkor.Exe", "", true},
        {"velkor2.exe", "", false}, {"velkor.exe.old", "", false}}},
      // A Windows path as the first argument, as Wine shows it: its name part.
      {"velkor.exe",
       {{"wine-preloader", "C:\\tarnvale\\VELKOR.exe", true}, {"bystander", "C:\\tarnvale\\velkor.exe.bak", false}}},
      // A full path given matches the whole name.
      {"c:\\TARNVALE\\runner.EXE", {{"runner.exe", "C:\\Tarnvale\\Runner.exe", true}}},
      // Accented letters are not folded.
      {"AÇÃO.EXE", {{"ação.exe", "", false}, {"AÇÃO.EXE", "", true}}},
      {"AçãO.EXE", {{"ação.exe", "", true}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<pid_t, const Copy*>> started;
    for (const Copy& copy : c.copies) started.emplace_back(Start(copy.exe, copy.argv0), &copy);
    env.TerminateProcesses(c.given);
    for (const auto& [pid, copy] : started) {
      if (copy->dies) {
        EXPECT_TRUE(Killed(pid)) << c.given << " / " << copy->exe << " " << copy->argv0;
      }
    }
    for (const auto& [pid, copy] : started) {
      if (!copy->dies) {
        EXPECT_TRUE(Running(pid)) << c.given << " / " << copy->exe << " " << copy->argv0;
      }
    }
  }
}

TEST_F(Processes, NoMatchAndItsOwnNameAreQuietNoOps) {
  const pid_t pid = Start("velkor.exe");
  env.TerminateProcesses("nothing-runs-by-this-name.exe");
  env.TerminateProcesses("");
  // Its own executable: the caller must survive this call, and a copy
  // under the same name must not.
  const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
  const pid_t sentinel = Start(self);
  env.TerminateProcesses(self);
  ASSERT_TRUE(Killed(sentinel));
  EXPECT_TRUE(Running(pid));
}

}  // namespace
}  // namespace zv
