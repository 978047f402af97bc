/*
 * Maps Windows paths onto host paths: Root picks the host folder of a drive from the explicit map
 * or the Wine prefix, and ResolveWindowsPath splits the rest into components, folds "." and "..",
 * then matches each component against the host's folders, ignoring A-Z case where the exact name
 * is missing.
 */
#include "system/DriveMap.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "system/Texts.h"

namespace zv {
namespace {

bool Exists(const std::string& hostPath) {
  struct stat st;
  // lstat, so a link whose target is gone still counts as present.
  return ::lstat(hostPath.c_str(), &st) == 0;
}

bool IsFolder(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of the folder whose name equals the component but for case; the
// first in case-blind order when several do.
std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& comp) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // Keeping the smallest name makes the choice independent of the order in which readdir returns
    // entries.
    if (EqualsIgnoringCaseAZ(name, comp) && (!best || LessIgnoringCaseAZ(name, *best))) best = name;
  }
  ::closedir(dir);
  return best;
}

}  // namespace

std::optional<std::string> DriveMap::Root(char letter) const {
  letter = LowerAZ(std::string(1, letter))[0];
  if (auto it = drives.find(letter); it != drives.end()) {
    // An entry with an empty folder marks the drive as missing and keeps the Wine look-up from
    // being tried.
    if (it->second.empty()) return std::nullopt;
    return it->second;
  }
  if (winePrefix.empty()) return std::nullopt;
  std::string dosdevice = winePrefix + "/dosdevices/" + letter + ":";
  if (!IsFolder(dosdevice)) return std::nullopt;
  return dosdevice;
}

std::optional<std::string> ResolveWindowsPath(const DriveMap& map, const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  const char letter = path[0];
  if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return std::nullopt;
  auto root = map.Root(letter);
  if (!root) return std::nullopt;

  std::vector<std::string> comps;
  size_t start = 2;
  // The "<=" lets the text after the last separator form the final component; after a trailing
  // separator it is empty and dropped. E.g. "C:\a\..\..\b\" leaves only "b".
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    std::string comp = path.substr(start, end - start);
    if (comp == "..") {
      if (!comps.empty()) comps.pop_back();
    } else if (!comp.empty() && comp != ".") {
      comps.push_back(std::move(comp));
    }
    start = end + 1;
  }

  std::string host = *root;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  // Most paths exist as written: one look-up instead of one per component.
  std::string direct = host;
  for (const std::string& comp : comps) direct += "/" + comp;
  if (Exists(direct)) return direct;
  bool found = true;  // once a component is missing, the rest cannot exist
  for (const std::string& comp : comps) {
    std::string next = host + "/" + comp;
    // Once a component has no match, the rest are appended as written, and the returned path need
    // not exist.
    if (found && !Exists(next)) {
      if (auto other = FindIgnoringCase(host, comp)) {
        next = host + "/" + *other;
      } else {
        found = false;
      }
    }
    host = std::move(next);
  }
  return host;
}

}  // namespace zv
