/*
 * Tests for PosixEnv's calls that change files: SetFileTime, ReplaceFile,
 * RemoveLeftoverReplacements and DeleteFile, run against a TempDrive that env reaches through
 * d.map(). Each test builds host files with the TempDrive helpers and sometimes makes them
 * read-only or holds them with a LockHolder. It then calls env with Windows-style paths whose case
 * differs from the host names. Finally it checks the host side directly through stat and
 * std::filesystem, so the checks do not depend on env's own answers.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"
#include "support/LockHolder.h"
#include "support/TempDrive.h"
#include "system/Errors.h"
#include "system/PosixEnv.h"

namespace zv {
namespace {

using test::LockHolder;
using test::TempDrive;
namespace fs = std::filesystem;

class FileChange : public ::testing::Test {
 protected:
  // Declared before env so that it is built first, because env's initializer calls d.map().
  TempDrive d;
  PosixEnv env{d.map()};

  struct stat Stat(const fs::path& p) {
    struct stat st{};
    // EXPECT rather than ASSERT, so a failed stat records the path and returns the zeroed struct
    // instead of leaving the helper.
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
  }
  size_t Entries(const fs::path& dir) {
    // Counts only the folder's own entries, not its subfolders; the tests use it to show that no
    // temporary file was left behind.
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
};

TEST_F(FileChange, SetFileTimeWritesTheDosFormAndOnlyTheLastWriteTime) {
  const auto p = d.File(d.C("tarnvale/velkor.exe"), "x", DateTime::Encode(2010, 1, 1, 8, 0));
  struct timespec atime[2] = {{1'000'000'000, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), atime, 0), 0);
  // 14:32:31.700 reads back as 14:32:30 because the stored form keeps seconds in two-second steps
  // and drops milliseconds.
  env.SetFileTime("c:\\TarnVale\\Velkor.exe", DateTime::Encode(2022, 3, 4, 14, 32, 31, 700));
  EXPECT_EQ(env.FileTime("c:\\tarnvale\\velkor.exe"), DateTime::Encode(2022, 3, 4, 14, 32, 30));
  EXPECT_EQ(Stat(p).st_atim.tv_sec, 1'000'000'000);
  // A minute time reads back unchanged.
  env.SetFileTime("c:\\tarnvale\\velkor.exe", DateTime::Encode(2022, 12, 14, 9, 41));
  EXPECT_EQ(env.FileTime("c:\\tarnvale\\velkor.exe"), DateTime::Encode(2022, 12, 14, 9, 41));
}

TEST_F(FileChange, SetFileTimeFailsSilently) {
  const DateTime before = DateTime::Encode(2010, 1, 1, 8, 0);
  const auto ro = d.File(d.C("ro.exe"), "x", before);
  TempDrive::MakeReadOnly(ro);
  const auto locked = d.File(d.C("locked.exe"), "x", before);
  const auto plain = d.File(d.C("plain.exe"), "x", before);
  LockHolder other(locked);
  const DateTime t = DateTime::Encode(2022, 3, 4, 14, 32);
  env.SetFileTime("c:\\missing.exe", t);
  env.SetFileTime("c:\\ro.exe", t);
  env.SetFileTime("c:\\locked.exe", t);
  env.SetFileTime("c:\\plain.exe", DateTime::Encode(1975, 5, 1, 10, 0));
  env.SetFileTime("c:\\plain.exe", DateTime());
  EXPECT_FALSE(fs::exists(d.C("missing.exe")));
  EXPECT_EQ(env.FileTime("c:\\ro.exe"), before);
  EXPECT_EQ(env.FileTime("c:\\locked.exe"), before);
  EXPECT_EQ(env.FileTime("c:\\plain.exe"), before);
}

TEST_F(FileChange, ReplaceFileWritesTheContentAndKeepsThePermissions) {
  const auto p = d.File(d.C("tarnvale/velkor.exe"), "old content");
  fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  env.ReplaceFile("c:\\tarnvale\\VELKOR.EXE", "new");
  EXPECT_EQ(TempDrive::Read(p), "new");
  EXPECT_EQ(Stat(p).st_mode & 07777, 0750u);
  // An explicit length of 3 keeps the NUL bytes in the content; a new name makes ReplaceFile
  // create the file.
  env.ReplaceFile("c:\\tarnvale\\new.dll", std::string_view("\0\1\2", 3));
  EXPECT_EQ(TempDrive::Read(d.C("tarnvale/new.dll")), std::string("\0\1\2", 3));
  env.ReplaceFile("c:\\tarnvale\\empty.hlp", "");
  EXPECT_EQ(fs::file_size(d.C("tarnvale/empty.hlp")), 0u);
  // velkor.exe, new.dll and empty.hlp.
  EXPECT_EQ(Entries(d.C("tarnvale")), 3u);  // no temporary file left
}

TEST_F(FileChange, ReplaceFileKeepsTheOwnerWhereItMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  const auto p = d.File(d.C("tarnvale/velkor.exe"), "old");
  // Ids other than root's own, so that finding them afterwards shows ReplaceFile gave the owner
  // back.
  ASSERT_EQ(::chown(p.c_str(), 4321, 4322), 0);
  env.ReplaceFile("c:\\tarnvale\\velkor.exe", "new");
  EXPECT_EQ(Stat(p).st_uid, 4321u);
  EXPECT_EQ(Stat(p).st_gid, 4322u);
}

TEST_F(FileChange, ReplaceFileRefusesAndLeavesTheOldFileWhole) {
  d.File(d.C("tarnvale/ro.exe"), "read only");
  TempDrive::MakeReadOnly(d.C("tarnvale/ro.exe"));
  d.File(d.C("tarnvale/busy.exe"), "busy");
  d.Folder(d.C("tarnvale/dir.exe"));
  LockHolder other(d.C("tarnvale/busy.exe"));
  // These are a read-only file, a locked file, a folder, a missing folder and an unmapped drive;
  // each must throw Error.
  for (const char* path : {"c:\\tarnvale\\ro.exe", "c:\\tarnvale\\busy.exe", "c:\\tarnvale\\dir.exe",
                           "c:\\nofolder\\x.exe", "q:\\x.exe"}) {
    EXPECT_THROW(env.ReplaceFile(path, "new"), Error) << path;
  }
  EXPECT_EQ(TempDrive::Read(d.C("tarnvale/ro.exe")), "read only");
  EXPECT_EQ(TempDrive::Read(d.C("tarnvale/busy.exe")), "busy");
  // ro.exe, busy.exe and dir.exe: no temporary file survives a refusal.
  EXPECT_EQ(Entries(d.C("tarnvale")), 3u);
  EXPECT_FALSE(fs::exists(d.C("nofolder")));
}

TEST_F(FileChange, AWriteThatFailsMidwayLeavesTheOldFileByteForByte) {
  const std::string old(100'000, 'o');
  d.File(d.C("tarnvale/velkor.dll"), old);
  // The 200,000-byte content is larger than the 65,536-byte limit, so the write fails partway; the
  // lambda returns 1 for no throw and 0 for Error.
  const int reported = test::RunWithFileSizeLimit(64 * 1024, [&] {
    try {
      env.ReplaceFile("c:\\tarnvale\\velkor.dll", std::string(200'000, 'n'));
      return 1;
    } catch (const Error&) {
      return 0;
    }
  });
  EXPECT_EQ(reported, 0) << "the failed write was not reported";
  EXPECT_EQ(TempDrive::Read(d.C("tarnvale/velkor.dll")), old);
  // Only velkor.dll remains, holding its old 100,000 bytes.
  EXPECT_EQ(Entries(d.C("tarnvale")), 1u);
}

// From the cases, a leftover name is a dot, a non-empty name, a dot, exactly eight lowercase
// letters or digits, and ".part".
TEST_F(FileChange, LeftoversOfInterruptedReplacementsAreSweptUnlessHeld) {
  struct Case {
    const char* name;
    bool swept;
  } cases[] = {
      {".velkor.exe.a1b2c3d4.part", true},
      {".ação.dll.zz99zz99.part", true},
      {".velkor.exe.held0000.part", false},  // a replacement under way
      {".velkor.exe.A1B2C3D4.part", false},  // not of the pattern
      {".velkor.exe.a1b2c3d.part", false},
      {"velkor.exe.a1b2c3d4.part", false},
      {".velkor.exe.a1b2c3d4.partial", false},
      {"..a1b2c3d4.part", false},
  };
  for (const Case& c : cases) d.File(d.C(std::string("tarnvale/") + c.name), "x");
  d.Folder(d.C("tarnvale/.pasta.a1b2c3d4.part"));
  fs::create_symlink(d.C("tarnvale/velkor.exe"), d.C("tarnvale/.elo.a1b2c3d4.part"));
  LockHolder running(d.C("tarnvale/.velkor.exe.held0000.part"));

  // An uppercase folder path with a trailing backslash still finds the lowercase host folder.
  env.RemoveLeftoverReplacements("c:\\TARNVALE\\");
  for (const Case& c : cases) EXPECT_EQ(fs::exists(d.C(std::string("tarnvale/") + c.name)), !c.swept) << c.name;
  EXPECT_TRUE(fs::is_directory(d.C("tarnvale/.pasta.a1b2c3d4.part")));
  EXPECT_TRUE(fs::is_symlink(d.C("tarnvale/.elo.a1b2c3d4.part")));
  env.RemoveLeftoverReplacements("c:\\missing\\");  // silent
  env.RemoveLeftoverReplacements("");

  // A replacement's own temporary file is spared while it is written: one
  // whose lock a sweep could take is one that no replacement holds.
  running.Release();
  env.RemoveLeftoverReplacements("c:\\tarnvale\\");
  EXPECT_FALSE(fs::exists(d.C("tarnvale/.velkor.exe.held0000.part")));
}

TEST_F(FileChange, DeleteFileAnswersLikeTheSystemsDelete) {
  d.File(d.C("temp/ok.tmp"));
  d.File(d.C("temp/ro.tmp"));
  TempDrive::MakeReadOnly(d.C("temp/ro.tmp"));
  d.File(d.C("temp/busy.tmp"));
  d.Folder(d.C("temp/dir.tmp"));
  LockHolder other(d.C("temp/busy.tmp"));
  // The first path deletes ok.tmp despite the case difference, so the second finds nothing and
  // returns false.
  struct Case { const char* path; bool deleted; } cases[] = {
      {"c:\\temp\\OK.tmp", true},     {"c:\\temp\\ok.tmp", false},  {"c:\\temp\\ro.tmp", false},
      {"c:\\temp\\busy.tmp", false},  {"c:\\temp\\dir.tmp", false}, {"", false},
      {"q:\\temp\\x.tmp", false},
  };
  for (const auto& c : cases) EXPECT_EQ(env.DeleteFile(c.path), c.deleted) << c.path;
  EXPECT_TRUE(fs::exists(d.C("temp/ro.tmp")));
  EXPECT_TRUE(fs::exists(d.C("temp/busy.tmp")));
  EXPECT_TRUE(fs::is_directory(d.C("temp/dir.tmp")));
  other.Release();
  EXPECT_TRUE(env.DeleteFile("c:\\temp\\busy.tmp"));
}

}  // namespace
}  // namespace zv
