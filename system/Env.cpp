#include "system/Env.h"

namespace zv {

double FileAge(Env& env, const std::string& path) {
  const DateTime t = env.FileTime(path);
  return DaysBetween(env.Now(), t);
}

}  // namespace zv
