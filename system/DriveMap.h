#pragma once

#include <map>
#include <optional>
#include <string>

namespace zv {

// Which host folder stands for each drive letter. A letter without an entry
// resolves as Wine does, through <winePrefix>/dosdevices/<letter>:.
struct DriveMap {
  std::map<char, std::string> drives;  // lower-case letter -> host folder
  std::string winePrefix;

  // The host folder of the drive, or nothing for a missing drive.
  std::optional<std::string> Root(char letter) const;
};

// Turns a Windows path into a host path: the drive through the map, "\" as
// the separator, "." and ".." taken lexically (never above the drive), and
// each component matched without regard to A-Z case when no exact match
// exists. Nothing when the path has no drive or the drive is missing. A
// trailing separator is dropped.
std::optional<std::string> ResolveWindowsPath(const DriveMap& map, const std::string& path);

}  // namespace zv
