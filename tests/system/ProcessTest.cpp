#include <gtest/gtest.h>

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

// A survivor is looked at only after a copy that the same call killed has
// died, so that a kill sent to the survivor would have shown by then.
TEST_F(Processes, EveryProcessOfTheNameDiesInAnyLetterCase) {
  const pid_t a = Start("velkor.exe");
  const pid_t b = Start("velkor.exe");
  const pid_t upper = Start("VELKOR.EXE");
  const pid_t mixed = Start("Velkor.Exe");
  const pid_t other = Start("velkor2.exe");
  const pid_t old = Start("velkor.exe.old");
  env.TerminateProcesses("velkor.exe");
  ASSERT_TRUE(Killed(a));
  EXPECT_TRUE(Killed(b));
  EXPECT_TRUE(Killed(upper));
  EXPECT_TRUE(Killed(mixed));
  EXPECT_TRUE(Running(other));
  EXPECT_TRUE(Running(old));
}

TEST_F(Processes, AWindowsPathAsFirstArgumentMatchesByItsNamePart) {
  const pid_t wine = Start("wine-preloader", "C:\\tarnvale\\VELKOR.exe");
  const pid_t bystander = Start("bystander", "C:\\tarnvale\\velkor.exe.bak");
  env.TerminateProcesses("velkor.exe");
  ASSERT_TRUE(Killed(wine));
  EXPECT_TRUE(Running(bystander));
}

TEST_F(Processes, AFullPathMatchesTheWholeExecutableName) {
  const pid_t pid = Start("runner.exe", "C:\\Tarnvale\\Runner.exe");
  env.TerminateProcesses("c:\\TARNVALE\\runner.EXE");
  EXPECT_TRUE(Killed(pid));
}

TEST_F(Processes, AccentedLettersAreNotFolded) {
  const pid_t pid = Start("ação.exe");
  const pid_t sentinel = Start("AÇÃO.EXE");
  env.TerminateProcesses("AÇÃO.EXE");
  ASSERT_TRUE(Killed(sentinel));
  EXPECT_TRUE(Running(pid));
  env.TerminateProcesses("AçãO.EXE");
  EXPECT_TRUE(Killed(pid));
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
