#pragma once

#include <string>

// Questions about files of the host itself, which have no Windows path
// (the settings file): asked before any Env exists.
namespace zv {

// Whether users other than the owner may reach the host file (group or
// others have any right to it).
bool HostFileOpenToOthers(const std::string& hostPath);

}  // namespace zv
