#pragma once

#include <QMargins>
#include <QObject>
#include <QWidget>
#include <vector>

namespace zv {

// Keeps aligned controls in place as their container changes size: along
// the bottom edge, along the left edge, or filling what is left, in the
// order they were added, inside the container's client area. Controls that
// are not aligned keep their place from the top left corner.
class Aligner : public QObject {
 public:
  enum class Kind { Client, Bottom, Left };

  Aligner(QWidget* container, QMargins clientInset);
  void Add(QWidget* control, Kind kind, int extent = 0);
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Rule {
    QWidget* control;
    Kind kind;
    int extent;
  };
  QWidget* container_;
  QMargins inset_;
  std::vector<Rule> rules_;
};

}  // namespace zv
