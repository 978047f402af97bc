/*
 * Tests the deletion action, which reads each line of the mLixo pane and deletes the file in its
 * path field. It logs "Apagado [path]" or "Negado [path]" in memo1, then a blank line and two
 * totals. The fixture joins a temporary drive, a PosixEnv over it, two memory panes and a scripted
 * pump into one CleaningActions. Panes are filled by hand with SetText or by the scan action. A
 * denied line is counted and the run goes on to the next line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CleaningActions.h"
#include "support/LockHolder.h"
#include "support/TempDrive.h"
#include "tests/cleaning/Fakes.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::LockHolder;
using test::TempDrive;

const QString kDeleted = "Total de Arquivos Excluidos:";
const QString kDenied = "Total Exclusão Negada......:";

// The run's tail: a blank line, then the deleted and denied counts after their labels.
QStringList Totals(int deleted, int denied) {
  return {"", kDeleted + QString::number(deleted), kDenied + QString::number(denied)};
}

class Deletion : public ::testing::Test {
 protected:
  // Each test file holds one byte under c:\tarnvale\temp.
  void Make(const std::string& rel) { d.File(d.C("tarnvale/temp/" + rel), "x"); }
  bool Exists(const std::string& rel) const { return fs::exists(d.C("tarnvale/temp/" + rel)); }

  TempDrive d;
  PosixEnv env{d.map()};
  test::MemoryPane mLixo;
  test::MemoryPane memo1;
  test::ScriptedPump pump;
  test::CleaningActions limpeza{env, mLixo, memo1, pump, [] { return false; }};
};

TEST_F(Deletion, EachLineOfThePaneAsTheDeletionReadsIt) {
  // "c:\tarnvale\temp\" has 17 characters; "ç" is one character, two bytes.
  const std::string name199 = std::string(178, 'n') + ".tmp";
  // 17 + 179 + 4 makes 200 characters; the name above makes 199, and the "ç" name makes 199
  // because "ç" counts once though it takes two bytes.
  const std::string name200 = std::string(179, 'm') + ".tmp";
  const std::string name199c = "ç" + std::string(177, 'c') + ".tmp";
  const QString temp = "c:\\tarnvale\\temp\\";
  const QString path199 = temp + QString::fromStdString(name199);
  const QString path200 = temp + QString::fromStdString(name200);
  const QString path199c = temp + QString::fromStdString(name199c);
  ASSERT_EQ(path199.size(), 199);
  ASSERT_EQ(path200.size(), 200);
  ASSERT_EQ(path199c.size(), 199);

  // How each line is taken: a comment line is skipped, and any other line without a usable path
  // logs "Negado []" and counts as denied. That covers the bare "mLixo", a blank line and a
  // 200-character path. A path is used as written, so a leading blank, a wildcard or a folder is
  // denied, while case in the folder part ("TARNVALE") still reaches the file.
  struct Case {
    const char* name;
    QString text;                   // the pane's text
    std::vector<std::string> make;  // files of c:\tarnvale\temp before the run
    QStringList log;
    std::vector<std::string> kept;  // files still there after it
  } cases[] = {
      {"before any scan", "mLixo", {}, QStringList{"Negado []"} + Totals(0, 1), {}},
      {"empty pane", "", {}, Totals(0, 0), {}},
      {"comments only",
       "//\n//c:\\tarnvale\\temp\\-rato*.tmp-3\n//\n// c:\\tarnvale\\velkor\\velkoroff\n",
       {},
       Totals(0, 0),
       {}},
      {"comment holding $",
       "//14:32:00$c:\\tarnvale\\temp\\a.tmp$1",
       {"a.tmp"},
       Totals(0, 0),
       {"a.tmp"}},
      {"blank before //",
       " //$c:\\tarnvale\\temp\\a.tmp$1",
       {"a.tmp"},
       QStringList{"Apagado [c:\\tarnvale\\temp\\a.tmp]"} + Totals(1, 0),
       {}},
      {"typed by hand",
       "$c:\\tarnvale\\temp\\a.tmp$",
       {"a.tmp"},
       QStringList{"Apagado [c:\\tarnvale\\temp\\a.tmp]"} + Totals(1, 0),
       {}},
      {"blank line inside",
       "14:32:00$c:\\tarnvale\\temp\\a.tmp$1\n\n14:32:00$c:\\tarnvale\\temp\\b.tmp$1\n",
       {"a.tmp", "b.tmp"},
       QStringList{"Apagado [c:\\tarnvale\\temp\\a.tmp]", "Negado []",
                   "Apagado [c:\\tarnvale\\temp\\b.tmp]"} +
           Totals(2, 1),
       {}},
      {"only the second field is read",
       "qualquer coisa$c:\\TARNVALE\\temp\\a.tmp$não lido$x",
       {"a.tmp"},
       QStringList{"Apagado [c:\\TARNVALE\\temp\\a.tmp]"} + Totals(1, 0),
       {}},
      {"path of 199 characters",
       "14:32:00$" + path199 + "$1",
       {name199},
       QStringList{"Apagado [" + path199 + "]"} + Totals(1, 0),
       {}},
      {"path of 199 characters, one not ASCII",
       "14:32:00$" + path199c + "$1",
       {name199c},
       QStringList{"Apagado [" + path199c + "]"} + Totals(1, 0),
       {}},
      {"path of 200 characters",
       "14:32:00$" + path200 + "$1",
       {name200},
       QStringList{"Negado []"} + Totals(0, 1),
       {name200}},
      {"missing file",
       "$c:\\tarnvale\\temp\\nada.tmp$",
       {},
       QStringList{"Negado [c:\\tarnvale\\temp\\nada.tmp]"} + Totals(0, 1),
       {}},
      {"a folder",
       "$c:\\tarnvale\\temp\\sub$",
       {"sub/x.tmp"},
       QStringList{"Negado [c:\\tarnvale\\temp\\sub]"} + Totals(0, 1),
       {"sub/x.tmp"}},
      {"blanks are kept",
       "14:32:00$ c:\\tarnvale\\temp\\a.tmp$1",
       {"a.tmp"},
       QStringList{"Negado [ c:\\tarnvale\\temp\\a.tmp]"} + Totals(0, 1),
       {"a.tmp"}},
      {"no wildcards",
       "$c:\\tarnvale\\temp\\*.tmp$",
       {"a.tmp"},
       QStringList{"Negado [c:\\tarnvale\\temp\\*.tmp]"} + Totals(0, 1),
       {"a.tmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty c:\tarnvale\temp, so files left by an earlier case cannot
    // change its result.
    fs::remove_all(d.C("tarnvale"));
    d.Folder(d.C("tarnvale/temp"));
    for (const auto& rel : c.make) Make(rel);
    mLixo.SetText(c.text);
    // The pane is read only: the run must leave these lines as they were.
    const QStringList before = mLixo.lines;
    // The stale line checks that the run clears the log before writing.
    memo1.lines = {"Verificando..."};

    limpeza.deletion.Run();

    EXPECT_EQ(memo1.lines, c.log);
    EXPECT_EQ(mLixo.lines, before);
    for (const auto& rel : c.make) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), rel) != c.kept.end();
      EXPECT_EQ(Exists(rel), kept) << rel;
    }
  }
}

TEST_F(Deletion, FilesTheSystemRefusesAreDeniedAndTheRunGoesOn) {
  for (const char* rel : {"rato01.tmp", "rato02.tmp", "rato03.tmp", "rato04.tmp"}) Make(rel);
  // Read-only rato04 and open rato02 are both denied, and the files after each are still deleted.
  TempDrive::MakeReadOnly(d.C("tarnvale/temp/rato04.tmp"));
  LockHolder held(d.C("tarnvale/temp/rato02.tmp"));
  mLixo.SetText(
      "//\n//c:\\tarnvale\\temp\\-rato*.tmp-3\n"
      "14:32:00$c:\\tarnvale\\temp\\rato01.tmp$1\n"
      "14:32:00$c:\\tarnvale\\temp\\rato02.tmp$1\n"
      "14:32:00$c:\\tarnvale\\temp\\rato03.tmp$1\n"
      "14:32:00$c:\\tarnvale\\temp\\rato04.tmp$1\n");

  limpeza.deletion.Run();

  EXPECT_EQ(memo1.lines, QStringList({"Apagado [c:\\tarnvale\\temp\\rato01.tmp]",
                                      "Negado [c:\\tarnvale\\temp\\rato02.tmp]",
                                      "Apagado [c:\\tarnvale\\temp\\rato03.tmp]",
                                      "Negado [c:\\tarnvale\\temp\\rato04.tmp]"}) +
                             Totals(2, 2));
  EXPECT_FALSE(Exists("rato01.tmp"));
  EXPECT_TRUE(Exists("rato02.tmp"));
  EXPECT_FALSE(Exists("rato03.tmp"));
  EXPECT_TRUE(Exists("rato04.tmp"));
}

// Rato01.tmp and rato01.tmp cannot both exist where the paths come from, so
// a line cannot tell which one it means: the scan lists neither, and a line
// typed by hand deletes neither.
TEST_F(Deletion, NamesThatDifferOnlyInLetterCaseAreNeverReached) {
  d.Folder(d.C("tarnvale/velkor/erros"));
  // With the clock at 12:00 on 2024-06-15, Rato01.tmp, two weeks old, is old enough for the scan,
  // and rato01.tmp, one hour old, is not.
  test::FixedClockEnv clock{d.map(), DateTime::Encode(2024, 6, 15, 12, 0, 0)};
  test::CleaningActions page{clock, mLixo, memo1, pump, [] { return false; }};
  d.File(d.C("tarnvale/temp/Rato01.tmp"), "old", DateTime::Encode(2024, 6, 1));
  d.File(d.C("tarnvale/temp/rato01.tmp"), "young", DateTime::Encode(2024, 6, 15, 11, 0, 0));
  page.scan.Run();
  EXPECT_TRUE(mLixo.lines.contains("// ignorado (nome repetido em outra caixa): c:\\tarnvale\\temp\\Rato01.tmp"));
  EXPECT_FALSE(mLixo.lines.join("\n").contains("rato01.tmp"));  // young: not worth a word
  // Two runs give the same two denials and leave both files' contents as they were.
  for (int run = 0; run < 2; ++run) {
    mLixo.SetText("$c:\\tarnvale\\temp\\Rato01.tmp$\n$c:\\tarnvale\\temp\\RATO01.TMP$\n");
    page.deletion.Run();
    EXPECT_EQ(memo1.lines, QStringList({"Negado [c:\\tarnvale\\temp\\Rato01.tmp]",
                                        "Negado [c:\\tarnvale\\temp\\RATO01.TMP]"}) +
                               Totals(0, 2));
  }
  EXPECT_EQ(TempDrive::Read(d.C("tarnvale/temp/Rato01.tmp")), "old");
  EXPECT_EQ(TempDrive::Read(d.C("tarnvale/temp/rato01.tmp")), "young");
  // Once alone, a name is found without regard to case again.
  fs::remove(d.C("tarnvale/temp/Rato01.tmp"));
  // With Rato01.tmp gone, "RATO01.TMP" reaches rato01.tmp and deletes it.
  mLixo.SetText("$c:\\tarnvale\\temp\\RATO01.TMP$\n");
  page.deletion.Run();
  EXPECT_FALSE(Exists("rato01.tmp"));
}

TEST_F(Deletion, ASecondRunRefusesWhatTheFirstDeleted) {
  d.Folder(d.C("tarnvale/velkor/erros"));
  Make("a.sql");
  Make("b.sql");
  // The scan fills mLixo with entry lines for a.sql and b.sql, which both runs then read.
  limpeza.scan.Run();
  const QStringList list = mLixo.lines;

  limpeza.deletion.Run();
  EXPECT_EQ(memo1.lines, QStringList({"Apagado [c:\\tarnvale\\temp\\a.sql]",
                                      "Apagado [c:\\tarnvale\\temp\\b.sql]"}) +
                             Totals(2, 0));
  // The pane is unchanged, so the second run reads the same lines and finds both files gone.
  limpeza.deletion.Run();
  EXPECT_EQ(memo1.lines, QStringList({"Negado [c:\\tarnvale\\temp\\a.sql]",
                                      "Negado [c:\\tarnvale\\temp\\b.sql]"}) +
                             Totals(0, 2));
  EXPECT_EQ(mLixo.lines, list);
}

}  // namespace
}  // namespace zv
