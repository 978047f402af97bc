#pragma once

#include <QStyledItemDelegate>

namespace zv {

// The grid's default cell painting plus the line under each row (the grids
// draw lines between rows only, none between columns).
class RowLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace zv
