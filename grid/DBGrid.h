#pragma once

#include <QHeaderView>
#include <QMap>
#include <QMenu>
#include <QTableView>

#include "grid/CatalogModel.h"

namespace zv {

// A data grid over the catalog list: a title row, lines between the rows
// only, no row markers, no editing; columns can be resized and moved by
// dragging their titles. Ctrl+Delete removes the current row after asking.
class DBGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DBGrid(QWidget* parent = nullptr);

  // Shows the model and shares its current row.
  void SetDataSource(CatalogModel* model);
  CatalogModel* dataSource() const { return model_; }

  // A title of its own for a column (by field name); others show the name.
  void SetColumnTitle(const QString& field, const QString& title);
  // Sizes each column from its field: the field's width in characters
  // times the width of "0", plus 4, and at least its title plus 4.
  // `fixedWidths` gives pixel widths of its own to some fields.
  void SizeColumnsFromFields(const QMap<QString, int>& fixedWidths = {});

  // The pop-up menu; pressing any mouse button on a row makes it current
  // before the menu opens.
  void SetPopupMenu(QMenu* menu) { popup_ = menu; }

  // While blocked, Ctrl+Delete does nothing (an action is running).
  void SetDeletionBlocked(bool blocked) { deletionBlocked_ = blocked; }

  QString TitleOf(int logicalColumn) const;

  // Typing does nothing: a jump to a row by its first letter would make
  // "Exclui Arquivo" and Ctrl+Delete act on a row nobody chose.
  void keyboardSearch(const QString&) override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ShowPopup(const QPoint& globalPos);

  CatalogModel* model_ = nullptr;
  QMenu* popup_ = nullptr;
  QMap<QString, QString> titles_;
  bool deletionBlocked_ = false;
};

}  // namespace zv
