#pragma once

#include "system/DriveMap.h"
#include "system/Env.h"

namespace zv {

// The host system as seen through POSIX calls. Windows sharing modes are
// emulated with advisory locks (flock): an open allowing no other open takes
// an exclusive lock, an open that shares reading and writing a shared one.
// A file without any write bit stands for the read-only attribute, which is
// honoured even for root.
class PosixEnv : public Env {
 public:
  explicit PosixEnv(DriveMap drives);

  bool FileExists(const std::string& path) override;
  DateTime FileTime(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  std::int32_t FileSize(const std::string& path) override;
  std::int64_t FileLength(const std::string& path) override;
  std::string ReadFile(const std::string& path) override;
  void ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& piece) override;
  void SetFileTime(const std::string& path, DateTime t) override;
  std::unique_ptr<Replacement> BeginReplace(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  std::vector<std::string> ListFolder(const std::string& folder, const std::string& mask,
                                      std::vector<std::string>* ambiguous = nullptr) override;
  void RemoveLeftoverReplacements(const std::string& folder) override;
  std::vector<FolderEntry> ReadFolder(const std::string& folder, bool withFacts = false) override;
  std::unique_ptr<FolderTimes> ReadFolderTimes(const std::string& folder) override;
  void TerminateProcesses(const std::string& exeName) override;
  DateTime Now() override;
  void Sleep(int milliseconds) override;

  // The host path of a Windows path, or "" when its drive is missing.
  std::string HostPath(const std::string& path) const;
  const DriveMap& drives() const { return drives_; }

 private:
  DriveMap drives_;
};

}  // namespace zv
