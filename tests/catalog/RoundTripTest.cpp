#include <gtest/gtest.h>

#include "support/TestServer.h"
#include "tests/catalog/Workstation.h"

namespace zv {
namespace {

using test::TempDrive;
using test::Workstation;

class TwoWorkstations : public test::ServerTest {
 protected:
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
  Workstation one(config.app), two(config.app);
  one.Start();
  two.Start();

  one.check.VerificaArquivos();
  EXPECT_EQ(Flags(), (QStringList{"S", "S", "S"}));
  one.download.Run();
  EXPECT_EQ(Flags(), (QStringList{"N", "N", "N"}));
  one.check.VerificaArquivos();
  EXPECT_EQ(Flags(), (QStringList{"N", "N", "N"}));
  EXPECT_FALSE(one.downloadEnabled);
  for (const char* name : {"ajuda.hlp", "velkor.dll", "velkor.exe"}) {
    EXPECT_EQ(one.env.FileTime(std::string("c:\\tarnvale\\") + name).MinuteTime(),
              std::get<DateTime>(Stored(name, "data")));
  }

  // The second workstation has none of the files: its check flags them all
  // on the shared table, though its list still holds the flags it read at
  // start, and the first one's download acts on that.
  two.check.VerificaArquivos();
  EXPECT_EQ(Flags(), (QStringList{"S", "S", "S"}));
  TempDrive::MakeReadOnly(one.Local("velkor.dll"));
  one.download.Run();
  EXPECT_EQ(one.log.lines.size(), 5);
  EXPECT_EQ(Flags(), (QStringList{"N", "S", "N"}));
  two.download.Run();
  EXPECT_EQ(Flags(), (QStringList{"N", "N", "N"}));
  EXPECT_EQ(TempDrive::Read(two.Local("velkor.dll")), "dll");
}

}  // namespace
}  // namespace zv
