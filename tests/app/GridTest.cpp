/*
 * Tests the two grids that show the cad_arquivos catalog: DBG on the Download page and DBGrid2 on
 * the Upload page. Both use DataSource1 and the current record of Zcad_arquivos, so moving one
 * moves the other. The fixture inserts six rows, listed newest first, and each flag value is drawn
 * in its own way. Deleting a row goes through the popup item without a question, or through
 * Ctrl+Delete after a question. Both paths are checked against what the database then holds.
 * FlagPictures checks the painted pixels of the flag column.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "tests/app/WindowFixture.h"

namespace zv {
namespace {

class Grids : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    // The dates give the grid order novo, velkor, ajuda, x, barra, and then vazio.txt. That row
    // was inserted with only a name, so its date, size and flag are empty.
    Insert("novo.exe", DateTime::Encode(2022, 12, 14, 9, 41, 0), qint64(2048), QString("S"));
    Insert("velkor.dll", DateTime::Encode(2022, 12, 10, 8, 0, 0), qint64(1024), QString("N"));
    Insert("ajuda.hlp", DateTime::Encode(2022, 11, 1, 0, 0, 0), qint64(99999), QString("D"));
    Insert("x.txt", DateTime::Encode(2022, 10, 1, 7, 5, 3), qint64(5), QString("X"));
    Insert("barra.txt", DateTime::Encode(2022, 9, 1, 7, 5, 3), qint64(6), QString("/"));
    Insert("vazio.txt");
    drive.AddDrive('x');
    drive.Folder(drive.root() / "x" / "tarnvale" / "aapendrive");
    F1 = Open();
    F1->show();
    QApplication::processEvents();
  }
  // Reads the display text of the model that both grids share.
  QString Text(int row, int column) { return F1->DataSource1->index(row, column).data().toString(); }
  QStringList StoredNames() {
    QStringList names;
    // Asks the database through the admin connection instead of the grid, so deletions are checked
    // where they are stored.
    for (const auto& row : admin->Execute("SELECT nome FROM cad_arquivos ORDER BY data DESC").rows) {
      names << std::get<QString>(row[0]);
    }
    return names;
  }
  std::unique_ptr<TF1> F1;
};

TEST_F(Grids, TitlesTextsAndWidths) {
  const QStringList dbgTitles = {F1->DBG->TitleOf(0), F1->DBG->TitleOf(1), F1->DBG->TitleOf(2), F1->DBG->TitleOf(3)};
  EXPECT_EQ(dbgTitles, (QStringList{"#", "nome", "data", "tamanho"}));
  const QStringList grid2Titles = {F1->DBGrid2->TitleOf(0), F1->DBGrid2->TitleOf(1), F1->DBGrid2->TitleOf(2),
                                   F1->DBGrid2->TitleOf(3)};
  EXPECT_EQ(grid2Titles, (QStringList{"selecao", "nome", "data", "tamanho"}));

  EXPECT_EQ(Text(0, 1), "novo.exe");
  EXPECT_EQ(Text(0, 2), "14/12/2022 09:41:00");
  // A date at midnight is shown without a time part.
  EXPECT_EQ(Text(2, 2), "01/11/2022");  // midnight: no time
  EXPECT_EQ(Text(0, 3), "2048");
  EXPECT_EQ(F1->DataSource1->index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);
  EXPECT_EQ(Text(5, 0), "");
  EXPECT_EQ(Text(5, 2), "");
  EXPECT_EQ(Text(5, 3), "");

  // The designed font's digits are 6 pixels wide at 96 dpi: a field of n
  // characters takes 6n + 4 pixels, and the flag column 16.
  const std::vector<int> widths = {F1->DBG->columnWidth(0), F1->DBG->columnWidth(1), F1->DBG->columnWidth(2),
                                   F1->DBG->columnWidth(3)};
  // By the 6n + 4 rule, the three fields hold 26, 22 and 12 characters: 6·26+4=160, 6·22+4=136 and
  // 6·12+4=76.
  EXPECT_EQ(widths, (std::vector<int>{16, 160, 136, 76}));
  // A title wider than its field's characters sets the width.
  const QFontMetrics titles(F1->DBGrid2->horizontalHeader()->font());
  // The flag field's one character would give only 10 pixels, so the title "selecao" sets this
  // width.
  EXPECT_EQ(F1->DBGrid2->columnWidth(0), titles.horizontalAdvance("selecao") + 4);
  EXPECT_GT(F1->DBGrid2->columnWidth(0), 1 * 6 + 4);
  EXPECT_EQ(F1->DBG->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(F1->DBG->horizontalHeader()->sectionsMovable());
  EXPECT_FALSE(F1->DBG->verticalHeader()->isVisible());
  EXPECT_FALSE(F1->DBG->showGrid());
}

TEST_F(Grids, BothGridsAndTheListShareTheCurrentRow) {
  F1->DBG->setCurrentIndex(F1->DataSource1->index(2, 1));
  // RecNo counts from 0 here: grid row 2 is record 2.
  EXPECT_EQ(F1->catalog.Zcad_arquivos.RecNo(), 2);
  EXPECT_EQ(F1->DBGrid2->currentIndex().row(), 2);
  F1->catalog.Zcad_arquivos.Next();
  EXPECT_EQ(F1->DBG->currentIndex().row(), 3);
  EXPECT_EQ(F1->DBGrid2->currentIndex().row(), 3);
  F1->catalog.Zcad_arquivos.First();
  EXPECT_EQ(F1->DBGrid2->currentIndex().row(), 0);
  // A refresh keeps the row and both grids follow the new rows.
  F1->DBGrid2->setCurrentIndex(F1->DataSource1->index(1, 0));
  Insert("mais.novo", DateTime::Encode(2023, 1, 1));
  F1->catalog.Zcad_arquivos.Refresh();
  EXPECT_EQ(F1->DBG->currentIndex().row(), 2);
  EXPECT_EQ(F1->DataSource1->rowCount(), 7);
}

TEST_F(Grids, ThePopupItemDeletesTheRowUnderTheMouseWithoutAsking) {
  F1->PageControl1->setCurrentWidget(F1->tabUpload);
  QApplication::processEvents();
  QTableView* grid = F1->DBGrid2;
  const QRect third = grid->visualRect(F1->DataSource1->index(2, 1));
  // A right press selects the row under the mouse. Row 2 is ajuda.hlp.
  QTest::mousePress(grid->viewport(), Qt::RightButton, {}, third.center());
  EXPECT_EQ(F1->catalog.Zcad_arquivos.RecNo(), 2);
  F1->ExcluiArquivo1->trigger();
  EXPECT_TRUE(boxes.questions.isEmpty());
  EXPECT_EQ(StoredNames(), (QStringList{"novo.exe", "velkor.dll", "x.txt", "barra.txt", "vazio.txt"}));
  EXPECT_EQ(F1->DataSource1->rowCount(), 5);
  // After the delete, the row that followed, x.txt, becomes current.
  EXPECT_EQ(Text(F1->DBGrid2->currentIndex().row(), 1), "x.txt");
}

TEST_F(Grids, ThePopupOverTheTitleRowOrTheEmptyAreaKeepsTheCurrentRow) {
  F1->PageControl1->setCurrentWidget(F1->tabUpload);
  QApplication::processEvents();
  DBGrid* grid = F1->DBGrid2;
  grid->setCurrentIndex(F1->DataSource1->index(1, 1));
  struct Place {
    const char* name;
    QWidget* widget;
    QPoint at;
  };
  // The title cell of column 1, in the coordinates of the header's viewport.
  const QRect title(grid->horizontalHeader()->sectionViewportPosition(1), 0,
                    grid->horizontalHeader()->sectionSize(1), grid->horizontalHeader()->height());
  const Place places[] = {
      {"title row", grid->horizontalHeader()->viewport(), title.center()},
      {"empty area", grid->viewport(), QPoint(5, grid->viewport()->height() - 3)},
  };
  for (const Place& place : places) {
    QTest::mousePress(place.widget, Qt::RightButton, {}, place.at);
    // QTest's press sends no context-menu event, so one is sent by hand to open the popup.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, place.at, place.widget->mapToGlobal(place.at));
    QApplication::sendEvent(place.widget, &menu);
    EXPECT_TRUE(F1->mnuDelete->isVisible()) << place.name;
    F1->mnuDelete->hide();
    QTest::mouseRelease(place.widget, Qt::RightButton, {}, place.at);
    // A press outside any row must not move the record. The later delete therefore takes
    // velkor.dll, which is row 1.
    EXPECT_EQ(F1->catalog.Zcad_arquivos.RecNo(), 1) << place.name;
  }
  F1->ExcluiArquivo1->trigger();
  EXPECT_FALSE(StoredNames().contains("velkor.dll"));
  EXPECT_EQ(Count(), 5);
}

TEST_F(Grids, TypingMovesNoRow) {
  for (DBGrid* grid : {F1->DBG, F1->DBGrid2}) {
    grid->setFocus();
    grid->setCurrentIndex(F1->DataSource1->index(0, 1));
    // Typing does not search: "v" would otherwise jump to velkor.dll. Ctrl+Delete below deletes
    // row 0, novo.exe, after one question.
    QTest::keyClicks(grid, "vx");
    QTest::keyClick(grid, Qt::Key_A);
    EXPECT_EQ(F1->catalog.Zcad_arquivos.RecNo(), 0);
  }
  QTest::keyClick(F1->DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(boxes.questions.size(), 1);
  EXPECT_TRUE(StoredNames().contains("velkor.dll"));
  EXPECT_FALSE(StoredNames().contains("novo.exe"));
}

// The workstation account's DELETE is refused by the server. The menu item and Ctrl+Delete each
// report it once, hence two errors, and all six rows stay.
TEST_F(Grids, TheWorkstationsAccountMayNotDeleteAnEntry) {
  auto W = Open(config.workstation);
  W->PageControl1->setCurrentWidget(W->tabUpload);
  W->ExcluiArquivo1->trigger();
  boxes.answer = true;
  QTest::keyClick(W->DBG, Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(boxes.errors.size(), 2);
  for (const QString& error : boxes.errors) {
    EXPECT_TRUE(error.startsWith("SQL Error: DELETE command denied to user 'velkor'")) << error.toStdString();
  }
  EXPECT_EQ(Count(), 6);
  EXPECT_EQ(W->DataSource1->rowCount(), 6);
}

TEST_F(Grids, CtrlDeleteAsksFirst) {
  F1->DBG->setCurrentIndex(F1->DataSource1->index(1, 1));
  boxes.answer = false;
  QTest::keyClick(F1->DBG, Qt::Key_Delete, Qt::ControlModifier);
  // The question is recorded as caption and text joined by "|". A "no" answer keeps the row.
  EXPECT_EQ(boxes.questions, QStringList{"Confirm|Delete record?"});
  EXPECT_EQ(Count(), 6);
  boxes.answer = true;
  QTest::keyClick(F1->DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(boxes.questions.size(), 2);
  EXPECT_FALSE(StoredNames().contains("velkor.dll"));
  EXPECT_EQ(Count(), 5);
  // Delete alone deletes nothing.
  QTest::keyClick(F1->DBG, Qt::Key_Delete);
  EXPECT_EQ(Count(), 5);
}

// On an empty or closed list, Ctrl+Delete shows neither a question nor an error.
TEST_F(Grids, CtrlDeleteOnAnEmptyOrClosedListShowsNothing) {
  admin->Execute("DELETE FROM cad_arquivos");
  F1->catalog.Zcad_arquivos.Refresh();
  QTest::keyClick(F1->DBG, Qt::Key_Delete, Qt::ControlModifier);
  F1->catalog.Zcad_arquivos.Close();
  QTest::keyClick(F1->DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(boxes.questions.isEmpty());
  EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(Grids, TheMenuItemOnAnEmptyListReportsTheEmptyDataset) {
  admin->Execute("DELETE FROM cad_arquivos");
  F1->catalog.Zcad_arquivos.Refresh();
  F1->ExcluiArquivo1->trigger();
  // The menu item does not check for an empty list, so the dataset's own error is shown.
  EXPECT_EQ(boxes.errors, QStringList{"Zcad_arquivos: Cannot perform this operation on an empty dataset."});
}

// The flag cells as the Download page's grid paints them.
class FlagPictures : public Grids {
 protected:
  // Converted to a single pixel format so that grid and picture pixels compare as equal values.
  QImage Grab() { return F1->DBG->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
  QRect Cell(int row, int column) {
    const QRect r = F1->DBG->visualRect(F1->DataSource1->index(row, column));
    // visualRect is in viewport coordinates, but the grab covers the whole grid with its header,
    // so the rectangle is moved by the viewport's offset.
    return r.translated(F1->DBG->viewport()->mapTo(F1->DBG, QPoint(0, 0)));
  }
  // Whether the opaque pixels of the picture stand at 2 pixels in, on top.
  bool ShowsImage(const QImage& grid, const QRect& cell, int image) {
    const QImage icon = F1->ImageList1.Image(image).toImage().convertToFormat(QImage::Format_ARGB32);
    int compared = 0;
    for (int y = 0; y < std::min(16, cell.height() - 1); ++y) {
      for (int x = 0; x < 14; ++x) {
        const QRgb want = icon.pixel(x, y);
        if (qAlpha(want) != 255) continue;
        if (grid.pixel(cell.left() + 2 + x, cell.top() + y) != want) return false;
        ++compared;
      }
    }
    return compared > 50;
  }
  bool Plain(const QImage& grid, const QRect& cell, QColor colour) {
    // The cell's bottom two pixel rows are left out of the check.
    for (int y = cell.top(); y < cell.bottom() - 1; ++y) {
      for (int x = cell.left(); x <= cell.right(); ++x) {
        if (grid.pixelColor(x, y) != colour) return false;
      }
    }
    return true;
  }
};

TEST_F(FlagPictures, FlagsShowAsPicturesOthersAsText) {
  F1->DBG->setCurrentIndex(F1->DataSource1->index(5, 1));  // away from the flag cells
  const QImage grid = Grab();
  // Flags map to ImageList1 pictures: "S" to 0, "N" to 2 and "D" to 4. "X" is written as text, "/"
  // paints nothing, and an empty flag paints nothing.
  EXPECT_TRUE(ShowsImage(grid, Cell(0, 0), 0)) << "S";
  EXPECT_TRUE(ShowsImage(grid, Cell(1, 0), 2)) << "N";
  EXPECT_TRUE(ShowsImage(grid, Cell(2, 0), 4)) << "D";
  for (int image : {0, 2, 4}) EXPECT_FALSE(ShowsImage(grid, Cell(3, 0), image)) << "X";
  EXPECT_FALSE(Plain(grid, Cell(3, 0), F1->DBG->palette().color(QPalette::Base))) << "X is written";
  EXPECT_TRUE(Plain(grid, Cell(4, 0), F1->DBG->palette().color(QPalette::Base))) << "/ leaves it empty";
  EXPECT_TRUE(Plain(grid, Cell(5, 0), F1->DBG->palette().color(QPalette::Base))) << "no flag";
}

TEST_F(FlagPictures, PicturesFollowTheFlagColumnWhenItMoves) {
  // The window is widened so that every column is visible. moveSection changes only the drawn
  // order: logical column 0 stays the flag column, now drawn to the right of column 3.
  F1->resize(1000, F1->height());
  F1->DBG->horizontalHeader()->moveSection(0, 3);
  QApplication::processEvents();
  F1->DBG->setCurrentIndex(F1->DataSource1->index(5, 1));
  const QImage grid = Grab();
  ASSERT_GT(Cell(0, 0).left(), Cell(0, 3).left());
  EXPECT_TRUE(ShowsImage(grid, Cell(0, 0), 0));
  EXPECT_TRUE(ShowsImage(grid, Cell(1, 0), 2));
  EXPECT_FALSE(ShowsImage(grid, Cell(0, 3), 0));
}

TEST_F(FlagPictures, TheSelectedFlagOfTheFocusedGridLiesOnTheSelectionColour) {
  // The Active Highlight colour is used only while the window is active and the grid has focus, so
  // both are set and checked first.
  QApplication::setActiveWindow(F1.get());
  F1->DBG->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(F1->DBG->hasFocus());
  F1->DBG->setCurrentIndex(F1->DataSource1->index(1, 0));  // "N": the smiling face, round
  const QImage grid = Grab();
  const QRect cell = Cell(1, 0);
  EXPECT_TRUE(ShowsImage(grid, cell, 2));
  // The round picture leaves its corner pixel (2, 1) transparent, so the selection colour shows
  // there.
  EXPECT_EQ(grid.pixelColor(cell.left() + 2, cell.top() + 1), F1->DBG->palette().color(QPalette::Active, QPalette::Highlight));
}

}  // namespace
}  // namespace zv
