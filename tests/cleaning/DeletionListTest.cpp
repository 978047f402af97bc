/*
 * Tests the free functions that read and write lines of the deletion list. An entry line is
 * "time$path$size" and a comment line starts with "//". IsCommentLine and PathOfLine are the
 * reading side. TreeTimeText and RuleEntryLine build time texts, and EntryLineProblem with
 * LeftOutLine turns paths a line cannot carry into comments.
 */
#include <gtest/gtest.h>

#include "cleaning/DeletionList.h"
#include "tests/cleaning/Printers.h"

namespace zv {
namespace {

TEST(DeletionListReading, CommentsAreLinesThatStartWithTwoSlashes) {
  // Only a line whose first two characters are "//" counts; a leading blank or a single slash
  // makes it an ordinary line.
  const std::pair<QString, bool> cases[] = {
      {"//", true},
      {"//c:\\tarnvale\\temp\\-*.sql-0", true},
      {"//14:32:00$c:\\a.tmp$1", true},
      {" //", false},
      {"/", false},
      {"/ /", false},
      {"", false},
      {"mLixo", false},
      {"\\\\server", false},
  };
  for (const auto& [line, comment] : cases)
    EXPECT_EQ(IsCommentLine(line), comment) << line.toStdString();
}

// The path is the text between the first and second '$'. With no second '$' it is empty ("a$b"),
// and later fields are ignored ("a$b$c$d" gives "b"). It must stay under 200 characters, counted
// as characters and not 16-bit units: 199 smiles pass, 200 give an empty path.
TEST(DeletionListReading, ThePathIsTheSecondFieldWithinTwoHundredCharacters) {
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two 16-bit units
  const struct {
    QString line, path;
  } cases[] = {
      {"14:32:00$c:\\tarnvale\\temp\\rato01.tmp$1024", "c:\\tarnvale\\temp\\rato01.tmp"},
      {"$c:\\a.tmp$", "c:\\a.tmp"},
      {"$c:\\a.tmp$$$", "c:\\a.tmp"},
      {"a$b$c$d", "b"},
      {"$$", ""},
      {"a$b", ""},
      {"mLixo", ""},
      {"", ""},
      {QString(250, u'x') + "$a$", "a"},  // the time text has no bound
      {"$" + QString(199, u'p') + "$", QString(199, u'p')},
      {"$" + QString(200, u'p') + "$", ""},
      {"t$" + smile.repeated(199) + "$1", smile.repeated(199)},
      {"t$" + smile.repeated(200) + "$1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PathOfLine(c.line), c.path) << c.line.toStdString();
}

// Shows hours and minutes, then the milliseconds where seconds would be: 14:32:36 gives
// "14:32:00", and 8:05:00 with 70 ms gives "08:05:70".
TEST(DeletionListWriting, OfflineTimeTextShowsMinutesThenMilliseconds) {
  const struct {
    DateTime t;
    QString text;
  } cases[] = {
      {DateTime::Encode(2022, 3, 5, 14, 32, 36), "05/03/2022 14:32:00"},
      {DateTime::Encode(1980, 1, 1, 0, 0, 0), "01/01/1980 00:00:00"},
      {DateTime::Encode(2107, 12, 31, 23, 59, 58), "31/12/2107 23:59:00"},
      {DateTime::Encode(2021, 11, 9, 8, 5, 0, 70), "09/11/2021 08:05:70"},
  };
  for (const auto& c : cases) EXPECT_EQ(TreeTimeText(c.t), c.text);
}

// Seconds are dropped to ":00", and the size is written as given, even -1.
TEST(DeletionListWriting, FixedRuleTimeTextIsTheMinuteInTheLongTimeForm) {
  EXPECT_EQ(RuleEntryLine(DateTime::Encode(2022, 3, 5, 14, 32, 36),
                          "c:\\tarnvale\\temp\\rato01.tmp", 1024),
            "14:32:00$c:\\tarnvale\\temp\\rato01.tmp$1024");
  EXPECT_EQ(RuleEntryLine(DateTime::Encode(2022, 3, 5, 0, 0, 58), "c:\\x", -1),
            "00:00:00$c:\\x$-1");
}

// A '$' in a path would shift the fields, so it is left out as Dollar. The escaped line breaks and
// the \xFF byte give BadName, and the comment shows them as '?' or as fromUtf8 renders them. A tab
// or an accented letter passes. Each left-out line is itself a comment line, so a reader skips it.
TEST(DeletionListWriting, PathsAnEntryLineCannotCarryAreLeftOut) {
  const struct {
    std::string path;
    LeftOut why;
    QString comment;
  } cases[] = {
      {"c:\\tarnvale\\temp\\relatório.tmp", LeftOut::None, ""},
      {"c:\\tarnvale\\temp\\com\ttab.tmp", LeftOut::None, ""},
      {"c:\\tarnvale\\temp\\a$b.tmp", LeftOut::Dollar,
       "// ignorado (caminho com $): c:\\tarnvale\\temp\\a$b.tmp"},
      {"c:\\t\\a\nb$.tmp", LeftOut::BadName, "// ignorado (nome impróprio): c:\\t\\a?b$.tmp"},
      {"c:\\t\\a\rb.tmp", LeftOut::BadName, "// ignorado (nome impróprio): c:\\t\\a?b.tmp"},
      {"c:\\t\\a\xE2\x80\xA8z.tmp", LeftOut::BadName,
       "// ignorado (nome impróprio): c:\\t\\a?z.tmp"},
      {"c:\\t\\a\xC2\x85z.tmp", LeftOut::BadName, "// ignorado (nome impróprio): c:\\t\\a?z.tmp"},
      {"c:\\t\\a\xFFz.tmp", LeftOut::BadName,
       QString::fromUtf8("// ignorado (nome impróprio): c:\\t\\a\xEF\xBF\xBDz.tmp")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryLineProblem(c.path), c.why) << c.path;
    if (c.why != LeftOut::None) {
      const QString line = LeftOutLine(c.why, c.path);
      EXPECT_EQ(line, c.comment);
      EXPECT_TRUE(IsCommentLine(line));
    }
  }
  EXPECT_TRUE(JoinableName("rato01.tmp"));
  EXPECT_TRUE(JoinableName("a$b :c.tmp"));
  // A name that climbs folders with "..\" is not joinable, while '$', a blank or a colon inside a
  // name is.
  EXPECT_FALSE(JoinableName("..\\..\\x.sql"));
}

}  // namespace
}  // namespace zv
