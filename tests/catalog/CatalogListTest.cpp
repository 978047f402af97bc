/*
 * Tests the Zcad_arquivos query of Catalog against the test server: its ordering, field reads and
 * conversions, cursor moves, its behaviour while closed or empty, how a write finds its row,
 * failed posts, deletes, refreshes and the field checks made on open. SetUp builds a new Catalog
 * with the maintainer settings for each test. list() hands out that catalog's query by reference,
 * so a cursor move made through one call is seen by the next. Names walks the list from First to
 * Eof and leaves it at its end.
 */
#include <gtest/gtest.h>

#include "catalog/Catalog.h"
#include "catalog/DatabaseError.h"
#include "support/ErrorOf.h"
#include "support/TestServer.h"

namespace zv {
namespace {

using test::ErrorOf;

class CatalogList : public test::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // Without a working server the catalog is not built.
    if (HasFatalFailure()) return;
    catalog = std::make_unique<Catalog>(config.maintainer);
  }
  Query& list() { return catalog->Zcad_arquivos; }
  QStringList Names() {
    QStringList names;
    // Moves the shared cursor; a caller wanting a given row afterwards must move to it again.
    for (list().First(); !list().Eof(); list().Next()) names << list().FieldByName("nome").AsString();
    return names;
  }
  std::unique_ptr<Catalog> catalog;
};

TEST_F(CatalogList, OpensNewestFirstAndReadsEveryFieldKind) {
  // Rows come back newest date first, so new.exe (2022) precedes old.dll (2020), and blank.hlp,
  // with no date, comes last.
  Insert("old.dll", DateTime::Encode(2020, 1, 1, 8, 0), qint64(10), QString("N"));
  Insert("new.exe", DateTime::Encode(2022, 12, 14, 9, 41), qint64(2048), QString("S"));
  Insert("blank.hlp");
  list().Open();
  EXPECT_EQ(list().RecordCount(), 3);
  EXPECT_EQ(Names(), (QStringList{"new.exe", "old.dll", "blank.hlp"}));
  list().First();
  // Field names are matched regardless of case, as DATA and Tamanho show.
  EXPECT_EQ(list().FieldByName("DATA").AsDateTime(), DateTime::Encode(2022, 12, 14, 9, 41));
  EXPECT_EQ(list().FieldByName("Tamanho").AsInteger(), 2048);
  EXPECT_EQ(list().FieldByName("selecao").AsString(), "S");
  list().Next();
  // Two moves from new.exe reach blank.hlp.
  list().Next();
  // Nulls read as empty text, 0 and the zero date-time.
  EXPECT_EQ(list().FieldByName("nome").AsString(), "blank.hlp");
  EXPECT_EQ(list().FieldByName("selecao").AsString(), "");
  EXPECT_EQ(list().FieldByName("tamanho").AsInteger(), 0);
  EXPECT_TRUE(list().FieldByName("data").AsDateTime().IsZero());
}

TEST_F(CatalogList, MovesStopAtTheEnd) {
  Insert("a", DateTime::Encode(2022, 1, 2));
  Insert("b", DateTime::Encode(2022, 1, 1));
  list().Open();
  EXPECT_FALSE(list().Eof());
  list().Next();
  EXPECT_EQ(list().RecNo(), 1);
  EXPECT_FALSE(list().Eof());
  list().Next();  // on the last row: end-of-list, the row stays
  EXPECT_TRUE(list().Eof());
  EXPECT_EQ(list().RecNo(), 1);
  list().Next();
  EXPECT_TRUE(list().Eof());
  // First clears the end mark and returns to row 0.
  list().First();
  EXPECT_FALSE(list().Eof());
  EXPECT_EQ(list().RecNo(), 0);
}

// An empty result is at its end both after Open and after First.
TEST_F(CatalogList, AnEmptyCatalogIsAtItsEndAtOnce) {
  list().Open();
  EXPECT_TRUE(list().Eof());
  EXPECT_EQ(list().RecordCount(), 0);
  list().First();
  EXPECT_TRUE(list().Eof());
}

TEST_F(CatalogList, AClosedListRefusesMovesAndEditsButReadsAsEmpty) {
  Insert("a", DateTime::Encode(2022, 1, 2));
  // Before Open every move and edit throws this message, while Eof is true and declared fields
  // read as empty.
  const std::string closed = "Zcad_arquivos: Cannot perform this operation on a closed dataset";
  EXPECT_EQ(ErrorOf([&] { list().First(); }), closed);
  EXPECT_EQ(ErrorOf([&] { list().Next(); }), closed);
  EXPECT_EQ(ErrorOf([&] { list().Edit(); }), closed);
  EXPECT_EQ(ErrorOf([&] { list().Append(); }), closed);
  EXPECT_EQ(ErrorOf([&] { list().Post(); }), closed);
  EXPECT_EQ(ErrorOf([&] { list().Delete(); }), closed);
  EXPECT_EQ(ErrorOf([&] { list().Refresh(); }), closed);
  EXPECT_TRUE(list().Eof());
  EXPECT_EQ(list().FieldByName("nome").AsString(), "");
  EXPECT_EQ(list().FieldByName("tamanho").AsInteger(), 0);
  // Reading a field the list does not declare throws, even while the list is closed.
  EXPECT_EQ(ErrorOf([&] { list().FieldByName("arquivo"); }), "Zcad_arquivos: Field 'arquivo' not found");
}

TEST_F(CatalogList, AFlagWrittenWithItsOwnValueSendsNothing) {
  Insert("a.exe", DateTime::Encode(2022, 1, 2), qint64(1), QString("N"));
  list().Open();
  // ServerCounter counts the UPDATE statements the server ran, so a write that sends nothing
  // leaves it unchanged.
  const qint64 before = ServerCounter("update");
  const auto writeBack = [&](const QString& flag) {
    list().Edit();
    list().FieldByName("selecao").SetAsString(flag);
    list().Post();
    list().ApplyUpdates();
    list().CommitUpdates();
  };
  // N equals the stored value, so no statement is sent.
  writeBack("N");
  EXPECT_EQ(ServerCounter("update"), before);
  writeBack("S");
  // A real change sends exactly one UPDATE and leaves the cursor on its row.
  EXPECT_EQ(ServerCounter("update"), before + 1);
  EXPECT_EQ(Stored("a.exe", "selecao"), Value(QString("S")));
  EXPECT_EQ(list().RecNo(), 0);
}

TEST_F(CatalogList, AFlagReachesARowWhoseFlagIsNull) {
  // Inserted without a flag, so selecao is null; the write must still find this row.
  Insert("novo.dll", DateTime::Encode(2022, 1, 2), qint64(5));
  list().Open();
  list().Edit();
  list().FieldByName("selecao").SetAsString("S");
  list().Post();
  EXPECT_EQ(Stored("novo.dll", "selecao"), Value(QString("S")));
}

// The flag written on the first row reaches that row alone: by the primary
// key when the list holds all of it, else by every value the row was read
// with, nulls included.
TEST_F(CatalogList, AWriteFindsItsRowByTheKeyOrByAllItsValues) {
  // Each case reshapes the table, fills it, sets S on the list's first row and reads every flag
  // back in a fixed order.
  struct Case {
    const char* name;
    const char* alter;  // the table's key
    const char* rows;
    const char* flags;  // the flags afterwards, in this order
    QStringList expected;
  } cases[] = {
      {"primary key", "",
       "(nome, data, tamanho, selecao) VALUES ('a.exe', '2022-01-02', 1, 'N'), ('b.exe', '2022-01-01', 1, 'N')",
       "SELECT selecao FROM cad_arquivos ORDER BY nome", {"S", "N"}},
      {"no key, nulls compared as nulls", "DROP PRIMARY KEY",
       "(nome, data) VALUES ('semchave.dll', '2022-01-02'), ('outro.dll', '2022-01-01')",
       "SELECT IFNULL(selecao, '<null>') FROM cad_arquivos ORDER BY data DESC", {"S", "<null>"}},
      {"a key the list holds part of",
       "ADD versao INT NOT NULL DEFAULT 0, DROP PRIMARY KEY, ADD PRIMARY KEY (nome, versao)",
       "(nome, data, tamanho, selecao, versao) VALUES ('a.exe', '2022-01-02', 1, 'N', 1), ('a.exe', '2022-01-01', 1, 'N', 2)",
       "SELECT selecao FROM cad_arquivos ORDER BY data DESC", {"S", "N"}},
  };
  // In the third case both rows are named a.exe and the key's versao column is not in the list, so
  // the write must match every read value; the dates differ, so only the newer row gets S.
  for (const Case& c : cases) {
    RecreateTable();
    catalog = std::make_unique<Catalog>(config.maintainer);  // the key is read once per connection
    // An empty alter leaves the table's primary key in place.
    if (*c.alter) admin->Execute(std::string("ALTER TABLE cad_arquivos ") + c.alter);
    admin->Execute(std::string("INSERT INTO cad_arquivos ") + c.rows);
    list().Open();
    list().Edit();
    list().FieldByName("selecao").SetAsString("S");
    list().Post();
    QStringList flags;
    // Flags are read on the admin connection, apart from the catalog's own.
    for (const auto& row : admin->Execute(c.flags).rows) flags << std::get<QString>(row[0]);
    EXPECT_EQ(flags, c.expected) << c.name;
  }
}

TEST_F(CatalogList, AnUpdateOfARowChangedElsewhereChangesNothing) {
  // Keyed: another workstation renamed the entry.
  Insert("a.exe", DateTime::Encode(2022, 1, 2), qint64(1), QString("N"));
  list().Open();
  // The name the list read no longer exists on the server, so the keyed write finds no row; Post
  // still returns without throwing.
  admin->Execute("UPDATE cad_arquivos SET nome = 'b.exe'");
  list().Edit();
  list().FieldByName("selecao").SetAsString("S");
  EXPECT_NO_THROW(list().Post());
  EXPECT_EQ(Stored("b.exe", "selecao"), Value(QString("N")));

  // Without a key: another workstation changed its size.
  list().Close();
  // The key is dropped and the list reopened, reading b.exe with size 1.
  admin->Execute("ALTER TABLE cad_arquivos DROP PRIMARY KEY");
  list().Open();
  // The size changes on the server, so the row no longer has every value the list read.
  admin->Execute("UPDATE cad_arquivos SET tamanho = 99");
  list().Edit();
  list().FieldByName("selecao").SetAsString("S");
  EXPECT_NO_THROW(list().Post());
  EXPECT_EQ(Stored("b.exe", "selecao"), Value(QString("N")));
}

TEST_F(CatalogList, AFailedPostStaysInEditAndIsPostedAgainByTheNextMove) {
  Insert("a.exe", DateTime::Encode(2022, 1, 2), qint64(1), QString("N"));
  Insert("b.exe", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"));
  list().Open();
  list().Edit();
  // 1 << 40 is 1099511627776, far above INT's 2147483647, so the server rejects the UPDATE.
  list().FieldByName("tamanho").SetAsInteger(qint64(1) << 40);  // out of range for INT
  EXPECT_EQ(ErrorOf([&] { list().Post(); }).rfind("SQL Error: ", 0), 0u);
  // The failed post keeps the row in Edit, still holding the rejected value.
  EXPECT_EQ(list().state(), Query::State::Edit);
  EXPECT_EQ(list().FieldByName("tamanho").AsInteger(), qint64(1) << 40);
  // Next first posts the pending edit; it fails again and the cursor stays on row 0.
  EXPECT_EQ(ErrorOf([&] { list().Next(); }).rfind("SQL Error: ", 0), 0u);
  EXPECT_EQ(list().RecNo(), 0);
  list().FieldByName("tamanho").SetAsInteger(7);
  // With a valid size, Next posts the edit and then moves on.
  list().Next();
  EXPECT_EQ(list().RecNo(), 1);
  EXPECT_EQ(Stored("a.exe", "tamanho"), Value(qint64(7)));
}

TEST_F(CatalogList, DeleteRemovesTheRowAndMakesTheFollowingOneCurrent) {
  Insert("a", DateTime::Encode(2022, 1, 3));
  Insert("b", DateTime::Encode(2022, 1, 2));
  Insert("c", DateTime::Encode(2022, 1, 1));
  list().Open();
  list().Next();
  list().Delete();  // b
  EXPECT_EQ(list().FieldByName("nome").AsString(), "c");
  list().Delete();  // c, the last: the new last row is current
  EXPECT_EQ(list().FieldByName("nome").AsString(), "a");
  EXPECT_EQ(list().RecNo(), 0);
  EXPECT_EQ(Count(), 1);
  list().Delete();
  EXPECT_EQ(Count(), 0);
  // Deleting from an empty list throws rather than doing nothing.
  EXPECT_EQ(ErrorOf([&] { list().Delete(); }), "Zcad_arquivos: Cannot perform this operation on an empty dataset");
}

TEST_F(CatalogList, RefreshReadsTheServerAndReturnsToTheRow) {
  Insert("a", DateTime::Encode(2022, 1, 3), qint64(1), QString("N"));
  Insert("b", DateTime::Encode(2022, 1, 2), qint64(1), QString("N"));
  list().Open();
  list().Next();
  // Dated 2023, z sorts first, which moves b from position 1 to 2 after the refresh.
  Insert("z", DateTime::Encode(2023, 1, 1));  // newer: comes first
  admin->Execute("UPDATE cad_arquivos SET selecao = 'S' WHERE nome = 'a'");
  // Refresh rereads the rows and returns to b, the row that was current before it.
  list().Refresh();
  EXPECT_EQ(list().RecordCount(), 3);
  EXPECT_EQ(list().FieldByName("nome").AsString(), "b");
  EXPECT_EQ(list().RecNo(), 2);
  list().First();
  list().Next();
  // The second row, a, now shows the flag the admin set.
  EXPECT_EQ(list().FieldByName("selecao").AsString(), "S");
  // The noted row changed on the server: the first row becomes current.
  admin->Execute("UPDATE cad_arquivos SET selecao = 'N' WHERE nome = 'a'");
  list().Refresh();
  EXPECT_EQ(list().RecNo(), 0);
}

TEST_F(CatalogList, ABigIntegerSizeColumnFailsTheOpen) {
  // With tamanho widened to BIGINT the open fails on the declared Integer field and the list stays
  // inactive.
  admin->Execute("ALTER TABLE cad_arquivos MODIFY tamanho BIGINT");
  EXPECT_EQ(ErrorOf([&] { list().Open(); }),
            "Zcad_arquivos: Type mismatch for field 'tamanho', expecting: Integer actual: LargeInt");
  EXPECT_FALSE(list().Active());
  admin->Execute("ALTER TABLE cad_arquivos DROP COLUMN tamanho");
  EXPECT_EQ(ErrorOf([&] { list().Open(); }).rfind("SQL Error: ", 0), 0u);  // the statement names it
}

TEST_F(CatalogList, ADeclaredFieldMissingFromTheResultFailsTheOpen) {
  // A text without tamanho: the declared field is missing from the result, so the open throws and
  // the list stays closed.
  list().SetText({"select nome,data,selecao from cad_arquivos"});
  EXPECT_EQ(ErrorOf([&] { list().Open(); }), "Zcad_arquivos: Field 'tamanho' not found");
  EXPECT_FALSE(list().Active());
}

}  // namespace
}  // namespace zv
