/*
 * Writes each kind of line the deletion list holds and reads the path back out of an entry line.
 * The writers and PathOfLine form a pair: EntryLineProblem turns away any path with a "$", a line
 * break or bytes that are not UTF-8, so that the text between the first two "$" of an entry line
 * is the path written, within PathOfLine's 200-character window.
 */
#include "cleaning/DeletionList.h"

#include <algorithm>

#include "shell/LocaleTexts.h"

namespace zv {
namespace {

// A path of 200 characters or more reads back empty, since its closing "$" falls outside this
// window.
constexpr qsizetype kPathWindow = 200;

QString Text(const std::string& s) { return QString::fromStdString(s); }

// Time text "10:15:00", path "c:\a.sql" and size 42 give "10:15:00$c:\a.sql$42".
QString EntryLine(const QString& timeText, const std::string& path, std::int32_t size) {
  return timeText + u'$' + Text(path) + u'$' + QString::number(size);
}

// 7 gives "07"; a wider number is not cut, so 250 milliseconds stays "250".
QString TwoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

// Whatever a text pane may take for the end of a line; a tab is harmless.
bool BreaksLine(QChar c) {
  return (c.category() == QChar::Other_Control && c != u'\t') || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator;
}

// The first n characters; a character outside the 16-bit range counts as one.
QString LeftChars(const QString& s, qsizetype n) {
  qsizetype units = 0;
  for (qsizetype chars = 0; units < s.size() && chars < n; ++chars) {
    // A surrogate pair advances two code units but counts as one character, so the cut never
    // splits a pair: an emoji then "ab" with n 2 keeps the emoji and "a".
    units +=
        (s.at(units).isHighSurrogate() && units + 1 < s.size() && s.at(units + 1).isLowSurrogate())
            ? 2
            : 1;
  }
  return s.left(units);
}

}  // namespace

QString GroupOpenerLine() { return QStringLiteral("//"); }

QString RuleHeaderLine(const std::string& folder, const std::string& mask, std::int32_t days) {
  return QStringLiteral("//") + Text(folder) + u'-' + Text(mask) + u'-' + QString::number(days);
}

QString TreeHeaderLine(const std::string& folder) { return QStringLiteral("// ") + Text(folder); }

QString RuleEntryLine(DateTime fileTime, const std::string& path, std::int32_t size) {
  return EntryLine(LongTimeText(fileTime.MinuteTime()), path, size);
}

QString TreeTimeText(DateTime t) {
  const DateTime::Parts p = t.Decode();
  const QString date = DateSeparator();
  const QString time = TimeSeparator();
  return TwoDigits(p.day) + date + TwoDigits(p.month) + date +
         QString::number(p.year).rightJustified(4, u'0') + u' ' + TwoDigits(p.hour) + time +
         TwoDigits(p.minute) + time + TwoDigits(p.msec);
}

QString TreeEntryLine(DateTime fileTime, const std::string& path, std::int32_t size) {
  return EntryLine(TreeTimeText(fileTime), path, size);
}

LeftOut EntryLineProblem(const std::string& path) {
  // Printable ASCII, what nearly every path is, is whole UTF-8 and breaks
  // no line: only other paths need the round trip through the text.
  const bool printable = std::all_of(path.begin(), path.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
  if (!printable) {
    const QString text = Text(path);
    // Bytes that are not UTF-8 turn into replacement characters on the way in, so the text no
    // longer gives the same bytes back.
    if (text.toStdString() != path) return LeftOut::BadName;
    for (QChar c : text) {
      if (BreaksLine(c)) return LeftOut::BadName;
    }
  }
  // Tested after the name checks, so a path with both problems is reported as BadName.
  if (path.find('$') != std::string::npos) return LeftOut::Dollar;
  return LeftOut::None;
}

bool JoinableName(const std::string& name) {
  // Both slashes count, since Windows takes either for a separator.
  return name.find_first_of("\\/") == std::string::npos;
}

QString LeftOutLine(LeftOut why, const std::string& path) {
  QString shown = Text(path);
  for (QChar& c : shown) {
    if (BreaksLine(c)) c = u'?';
  }
  switch (why) {
    case LeftOut::Dollar: return QStringLiteral("// ignorado (caminho com $): ") + shown;
    case LeftOut::Ambiguous: return QStringLiteral("// ignorado (nome repetido em outra caixa): ") + shown;
    case LeftOut::NotAFile: return QStringLiteral("// ignorado (não é arquivo): ") + shown;
    case LeftOut::None:
    case LeftOut::BadName: break;
  }
  return QStringLiteral("// ignorado (nome impróprio): ") + shown;
}

bool IsCommentLine(const QString& line) { return line.startsWith(QLatin1String("//")); }

QString PathOfLine(const QString& line) {
  const qsizetype first = line.indexOf(u'$');
  const QString window =
      first < 0 ? LeftChars(line, kPathWindow) : LeftChars(line.mid(first + 1), kPathWindow);
  const qsizetype second = window.indexOf(u'$');
  return second < 0 ? QString() : window.left(second);
}

}  // namespace zv
