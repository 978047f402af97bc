#pragma once

#include <QString>
#include <memory>

#include "system/DateTime.h"
#include "system/Env.h"

namespace zv {

// Whether this workstation's copy of a catalog entry needs replacing: the
// catalog time and the local file's time differ to the minute, as their
// texts "DD-MM-YYYY HH:MM" would. A missing local file, a folder in its
// place, or a name that forms no path (one with a drive or folder part)
// counts as differing.
bool CopyIsDue(Env& env, const QString& pastaDestino, const QString& nome, DateTime data);

// This workstation's copies in the destination folder, its names read once,
// for comparing a whole list: IsDue says what CopyIsDue says.
class LocalCopies {
 public:
  LocalCopies(Env& env, const QString& pastaDestino);
  bool IsDue(const QString& nome, DateTime data);

 private:
  std::unique_ptr<FolderTimes> folder_;
};

}  // namespace zv
