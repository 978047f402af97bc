/*
 * Lays controls out inside a container's inset area by rules applied in the order they were added.
 * A bottom or left rule cuts a strip off the area that remains, and a client rule fills whatever
 * is left. The event filter on the container runs the rules again whenever it is resized or shown.
 */
#include "app/Aligner.h"

#include <QEvent>

namespace zv {

Aligner::Aligner(QWidget* container, QMargins clientInset)
    : QObject(container), container_(container), inset_(clientInset) {
  container->installEventFilter(this);
}

void Aligner::Add(QWidget* control, Kind kind, int extent) {
  rules_.push_back({control, kind, extent});
  Apply();
}

void Aligner::Apply() {
  QRect area = container_->rect().marginsRemoved(inset_);
  for (const Rule& r : rules_) {
    switch (r.kind) {
      case Kind::Bottom:
        // QRect's bottom is inclusive, so with a bottom of 99 and an extent of 20 the strip spans
        // rows 80 to 99 and the area's bottom becomes 79.
        r.control->setGeometry(area.left(), area.bottom() - r.extent + 1, area.width(), r.extent);
        area.setBottom(area.bottom() - r.extent);
        break;
      case Kind::Left:
        r.control->setGeometry(area.left(), area.top(), r.extent, area.height());
        area.setLeft(area.left() + r.extent);
        break;
      case Kind::Client:
        r.control->setGeometry(area);
        break;
    }
  }
}

bool Aligner::eventFilter(QObject* watched, QEvent* event) {
  if (watched == container_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) Apply();
  // Returning false lets the container handle the event as usual.
  return false;
}

}  // namespace zv
