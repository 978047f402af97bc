/*
 * Tests for the text helpers. They cover whole-name mask matching with * and ?, case folding that
 * touches only A to Z, a case-blind sort order, the name part of Windows and POSIX paths, and the
 * check that a name is a plain file name.
 */
#include "system/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zv {
namespace {

TEST(Texts, MaskMatching) {
  // A mask must match the whole name, and "*.*" matches a name with no dot.
  struct Case { const char* name; const char* mask; bool match; } cases[] = {
      {"rato01.tmp", "rato*.tmp", true},   {"RATO01.TMP", "rato*.tmp", true},
      {"rato.tmp", "rato*.tmp", true},     {"xrato01.tmp", "rato*.tmp", false},
      {"rato01.tmp.bak", "rato*.tmp", false}, {"a.sql", "*.sql", true},
      {"a.sqlx", "*.sql", false},          {"noext", "*.*", true},
      {"a.b.c", "*.*", true},              {"file1.rtf", "file?.rtf", true},
      {"file12.rtf", "file?.rtf", false},  {"modelo.rtf", "modelo*.rtf", true},
      {"aaa", "*a*a*a*", true},            {"aa", "*a*a*a*", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(Texts, CaseIsFoldedForAToZOnly) {
  EXPECT_TRUE(EqualsIgnoringCaseAZ("Velkor.Exe", "VELKOR.EXE"));
  EXPECT_FALSE(EqualsIgnoringCaseAZ("ação.exe", "AÇÃO.EXE"));
  EXPECT_EQ(LowerAZ("ZeredaVarudeze.EXE"), "zeredavarudeze.exe");
  // Only the ASCII letters change; ç and ã stay as they are.
  EXPECT_EQ(UpperAZ("ação"), "AçãO");
}

TEST(Texts, CaseBlindOrder) {
  std::vector<std::string> names = {"gama.txt", "Beta.txt", "alfa.txt", "ALFA.txt"};
  // std::sort is not stable, so ALFA.txt coming before alfa.txt holds only if the comparator also
  // orders names that differ in case alone.
  std::sort(names.begin(), names.end(), [](auto& a, auto& b) { return LessIgnoringCaseAZ(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"ALFA.txt", "alfa.txt", "Beta.txt", "gama.txt"}));
}

TEST(Texts, NamePartAndPlainNames) {
  EXPECT_EQ(NamePart("c:\\tarnvale\\velkor.exe"), "velkor.exe");
  EXPECT_EQ(NamePart("/usr/bin/velkor.exe"), "velkor.exe");
  EXPECT_EQ(NamePart("d:x.exe"), "x.exe");
  EXPECT_EQ(NamePart("velkor.exe"), "velkor.exe");
  // "d:x.exe" has a name part, but it is still not a plain name.
  for (const char* bad : {"", ".", "..", "sub\\x.exe", "..\\x.exe", "d:x.exe", "a/b"}) {
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  }
  for (const char* good : {"x.exe", "d'agua.txt", "ação.exe", "..x", "a b"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
}

}  // namespace
}  // namespace zv
