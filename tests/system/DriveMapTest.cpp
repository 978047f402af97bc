/*
 * Checks how Windows-style paths map to host paths through a DriveMap: case-insensitive lookup of
 * components, dots that stay inside the drive, no result without a mapped letter, and a fallback
 * through a Wine prefix's dosdevices links.
 */
#include "system/DriveMap.h"

#include <gtest/gtest.h>

#include "support/TempDrive.h"

namespace zv {
namespace {

using test::TempDrive;

TEST(DriveMap, ComponentsAreFoundWithoutRegardToCase) {
  TempDrive d;
  d.File(d.C("TarnVale/Temp/Automatica.ID"));
  EXPECT_EQ(ResolveWindowsPath(d.map(), "c:\\tarnvale\\temp\\Automatica.id"),
            d.C("TarnVale/Temp/Automatica.ID").string());
  EXPECT_EQ(ResolveWindowsPath(d.map(), "C:\\TARNVALE\\temp\\"), d.C("TarnVale/Temp").string());
}

TEST(DriveMap, AnExactMatchWinsAndMissingPartsAreKeptAsGiven) {
  TempDrive d;
  d.Folder(d.C("tarnvale"));
  d.Folder(d.C("TARNVALE"));
  // With both spellings on disk the exact match TARNVALE wins, and the missing novo and Arq.txt
  // are kept as written.
  EXPECT_EQ(ResolveWindowsPath(d.map(), "c:\\TARNVALE\\novo\\Arq.txt"), d.C("TARNVALE/novo/Arq.txt").string());
  EXPECT_EQ(ResolveWindowsPath(d.map(), "c:\\Tarnvale\\x"), d.C("TARNVALE/x").string());
}

TEST(DriveMap, DotsNeverLeaveTheDrive) {
  TempDrive d;
  // Leading .. at the drive root is dropped rather than climbing above the c folder.
  EXPECT_EQ(ResolveWindowsPath(d.map(), "c:\\..\\..\\etc\\passwd"), d.C("etc/passwd").string());
  EXPECT_EQ(ResolveWindowsPath(d.map(), "c:\\a\\.\\b\\..\\c"), d.C("a/c").string());
  EXPECT_EQ(ResolveWindowsPath(d.map(), "c:/a/b"), d.C("a/b").string());
}

TEST(DriveMap, PathsWithoutAMappedDriveResolveToNothing) {
  TempDrive d;
  for (const char* p : {"x:\\tarnvale\\", "tarnvale\\x", "\\tarnvale", "1:\\x", ""}) {
    EXPECT_FALSE(ResolveWindowsPath(d.map(), p).has_value()) << p;
  }
}

TEST(DriveMap, UnmappedLettersResolveThroughTheWinePrefix) {
  TempDrive d;
  const auto prefix = d.root() / "wine";
  test::fs::create_directories(prefix / "drive_c" / "tarnvale");
  test::fs::create_directories(prefix / "dosdevices");
  test::fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "x:");
  DriveMap map;
  map.winePrefix = prefix.string();
  // The result keeps the x: link in the path instead of following it, while tarnvale is matched
  // without regard to case.
  EXPECT_EQ(ResolveWindowsPath(map, "X:\\TarnVale"), (prefix / "dosdevices" / "x:" / "tarnvale").string());
  EXPECT_FALSE(ResolveWindowsPath(map, "y:\\tarnvale").has_value());
  // An explicit drive entry takes precedence over the Wine prefix for the same letter.
  map.drives['x'] = "/somewhere";
  EXPECT_EQ(ResolveWindowsPath(map, "x:\\a"), "/somewhere/a");
}

}  // namespace
}  // namespace zv
