#include "system/HostFiles.h"

#include <sys/stat.h>

namespace zv {

bool HostFileOpenToOthers(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

}  // namespace zv
