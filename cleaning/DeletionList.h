#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "system/DateTime.h"

// The lines of the deletion list (mLixo): the scan writes them, the user may
// edit them, the deletion reads them back. Entry lines are
// "<time text>$<full path>$<size>", unquoted; a line whose first two
// characters are "//" is a comment.
namespace zv {

// "//", ahead of each group.
QString GroupOpenerLine();
// "//c:\tarnvale\temp\-rato*.tmp-3"
QString RuleHeaderLine(const std::string& folder, const std::string& mask, std::int32_t days);
// "// c:\tarnvale\velkor\velkoroff"
QString TreeHeaderLine(const std::string& folder);

// A fixed rule's file: the time of day of its minute time in the locale's
// long time form, so the seconds read zero and no date is written.
QString RuleEntryLine(DateTime fileTime, const std::string& path, std::int32_t size);
// A file of the offline tree: "DD/MM/YYYY HH:MM:ZZ" with the locale's
// separators; MM after HH is the minutes and ZZ the milliseconds.
QString TreeEntryLine(DateTime fileTime, const std::string& path, std::int32_t size);
QString TreeTimeText(DateTime t);

// Why a file found by the scan gets no entry line.
enum class LeftOut {
  None,
  Dollar,   // the deletion would end the path at its "$"
  BadName,  // the line would not give the path back: a line break or a
            // control character other than a tab, bytes that are not UTF-8,
            // or a "\" inside one name, which a Windows path takes for a
            // separator
  Ambiguous,  // another entry of the folder has the name but for letter
              // case: on the system the paths come from, both are one name
  NotAFile,   // a named pipe, socket or device
};
// What keeps an entry line for the path from being read back as that path.
LeftOut EntryLineProblem(const std::string& path);
// Whether a name read from a folder can be joined to it as a Windows path
// that names that same entry.
bool JoinableName(const std::string& name);
// A comment that names a file the scan found but could not list, so the user
// sees it was left out and the deletion passes it over. Characters that would
// break the line are shown as "?".
QString LeftOutLine(LeftOut why, const std::string& path);

// The deletion's reading of a line.
bool IsCommentLine(const QString& line);
// The text between the first and the second "$", looked for within the 200
// characters after the first "$"; empty when there is no second "$" there.
// A line without any "$" gives its first 200 characters, which hold none, so
// an empty path too.
QString PathOfLine(const QString& line);

}  // namespace zv
