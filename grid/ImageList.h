#pragma once

#include <QIcon>
#include <QPixmap>
#include <vector>

namespace zv {

// The five 16 by 16 pictures of the catalog grid, with their transparency:
// 0 a red monster face (needs an update), 1 a red X, 2 a yellow smiling
// face (up to date), 3 a prohibition sign, 4 an eye (download under way).
class ImageList {
 public:
  ImageList();
  const QPixmap& Image(int index) const { return images_.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(images_.size()); }
  // The picture as a button shows it: greyed when the button is disabled.
  QIcon Icon(int index) const { return QIcon(Image(index)); }

 private:
  std::vector<QPixmap> images_;
};

}  // namespace zv
