/*
 * Tests the maintainer's upload, which takes each file of x:\tarnvale\aapendrive in name order and
 * writes it into the shared catalog as a new or replaced entry. The fixture swaps the base
 * workstation for one under the maintainer's settings and starts it with an empty upload folder.
 * Put drops files there with a chosen time, and each test calls ws->upload.Run(). It then checks
 * the log pane's lines, the stored columns through Stored and Count, or the thrown message through
 * ErrorOf. An error ends the run, so files reached before it stay stored and later ones are never
 * touched.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ErrorOf.h"
#include "support/LockHolder.h"
#include "support/TestServer.h"
#include "tests/catalog/Workstation.h"

namespace zv {
namespace {

using test::ErrorOf;
using test::TempDrive;
using test::Workstation;

class Upload : public test::WorkstationTest {
 protected:
  void SetUp() override {
    WorkstationTest::SetUp();
    // A failed server setup leaves ws as the base made it, so nothing more is built on it.
    if (HasFatalFailure()) return;
    // The base SetUp made a station under config.workstation, whose uploads the server refuses
    // (see TheWorkstationsAccountMayNotUpload), so it is replaced here.
    ws = std::make_unique<Workstation>(config.maintainer);  // the upload is the maintainer's
    ws->drive.Folder(ws->Upload());
    ws->Start();
  }
  // The default time carries 37 seconds, which the catalog drops: entries hold the minute, so
  // 10:15:37 is stored as 10:15.
  void Put(const std::string& name, const std::string& content, DateTime t = DateTime::Encode(2022, 12, 14, 10, 15, 37)) {
    ws->drive.File(ws->Upload(name), content, t);
  }
  // Passing the size keeps bytes after an embedded zero, which the plain const char* constructor
  // would cut off; the 2048-byte pattern below starts with a zero byte.
  static QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
  // Builds the log line the upload writes for one file. The number is the byte count despite the
  // "Kb" suffix: 2048 bytes give "2048Kb", and Line("Adicionando", "a.txt", 5) gives "Adicionando
  // [a.txt]", the blanks, then "5Kb".
  static QString Line(const char* verb, const char* name, qint64 size) {
    return QString(verb) + " [" + name + "]           " + QString::number(size) + "Kb";
  }
};

// With nothing to upload, the run still replaces the old log with a lone "Pronto!" and leaves the
// existing entry alone.
TEST_F(Upload, AnEmptyFolderChangesNothing) {
  Insert("velkor.exe", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"), QByteArray("x"));
  ws->log.lines = {"old"};
  ws->upload.Run();
  EXPECT_EQ(ws->log.lines, QStringList{"Pronto!"});
  EXPECT_EQ(Count(), 1);
}

TEST_F(Upload, ANewFileBecomesAnEntryAtItsMinuteTime) {
  std::string bytes(2048, '\0');
  // Cycles the values 0 to 250, so the content holds zero bytes and nearly every byte value, and
  // the stored blob must match exactly.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  Put("velkor.dll", bytes);
  ws->upload.Run();
  EXPECT_EQ(ws->log.lines, (QStringList{"Adicionando [velkor.dll]           2048Kb", "Pronto!"}));
  EXPECT_EQ(Stored("velkor.dll", "nome"), Value(QString("velkor.dll")));
  EXPECT_EQ(Stored("velkor.dll", "data"), Value(DateTime::Encode(2022, 12, 14, 10, 15)));
  EXPECT_EQ(Stored("velkor.dll", "tamanho"), Value(qint64(2048)));
  EXPECT_EQ(Stored("velkor.dll", "arquivo"), Value(Bytes(bytes)));
  // A new entry gets no flag; selecao stays null rather than "N".
  EXPECT_TRUE(IsNull(Stored("velkor.dll", "selecao")));
  // Both grids see it: the list was refreshed.
  EXPECT_EQ(ws->catalog.Zcad_arquivos.RecordCount(), 1);
  EXPECT_EQ(ws->pump.turns, 1);
}

// The stored name differs from the file's only in case, and the entry is still found: the name and
// its flag "N" are kept, while time, size and content are replaced. The time 9:41:59 becomes 9:41,
// cut and not rounded. The size is 11, the length of "new content".
TEST_F(Upload, AnExistingEntryKeepsItsNameAndFlag) {
  Insert("Velkor.EXE", DateTime::Encode(2020, 1, 1), qint64(3), QString("N"), QByteArray("old"));
  Put("velkor.exe", "new content", DateTime::Encode(2022, 12, 14, 9, 41, 59));
  ws->upload.Run();
  EXPECT_EQ(ws->log.lines, (QStringList{Line("Atualizando", "velkor.exe", 11), "Pronto!"}));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Stored("velkor.exe", "nome"), Value(QString("Velkor.EXE")));
  EXPECT_EQ(Stored("velkor.exe", "selecao"), Value(QString("N")));
  EXPECT_EQ(Stored("velkor.exe", "data"), Value(DateTime::Encode(2022, 12, 14, 9, 41)));
  EXPECT_EQ(Stored("velkor.exe", "tamanho"), Value(qint64(11)));
  EXPECT_EQ(Stored("velkor.exe", "arquivo"), Value(QByteArray("new content")));
}

// The log order alfa, Beta, d'agua, gama, vazio ignores letter case: byte order would put
// "Beta.txt" first. Neither the dot-file nor the subfolder's file appears, and the count of 5
// excludes both.
TEST_F(Upload, FilesGoInNameOrderWithoutHiddenFilesOrSubFolders) {
  for (const char* name : {"gama.txt", "Beta.txt", "alfa.txt", "d'agua.txt", "vazio.txt"}) {
    // Each file holds its own name, so its size equals the name's length (alfa.txt gives 8,
    // d'agua.txt gives 10); vazio.txt is empty and stored with size 0 and an empty blob.
    Put(name, std::string(name).starts_with("vazio") ? "" : name);
  }
  Put(".oculto.txt", "hidden");
  ws->drive.File(ws->Upload("sub/dentro.txt"), "inside");
  ws->upload.Run();
  EXPECT_EQ(ws->log.lines, (QStringList{Line("Adicionando", "alfa.txt", 8), Line("Adicionando", "Beta.txt", 8),
                                        Line("Adicionando", "d'agua.txt", 10), Line("Adicionando", "gama.txt", 8),
                                        Line("Adicionando", "vazio.txt", 0), "Pronto!"}));
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(Stored("d'agua.txt", "arquivo"), Value(QByteArray("d'agua.txt")));
  EXPECT_EQ(Stored("vazio.txt", "tamanho"), Value(qint64(0)));
  EXPECT_EQ(Stored("vazio.txt", "arquivo"), Value(QByteArray("")));

  // A second upload over the same folder replaces each entry with itself.
  ws->upload.Run();
  // The log holds only the second run, whose every file now matches an entry and so reads
  // "Atualizando"; content and minute time come out unchanged.
  EXPECT_EQ(ws->log.lines.first(), Line("Atualizando", "alfa.txt", 8));
  EXPECT_EQ(ws->log.lines.filter("Atualizando [").size(), 5);
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(Stored("gama.txt", "arquivo"), Value(QByteArray("gama.txt")));
  EXPECT_EQ(Stored("gama.txt", "data"), Value(DateTime::Encode(2022, 12, 14, 10, 15)));
}

TEST_F(Upload, AFileHeldOpenEndsTheUploadAtThatFile) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) Put(name, name);
  // Keeps b.txt open for the test's length, so the upload cannot read it.
  test::LockHolder other(ws->Upload("b.txt"));
  EXPECT_EQ(ErrorOf([&] { ws->upload.Run(); }),
            "Cannot open file \"x:\\tarnvale\\aapendrive\\b.txt\". "
            "The process cannot access the file because it is being used by another process");
  // a.txt was written before the failure; c.txt is never reached and no "Pronto!" follows.
  EXPECT_EQ(ws->log.lines, QStringList{Line("Adicionando", "a.txt", 5)});
  EXPECT_EQ(Count(), 1);
}

// The catalog keeps 50 characters of a name, so this 62-character file is stored under its first
// 50. The second run finds the entry by that cut name and updates it. The log shows the file's
// full name with size 9, the length of "v2 longer".
TEST_F(Upload, ALongNameIsFoundAgainAsTheCatalogStoresIt) {
  const std::string longName = std::string(46, 'l') + "-versao-2022.dll";  // 62 characters
  const QString stored = QString::fromStdString(longName.substr(0, 50));
  Put(longName, "v1");
  Put("z.txt", "after it");
  ws->upload.Run();
  Put(longName, "v2 longer");
  ws->upload.Run();
  EXPECT_EQ(ws->log.lines, (QStringList{Line("Atualizando", longName.c_str(), 9), Line("Atualizando", "z.txt", 8),
                                        "Pronto!"}));
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Stored(stored, "arquivo"), Value(QByteArray("v2 longer")));
}

// Both names are 56 characters whose first 50 are all 'c', so they map to the same stored name.
// The first is added under common; the run stops at the second, and z.txt is never uploaded.
TEST_F(Upload, TwoFilesThatShareTheStoredNameStopAtTheSecond) {
  const std::string common(50, 'c');
  Put(common + "-a.dll", "first");
  Put(common + "-b.dll", "second");
  Put("z.txt", "later");
  EXPECT_EQ(ErrorOf([&] { ws->upload.Run(); }),
            "The files \"x:\\tarnvale\\aapendrive\\" + common + "-a.dll\" and \"x:\\tarnvale\\aapendrive\\" +
                common + "-b.dll\" share their first 50 characters, all of a name the catalog keeps; rename one of "
                "them to upload it");
  EXPECT_EQ(ws->log.lines, QStringList{Line("Adicionando", (common + "-a.dll").c_str(), 5)});
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Stored(QString::fromStdString(common), "arquivo"), Value(QByteArray("first")));
}

// The workstations' account may read the catalog and write the flag, no
// more: its upload is refused by the server, and the catalog stays.
TEST_F(Upload, TheWorkstationsAccountMayNotUpload) {
  Insert("velkor.exe", DateTime::Encode(2020, 1, 1), qint64(3), QString("N"), QByteArray("old"));
  // A fresh station under the workstations' account, with its own empty upload folder.
  ws = std::make_unique<Workstation>(config.workstation);
  ws->drive.Folder(ws->Upload());
  ws->Start();
  // One new name, refused on INSERT, and one existing name, refused on UPDATE; refusal is the
  // start of the server's message.
  struct Case {
    const char* file;
    const char* refusal;
  } cases[] = {
      {"novo.dll", "SQL Error: INSERT command denied to user 'velkor'"},
      {"velkor.exe", "SQL Error: UPDATE command denied to user 'velkor'"},
  };
  for (const Case& c : cases) {
    // Empties the folder so each case uploads only its own file.
    test::fs::remove_all(ws->Upload());
    Put(c.file, "new content");
    const std::string error = ErrorOf([&] { ws->upload.Run(); });
    // rfind(prefix, 0) equals 0 only when the error begins with the refusal; the rest of the
    // server's text is not checked.
    EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << c.file << ": " << error;
    EXPECT_EQ(Count(), 1) << c.file;
    EXPECT_EQ(Stored("velkor.exe", "arquivo"), Value(QByteArray("old"))) << c.file;
  }
}

TEST_F(Upload, AMissingUploadFolderIsTheListingsError) {
  test::fs::remove_all(ws->Upload());
  ws->log.lines = {"old"};
  // The folder went away after Start, so the failure comes from listing it. The empty log shows
  // the run cleared "old" before the listing failed.
  EXPECT_EQ(ErrorOf([&] { ws->upload.Run(); }), "File not found");
  EXPECT_TRUE(ws->log.lines.isEmpty());
}

TEST_F(Upload, FilesTooBigForTheSizeColumnAreRefusedBeforeAnyDatabaseWork) {
  Put("a.txt", "a");
  const int fd = ::open(ws->Upload("z.iso").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 2LL << 30 is 2147483648, one byte past the 2147483647 the message names as the limit.
  ASSERT_EQ(::ftruncate(fd, 2LL << 30), 0);  // 2 GiB, sparse
  ::close(fd);
  EXPECT_EQ(ErrorOf([&] { ws->upload.Run(); }),
            "The file \"x:\\tarnvale\\aapendrive\\z.iso\" has 2147483648 bytes; the catalog holds files of at "
            "most 2147483647 bytes");
  EXPECT_EQ(Count(), 1);
}

TEST_F(Upload, ContentOverTheServersPacketLimitIsRefusedClearly) {
  Insert("grande.bin", DateTime::Encode(2020, 1, 1), qint64(3), QString("N"), QByteArray("old"));
  // 17 << 20 is 17825792 bytes, over the server's max_allowed_packet of 16777216. The refusal
  // leaves the existing entry's "old" content in place.
  Put("grande.bin", std::string(17 << 20, 'g'));
  const std::string error = ErrorOf([&] { ws->upload.Run(); });
  EXPECT_EQ(error, "The file \"x:\\tarnvale\\aapendrive\\grande.bin\" has 17825792 bytes, more than the catalog "
                   "server takes in one statement (max_allowed_packet = 16777216 bytes); raise "
                   "max_allowed_packet on the server to upload it");
  EXPECT_EQ(Stored("grande.bin", "arquivo"), Value(QByteArray("old")));
}

TEST_F(Upload, ARaisedPacketLimitTakesBigFiles) {
  // A global server setting outlives the test, so Restore's destructor puts 16777216 back even
  // when an expectation or assertion fails.
  admin->Execute("SET GLOBAL max_allowed_packet = 67108864");
  struct Restore {
    test::ServerTest* t;
    Connection* admin;
    ~Restore() { admin->Execute("SET GLOBAL max_allowed_packet = 16777216"); }
  } restore{this, admin.get()};
  std::string big(17 << 20, '\0');
  // Marks the first byte of each 4096-byte block with its block number, cut to a char, so a
  // misplaced piece of the 17 MiB content breaks the comparison.
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
  Put("grande.bin", big);
  Workstation fresh(config.maintainer);  // connects after the change
  fresh.drive.Folder(fresh.Upload());
  fresh.drive.File(fresh.Upload("grande.bin"), big, DateTime::Encode(2022, 1, 1, 1, 1));
  fresh.Start();
  fresh.upload.Run();
  EXPECT_EQ(Stored("grande.bin", "tamanho"), Value(qint64(big.size())));
  EXPECT_EQ(Stored("grande.bin", "arquivo"), Value(Bytes(big)));
}

// Round trip: a second maintainer station checks, downloads and checks again. The downloaded bytes
// match, and the local file takes the entry's minute time (9:41:37 becomes 9:41). The second check
// then finds both files current, with "Não é Necessária" twice and no "Atualização".
TEST_F(Upload, UploadedFilesComeDownWithTheSameBytesAndMinuteTime) {
  Put("velkor.exe", "executable bytes", DateTime::Encode(2022, 12, 14, 9, 41, 37));
  Put("velkor.dll", std::string(70'000, 'd'), DateTime::Encode(2022, 12, 13, 8, 0, 5));
  ws->upload.Run();
  Workstation station(config.maintainer);
  station.Start();
  station.check.VerificaArquivos();
  EXPECT_TRUE(station.downloadEnabled);
  station.download.Run();
  EXPECT_EQ(TempDrive::Read(station.Local("velkor.exe")), "executable bytes");
  EXPECT_EQ(TempDrive::Read(station.Local("velkor.dll")), std::string(70'000, 'd'));
  EXPECT_EQ(station.env.FileTime("c:\\tarnvale\\velkor.exe"), DateTime::Encode(2022, 12, 14, 9, 41));
  station.check.VerificaArquivos();
  EXPECT_EQ(station.log.lines.filter("Atualização").size(), 0);
  EXPECT_EQ(station.log.lines.filter(QString::fromUtf8("Não é Necessária")).size(), 2);
}

}  // namespace
}  // namespace zv
