#pragma once

#include "grid/ImageList.h"
#include "grid/RowLineDelegate.h"

namespace zv {

class DBGrid;

// Paints the cells of the Download page's grid: the default painting, then
// the flag of an entry as its icon.
class FlagColumnDelegate : public RowLineDelegate {
 public:
  FlagColumnDelegate(DBGrid* grid, const ImageList& images);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The cell drawing handler, called after the default painting of a data
  // cell: a cell of the column bound to "selecao" whose flag is a non-empty
  // part of "S/N/D" is filled with its background and gets the flag's
  // picture ("S" 0, "N" 2, "D" 4), 2 pixels in from its left edge, on its
  // top edge.
  void DBGDrawColumnCell(QPainter& canvas, const QRect& rect, const QModelIndex& cell, bool selectedAndFocused) const;

 private:
  DBGrid* grid_;
  const ImageList& images_;
};

}  // namespace zv
