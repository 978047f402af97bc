/*
 * Tests the cleaning page. "PreparaDelecao" scans and fills the mLixo list. "Exclui" deletes what
 * that list holds, whether scanned or edited, and logs one "Apagado" or "Negado" line for each
 * entry in Memo1, followed by a blank line and two totals. Each test opens and shows a fresh
 * window and lets it settle before clicking.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>

#include "app/WrappingCheckBox.h"
#include "tests/app/WindowFixture.h"

namespace zv {
namespace {

class CleaningPage : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    F1 = Open();
    F1->show();
    QApplication::processEvents();
  }
  std::unique_ptr<TF1> F1;
};

// Without a scan, the list's start text "mLixo" is the only line. It is denied, with nothing shown
// between the brackets, so the denied total is 1.
TEST_F(CleaningPage, ExcluiBeforeAnyScanReadsTheStartText) {
  F1->btnExclui->click();
  EXPECT_EQ(F1->Memo1->Lines(), (QStringList{"Negado []", "", "Total de Arquivos Excluidos:0",
                                             QString::fromUtf8("Total Exclusão Negada......:1")}));
  EXPECT_EQ(F1->mLixo->Lines(), QStringList{"mLixo"});
}

// Lines prefixed with "//" are spared, and lines between "$" signs are deleted. A blank line
// counts as one denial. The final line break adds no extra denial, so the denied total stays 1.
TEST_F(CleaningPage, TheUsersEditsOfTheListAreWhatIsDeleted) {
  drive.File(drive.C("tarnvale/temp/a.sql"));
  drive.File(drive.C("tarnvale/temp/b.sql"));
  drive.Folder(drive.C("tarnvale/velkor/erros"));
  F1->btnPreparaDelecao->click();
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  const QStringList listed = F1->mLixo->Lines();
  ASSERT_EQ(listed.filter("$c:\\tarnvale\\temp\\").size(), 2);
  // The user spares b.sql and types a line of his own, with a blank line
  // and a line break at the very end.
  QStringList edited = listed;
  // Prefixes "//" to every line that mentions b.sql, which turns its entry into a spared line.
  edited.replaceInStrings(QRegularExpression("^(.*b\\.sql.*)$"), "//\\1");
  drive.File(drive.C("tarnvale/temp/typed.tmp"));
  edited << "" << "$c:\\tarnvale\\temp\\typed.tmp$";
  F1->mLixo->setPlainText(edited.join("\n") + "\n");
  F1->btnExclui->click();
  const QStringList log = F1->Memo1->Lines();
  EXPECT_TRUE(log.contains("Apagado [c:\\tarnvale\\temp\\a.sql]"));
  EXPECT_TRUE(log.contains("Apagado [c:\\tarnvale\\temp\\typed.tmp]"));
  EXPECT_TRUE(log.contains("Negado []"));  // the blank line
  EXPECT_EQ(log.last(), QString::fromUtf8("Total Exclusão Negada......:1"));
  EXPECT_EQ(log[log.size() - 2], "Total de Arquivos Excluidos:2");
  EXPECT_TRUE(std::filesystem::exists(drive.C("tarnvale/temp/b.sql")));
  EXPECT_FALSE(std::filesystem::exists(drive.C("tarnvale/temp/a.sql")));
}

// With the box ticked, the scan is followed straight away by the delete, so the log already holds
// the result of "Exclui".
TEST_F(CleaningPage, ATickedBoxDeletesRightAfterAGoodScan) {
  drive.File(drive.C("tarnvale/temp/a.sql"));
  drive.Folder(drive.C("tarnvale/velkor/erros"));
  F1->chkExcluiAutomaticamente->setChecked(true);
  F1->btnPreparaDelecao->click();
  EXPECT_EQ(F1->Memo1->Lines(), (QStringList{"Apagado [c:\\tarnvale\\temp\\a.sql]", "",
                                             "Total de Arquivos Excluidos:1",
                                             QString::fromUtf8("Total Exclusão Negada......:0")}));
  EXPECT_FALSE(std::filesystem::exists(drive.C("tarnvale/temp/a.sql")));
}

// When the "erros" folder is missing, the scan stops with the error box. The log stays empty and
// a.sql stays on disk. The list ends with that folder's line, still marked "//".
TEST_F(CleaningPage, AFailedScanIsShownAndDeletesNothing) {
  drive.File(drive.C("tarnvale/temp/a.sql"));  // no "erros" folder
  F1->chkExcluiAutomaticamente->setChecked(true);
  F1->btnPreparaDelecao->click();
  EXPECT_EQ(boxes.errors, QStringList{"File not found."});
  EXPECT_EQ(F1->Memo1->Count(), 0);
  EXPECT_TRUE(std::filesystem::exists(drive.C("tarnvale/temp/a.sql")));
  EXPECT_EQ(F1->mLixo->Lines().last(), "//c:\\tarnvale\\velkor\\erros\\-*.*-30");
}

// The queued clicks are delivered while the scan handles messages, and they are dropped rather
// than deferred. So after processEvents nothing has been deleted, and the scan's list stands
// complete.
TEST_F(CleaningPage, ClicksWhileTheScanHandlesMessagesAreNotTaken) {
  drive.File(drive.C("tarnvale/temp/a.sql"));
  drive.File(drive.C("tarnvale/temp/b.sql"));
  drive.Folder(drive.C("tarnvale/velkor/erros"));
  QMetaObject::invokeMethod(F1->btnExclui, "click", Qt::QueuedConnection);
  QMetaObject::invokeMethod(F1->btnPreparaDelecao, "click", Qt::QueuedConnection);
  F1->btnPreparaDelecao->click();
  QApplication::processEvents();
  EXPECT_EQ(F1->Memo1->Count(), 0);  // "Exclui" never ran
  EXPECT_TRUE(std::filesystem::exists(drive.C("tarnvale/temp/a.sql")));
  EXPECT_EQ(F1->mLixo->Lines().filter("$c:\\tarnvale\\temp\\").size(), 2);
  EXPECT_EQ(F1->mLixo->Lines().filter("//c:\\tarnvale\\temp\\-*.sql-0").size(), 1);
}

}  // namespace
}  // namespace zv
