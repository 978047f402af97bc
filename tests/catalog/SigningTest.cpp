/*
 * A maintainer Workstation signs its uploads with a secret key read from a file, storing a
 * signature per name in cad_assinaturas. A Workstation given the public key checks each entry
 * before installing it. A refused entry is logged and listed in outcome.refused; its local copy is
 * kept, and its flag stays S. A Workstation with no public key installs unsigned entries as
 * before.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "catalog/Signing.h"
#include "support/ErrorOf.h"
#include "support/ProgramCopies.h"
#include "support/TestServer.h"
#include "tests/catalog/Workstation.h"

namespace zv {
namespace {

using test::ErrorOf;
using test::TempDrive;
using test::Workstation;

// Used as the upload time of every file, seconds included.
const DateTime kT = DateTime::Encode(2022, 12, 14, 10, 15, 37);

// The maintainer uploads with the site's secret key; a workstation holds
// the public key.
class Signing : public test::WorkstationTest {
 protected:
  // Each test gets a fresh key pair, and the secret key file is made owner-only because upload
  // refuses a key file others may read. The maintainer gets only the key path, and signedWs gets
  // only the public key.
  void SetUp() override {
    WorkstationTest::SetUp();
    // Stops if the base set-up already failed fatally.
    if (HasFatalFailure()) return;
    keys = GenerateKeyPair();
    keyFile = keyDrive.root() / "signing.key";
    std::ofstream(keyFile) << keys.secretKey << "\n";
    test::fs::permissions(keyFile, test::fs::perms::owner_read | test::fs::perms::owner_write);
    maintainer = std::make_unique<Workstation>(config.maintainer, SigningSettings{"", keyFile.string()});
    maintainer->drive.Folder(maintainer->Upload());
    maintainer->Start();
    signedWs = std::make_unique<Workstation>(config.workstation, SigningSettings{keys.publicKey, ""});
  }
  // Writes the file into the upload folder with time kT, then runs a full upload.
  void Upload(const std::string& name, const std::string& content) {
    maintainer->drive.File(maintainer->Upload(name), content, kT);
    maintainer->upload.Run();
  }

  KeyPair keys;
  TempDrive keyDrive;
  test::fs::path keyFile;
  std::unique_ptr<Workstation> maintainer;
  std::unique_ptr<Workstation> signedWs;
};

TEST_F(Signing, ASignedUploadIsInstalledWhereTheKeyIsHeld) {
  // Over the size of one piece, so that the content is signed, sent and
  // checked in pieces.
  std::string big(3 << 20, '\0');
  // A fixed formula varies the bytes across the 3 MiB, that is 3,145,728 bytes, so each piece
  // differs.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) >> 3);
  maintainer->drive.File(maintainer->Upload("velkor.dll"), big, kT);
  Upload("velkor.exe", "signed program");
  // Each stored signature is 64 bytes.
  EXPECT_EQ(std::get<QByteArray>(admin->Execute("SELECT assinatura FROM cad_assinaturas WHERE nome = 'velkor.exe'")
                                     .rows[0][0])
                .size(),
            64);
  signedWs->Start();
  const DownloadDue::Outcome outcome = signedWs->download.Run();
  // Joins any refusals into the failure message.
  EXPECT_TRUE(outcome.refused.isEmpty()) << outcome.refused.join(", ").toStdString();
  EXPECT_EQ(TempDrive::Read(signedWs->Local("velkor.exe")), "signed program");
  EXPECT_EQ(TempDrive::Read(signedWs->Local("velkor.dll")), big);
  EXPECT_EQ(Flag("velkor.exe"), "N");
  EXPECT_EQ(Flag("velkor.dll"), "N");
}

// Whatever is changed on the server after the upload, by SQL, is refused:
// the local copy stays as it was, no program of that name is ended, and
// the entry stays due.
TEST_F(Signing, WhatChangedAfterTheUploadIsNotInstalled) {
  // Each case alters one signed thing after the upload: the content, the time by one minute, or
  // the name in both tables.
  struct Case {
    const char* name;
    const char* change;
    const char* nome;  // the entry's name afterwards
  } cases[] = {
      {"content", "UPDATE cad_arquivos SET arquivo = 'evil program' WHERE nome = 'velkor.exe'", "velkor.exe"},
      {"time", "UPDATE cad_arquivos SET data = data + INTERVAL 1 MINUTE WHERE nome = 'velkor.exe'", "velkor.exe"},
      {"name", "UPDATE cad_arquivos, cad_assinaturas SET cad_arquivos.nome = 'velkor2.exe', "
               "cad_assinaturas.nome = 'velkor2.exe' WHERE cad_arquivos.nome = 'velkor.exe' "
               "AND cad_assinaturas.nome = 'velkor.exe'",
       "velkor2.exe"},
  };
  for (const Case& c : cases) {
    // The table is recreated and the upload folder cleared, so each case starts from one fresh
    // upload.
    RecreateTable();
    test::fs::remove_all(maintainer->Upload());
    Upload("velkor.exe", "signed program");
    // The signed sentinela.exe is taken in the same run, so its ended program shows the kill step
    // ran, while the refused entry's program keeps running.
    Upload("sentinela.exe", "signed too");  // taken in the same run: its program ends
    admin->Execute(c.change);
    Workstation ws(config.workstation, SigningSettings{keys.publicKey, ""});
    // A stale old copy makes the entry due, so only the signature check can stop it.
    ws.drive.File(ws.Local(c.nome), "old program", DateTime::Encode(2022, 6, 1));
    test::ProgramCopies programs(ws.drive.root() / "programs");
    const pid_t running = programs.Start(c.nome);
    const pid_t sentinel = programs.Start("sentinela.exe");
    ws.Start();
    const DownloadDue::Outcome outcome = ws.download.Run();
    EXPECT_EQ(outcome.refused, QStringList{QString(c.nome) + QString::fromUtf8(": assinatura inválida")}) << c.name;
    EXPECT_TRUE(ws.log.lines.contains(QString(c.nome) + QString::fromUtf8(": assinatura inválida"))) << c.name;
    EXPECT_EQ(TempDrive::Read(ws.Local(c.nome)), "old program") << c.name;
    EXPECT_EQ(Flag(c.nome), "S") << c.name;
    EXPECT_EQ(TempDrive::Read(ws.Local("sentinela.exe")), "signed too") << c.name;
    ASSERT_TRUE(programs.Killed(sentinel)) << c.name;
    EXPECT_TRUE(programs.Running(running)) << c.name;
  }
}

TEST_F(Signing, AnUnsignedEntryIsRefusedOnlyWhereTheKeyIsHeld) {
  // Inserted straight into the table, so it has no signature row.
  Insert("velkor.exe", kT, qint64(8), QString("S"), QByteArray("unsigned"));
  signedWs->Start();
  EXPECT_EQ(signedWs->download.Run().refused, QStringList{"velkor.exe: sem assinatura"});
  EXPECT_FALSE(test::fs::exists(signedWs->Local("velkor.exe")));
  EXPECT_EQ(Flag("velkor.exe"), "S");
  // ws has no public key and its own drive; it installs the same entry unchecked.
  ws->Start();  // no public key set: as before
  EXPECT_TRUE(ws->download.Run().refused.isEmpty());
  EXPECT_EQ(TempDrive::Read(ws->Local("velkor.exe")), "unsigned");
}

TEST_F(Signing, ASecretKeyOthersMayReadIsRefusedAtTheUpload) {
  // Adding read permission for others makes the upload throw before anything is stored.
  test::fs::permissions(keyFile, test::fs::perms::others_read, test::fs::perm_options::add);
  maintainer->drive.File(maintainer->Upload("velkor.exe"), "program", kT);
  const std::string error = ErrorOf([&] { maintainer->upload.Run(); });
  EXPECT_EQ(error, "The file \"" + keyFile.string() + "\" holds a secret key and other users may read it; "
                   "make it private (chmod 600 \"" + keyFile.string() + "\")");
  // The error names the key file but never contains the key text.
  EXPECT_EQ(error.find(keys.secretKey), std::string::npos);
  EXPECT_EQ(Count(), 0);
}

}  // namespace
}  // namespace zv
