/*
 * Paints a check box whose label wraps. The style draws only the indicator, centred vertically,
 * and the label is drawn word-wrapped into the area TextRect gives to its right. The focus frame
 * fits the wrapped text, and a click anywhere in the widget toggles it.
 */
#include "app/WrappingCheckBox.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace zv {

void WrappingCheckBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  const QString text = opt.text;
  // With the text cleared, the style draws the box alone; the saved copy is drawn wrapped below.
  opt.text.clear();
  opt.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
  opt.rect.moveTop((height() - opt.rect.height()) / 2);
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &painter, this);
  const QRect textRect = TextRect();
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = painter.boundingRect(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

QRect WrappingCheckBox::TextRect() const {
  QStyleOptionButton opt;
  initStyleOption(&opt);
  const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
  // right() is left plus width minus one, so the 1 starts the text just past the spacing: a
  // 13-pixel box at 0 with spacing 4 puts the text at 17.
  const int left = box.right() + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this) + 1;
  return QRect(left, 0, width() - left, height());
}

// The whole widget counts as the button, so a click on any wrapped line toggles it.
bool WrappingCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace zv
