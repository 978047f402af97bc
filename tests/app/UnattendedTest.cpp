/*
 * Checks the window's unattended run: a marker file in the temp folder arms a timer, and when the
 * timer fires the window runs the check and then the download, once. SetUp creates the folder the
 * marker lives in. ShowAndRun shortens the timer and pumps events until the run has finished. Each
 * test plants a marker and catalog rows, then looks at the memo, the copied files, stored flags,
 * error boxes, the sleeps RecordingEnv noted and the run log kept under the test drive's state
 * folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include "tests/app/WindowFixture.h"

namespace zv {
namespace {

class Unattended : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A fatal failure in the base setup, such as no reachable server, leaves nothing to prepare.
    if (HasFatalFailure()) return;
    drive.Folder(drive.C("tarnvale/temp"));
  }
  std::filesystem::path Marker() { return drive.C("tarnvale/temp/Automatica.id"); }

  // Shows the window and lets its messages run until the timer has ticked
  // (or a good while has passed).
  void ShowAndRun(TF1& F1) {
    F1.show();
    QApplication::processEvents();
    // The window arms its timer at 3000 ms; this is checked before the interval is cut to 20 ms.
    EXPECT_EQ(F1.Timer1->interval(), 3000);
    F1.Timer1->setInterval(20);  // not three real seconds in a test
    QElapsedTimer clock;
    clock.start();
    // Keeps pumping while the timer runs or the memo is still empty, so the loop ends only once
    // the run has stopped and written something, or after 2000 ms.
    while (clock.elapsed() < 2000 && (F1.Timer1->isActive() || F1.Memo1->Count() == 0)) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }
};

TEST_F(Unattended, TheMarkerRunsTheCheckThenTheDownloadOnce) {
  drive.File(Marker(), "");
  // No local velkor.exe exists, so the check marks it as needed; its stored flag N is still N
  // afterwards.
  Insert("velkor.exe", DateTime::Encode(2022, 12, 14, 9, 41), qint64(3), QString("N"), QByteArray("new"));
  Insert("velkor.dll", DateTime::Encode(2022, 12, 10, 8, 0), qint64(3), QString("N"), QByteArray("dll"));
  // The local dll bears the catalog's date, so the check finds it needs no update.
  drive.File(drive.C("tarnvale/velkor.dll"), "dll", DateTime::Encode(2022, 12, 10, 8, 0));
  auto F1 = Open(config.workstation);
  F1->show();
  // The marker is already gone before the timer fires, so a later start finds none.
  EXPECT_FALSE(std::filesystem::exists(Marker()));
  EXPECT_TRUE(F1->Timer1->isActive());
  ShowAndRun(*F1);
  EXPECT_FALSE(F1->Timer1->isActive());
  // One pause of 3000 ms was asked of the host during the run and was noted, not slept.
  EXPECT_EQ(env->sleeps, std::vector<int>{3000});
  // The memo holds only the download's lines; the check's lines appear before them in the run log
  // below.
  EXPECT_EQ(F1->Memo1->Lines(), (QStringList{"Realizando Download dos Arquivos...", "Baixando arquivo [velkor.exe]",
                                             "Pronto!"}));
  EXPECT_EQ(test::TempDrive::Read(drive.C("tarnvale/velkor.exe")), "new");
  EXPECT_EQ(Stored("velkor.exe", "selecao"), Value(QString("N")));
  EXPECT_FALSE(F1->btnDownload->isEnabled());
  EXPECT_TRUE(boxes.errors.isEmpty());
  // The run's record: each line with its local time, then the outcome.
  QStringList record = QString::fromStdString(test::TempDrive::Read(RunLog())).split(u'\n', Qt::SkipEmptyParts);
  // Each log line starts with an ISO 8601 time with Z or an offset and then a space, such as
  // 2022-12-14T09:41:00-03:00.
  const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d) ");
  for (QString& line : record) {
    EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    line.remove(stamp);
  }
  // Eight lines: four from the check, three from the download and a closing result line.
  EXPECT_EQ(record, (QStringList{"Verificando...", "Destino:c:\\tarnvale\\", QString::fromUtf8("velkor.exe Atualização Necessaria..."),
                                 QString::fromUtf8("velkor.dll Não é Necessária..."), "Realizando Download dos Arquivos...",
                                 "Baixando arquivo [velkor.exe]", "Pronto!",
                                 QString::fromUtf8("Resultado: 1 tomados, 1 atualizados, 0 ainda necessários")}));
  // The window stays and answers as usual; a run by hand keeps no record.
  EXPECT_TRUE(F1->isVisible());
  F1->btnVerifica->click();
  EXPECT_EQ(F1->Memo1->Line(0), "Verificando...");
  // Still eight newline-ended lines, so the run started by hand added nothing to the log.
  EXPECT_EQ(QString::fromStdString(test::TempDrive::Read(RunLog())).count(u'\n'), 8);
}

TEST_F(Unattended, ARunLogThatCannotBeWrittenChangesNothing) {
  drive.File(Marker(), "");
  // A plain file sits at the path the fixture gives as XDG_STATE_HOME, so the log's folder cannot
  // be made there.
  drive.File(drive.root() / "state", "a file where the folder should be");
  Insert("velkor.exe", DateTime::Encode(2022, 12, 14, 9, 41), qint64(3), QString("S"), QByteArray("new"));
  auto F1 = Open(config.workstation);
  ShowAndRun(*F1);
  EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  // The third memo line (index 2) shows the download finished despite the log failing.
  EXPECT_EQ(F1->Memo1->Line(2), "Pronto!");
  EXPECT_EQ(test::TempDrive::Read(drive.C("tarnvale/velkor.exe")), "new");
}

TEST_F(Unattended, WithoutAMarkerNothingRuns) {
  drive.Folder(Marker());  // a folder is no marker
  Insert("velkor.exe", DateTime::Encode(2022, 12, 14, 9, 41), qint64(3), QString("S"), QByteArray("new"));
  auto F1 = Open(config.workstation);
  F1->show();
  // There is no marker file, so the timer is never started.
  EXPECT_FALSE(F1->Timer1->isActive());
  QApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_EQ(F1->Memo1->Count(), 0);
  // The folder at the marker path is left as it was.
  EXPECT_TRUE(std::filesystem::is_directory(Marker()));
  EXPECT_FALSE(std::filesystem::exists(drive.C("tarnvale/velkor.exe")));
}

TEST_F(Unattended, WhenTheCheckFlagsNothingTheDownloadStillRuns) {
  drive.File(Marker(), "");
  // The only entry matches its local copy by date, so the check flags nothing.
  Insert("velkor.dll", DateTime::Encode(2022, 12, 10, 8, 0), qint64(3), QString("S"), QByteArray("dll"));
  drive.File(drive.C("tarnvale/velkor.dll"), "dll", DateTime::Encode(2022, 12, 10, 8, 0));
  auto F1 = Open(config.workstation);
  ShowAndRun(*F1);
  // The download still runs, with no file to fetch.
  EXPECT_EQ(F1->Memo1->Lines(), (QStringList{"Realizando Download dos Arquivos...", "Pronto!"}));
  EXPECT_FALSE(F1->btnDownload->isEnabled());
}

TEST_F(Unattended, AnErrorInTheCheckEndsTheRunBeforeTheDownload) {
  drive.File(Marker(), "");
  CatalogSettings refused = config.maintainer;
  refused.password = "wrong";
  auto F1 = Open(refused);  // the list stays closed
  // Errors raised while opening are dropped, so only the run's own errors are compared.
  boxes.errors.clear();
  ShowAndRun(*F1);
  EXPECT_EQ(boxes.errors, QStringList{"Zcad_arquivos: Cannot perform this operation on a closed dataset."});
  // No pause happened: the run stopped at the check's error before the download.
  EXPECT_TRUE(env->sleeps.empty());
  EXPECT_EQ(F1->Memo1->Lines(), QStringList{"Verificando..."});
  EXPECT_FALSE(F1->Timer1->isActive());
  // The marker is removed even though the run failed.
  EXPECT_FALSE(std::filesystem::exists(Marker()));
}

TEST_F(Unattended, TheRunWaitsWhileAMenuIsOpen) {
  drive.File(Marker(), "");
  Insert("velkor.exe", DateTime::Encode(2022, 12, 14, 9, 41), qint64(3), QString("N"), QByteArray("new"));
  auto F1 = Open(config.workstation);
  F1->show();
  F1->Timer1->setInterval(20);
  // While a popup menu is open the run is held back, though the timer keeps running.
  F1->mnuDelete->popup(F1->mapToGlobal(QPoint(10, 10)));
  QApplication::processEvents(QEventLoop::AllEvents, 200);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(F1->Timer1->isActive());
  EXPECT_EQ(F1->Memo1->Count(), 0);  // nothing ran under the menu
  // Once the menu closes, the next tick runs the check and the download.
  F1->mnuDelete->close();
  clock.restart();
  while (clock.elapsed() < 2000 && F1->Timer1->isActive()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(F1->Memo1->Lines().last(), "Pronto!");
}

TEST_F(Unattended, AMarkerThatCannotBeDeletedStillRunsAndStays) {
  drive.File(Marker(), "");
  // A read-only marker, so deleting it fails; the run goes on regardless.
  test::TempDrive::MakeReadOnly(Marker());
  auto F1 = Open(config.workstation);
  ShowAndRun(*F1);
  EXPECT_TRUE(std::filesystem::exists(Marker()));
  EXPECT_EQ(F1->Memo1->Lines().last(), "Pronto!");
}

}  // namespace
}  // namespace zv
