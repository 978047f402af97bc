/*
 * Covers VerificaArquivos. It compares each catalog entry's time with its local copy to the
 * minute, writes S or N into selecao, and logs two headings followed by one line per entry in list
 * order. It turns the download button on only when something is flagged. The tests show the check
 * reads rows and flags as the server holds them at that moment, shows the written flags in the
 * open grid, and throws at the first row when the list was never opened.
 */
#include <gtest/gtest.h>

#include "support/ErrorOf.h"
#include "support/TestServer.h"
#include "tests/catalog/Workstation.h"

namespace zv {
namespace {

using test::Workstation;

class UpdateCheck : public test::WorkstationTest {};

TEST_F(UpdateCheck, EachEntryIsComparedWithItsLocalCopyToTheMinute) {
  struct Case {
    const char* nome;
    Value data;
    enum { None, File, Folder } local;
    DateTime localTime;
    const char* flag;
  };
  const DateTime day = DateTime::Encode(2022, 12, 14, 14, 7, 0);
  const auto at = [](int h, int m, int s) { return DateTime::Encode(2022, 12, 14, h, m, s); };
  // mesmo.exe is N because its catalog time 14:07:00 and local time 14:07:58 share a minute.
  // vizinho.exe is S because 14:07:58 and 14:08:00 fall in different minutes. With no time, an
  // entry is N only when no local file exists. A folder, a folder part, a drive prefix or ".."
  // makes an entry S.
  const Case cases[] = {
      {"mesmo.exe", at(14, 7, 0), Case::File, at(14, 7, 58), "N"},
      {"vizinho.exe", at(14, 7, 58), Case::File, at(14, 8, 0), "S"},
      {"ausente.exe", day, Case::None, {}, "S"},
      {"semdata.exe", Value{}, Case::None, {}, "N"},
      {"semdata2.exe", Value{}, Case::File, at(9, 0, 0), "S"},
      {"maisnovo.exe", at(10, 0, 0), Case::File, at(11, 0, 0), "S"},
      {"pasta.exe", day, Case::Folder, {}, "S"},
      {"sub\\x.exe", day, Case::None, {}, "S"},
      {"..\\x.exe", day, Case::None, {}, "S"},
      {"d:x.exe", day, Case::None, {}, "S"},
      {"", day, Case::None, {}, "S"},
  };
  // x.exe and sub/x.exe carry the catalog time, so the odd names would reach current files; they
  // are still flagged S.
  ws->drive.File(ws->Local("x.exe"), "x", day);  // what the odd names would reach
  ws->drive.Folder(ws->Local("sub"));
  ws->drive.File(ws->Local("sub/x.exe"), "x", day);
  int minute = 0;
  for (const auto& c : cases) {
    // Distinct catalog times keep the list order known: first case newest.
    Value data = c.data;
    // Each later case is one second older, so the first case is newest; vizinho.exe's 14:07:58
    // becomes 14:07:57, still a minute apart from 14:08:00.
    if (!IsNull(data)) data = DateTime::FromMilliseconds(std::get<DateTime>(data).Milliseconds() - minute * 1000);
    Insert(c.nome, data, qint64(1), QString("D"));
    if (c.local == Case::File) ws->drive.File(ws->Local(c.nome), "local", c.localTime);
    if (c.local == Case::Folder) ws->drive.Folder(ws->Local(c.nome));
    ++minute;
  }
  // Cases with times sort newest first; those without come last.
  ws->Start();
  ws->check.VerificaArquivos();

  for (const auto& c : cases) EXPECT_EQ(Flag(c.nome), c.flag) << c.nome;
  ASSERT_GE(ws->log.lines.size(), 2);
  EXPECT_EQ(ws->log.lines[0], "Verificando...");
  EXPECT_EQ(ws->log.lines[1], "Destino:c:\\tarnvale\\");
  EXPECT_EQ(ws->log.lines.size(), 2 + static_cast<qsizetype>(std::size(cases)));
  QStringList expected;
  Query& list = ws->catalog.Zcad_arquivos;
  // The expected lines come from the grid's own order and flags, so the log follows the list
  // order.
  for (list.First(); !list.Eof(); list.Next()) {
    const QString nome = list.FieldByName("nome").AsString();
    expected << nome + (list.FieldByName("selecao").AsString() == "S" ? QString::fromUtf8(" Atualização Necessaria...")
                                                                      : QString::fromUtf8(" Não é Necessária..."));
  }
  EXPECT_EQ(ws->log.lines.mid(2), expected);
  // At least one entry is flagged S, so the download button is on.
  EXPECT_TRUE(ws->downloadEnabled);
  EXPECT_EQ(ws->PastaDestino, "c:\\tarnvale\\");
}

TEST_F(UpdateCheck, AnEmptyCatalogWritesOnlyTheHeadings) {
  ws->Start();
  ws->check.VerificaArquivos();
  EXPECT_EQ(ws->log.lines, (QStringList{"Verificando...", "Destino:c:\\tarnvale\\"}));
  // Nothing was flagged, so the button stays off.
  EXPECT_FALSE(ws->downloadEnabled);
}

// After Start, another client sets every flag to N and adds a row. The check still sees both rows:
// neither has a local file, so both become S, giving four log lines.
TEST_F(UpdateCheck, TheCheckWalksTheCatalogAsTheServerHoldsIt) {
  Insert("a.exe", DateTime::Encode(2022, 1, 2), qint64(1), QString("S"));
  ws->Start();
  admin->Execute("UPDATE cad_arquivos SET selecao = 'N'");  // another workstation's check
  Insert("chegou.exe", DateTime::Encode(2022, 1, 1));      // another workstation's upload
  ws->check.VerificaArquivos();
  EXPECT_EQ(Flag("a.exe"), "S");
  EXPECT_EQ(Flag("chegou.exe"), "S");
  EXPECT_EQ(ws->log.lines.size(), 4);
}

// The S flag is rewritten to N, and the button keeps whichever state it had before the check.
TEST_F(UpdateCheck, ACheckThatFlagsNothingLeavesTheDownloadButtonAsItWas) {
  const DateTime t = DateTime::Encode(2022, 5, 5, 5, 5);
  Insert("a.exe", t, qint64(1), QString("S"));
  ws->drive.File(ws->Local("a.exe"), "a", t);
  ws->Start();
  for (bool before : {true, false}) {
    ws->downloadEnabled = before;
    ws->check.VerificaArquivos();
    EXPECT_EQ(ws->downloadEnabled, before);
    EXPECT_EQ(Flag("a.exe"), "N");
  }
}

TEST_F(UpdateCheck, TheGridsShowTheFlagsAsStoredAfterTheCheck) {
  Insert("a.exe", DateTime::Encode(2022, 5, 5, 5, 5), qint64(1), QString("N"));
  ws->Start();
  ws->check.VerificaArquivos();
  ws->catalog.Zcad_arquivos.First();
  // The open grid shows the S just written, without a refresh.
  EXPECT_EQ(ws->catalog.Zcad_arquivos.FieldByName("selecao").AsString(), "S");
}

// With no Start the list is closed, so the check throws at its first row, after logging only the
// first heading, and leaves the flag alone.
TEST_F(UpdateCheck, AClosedListStopsTheCheckAtItsFirstRow) {
  Insert("a.exe", DateTime::Encode(2022, 5, 5, 5, 5), qint64(1), QString("N"));
  EXPECT_EQ(test::ErrorOf([&] { ws->check.VerificaArquivos(); }),
            "Zcad_arquivos: Cannot perform this operation on a closed dataset");
  EXPECT_EQ(ws->log.lines, QStringList{"Verificando..."});
  EXPECT_EQ(Flag("a.exe"), "N");
}

}  // namespace
}  // namespace zv
