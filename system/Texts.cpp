/*
 * Holds the text helpers of the Windows side. Letter case is folded for the bytes A to Z only, so
 * other bytes, including those of UTF-8 sequences, are never changed. File masks are checked by a
 * glob matcher that backtracks. There are checks for well-formed UTF-8 and for plain file names.
 * The helpers keep no state and throw nothing.
 */
#include "system/Texts.h"

#include <algorithm>

namespace zv {
namespace {

char Up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Low(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// On a mismatch, the last "*" is made to take one more character and the match is tried again from
// there. For example, "ab.sql" against "*.sql" retries the "." at n=1 and n=2, then matches ".sql"
// and ends with m equal to the mask's size. A "?" takes exactly one character, so "a?" fails on
// "a".
bool Match(std::string_view name, std::string_view mask) {
  // Iterative glob with backtracking to the last "*".
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || Up(mask[m]) == Up(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

std::string UpperAZ(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), Up);
  return r;
}

std::string LowerAZ(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), Low);
  return r;
}

bool EqualsIgnoringCaseAZ(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Up(x) == Up(y); });
}

// When the names differ in more than case, the folded bytes decide, compared as unsigned. When the
// names are equal but for case, the plain bytes decide. So "ABC" sorts before "abc", because 'A'
// (65) comes before 'a' (97).
bool LessIgnoringCaseAZ(std::string_view a, std::string_view b) {
  const auto cmp = [](char x, char y) {
    return static_cast<unsigned char>(Up(x)) < static_cast<unsigned char>(Up(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), cmp)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), cmp)) return false;
  return a < b;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // The matcher itself needs a literal dot for "*.*", so "readme" would fail there. The shortcut
  // lets both whole-folder masks take every name.
  if (mask == "*.*" || mask == "*") return true;
  return Match(name, mask);
}

// Example: "c:\dir\f.txt" gives "f.txt", and "c:f" gives "f". A path that ends in a separator
// gives an empty view.
std::string_view NamePart(std::string_view path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // This rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), surrogates (ED A0
    // 80 is 0xD800) and anything above U+10FFFF. A stray continuation byte as a lead, or a byte of
    // F8 and above, was already refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:") == std::string_view::npos;
}

}  // namespace zv
