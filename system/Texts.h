#pragma once

#include <string>
#include <string_view>

// Text rules of the Windows side: letter case is folded for A to Z only, file
// masks use "*" and "?".
namespace zv {

std::string UpperAZ(std::string_view s);
std::string LowerAZ(std::string_view s);
bool EqualsIgnoringCaseAZ(std::string_view a, std::string_view b);
// Alphabetical order without regard to A-Z case; names equal but for case
// fall back to their bytes so that the order is total.
bool LessIgnoringCaseAZ(std::string_view a, std::string_view b);

// "*" any run of characters, "?" one character, case ignored; "*.*" matches
// every name, also one without a dot.
bool MatchesMask(std::string_view name, std::string_view mask);

// The text after the last "\", "/" or ":" (the whole text when it has none).
std::string_view NamePart(std::string_view path);

// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// A name that stands for one file inside a folder: not empty, not "." or
// "..", and without a drive or folder part.
bool IsPlainFileName(std::string_view name);

}  // namespace zv
