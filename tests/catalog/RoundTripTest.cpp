/*
 * Runs two Workstations against one server table, each with its own drive. The selecao flags are
 * the only state they share, and whichever check or download ran last leaves them behind. The
 * tests show a check writing the flags to match its own copies, and a download choosing entries by
 * its own copies rather than by those flags.
 */
#include <gtest/gtest.h>

#include "support/ProgramCopies.h"
#include "support/TestServer.h"
#include "tests/catalog/Workstation.h"

namespace zv {
namespace {

using test::TempDrive;
using test::Workstation;

class TwoWorkstations : public test::ServerTest {
 protected:
  // Reads every flag ordered by nome, with NULL shown as "<null>", so the expected lists below are
  // in name order.
  QStringList Flags() {
    QStringList flags;
    for (const auto& row : admin->Execute("SELECT selecao FROM cad_arquivos ORDER BY nome").rows) {
      flags << (IsNull(row[0]) ? QString("<null>") : std::get<QString>(row[0]));
    }
    return flags;
  }
};

TEST_F(TwoWorkstations, ShareTheFlagsOfTheOneCatalog) {
  Insert("ajuda.hlp", DateTime::Encode(2022, 11, 1, 7, 30), qint64(4), Value{}, QByteArray("help"));
  Insert("velkor.dll", DateTime::Encode(2022, 12, 10, 8, 0), qint64(3), QString("N"), QByteArray("dll"));
  Insert("velkor.exe", DateTime::Encode(2022, 12, 14, 9, 41), qint64(3), QString("S"), QByteArray("exe"));
  Workstation one(config.workstation), two(config.workstation);
  one.Start();
  two.Start();

  // The first drive holds no copies, so all three entries are flagged S, including ajuda.hlp whose
  // flag was NULL.
  one.check.VerificaArquivos();
  EXPECT_EQ(Flags(), (QStringList{"S", "S", "S"}));
  // The download writes all three and sets each flag to N.
  one.download.Run();
  EXPECT_EQ(Flags(), (QStringList{"N", "N", "N"}));
  one.check.VerificaArquivos();
  EXPECT_EQ(Flags(), (QStringList{"N", "N", "N"}));
  EXPECT_FALSE(one.downloadEnabled);
  for (const char* name : {"ajuda.hlp", "velkor.dll", "velkor.exe"}) {
    // Local file times are cut to the minute and compared with the stored catalog time.
    EXPECT_EQ(one.env.FileTime(std::string("c:\\tarnvale\\") + name).MinuteTime(),
              std::get<DateTime>(Stored(name, "data")));
  }

}

// Workstation A checks, B checks (writing the shared flags as B's copies
// stand), then A downloads: A's own need decides, not B's flags. Then the
// other way round for B.
TEST_F(TwoWorkstations, EachDownloadsWhatItsOwnCopyNeeds) {
  const DateTime t = DateTime::Encode(2022, 12, 14, 9, 41);
  Insert("prog.exe", t, qint64(8), QString("N"), QByteArray("new prog"));
  Insert("lib.dll", t, qint64(7), QString("N"), QByteArray("new lib"));
  Insert("sentinela.exe", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"), QByteArray("s"));
  Workstation a(config.workstation), b(config.workstation);
  a.drive.File(a.Local("prog.exe"), "A's prog", t);                             // current on A
  a.drive.File(a.Local("lib.dll"), "A's old lib", DateTime::Encode(2022, 6, 1));  // stale on A
  b.drive.File(b.Local("lib.dll"), "B's lib", t);                               // current on B
  b.drive.File(b.Local("sentinela.exe"), "s", DateTime::Encode(2022, 1, 1));
  // The programs start under A's drive root, where the run that ends sentinela.exe can reach them.
  test::ProgramCopies programs(a.drive.root() / "programs");
  const pid_t prog = programs.Start("prog.exe");
  const pid_t sentinel = programs.Start("sentinela.exe");  // A needs it: the run ends it
  a.Start();
  b.Start();

  a.check.VerificaArquivos();
  b.check.VerificaArquivos();
  // In name order: lib.dll is N because it is current on B, prog.exe is S because B lacks it, and
  // sentinela.exe is N because B holds a matching copy.
  EXPECT_EQ(Flags(), (QStringList{"N", "S", "N"}));  // lib.dll, prog.exe, sentinela.exe as B stands
  // A takes the stale lib.dll and the missing sentinela.exe even though both read N, and it skips
  // prog.exe although it reads S, because A's copy is current.
  a.download.Run();
  EXPECT_EQ(a.log.lines, (QStringList{"Realizando Download dos Arquivos...", "Baixando arquivo [lib.dll]",
                                      "Baixando arquivo [sentinela.exe]", "Pronto!"}));
  EXPECT_EQ(TempDrive::Read(a.Local("lib.dll")), "new lib");
  EXPECT_EQ(TempDrive::Read(a.Local("prog.exe")), "A's prog");
  ASSERT_TRUE(programs.Killed(sentinel));
  EXPECT_TRUE(programs.Running(prog));
  // prog.exe was not taken by A, so it keeps the S that B's check wrote.
  EXPECT_EQ(Flags(), (QStringList{"N", "S", "N"}));  // prog.exe, not taken by A, keeps B's flag

  // B needs only prog.exe; once B takes it, every flag is N.
  b.download.Run();
  EXPECT_EQ(b.log.lines, (QStringList{"Realizando Download dos Arquivos...", "Baixando arquivo [prog.exe]",
                                      "Pronto!"}));
  EXPECT_EQ(TempDrive::Read(b.Local("prog.exe")), "new prog");
  EXPECT_EQ(TempDrive::Read(b.Local("lib.dll")), "B's lib");
  EXPECT_EQ(Flags(), (QStringList{"N", "N", "N"}));
}

}  // namespace
}  // namespace zv
