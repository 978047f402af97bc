/*
 * Tests the catalog's work query ztmp, which SetWorkQuery aims at one entry by name with the
 * columns given, read, written and posted back to the server. Find sets the query and opens it.
 * Each test edits or appends through ztmp and checks the server's copy with Stored and Count. This
 * covers names passed as parameters, columns left unset, text cut to the field size, case-blind
 * lookup and large blobs to and from files.
 */
#include <gtest/gtest.h>

#include "catalog/Catalog.h"
#include "support/TempDrive.h"
#include "support/TestServer.h"
#include "system/PosixEnv.h"

namespace zv {
namespace {

class WorkQuery : public test::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    catalog = std::make_unique<Catalog>(config.maintainer);
  }
  Query& ztmp() { return catalog->ztmp; }
  void Find(const QString& nome) {
    catalog->SetWorkQuery("nome,arquivo,data,tamanho", nome);
    ztmp().Open();
  }
  std::unique_ptr<Catalog> catalog;
};

TEST_F(WorkQuery, NamesWithQuotesAndAccentsRoundTripAsParameters) {
  // A quote, accented letters and an injection-shaped name: each first finds no row, then exactly
  // its own row, so the name is matched as a value. "x' OR '1'='1" matches nothing.
  for (const QString& nome : {QString("d'agua.txt"), QString::fromUtf8("ação.exe"), QString("x' OR '1'='1")}) {
    Find(nome);
    EXPECT_EQ(ztmp().RecordCount(), 0);
    // Edit on an empty result switches to Insert, so the same Edit/Post path both adds and
    // replaces.
    ztmp().Edit();  // without rows: appends
    EXPECT_EQ(ztmp().state(), Query::State::Insert);
    ztmp().FieldByName("nome").SetAsString(nome);
    ztmp().FieldByName("tamanho").SetAsInteger(3);
    ztmp().FieldByName("arquivo").SetAsBytes(QByteArray("abc"));
    ztmp().Post();
    Find(nome);
    ASSERT_EQ(ztmp().RecordCount(), 1) << nome.toStdString();
    EXPECT_EQ(ztmp().FieldByName("nome").AsString(), nome);
    EXPECT_EQ(ztmp().FieldByName("arquivo").AsBytes(), QByteArray("abc"));
  }
  // Three names, three rows: no posted name matched another's row.
  EXPECT_EQ(Count(), 3);
}

// Only nome is set; after Post, ApplyUpdates and CommitUpdates, selecao, data and arquivo come
// back null.
TEST_F(WorkQuery, AnAppendedRowLeavesUnsetColumnsToTheTable) {
  Find("novo.dll");
  ztmp().Append();
  ztmp().FieldByName("nome").SetAsString("novo.dll");
  ztmp().Post();
  ztmp().ApplyUpdates();
  ztmp().CommitUpdates();
  EXPECT_TRUE(IsNull(Stored("novo.dll", "selecao")));
  EXPECT_TRUE(IsNull(Stored("novo.dll", "data")));
  EXPECT_TRUE(IsNull(Stored("novo.dll", "arquivo")));
}

// 60 characters go in and the first 50 are stored as one row, the same cut the upload relies on to
// find long names again.
TEST_F(WorkQuery, TextIsCutToTheFieldSize) {
  const QString longName = QString(55, 'n') + ".exe.";  // 60 characters
  Find(longName);
  ztmp().Append();
  ztmp().FieldByName("nome").SetAsString(longName);
  ztmp().Post();
  EXPECT_EQ(Stored(longName.left(50), "nome"), Value(longName.left(50)));
  EXPECT_EQ(Count(), 1);
}

TEST_F(WorkQuery, AnExistingEntryIsEditedInPlaceWithItsContent) {
  Insert("velkor.exe", DateTime::Encode(2020, 1, 1), qint64(3), QString("N"), QByteArray("old"));
  // The row stored as "velkor.exe" is found by "VELKOR.EXE". The edit replaces data, tamanho and
  // arquivo while nome keeps its stored case and selecao its "N".
  Find("VELKOR.EXE");  // the server's comparison: case-blind
  ASSERT_EQ(ztmp().RecordCount(), 1);
  ztmp().Edit();
  ztmp().FieldByName("data").SetAsDateTime(DateTime::Encode(2022, 12, 14, 9, 41));
  ztmp().FieldByName("tamanho").SetAsInteger(5);
  ztmp().FieldByName("arquivo").SetAsBytes(QByteArray("new!!"));
  ztmp().Post();
  EXPECT_EQ(Stored("velkor.exe", "data"), Value(DateTime::Encode(2022, 12, 14, 9, 41)));
  EXPECT_EQ(Stored("velkor.exe", "arquivo"), Value(QByteArray("new!!")));
  EXPECT_EQ(Stored("velkor.exe", "selecao"), Value(QString("N")));
  EXPECT_EQ(Stored("velkor.exe", "nome"), Value(QString("velkor.exe")));
}

TEST_F(WorkQuery, ContentMovesWholeBetweenFilesAndTheServer) {
  test::TempDrive d;
  PosixEnv env(d.map());
  std::string bytes(3 << 20, '\0');  // over the piece size of long data
  // (i * 131) >> 3 varies the bytes across all 3 MiB, so a piece lost, repeated or moved fails the
  // comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) >> 3);
  d.File(d.C("up/velkor.dll"), bytes);
  Find("velkor.dll");
  ztmp().Append();
  ztmp().FieldByName("nome").SetAsString("velkor.dll");
  ztmp().FieldByName("arquivo").LoadFromFile(env, "c:\\up\\velkor.dll");
  ztmp().Post();
  Find("velkor.dll");
  // The target folder is made before SaveToFile, which writes only the file.
  d.Folder(d.C("tarnvale"));
  ztmp().FieldByName("arquivo").SaveToFile(env, "c:\\tarnvale\\velkor.dll");
  EXPECT_EQ(test::TempDrive::Read(d.C("tarnvale/velkor.dll")), bytes);
}

}  // namespace
}  // namespace zv
