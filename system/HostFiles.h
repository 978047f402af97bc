#pragma once

#include <string>

// Questions about files of the host itself, which have no Windows path
// (the settings file): asked before any Env exists.
namespace zv {

// Whether users other than the owner may reach the host file (group or
// others have any right to it).
bool HostFileOpenToOthers(const std::string& hostPath);

// Reads a file that must be private (a secret key): false, with the reason,
// when others may reach it or it cannot be read.
bool ReadPrivateHostFile(const std::string& hostPath, std::string& content, std::string& error);
// Makes a new private file (mode 600) with the content; an existing file is
// left alone and refused.
bool WriteNewPrivateHostFile(const std::string& hostPath, const std::string& content, std::string& error);

}  // namespace zv
