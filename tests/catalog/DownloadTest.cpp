/*
 * Tests DownloadDue as run by a test Workstation. Each test seeds the shared cad_arquivos table
 * with Insert and shapes the local folder through the TempDrive before Start. It then calls
 * download.Run or BaixaArquivo and reads back the log pane, the local files, the selecao flags
 * through Flag, and the state of started processes. Some tests change the server between Start and
 * the run to show which reads happen when. Together they show three things: each local copy, not
 * the shared flag, decides what is written; a written entry's flag becomes N; and anything refused
 * or failed stays S.
 */
#include <gtest/gtest.h>

#include "support/ErrorOf.h"
#include "support/FileSizeLimit.h"
#include "support/LockHolder.h"
#include "support/ProgramCopies.h"
#include "support/TestServer.h"
#include "tests/catalog/Workstation.h"

namespace zv {
namespace {

using test::TempDrive;
using test::Workstation;

class Download : public test::WorkstationTest {};

// This workstation's own need decides, newest entry first: a copy that is
// missing or differs to the minute is written, whatever flag the shared
// table holds; a current copy is left alone and its flag kept.
TEST_F(Download, EntriesThisCopyNeedsAreWrittenNewestFirstWhateverTheirFlag) {
  // Two distinct catalog times fix the order of the log lines: velkor.exe (newest) comes before
  // velkor.dll (older), and andamento.dll, the earliest, comes last.
  const DateTime newest = DateTime::Encode(2022, 12, 14, 9, 41);
  const DateTime older = DateTime::Encode(2022, 12, 10, 8, 0);
  Insert("velkor.exe", newest, qint64(4), QString("S"), QByteArray("EXE!"));  // missing here
  Insert("velkor.dll", older, qint64(3), QString("N"), QByteArray("DLL"));    // stale here
  Insert("andamento.dll", DateTime::Encode(2022, 12, 9), qint64(1), QString("D"), QByteArray("d"));  // missing here
  // These three copies are current, and their flags are S, a lowercase s and NULL; the
  // expectations below show each is kept exactly, so Run rewrites only entries it takes.
  Insert("feito.dll", newest, qint64(1), QString("S"), QByteArray("n"));      // current here
  Insert("minusculo.dll", newest, qint64(1), QString("s"), QByteArray("s"));  // current here
  Insert("novo.dll", newest, qint64(1), Value{}, QByteArray("?"));            // current here
  // The stale copy's time is months from the catalog's, so it differs to the minute and is
  // replaced.
  ws->drive.File(ws->Local("velkor.dll"), "old", DateTime::Encode(2022, 6, 1));
  for (const char* current : {"feito.dll", "minusculo.dll", "novo.dll"}) {
    // Stamped with exactly the catalog time, so these copies match to the minute and are skipped
    // despite their flags.
    ws->drive.File(ws->Local(current), "local", newest);
  }
  ws->Start();
  // Set so the test can see Run turn it off again.
  ws->downloadEnabled = true;
  const DownloadDue::Outcome outcome = ws->download.Run();

  EXPECT_EQ(ws->log.lines, (QStringList{"Realizando Download dos Arquivos...", "Baixando arquivo [velkor.exe]",
                                        "Baixando arquivo [velkor.dll]", "Baixando arquivo [andamento.dll]",
                                        "Pronto!"}));
  // The repaint count equals the three entries written in this run.
  EXPECT_EQ(ws->log.repaints, 3);
  EXPECT_EQ(outcome.taken, 3);
  EXPECT_EQ(outcome.updated, 3);
  EXPECT_FALSE(ws->downloadEnabled);
  EXPECT_EQ(TempDrive::Read(ws->Local("velkor.exe")), "EXE!");
  EXPECT_EQ(TempDrive::Read(ws->Local("velkor.dll")), "DLL");
  EXPECT_EQ(TempDrive::Read(ws->Local("andamento.dll")), "d");
  // A written file takes its catalog time, which is why the check at the end finds these copies
  // current.
  EXPECT_EQ(ws->env.FileTime("c:\\tarnvale\\velkor.exe"), newest);
  EXPECT_EQ(ws->env.FileTime("c:\\tarnvale\\velkor.dll"), older);
  for (const char* current : {"feito.dll", "minusculo.dll", "novo.dll"}) {
    EXPECT_EQ(TempDrive::Read(ws->Local(current)), "local") << current;
  }
  EXPECT_EQ(Flag("velkor.exe"), "N");
  EXPECT_EQ(Flag("velkor.dll"), "N");
  EXPECT_EQ(Flag("andamento.dll"), "N");
  EXPECT_EQ(Flag("feito.dll"), "S");
  EXPECT_EQ(Flag("minusculo.dll"), "s");
  // Flag reports a NULL selecao as "<null>", so novo.dll's NULL survived untouched.
  EXPECT_EQ(Flag("novo.dll"), "<null>");
  // The grids show the flags as written, without a refresh.
  Query& list = ws->catalog.Zcad_arquivos;
  // Walks the open grid query without a requery; the velkor rows already show N.
  for (list.First(); !list.Eof(); list.Next()) {
    if (list.FieldByName("nome").AsString().startsWith("velkor")) {
      EXPECT_EQ(list.FieldByName("selecao").AsString(), "N");
    }
  }

  // The next check finds them up to date.
  ws->check.VerificaArquivos();
  EXPECT_EQ(Flag("velkor.exe"), "N");
  EXPECT_EQ(Flag("velkor.dll"), "N");
}

// A .part file with a token between the entry name and the suffix is removed even with no catalog
// rows, while .notas.part is left in place.
TEST_F(Download, LeftoversOfAnInterruptedDownloadAreRemovedFirst) {
  ws->drive.File(ws->Local(".velkor.exe.k3j9x0qa.part"), "half of an old download");
  ws->drive.File(ws->Local(".notas.part"), "the user's");
  ws->Start();
  ws->download.Run();
  EXPECT_FALSE(test::fs::exists(ws->Local(".velkor.exe.k3j9x0qa.part")));
  EXPECT_TRUE(test::fs::exists(ws->Local(".notas.part")));
}

// The local copy is 40 seconds past the catalog time, within the same minute, so nothing is due.
TEST_F(Download, NothingDueStillEndsTheDownload) {
  Insert("feito.dll", DateTime::Encode(2022, 1, 1), qint64(1), QString("S"), QByteArray("n"));
  ws->drive.File(ws->Local("feito.dll"), "local", DateTime::Encode(2022, 1, 1, 0, 0, 40));
  ws->Start();
  ws->downloadEnabled = true;
  // The server's update counter is read before the run, and an equal value afterwards shows no
  // UPDATE was sent.
  const qint64 updates = ServerCounter("update");
  ws->download.Run();
  EXPECT_EQ(ws->log.lines, (QStringList{"Realizando Download dos Arquivos...", "Pronto!"}));
  EXPECT_FALSE(ws->downloadEnabled);
  EXPECT_EQ(ServerCounter("update"), updates);
  EXPECT_EQ(TempDrive::Read(ws->Local("feito.dll")), "local");
}

// The flag is N at Start and set to S afterwards; the missing local copy is written and the flag
// ends N.
TEST_F(Download, TheDownloadReadsTheFlagsAsTheServerHoldsThem) {
  Insert("a.dll", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"), QByteArray("a"));
  ws->Start();
  admin->Execute("UPDATE cad_arquivos SET selecao = 'S'");  // another workstation's check
  ws->download.Run();
  EXPECT_EQ(TempDrive::Read(ws->Local("a.dll")), "a");
  EXPECT_EQ(Flag("a.dll"), "N");
}

// Zero-length content and a row inserted with no content both give a zero-byte file; nulo.txt's
// old text is replaced.
TEST_F(Download, EmptyContentGivesAnEmptyFile) {
  Insert("vazio.txt", DateTime::Encode(2022, 1, 1), qint64(0), QString("S"), QByteArray(""));
  Insert("nulo.txt", DateTime::Encode(2021, 1, 1), qint64(0), QString("S"));
  ws->drive.File(ws->Local("nulo.txt"), "old content");
  ws->Start();
  ws->download.Run();
  EXPECT_EQ(test::fs::file_size(ws->Local("vazio.txt")), 0u);
  EXPECT_EQ(test::fs::file_size(ws->Local("nulo.txt")), 0u);
  EXPECT_EQ(Flag("vazio.txt"), "N");
  EXPECT_EQ(Flag("nulo.txt"), "N");
}

// With the destination folder gone, both entries are still logged as attempted, both flags stay S,
// and the folder is not created.
TEST_F(Download, AMissingDestinationFolderLeavesEveryEntryDue) {
  Insert("a.dll", DateTime::Encode(2022, 1, 2), qint64(1), QString("S"), QByteArray("a"));
  Insert("b.dll", DateTime::Encode(2022, 1, 1), qint64(1), QString("S"), QByteArray("b"));
  test::fs::remove_all(ws->drive.C("tarnvale"));
  ws->Start();
  ws->download.Run();
  EXPECT_EQ(ws->log.lines, (QStringList{"Realizando Download dos Arquivos...", "Baixando arquivo [a.dll]",
                                        "Baixando arquivo [b.dll]", "Pronto!"}));
  EXPECT_EQ(Flag("a.dll"), "S");
  EXPECT_EQ(Flag("b.dll"), "S");
  EXPECT_FALSE(test::fs::exists(ws->drive.C("tarnvale")));
}

TEST_F(Download, ACatalogTimeBefore1980KeepsTheTimeOfWritingAndIsDueAgain) {
  Insert("antigo.hlp", DateTime::Encode(1975, 6, 1, 12, 0), qint64(3), QString("S"), QByteArray("old"));
  ws->Start();
  const DateTime before = ws->env.Now();
  ws->download.Run();
  EXPECT_EQ(TempDrive::Read(ws->Local("antigo.hlp")), "old");
  EXPECT_EQ(Flag("antigo.hlp"), "N");
  // The file time is no earlier than the moment before the run, minus three seconds expressed in
  // days, so the catalog time was not applied.
  EXPECT_GE(DaysBetween(ws->env.FileTime("c:\\tarnvale\\antigo.hlp"), before), -3.0 / 86400);
  ws->check.VerificaArquivos();
  // The kept time of writing differs from the catalog time, so the next check flags the entry
  // again.
  EXPECT_EQ(Flag("antigo.hlp"), "S");
}

// Names with a backslash folder part, a drive prefix, "." or ".." are neither written nor logged,
// and no process is killed for them.
TEST_F(Download, NamesWithAFolderOrDrivePartWriteNothingAndTerminateNothing) {
  test::ProgramCopies programs(ws->drive.root() / "programs");
  const pid_t x = programs.Start("x.exe");
  // The same run ends this one, so a kill sent to x would have shown.
  const pid_t sentinel = programs.Start("sentinela.exe");
  for (const char* nome : {"sub\\x.exe", "..\\x.exe", "d:x.exe", "..", "."}) {
    Insert(nome, DateTime::Encode(2022, 1, 1), qint64(1), QString("S"), QByteArray("bad"));
  }
  Insert("sentinela.exe", DateTime::Encode(2021, 1, 1), qint64(1), QString("S"), QByteArray("s"));
  // The sub folder exists, so sub\x.exe would have had somewhere to land.
  ws->drive.Folder(ws->Local("sub"));
  ws->Start();
  ws->download.Run();
  for (const char* nome : {"sub\\x.exe", "..\\x.exe", "d:x.exe", "..", "."}) EXPECT_EQ(Flag(nome), "S") << nome;
  // ASSERT, because without a proven kill step the Running check on x would prove nothing.
  ASSERT_TRUE(programs.Killed(sentinel));
  EXPECT_TRUE(programs.Running(x));
  EXPECT_FALSE(test::fs::exists(ws->Local("sub/x.exe")));
  EXPECT_FALSE(test::fs::exists(ws->drive.C("x.exe")));
  EXPECT_EQ(ws->log.lines, (QStringList{"Realizando Download dos Arquivos...", "Baixando arquivo [sentinela.exe]",
                                        "Pronto!"}));
}

// Only the process named after the taken entry is ended; velkor2.exe shares its prefix and keeps
// running.
TEST_F(Download, ARunningProgramIsTerminatedAndItsFileReplaced) {
  test::ProgramCopies programs(ws->Local(""));
  const pid_t velkor = programs.Start("velkor.exe");
  const pid_t other = programs.Start("velkor2.exe");
  Insert("VELKOR.EXE", DateTime::Encode(2022, 12, 14, 9, 41), qint64(7), QString("S"), QByteArray("new exe"));
  ws->Start();
  ws->download.Run();
  EXPECT_TRUE(programs.Killed(velkor));
  EXPECT_TRUE(programs.Running(other));
  // The catalog name is upper case and the local file lower case, yet the same file is replaced.
  EXPECT_EQ(TempDrive::Read(ws->Local("velkor.exe")), "new exe");  // found without regard to case
  EXPECT_EQ(Flag("VELKOR.EXE"), "N");
}

// Copies named after the utility, in either case and with or without an extension, keep running
// although entries with those names are taken; the file itself is still replaced.
TEST_F(Download, TheUtilityNeverTerminatesItself) {
  test::ProgramCopies programs(ws->drive.root() / "programs");
  const pid_t upper = programs.Start("ZeredaVarudeze.EXE");
  const pid_t lower = programs.Start("zeredavarudeze.exe");
  const pid_t host = programs.Start("zeredavarudeze");
  const pid_t sentinel = programs.Start("sentinela.exe");
  Insert("ZeredaVarudeze.EXE", DateTime::Encode(2022, 1, 3), qint64(3), QString("S"), QByteArray("new"));
  Insert("ZEREDAVARUDEZE", DateTime::Encode(2022, 1, 2), qint64(3), QString("S"), QByteArray("new"));
  Insert("sentinela.exe", DateTime::Encode(2021, 1, 1), qint64(1), QString("S"), QByteArray("s"));
  ws->Start();
  ws->download.Run();
  ASSERT_TRUE(programs.Killed(sentinel));
  EXPECT_TRUE(programs.Running(upper));
  EXPECT_TRUE(programs.Running(lower));
  EXPECT_TRUE(programs.Running(host));
  EXPECT_EQ(TempDrive::Read(ws->Local("ZeredaVarudeze.EXE")), "new");
  EXPECT_EQ(Flag("ZeredaVarudeze.EXE"), "N");
}

// A local file that cannot be replaced stays as it was, and its entry is
// due again.
TEST_F(Download, AFileThatCannotBeReplacedStaysAndIsDueAgain) {
  // A read-only file, a file held open by a lock, and a folder bearing an entry's name are the
  // three cases that cannot be replaced.
  ws->drive.File(ws->Local("fixo.dll"), "kept");
  TempDrive::MakeReadOnly(ws->Local("fixo.dll"));
  ws->drive.File(ws->Local("preso.dll"), "kept");
  test::LockHolder heldOpen(ws->Local("preso.dll"));
  ws->drive.Folder(ws->Local("pasta.dll"));
  for (const char* nome : {"fixo.dll", "preso.dll", "pasta.dll"}) {
    Insert(nome, DateTime::Encode(2022, 1, 1), qint64(3), QString("S"), QByteArray("new"));
  }
  ws->Start();
  ws->download.Run();
  for (const char* nome : {"fixo.dll", "preso.dll"}) {
    EXPECT_EQ(TempDrive::Read(ws->Local(nome)), "kept") << nome;
    EXPECT_EQ(Flag(nome), "S") << nome;
  }
  // The folder named pasta.dll is still a folder, and its entry stays due.
  EXPECT_TRUE(test::fs::is_directory(ws->Local("pasta.dll")));
  EXPECT_EQ(Flag("pasta.dll"), "S");
  // Only the three and nothing half written beside them.
  EXPECT_EQ(std::distance(test::fs::directory_iterator(ws->Local("")), test::fs::directory_iterator()), 3);
}

TEST_F(Download, AnEntryThatLeftTheCatalogLeavesTheLocalFile) {
  Insert("sumiu.dll", DateTime::Encode(2022, 1, 1), qint64(3), QString("S"), QByteArray("new"));
  ws->drive.File(ws->Local("sumiu.dll"), "local copy");
  ws->Start();
  admin->Execute("DELETE FROM cad_arquivos");  // between the list's reading and the file's turn
  // Called directly for one name after the row was deleted on the server: the local copy is kept
  // and the open grid still reads S.
  ws->download.BaixaArquivo("sumiu.dll");
  EXPECT_EQ(TempDrive::Read(ws->Local("sumiu.dll")), "local copy");
  EXPECT_EQ(ws->catalog.Zcad_arquivos.FieldByName("selecao").AsString(), "S");
}

TEST_F(Download, AWriteThatFailsMidwayLeavesTheOldFileAndTheFlagS) {
  const std::string old(10'000, 'o');
  ws->drive.File(ws->Local("grande.dll"), old);
  // 200,000 bytes to write against a 64 KiB limit, over a 10,000-byte old copy.
  Insert("grande.dll", DateTime::Encode(2022, 1, 1), qint64(200'000), QString("S"), QByteArray(200'000, 'n'));
  // The download runs in a child whose writes break off after 64 KiB; the
  // program itself must survive the limit.
  const int code = test::RunWithFileSizeLimit(64 * 1024, [&] {
    // The child builds its own env, catalog, pane and DownloadDue, as there is no Workstation
    // here.
    PosixEnv env(ws->drive.map());
    Catalog catalog(config.maintainer);
    test::MemoryPane log;
    test::ScriptedPump pump;
    QString destino = "c:\\tarnvale\\", upload;
    DownloadDue download(env, catalog, "x");
    download.Attach(CatalogWindow{log, pump, destino, upload, [](bool) {}});
    // With no Start in the child, the list is opened by hand before Run walks it.
    catalog.Zcad_arquivos.Open();
    download.Run();
    return 0;
  });
  EXPECT_EQ(code, 0) << "the download itself failed";
  EXPECT_EQ(TempDrive::Read(ws->Local("grande.dll")), old);
  EXPECT_EQ(Flag("grande.dll"), "S");
  // Only the old file remains, with no partial file beside it.
  EXPECT_EQ(std::distance(test::fs::directory_iterator(ws->Local("")), test::fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zv
