/*
 * Paints each cell the default way and then a line in the palette's Mid colour along the cell's
 * bottom edge, so that rows are separated.
 */
#include "grid/RowLineDelegate.h"

#include <QPainter>

namespace zv {

void RowLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  painter->save();
  painter->setPen(option.palette.color(QPalette::Mid));
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

}  // namespace zv
