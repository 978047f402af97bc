/*
 * Tests for PosixEnv's read-only queries (FileExists, FolderExists, FileTime, FileSize, ReadFile)
 * and for the free function FileAge, run on files made through TempDrive. Times come back in local
 * time, in two-second steps. Folders, missing paths, pipes and dates outside the DOS range all
 * give the "Invalid argument to date encode" error. A locked file still gives its time, but a size
 * or content read of it throws FileOpenError.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/ErrorOf.h"
#include "support/LockHolder.h"
#include "support/TempDrive.h"
#include "system/Errors.h"
#include "system/PosixEnv.h"

namespace zv {
namespace {

using test::ErrorOf;
using test::LockHolder;
using test::TempDrive;

class FileMetadata : public ::testing::Test {
 protected:
  TempDrive d;
  PosixEnv env{d.map()};
};

TEST_F(FileMetadata, FileTimeIsInTwoSecondStepsAndMinuteTimeCutsIt) {
  // Each odd second rounds down: 37 becomes 36, 59.900 becomes 58, and 00:00:01 becomes 00:00:00.
  // The minute is never changed.
  struct Case { DateTime written, fileTime; } cases[] = {
      {DateTime::Encode(2022, 5, 3, 10, 15, 37), DateTime::Encode(2022, 5, 3, 10, 15, 36)},
      {DateTime::Encode(2022, 5, 3, 10, 15, 59, 900), DateTime::Encode(2022, 5, 3, 10, 15, 58)},
      {DateTime::Encode(1980, 1, 1, 0, 0, 1), DateTime::Encode(1980, 1, 1, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    // Each pass rewrites the same file with a new time.
    d.File(d.C("tarnvale/a.exe"), "x", c.written);
    EXPECT_TRUE(env.FileExists("c:\\tarnvale\\a.exe"));
    const DateTime t = env.FileTime("c:\\TARNVALE\\A.EXE");
    EXPECT_EQ(t, c.fileTime);
    EXPECT_EQ(t.MinuteTime(), c.written.MinuteTime());
  }
}

TEST_F(FileMetadata, LocalTimeUsesTheOffsetInForceNow) {
  test::TimeZoneGuard tz("BRT3");  // three hours behind UTC, no daylight saving
  d.File(d.C("a.txt"));
  // The access time is left alone; only the modification time is set.
  struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
  times[1].tv_sec = 1625148937;  // 2021-07-01 14:15:37 UTC
  ASSERT_EQ(::utimensat(AT_FDCWD, d.C("a.txt").c_str(), times, 0), 0);
  // 14:15:37 UTC less three hours is 11:15:37, and the two-second step makes it 11:15:36.
  EXPECT_EQ(env.FileTime("c:\\a.txt"), DateTime::Encode(2021, 7, 1, 11, 15, 36));
}

TEST_F(FileMetadata, AgeIsInDaysAndNegativeInTheFuture) {
  const DateTime now = env.Now();
  // 36 hours back is 1.5 days.
  d.File(d.C("old.tmp"), "", DateTime::FromMilliseconds(now.Milliseconds() - 36LL * 3600 * 1000));
  d.File(d.C("future.tmp"), "", DateTime::FromMilliseconds(now.Milliseconds() + 2LL * 86400 * 1000));
  // The tolerance is three seconds, expressed in days.
  EXPECT_NEAR(FileAge(env, "c:\\old.tmp"), 1.5, 3.0 / 86400);
  EXPECT_NEAR(FileAge(env, "c:\\future.tmp"), -2.0, 3.0 / 86400);
}

TEST_F(FileMetadata, FoldersMissingPathsAndOldFilesHaveNoFileTime) {
  d.Folder(d.C("tarnvale/tarnvale.id"));
  d.File(d.C("old.exe"), "x", DateTime::Encode(1979, 12, 31, 23, 0));
  // 2108 is past 2107, the last year a DOS date's seven-bit year field can hold.
  d.File(d.C("far.exe"), "x", DateTime::Encode(2108, 1, 1, 1, 0));
  ASSERT_EQ(::mkfifo(d.C("pipe").c_str(), 0644), 0);  // no file, whatever its time
  for (const char* path : {"c:\\tarnvale\\tarnvale.id", "c:\\nothing.exe", "c:\\old.exe", "c:\\far.exe",
                           "q:\\no-drive.exe", "c:\\tarnvale\\", "c:\\pipe"}) {
    EXPECT_FALSE(env.FileExists(path)) << path;
    // ErrorOf gives the message of what the call throws.
    EXPECT_EQ(ErrorOf([&] { env.FileTime(path); }), "Invalid argument to date encode") << path;
    EXPECT_EQ(ErrorOf([&] { FileAge(env, path); }), "Invalid argument to date encode") << path;
  }
  EXPECT_TRUE(env.FolderExists("c:\\TarnVale\\tarnvale.id"));
  EXPECT_FALSE(env.FolderExists("c:\\old.exe"));
}

TEST_F(FileMetadata, SizesOfEmptyReadOnlyAndHugeFiles) {
  d.File(d.C("empty.dat"));
  d.File(d.C("ro.dat"), std::string(1234, 'r'));
  TempDrive::MakeReadOnly(d.C("ro.dat"));
  EXPECT_EQ(env.FileSize("c:\\empty.dat"), 0);
  EXPECT_EQ(env.FileSize("c:\\RO.DAT"), 1234);
  // A sparse file of 4 GiB + 5 bytes: the low 32 bits.
  const int fd = ::open(d.C("huge.dat").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 4 << 30 is 4,294,967,296; adding 5 makes the low 32 bits equal 5.
  ASSERT_EQ(::ftruncate(fd, (4LL << 30) + 5), 0);
  ::close(fd);
  EXPECT_EQ(env.FileSize("c:\\huge.dat"), 5);
}

TEST_F(FileMetadata, AFileHeldOpenGivesItsTimeButNotItsSize) {
  d.File(d.C("tarnvale/temp/busy.tmp"), "abc", DateTime::Encode(2020, 1, 2, 3, 4, 6));
  // Holding the file leaves its time readable, but FileSize must throw until Release.
  LockHolder other(d.C("tarnvale/temp/busy.tmp"));
  EXPECT_EQ(env.FileTime("c:\\tarnvale\\temp\\busy.tmp"), DateTime::Encode(2020, 1, 2, 3, 4, 6));
  try {
    env.FileSize("c:\\tarnvale\\temp\\busy.tmp");
    FAIL() << "size read of a locked file";
  } catch (const FileOpenError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file \"c:\\tarnvale\\temp\\busy.tmp\". "
              "The process cannot access the file because it is being used by another process");
  }
  other.Release();
  EXPECT_EQ(env.FileSize("c:\\tarnvale\\temp\\busy.tmp"), 3);
}

TEST_F(FileMetadata, SizeOfAMissingFileAFolderOrAPipeIsTheFileOpenError) {
  d.Folder(d.C("dir"));
  ASSERT_EQ(::mkfifo(d.C("pipe").c_str(), 0644), 0);  // opening it must not wait for a writer
  for (const char* path : {"c:\\missing.dat", "c:\\dir", "q:\\x.dat", "c:\\pipe"}) {
    try {
      env.FileSize(path);
      ADD_FAILURE() << path;
    } catch (const FileOpenError& e) {
      // An rfind at position 0 that returns 0 tests that the message begins with the quoted path.
      EXPECT_EQ(std::string(e.what()).rfind(std::string("Cannot open file \"") + path + "\". ", 0), 0u) << e.what();
      // The system text after the path carries no trailing period.
      EXPECT_NE(std::string(e.what()).back(), '.');
    }
  }
}

TEST_F(FileMetadata, ReadFileTakesTheWholeContentAndRespectsLocks) {
  std::string bytes(300'000, '\0');
  // i * 7 wraps when cast to char, giving varied bytes that include NULs.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  d.File(d.C("blob.bin"), bytes);
  EXPECT_EQ(env.ReadFile("c:\\blob.bin"), bytes);
  // Even a shared lock makes ReadFile throw FileOpenError.
  LockHolder other(d.C("blob.bin"), LOCK_SH);
  EXPECT_THROW(env.ReadFile("c:\\blob.bin"), FileOpenError);
}

}  // namespace
}  // namespace zv
