#pragma once

#include <QCheckBox>

namespace zv {

// A check box whose text wraps onto further lines within its width.
class WrappingCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

  // Where the text goes: right of the box, the whole height.
  QRect TextRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
};

}  // namespace zv
