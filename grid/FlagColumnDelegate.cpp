/*
 * Draws the grid's cells in two passes: RowLineDelegate's default painting with its row line,
 * then, for the column whose field is "selecao", the entry's flag shown as a picture from the
 * image list over a cleared background. The grid and the image list are held by pointer and
 * reference, so both must outlive the delegate.
 */
#include "grid/FlagColumnDelegate.h"

#include <QPainter>

#include "grid/DBGrid.h"

namespace zv {

FlagColumnDelegate::FlagColumnDelegate(DBGrid* grid, const ImageList& images)
    : RowLineDelegate(grid), grid_(grid), images_(images) {}

void FlagColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  RowLineDelegate::paint(painter, option, index);
  // The highlight colour is used only while the grid has focus; an unfocused grid shows a selected
  // flag cell on the base colour.
  const bool selectedAndFocused = (option.state & QStyle::State_Selected) && grid_->hasFocus();
  QRect cell = option.rect;
  cell.setBottom(cell.bottom() - 1);  // the row line stays
  DBGDrawColumnCell(*painter, cell, index, selectedAndFocused);
}

void FlagColumnDelegate::DBGDrawColumnCell(QPainter& canvas, const QRect& rect, const QModelIndex& cell,
                                           bool selectedAndFocused) const {
  CatalogModel* source = grid_->dataSource();
  if (source == nullptr || source->FieldName(cell.column()) != QLatin1String("selecao")) return;
  const auto flagOf = [&] { return cell.data(CatalogModel::kStoredTextRole).toString(); };
  const QString flag = flagOf();
  // An empty flag leaves the default painting as it is.
  if (flag.isEmpty() || !QStringLiteral("S/N/D").contains(flag)) return;
  const QPalette& palette = grid_->palette();
  canvas.fillRect(rect, selectedAndFocused ? palette.color(QPalette::Active, QPalette::Highlight)
                                           : palette.color(QPalette::Base));
  const QPoint at(rect.left() + 2, rect.top());
  if (flagOf() == "S") canvas.drawPixmap(at, images_.Image(0));
  if (flagOf() == "N") canvas.drawPixmap(at, images_.Image(2));
  if (flagOf() == "D") canvas.drawPixmap(at, images_.Image(4));
}

}  // namespace zv
