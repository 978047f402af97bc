#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/LockHolder.h"
#include "support/TempDrive.h"
#include "system/Errors.h"
#include "system/PosixEnv.h"

namespace zv {
namespace {

using test::LockHolder;
using test::TempDrive;
using Names = std::vector<std::string>;

class FolderListing : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"gama.txt", "Beta.txt", "alfa.txt", "rato01.tmp", "RATO02.TMP", "x.sql",
                          "noext", ".hidden.txt", "sub/inner.txt", "a\\..\\b.txt"}) {
      d.File(d.C(std::string("tarnvale/temp/") + n));
    }
    d.File(d.C("tarnvale/temp/ro.txt"));
    TempDrive::MakeReadOnly(d.C("tarnvale/temp/ro.txt"));
    d.Folder(d.C("tarnvale/temp/folder.tmp"));
    // Neither a link (it could lead out of the folder) nor a name that is
    // not UTF-8 is a plain file of the folder.
    d.File(d.root() / "secret.txt", "secret");
    std::filesystem::create_symlink(d.root() / "secret.txt", d.C("tarnvale/temp/link.txt"));
    d.File(d.C("tarnvale/temp/bad\xff.txt"));
  }
  TempDrive d;
  PosixEnv env{d.map()};
};

TEST_F(FolderListing, MasksOrderAndFilters) {
  struct Case { const char* mask; Names names; } cases[] = {
      {"*.*", {"alfa.txt", "Beta.txt", "gama.txt", "noext", "rato01.tmp", "RATO02.TMP", "ro.txt", "x.sql"}},
      {"rato*.tmp", {"rato01.tmp", "RATO02.TMP"}},
      {"*.TXT", {"alfa.txt", "Beta.txt", "gama.txt", "ro.txt"}},
      {"*.sql", {"x.sql"}},
      {"apac*.bmp", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(env.ListFolder("c:\\TARNVALE\\temp\\", c.mask), c.names) << c.mask;
}

TEST_F(FolderListing, AMissingFolderIsTheFileNotFoundError) {
  for (const char* folder : {"c:\\tarnvale\\velkor\\erros\\", "x:\\tarnvale\\aapendrive\\"}) {
    try {
      env.ListFolder(folder, "*.*");
      ADD_FAILURE() << folder;
    } catch (const InOutError& e) {
      EXPECT_EQ(e.code(), 2);
      EXPECT_STREQ(e.what(), "File not found");
    }
  }
}

TEST(InOutErrorTexts, FollowTheErrorCode) {
  const std::pair<int, const char*> cases[] = {{2, "File not found"}, {3, "Invalid filename"},
                                              {4, "Too many open files"}, {5, "File access denied"},
                                              {100, "Read beyond end of file"}, {101, "Disk full"},
                                              {106, "Invalid numeric input"}, {13, "I/O error 13"}};
  for (const auto& [code, text] : cases) EXPECT_STREQ(InOutError(code).what(), text);
}

TEST_F(FolderListing, ReadFolderGivesEveryEntryWithoutFollowingLinks) {
  std::filesystem::create_directory_symlink(d.C("tarnvale"), d.C("tarnvale/temp/loop"));
  auto entries = env.ReadFolder("c:\\tarnvale\\temp");
  Names names;
  for (const auto& e : entries) {
    names.push_back(e.name);
    const bool folder = e.name == "sub" || e.name == "folder.tmp";
    EXPECT_EQ(e.isFolder, folder) << e.name;
    EXPECT_EQ(e.isLink, e.name == "loop" || e.name == "link.txt") << e.name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Names{".hidden.txt", "Beta.txt", "RATO02.TMP", "a\\..\\b.txt", "alfa.txt", "bad\xff.txt",
                          "folder.tmp", "gama.txt", "link.txt", "loop", "noext", "rato01.tmp", "ro.txt", "sub", "x.sql"}));
  EXPECT_TRUE(env.ReadFolder("c:\\tarnvale\\velkor\\velkoroff").empty());
}

// The walk reads times and sizes through the open folder; they must be
// what FileTime and FileSize say of the same path, errors included.
TEST_F(FolderListing, FactsOfTheListingAreWhatTheCallsGive) {
  const auto t = DateTime::Encode(2022, 12, 14, 10, 15, 31);
  d.File(d.C("tarnvale/temp/dados.bin"), std::string(70000, 'x'), t);
  d.File(d.C("tarnvale/temp/antigo.rtf"), "velho", DateTime::Encode(1979, 12, 31, 12, 0));
  LockHolder held(d.File(d.C("tarnvale/temp/preso.rtf"), "aberto", t));
  std::filesystem::create_symlink(d.C("nada"), d.C("tarnvale/temp/quebrado"));
  const auto answer = [](const std::function<std::string()>& call) {
    try {
      return call();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  };
  int files = 0;
  for (const FolderEntry& e : env.ReadFolder("c:\\tarnvale\\temp", true)) {
    // A name with a "\\" is no path's last part; the walk leaves it out.
    if (e.isFolder || e.isSpecial || e.name.find('\\') != std::string::npos) continue;
    ++files;
    const std::string path = "c:\\tarnvale\\temp\\" + e.name;
    SCOPED_TRACE(e.name);
    EXPECT_EQ(answer([&] { return std::to_string(e.facts.Time().Milliseconds()); }),
              answer([&] { return std::to_string(env.FileTime(path).Milliseconds()); }));
    EXPECT_EQ(answer([&] { return std::to_string(e.facts.Size()); }),
              answer([&] { return std::to_string(env.FileSize(path)); }));
  }
  EXPECT_EQ(files, 15);  // the fixture's 11 and this test's 4
  // The cases that matter, so that the comparison above cannot pass on
  // two equal wrong answers.
  const auto entry = [&](const std::string& name) {
    for (const FolderEntry& e : env.ReadFolder("c:\\tarnvale\\temp", true)) {
      if (e.name == name) return e;
    }
    throw std::runtime_error("no entry " + name);
  };
  EXPECT_EQ(entry("dados.bin").facts.Time(), DateTime::Encode(2022, 12, 14, 10, 15, 30));
  EXPECT_EQ(entry("dados.bin").facts.Size(), 70000);
  EXPECT_THROW(entry("antigo.rtf").facts.Time(), DateEncodeError);
  EXPECT_THROW(entry("preso.rtf").facts.Size(), FileOpenError);
  EXPECT_EQ(entry("link.txt").facts.Size(), 6);  // the file it leads to
}

// A name that no path names alone is listed, but its file is never opened:
// a twin that another program holds carries no error of its open.
TEST_F(FolderListing, TwinsAreListedWithoutBeingOpened) {
  LockHolder held(d.File(d.C("tarnvale/temp/Gemeo.txt"), "um"));
  d.File(d.C("tarnvale/temp/gemeo.txt"), "dois");
  int twins = 0;
  for (const FolderEntry& e : env.ReadFolder("c:\\tarnvale\\temp", true)) {
    if (e.name != "Gemeo.txt" && e.name != "gemeo.txt") continue;
    ++twins;
    EXPECT_FALSE(e.facts.sizeError) << e.name;
    EXPECT_FALSE(e.facts.time) << e.name;
  }
  EXPECT_EQ(twins, 2);
  // Alone, the held file is opened, and says so.
  std::filesystem::remove(d.C("tarnvale/temp/gemeo.txt"));
  const auto entries = env.ReadFolder("c:\\tarnvale\\temp", true);
  const auto alone = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.name == "Gemeo.txt"; });
  ASSERT_NE(alone, entries.end());
  EXPECT_THROW(alone->facts.Size(), FileOpenError);
}

// One read of a folder stands for many path look-ups: each name must find
// what FileExists and FileTime find by its path.
TEST(FolderTimes, EachNameFindsWhatItsPathFinds) {
  TempDrive d;
  PosixEnv env{d.map()};
  const auto at = [](int minute) { return DateTime::Encode(2022, 12, 14, 10, minute, 0); };
  d.File(d.C("tarnvale/exato.exe"), "", at(1));
  d.File(d.C("tarnvale/Exato.EXE"), "", at(2));  // a twin; the exact name wins
  d.File(d.C("tarnvale/GRANDE.DLL"), "", at(3));
  d.File(d.C("tarnvale/Gemeo.dll"), "", at(4));
  d.File(d.C("tarnvale/gEMEO.dll"), "",
         at(5));  // neither exact: the first in case-blind order
  d.File(d.C("tarnvale/antigo.hlp"), "", DateTime::Encode(1979, 12, 31, 12, 0));
  d.Folder(d.C("tarnvale/pasta.exe"));
  std::filesystem::create_symlink(d.C("tarnvale/GRANDE.DLL"), d.C("tarnvale/atalho.dll"));
  std::filesystem::create_symlink(d.C("nada"), d.C("tarnvale/quebrado.dll"));
  std::filesystem::create_directory_symlink(d.C("tarnvale/pasta.exe"), d.C("tarnvale/pastalink"));
  d.File(d.C("tarnvaleexato.exe"), "", at(6));  // what a folder without its "\\" leads to
  const std::string names[] = {"exato.exe",  "EXATO.exe",    "Exato.EXE", "grande.dll",  "GRANDE.DLL",
                               "gemeo.DLL",  "antigo.hlp",   "pasta.exe", "atalho.dll",  "quebrado.dll",
                               "pastalink",  "ausente.exe",  std::string("exato.exe\0x", 11),
                               "pasta.exe\\..\\GRANDE.DLL"};
  for (const char* folder : {"c:\\tarnvale\\", "C:\\TARNVALE\\", "c:\\tarnvale", "c:\\ausente\\", "q:\\tarnvale\\"}) {
    const auto times = env.ReadFolderTimes(folder);
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(folder) + " " + name);
      // The check's own paths: the folder followed by the name.
      const std::string path = folder + name;
      const std::optional<DateTime> byPath = env.FileExists(path) ? std::optional(env.FileTime(path)) : std::nullopt;
      EXPECT_EQ(times->FileTime(name), byPath);
    }
  }
  // What those answers are, so that both cannot be wrong alike.
  const auto times = env.ReadFolderTimes("c:\\tarnvale\\");
  const std::pair<const char*, std::optional<DateTime>> expected[] = {
      {"exato.exe", at(1)},        {"Exato.EXE", at(2)},  {"EXATO.exe", at(2)},
      {"grande.dll", at(3)},       {"gemeo.DLL", at(4)},  {"antigo.hlp", std::nullopt},
      {"pasta.exe", std::nullopt}, {"atalho.dll", at(3)}, {"ausente.exe", std::nullopt}};
  for (const auto& [name, time] : expected) EXPECT_EQ(times->FileTime(name), time) << name;
  EXPECT_EQ(env.ReadFolderTimes("c:\\ausente\\")->FileTime("exato.exe"), std::nullopt);
}

}  // namespace
}  // namespace zv
