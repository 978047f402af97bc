/*
 * Turns DateTime values into text through the system locale's short date and long time patterns,
 * after decoding them into parts; the separator functions read those same patterns, so they agree
 * with what the text functions write.
 */
#include "shell/LocaleTexts.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace zv {
namespace {

QDate DateOf(DateTime t) {
  const DateTime::Parts p = t.Decode();
  return QDate(p.year, p.month, p.day);
}

QTime TimeOf(DateTime t) {
  const DateTime::Parts p = t.Decode();
  return QTime(p.hour, p.minute, p.second, p.msec);
}

// The locale's long time pattern with its zone ("t") taken out.
QString LongTimeFormat() {
  const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  QString out;
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'') quoted = !quoted;
    // Quoted text is copied as is, quotes included; only an unquoted "t", the zone, is dropped,
    // e.g. "HH:mm:ss t" becomes "HH:mm:ss " and then, trimmed, "HH:mm:ss".
    if (!quoted && c == u't') continue;
    out += c;
  }
  return out.trimmed();
}

// The first character between two fields of a pattern that is not a letter.
QString SeparatorOf(const QString& format, const QString& fallback) {
  bool quoted = false;
  bool seenField = false;
  for (QChar c : format) {
    if (c == u'\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c.isLetter()) {
      seenField = true;
    } else if (seenField && c != u' ') {
      return QString(c);
    }
  }
  return fallback;
}

}  // namespace

QString ShortDateText(DateTime t) {
  const QLocale locale = QLocale::system();
  return locale.toString(DateOf(t), locale.dateFormat(QLocale::ShortFormat));
}

QString LongTimeText(DateTime t) { return QLocale::system().toString(TimeOf(t), LongTimeFormat()); }

QString DateTimeText(DateTime t) {
  const DateTime::Parts p = t.Decode();
  // Midnight is checked on the decoded parts, so a time one millisecond past it still gets its
  // time written.
  if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0) return ShortDateText(t);
  return ShortDateText(t) + u' ' + LongTimeText(t);
}

QString DateSeparator() { return SeparatorOf(QLocale::system().dateFormat(QLocale::ShortFormat), "/"); }

QString TimeSeparator() { return SeparatorOf(LongTimeFormat(), ":"); }

}  // namespace zv
