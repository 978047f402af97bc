/*
 * Builds the window's font at the designed size. Once per process it decides whether the designed
 * family is present, whether to map it onto a family with the same metrics, or whether to warn and
 * let the sans-serif hint choose.
 */
#include "app/DesignedFont.h"

#include <QFontDatabase>
#include <QtGlobal>
#include <cstdio>

namespace zv {
namespace {

constexpr char kDesigned[] = "MS Sans Serif";
constexpr char kSameMetrics[] = "Liberation Sans";

}  // namespace

QFont DesignedFont(double scale) {
  // A static local is initialised on the first call only, so the lookup, the substitution and any
  // warning happen once per process.
  static const bool chosen = [] {
    if (QFontDatabase::hasFamily(kDesigned)) return true;
    if (QFontDatabase::hasFamily(kSameMetrics)) {
      QFont::insertSubstitution(kDesigned, kSameMetrics);
      return true;
    }
    std::fprintf(stderr,
                 "zeredavarudeze: neither %s nor %s (Debian package fonts-liberation2) is installed; "
                 "texts may not fit their controls\n",
                 kDesigned, kSameMetrics);
    return false;
  }();
  (void)chosen;
  QFont font(kDesigned);
  font.setStyleHint(QFont::SansSerif);
  // Converts 8 points to pixels at 96 dpi times the scale: 8·96/72 ≈ 10.67, which rounds to 11 at
  // scale 1, and 16 at scale 1.5.
  font.setPixelSize(qRound(8 * 96 * scale / 72.0));
  return font;
}

}  // namespace zv
