/*
 * Tests a newly opened main window. They check where the layout puts its controls at 96 and 144
 * dpi and how they follow a resize, and that texts and grid columns fit. They check the start
 * texts and states, the keyboard order, where the window is placed, the upload folder and the
 * catalog list. They also check the start when the connection, the host or the settings file
 * fails. The ErrorBox helpers that derive the window title and add a full stop are tested at the
 * end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include "shell/ErrorBox.h"
#include "app/WrappingCheckBox.h"
#include "tests/app/WindowFixture.h"

namespace zv {
namespace {

using test::WindowTest;

class Startup : public WindowTest {};

// The control's place relative to its parent widget.
QRect Geometry(QWidget* w) { return w->geometry(); }

// The layout table's places, in pixels at 96 dots per inch, scaled by the
// screen's ratio to 96; buttons keep their place when the window is
// resized, and the aligned controls follow it.
TEST_F(Startup, ControlsSitWhereTheLayoutPutsThemAtEveryScale) {
  for (const double dpi : {96.0, 144.0}) {
    auto F1 = OpenAt(dpi);
    F1->show();
    // Each value is scaled and rounded on its own. For example, 93 at 144 dpi is 139.5, which
    // rounds to 140.
    const auto Px = [&](int v) { return qRound(v * dpi / 96.0); };
    const auto R = [&](int x, int y, int w, int h) { return QRect(Px(x), Px(y), Px(w), Px(h)); };
    const std::string at = std::to_string(int(dpi)) + " dpi: ";
    EXPECT_EQ(F1->size(), QSize(Px(446), Px(590))) << at;
    // Aligned controls: the log's panel along the bottom, the pages over
    // the rest (507 and 83 at 96 dpi), the log inside a border of 6.
    const int bottom = F1->height() - Px(83);
    struct Case { QWidget* control; QWidget* container; QRect rect; } cases[] = {
        {F1->PageControl1, F1.get(), QRect(0, 0, Px(446), bottom)},
        {F1->Panel3, F1.get(), QRect(0, bottom, Px(446), Px(83))},
        {F1->Memo1, F1->Panel3, QRect(Px(6), Px(6), Px(446) - 2 * Px(6), Px(83) - 2 * Px(6))},
        {F1->btnVerifica, F1->Panel1, R(315, 386, 93, 25)},
        {F1->btnDownload, F1->Panel1, R(314, 414, 96, 25)},
        {F1->Button1, F1->Panel2, R(335, 160, 75, 25)},
        {F1->FileListBox1, F1->tabUpload, R(392, 32, 145, 97)},
        {F1->btnPreparaDelecao, F1->TabSheet2, R(312, 40, 106, 25)},
        {F1->btnExclui, F1->TabSheet2, R(312, 120, 106, 25)},
        {F1->chkExcluiAutomaticamente, F1->TabSheet2, R(312, 64, 106, 44)},
        {F1->GroupBox2, F1->tabUpload, QRect(0, 0, Px(446), F1->tabUpload->height())},  // beyond its page
    };
    for (const auto& c : cases) {
      EXPECT_EQ(c.control->parentWidget(), c.container) << at << c.control->objectName().toStdString();
      EXPECT_EQ(Geometry(c.control), c.rect) << at << c.control->objectName().toStdString();
    }
    // Grown by 100 by 50: the buttons stay, what is aligned grows with it.
    const QSize grid = F1->DBG->size();
    const QSize log = F1->Memo1->size();
    // Buttons keep their place. The Download grid grows in both directions, and mLixo keeps
    // filling its page. The log panel stays 83 high at the bottom, so Memo1 grows only in width.
    // GroupBox2 keeps its width.
    F1->resize(F1->width() + 100, F1->height() + 50);
    EXPECT_EQ(Geometry(F1->btnVerifica), R(315, 386, 93, 25)) << at;
    EXPECT_EQ(Geometry(F1->chkExcluiAutomaticamente), R(312, 64, 106, 44)) << at;
    EXPECT_EQ(F1->DBG->size(), grid + QSize(100, 50)) << at;
    EXPECT_EQ(F1->mLixo->size(), F1->TabSheet2->size()) << at;
    EXPECT_EQ(F1->Memo1->size(), log + QSize(100, 0)) << at;
    EXPECT_EQ(Geometry(F1->Panel3), QRect(0, F1->height() - Px(83), F1->width(), Px(83))) << at;
    EXPECT_EQ(F1->GroupBox2->width(), Px(446)) << at;
  }
}

// With the designed font's metrics every text fits its control as the
// layout places it, and the grids' columns fit without a scroll bar.
TEST_F(Startup, EveryTextAndColumnFitsAtEveryScale) {
  for (const double dpi : {96.0, 144.0}) {
    auto F1 = OpenAt(dpi);
    F1->show();
    const std::string at = std::to_string(int(dpi)) + " dpi: ";
    for (QPushButton* b : {F1->btnVerifica, F1->btnDownload, F1->Button1, F1->btnPreparaDelecao, F1->btnExclui}) {
      const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
      // A button needs its text, the icon plus 4 pixels of spacing when it has one, and its margin
      // on both sides.
      const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
      EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + icon + 2 * margin, b->width())
          << at << b->objectName().toStdString();
      EXPECT_LE(b->fontMetrics().height(), b->height()) << at << b->objectName().toStdString();
    }
    WrappingCheckBox* box = F1->chkExcluiAutomaticamente;
    const QRect text = box->TextRect();
    const QRect needed = box->fontMetrics().boundingRect(text, Qt::AlignLeft | Qt::TextWordWrap, box->text());
    EXPECT_LE(needed.width(), text.width()) << at << "the check box's longest word";
    EXPECT_LE(needed.height(), text.height()) << at << "the check box's lines";
    // Together with the next line, this requires the check box text to wrap onto exactly two
    // lines: taller than one line and shorter than three.
    EXPECT_GT(needed.height(), box->fontMetrics().height()) << at << "two lines";
    EXPECT_LT(needed.height(), 3 * box->fontMetrics().height()) << at << "two lines";
    for (DBGrid* grid : {F1->DBG, F1->DBGrid2}) {
      // A grid's viewport width is set only once its page is shown and laid out, so the page is
      // switched and events handled first.
      F1->PageControl1->setCurrentWidget(grid == F1->DBG ? F1->PagDown : F1->tabUpload);
      QApplication::processEvents();
      int columns = 0;
      for (int c = 0; c < grid->model()->columnCount(); ++c) columns += grid->columnWidth(c);
      EXPECT_LE(columns, grid->viewport()->width()) << at << grid->objectName().toStdString();
      EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << at << grid->objectName().toStdString();
    }
  }
}

// A new window opens on the Download page with the Download button disabled, the timer stopped at
// 3000 ms, mLixo unwrapped, and the log wrapping and editable.
TEST_F(Startup, TextsPagesAndStatesOfANewWindow) {
  auto F1 = Open();
  EXPECT_EQ(F1->windowTitle(), QString::fromUtf8("Velkor_atualiza - Versão 2022-12-14"));
  const QTabWidget* pages = F1->PageControl1;
  ASSERT_EQ(pages->count(), 3);
  EXPECT_EQ(pages->tabText(0), "Download");
  EXPECT_EQ(pages->tabText(1), "Upload de Arquivos");
  EXPECT_EQ(pages->tabText(2), "Limpa Temporarios");
  EXPECT_EQ(pages->currentWidget(), F1->PagDown);
  EXPECT_EQ(F1->GroupBox1->title(), "Arquivos");
  EXPECT_EQ(F1->btnVerifica->text(), "Verifica");
  EXPECT_TRUE(F1->btnVerifica->isEnabled());
  EXPECT_EQ(F1->btnDownload->text(), "Download");
  EXPECT_FALSE(F1->btnDownload->isEnabled());
  EXPECT_FALSE(F1->btnDownload->icon().isNull());
  EXPECT_EQ(F1->Button1->text(), "CarregaxBD");
  EXPECT_EQ(F1->btnPreparaDelecao->text(), "PreparaDelecao");
  EXPECT_EQ(F1->btnExclui->text(), "Exclui");
  EXPECT_EQ(F1->chkExcluiAutomaticamente->text(), "Exclui Automaticamente");
  EXPECT_FALSE(F1->chkExcluiAutomaticamente->isChecked());
  EXPECT_EQ(F1->mLixo->Lines(), QStringList{"mLixo"});
  EXPECT_EQ(F1->mLixo->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(F1->Memo1->Count(), 0);
  EXPECT_EQ(F1->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_FALSE(F1->Memo1->isReadOnly());
  EXPECT_EQ(F1->ExcluiArquivo1->text(), "Exclui Arquivo");
  EXPECT_FALSE(F1->Timer1->isActive());
  EXPECT_EQ(F1->Timer1->interval(), 3000);
  EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
}

TEST_F(Startup, TheKeyboardGoesThroughEachPageInTheDesignedOrder) {
  auto F1 = Open();
  const std::vector<QWidget*> order = {F1->DBG,     F1->btnVerifica,       F1->btnDownload, F1->DBGrid2,
                                       F1->Button1, F1->mLixo,             F1->btnPreparaDelecao,
                                       F1->btnExclui, F1->chkExcluiAutomaticamente, F1->Memo1};
  // Follows nextInFocusChain and skips widgets that take no Tab focus. Controls on hidden pages
  // still count, because the chain does not depend on which page is shown.
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    // The next control that takes the keyboard's focus.
    QWidget* next = order[i]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus || !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i + 1]) << order[i]->objectName().toStdString() << " -> "
                                  << next->objectName().toStdString();
  }
  // The file list takes no focus, so the chain goes from DBGrid2 straight to Button1.
  EXPECT_EQ(F1->FileListBox1->focusPolicy(), Qt::NoFocus);
}

TEST_F(Startup, ANormalStartPlacesTheWindowAndListsTheCatalog) {
  Insert("velkor.dll", DateTime::Encode(2022, 12, 10, 8, 0), qint64(1024), QString("N"));
  Insert("velkor.exe", DateTime::Encode(2022, 12, 14, 9, 41), qint64(2048), QString("S"));
  drive.AddDrive('x');
  drive.Folder(drive.root() / "x" / "TarnVale" / "AAPendrive");
  drive.File(drive.root() / "x" / "TarnVale" / "AAPendrive" / "novo.dll");
  auto F1 = Open();
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
  // On a normal start the window is moved to the top of the screen, with its left edge Scaled(454)
  // from the right side.
  EXPECT_EQ(F1->pos(), QPoint(screenWidth - F1->Scaled(454), 0));
  // The folder exists as "TarnVale/AAPendrive" but is reported in lower case with a trailing "\",
  // so it is found without regard to case.
  EXPECT_EQ(F1->PastaUpload, "x:\\tarnvale\\aapendrive\\");
  EXPECT_EQ(F1->PastaDestino, "c:\\tarnvale\\");
  EXPECT_TRUE(F1->UploadPageShown());
  ASSERT_EQ(F1->FileListBox1->count(), 1);
  EXPECT_EQ(F1->FileListBox1->item(0)->text(), "novo.dll");
  // The list of files to upload is filled but not shown.
  EXPECT_FALSE(F1->FileListBox1->isVisibleTo(F1.get()));
  ASSERT_EQ(F1->DataSource1->rowCount(), 2);
  EXPECT_EQ(F1->DataSource1->index(0, 1).data().toString(), "velkor.exe");
  EXPECT_EQ(F1->DBGrid2->model(), F1->DBG->model());
}

TEST_F(Startup, TheUploadPageNeedsAFolderNotAFile) {
  drive.AddDrive('x');
  // A file standing where the upload folder should be hides the upload page, as does a missing x
  // drive. Neither case shows an error.
  drive.File(drive.root() / "x" / "tarnvale" / "aapendrive");
  auto withFile = Open();
  EXPECT_FALSE(withFile->UploadPageShown());
  Settings s;
  s.catalog = config.maintainer;
  s.drives = DriveMap{{{'c', drive.C().string()}}, ""};
  auto withoutDrive = Open(s);
  EXPECT_FALSE(withoutDrive->UploadPageShown());
  EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(Startup, AFailedConnectIsShownAndTheWindowStillOpens) {
  drive.AddDrive('x');
  drive.Folder(drive.root() / "x" / "tarnvale" / "aapendrive");
  Insert("velkor.exe", DateTime::Encode(2022, 12, 14, 9, 41));
  CatalogSettings refused = config.maintainer;
  refused.password = "wrong-password";
  auto F1 = Open(refused);
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_TRUE(boxes.errors[0].startsWith("SQL Error: Access denied")) << boxes.errors[0].toStdString();
  // The server's text ends in ")", so no full stop is added.
  EXPECT_TRUE(boxes.errors[0].endsWith("(using password: YES)")) << boxes.errors[0].toStdString();
  EXPECT_EQ(boxes.captions[0], ApplicationTitle());
  // A start whose connection fails leaves the window at (692, 59) instead of the top-right
  // placement. It also leaves both folders unset and the catalog closed.
  EXPECT_EQ(F1->pos(), QPoint(692, 59));
  EXPECT_TRUE(F1->PastaUpload.isEmpty());
  EXPECT_TRUE(F1->PastaDestino.isEmpty());
  EXPECT_FALSE(F1->UploadPageShown());
  EXPECT_FALSE(F1->catalog.Zcad_arquivos.Active());
  EXPECT_EQ(F1->DataSource1->rowCount(), 0);
  EXPECT_EQ(F1->PageControl1->currentWidget(), F1->PagDown);
}

TEST_F(Startup, AnUnreadableUploadFolderStillListsTheCatalog) {
  Insert("velkor.exe", DateTime::Encode(2022, 12, 14, 9, 41), qint64(2048), QString("S"));
  drive.AddDrive('x');
  drive.Folder(drive.root() / "x" / "tarnvale" / "aapendrive");
  // Makes the folder listing fail. The one error that results does not stop the catalog from
  // opening.
  listingFails = 5;
  auto F1 = Open();
  EXPECT_EQ(boxes.errors, QStringList{"File access denied."});
  EXPECT_TRUE(F1->UploadPageShown());
  ASSERT_TRUE(F1->catalog.Zcad_arquivos.Active());
  EXPECT_EQ(F1->DataSource1->rowCount(), 1);
  F1->btnVerificaClick();
  // A later "Verifica" adds no error and leaves the stored flag "S" unchanged.
  EXPECT_EQ(boxes.errors.size(), 1);
  EXPECT_EQ(Stored("velkor.exe", "selecao"), Value(QString("S")));
}

TEST_F(Startup, NoCatalogHostIsASettingsErrorUnlessTheServerIsLocal) {
  Insert("velkor.exe", DateTime::Encode(2022, 12, 14, 9, 41));
  CatalogSettings noHost = config.maintainer;
  noHost.host.clear();
  noHost.source = "/etc/zv.conf";
  auto F1 = Open(noHost);
  // The message names the settings source and says which section lacks the host.
  EXPECT_EQ(boxes.errors, QStringList{"No catalog server is set: the settings file \"/etc/zv.conf\" has no host "
                                      "in its [catalog] section."});
  EXPECT_FALSE(F1->catalog.ZConnection1.Connected());
  // Nor does a later action reach the local socket instead.
  EXPECT_THROW(F1->catalog.Zcad_arquivos.Open(), Error);
  EXPECT_FALSE(F1->catalog.ZConnection1.Connected());

  // The local-server marker chooses 127.0.0.1 (the test server listens there).
  ASSERT_EQ(config.maintainer.host, "127.0.0.1");
  // With the tarnvale.id marker on drive c, an empty host means the local server, so the same
  // settings now connect.
  drive.File(drive.C("tarnvale/tarnvale.id"));
  boxes.errors.clear();
  auto local = Open(noHost);
  EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  EXPECT_EQ(local->DataSource1->rowCount(), 1);
}

TEST_F(Startup, ASettingsFileOthersMayReadStopsTheStart) {
  // A settings problem passed to Open is shown with a full stop added, and no connection is tried.
  auto F1 = Open(std::nullopt, std::string("The settings file \"/etc/zv.conf\" holds the catalog password"));
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_EQ(boxes.errors[0], "The settings file \"/etc/zv.conf\" holds the catalog password.");
  EXPECT_FALSE(F1->catalog.ZConnection1.Connected());
  EXPECT_FALSE(F1->catalog.Zcad_arquivos.Active());
}

TEST(ErrorBoxRules, TheTitleComesFromTheExecutableName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/zeredavarudeze", "zeredavarudeze"},
      {"/opt/tarnvale/ZeredaVarudeze.exe", "Zeredavarudeze"},
      {"/opt/VELKOR.Updater.exe", "Velkor"},
      {"/x/.hidden", ""},
  };
  // With a dot in the name, the part before the first dot is kept, with its first letter upper
  // case and the rest lower. A name with no dot is kept as it is, and a name starting with a dot
  // gives an empty title.
  for (const auto& [path, title] : cases) EXPECT_EQ(ApplicationTitleOf(path), title) << path;
}

TEST(ErrorBoxRules, AFullStopIsAddedAfterCharactersThatSortAfterIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"Cannot connect to SQL server", "Cannot connect to SQL server."},
      {"SQL Error: Lost connection (111)", "SQL Error: Lost connection (111)"},
      {"Pronto!", "Pronto!"},
      {"Done.", "Done."},
      {"a,", "a,"},
      {"a-", "a-"},
      {"a ", "a "},
      {"File not found 2", "File not found 2."},
      {"Arquivo sem permissão", "Arquivo sem permissão."},
      {"", ""},
  };
  // "." is 0x2E. Endings below it, such as ")", "!", ",", "-" and a space, get no stop, while
  // digits and letters, accented ones included, get one. An empty text stays empty.
  for (const auto& [message, shown] : cases) EXPECT_EQ(WithFullStop(QString::fromUtf8(message)), QString::fromUtf8(shown));
}

}  // namespace
}  // namespace zv
