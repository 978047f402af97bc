#include "system/Env.h"

namespace zv {

void Env::ReplaceFile(const std::string& path, std::string_view content) {
  const std::unique_ptr<Replacement> replacement = BeginReplace(path);
  replacement->Write(content);
  replacement->Commit();
}

double FileAge(Env& env, const std::string& path) {
  const DateTime t = env.FileTime(path);
  return DaysBetween(env.Now(), t);
}

}  // namespace zv
