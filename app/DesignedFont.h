#pragma once

#include <QFont>

namespace zv {

// The window's font as designed: "MS Sans Serif" of 8 points at the given
// ratio to 96 dots per inch. Where that font is missing, Liberation Sans
// stands in for it: it has the metrics of the font Windows draws it with
// (digits 6 pixels wide at 8 points and 96 dpi), so every text and column
// fits as drawn. Without either, the system's sans-serif, and a word on
// the standard error, once.
QFont DesignedFont(double scale);

}  // namespace zv
