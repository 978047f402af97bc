/*
 * Implements Env's non-virtual helpers over its virtual calls, and the FileFacts accessors that
 * replay a stored time or error as FileTime and FileSize would.
 */
#include "system/Env.h"

#include "system/Errors.h"

namespace zv {

void Env::ReplaceFile(const std::string& path, std::string_view content) {
  const std::unique_ptr<Replacement> replacement = BeginReplace(path);
  // If Write throws, the replacement is dropped without Commit and the old file stays whole.
  replacement->Write(content);
  replacement->Commit();
}

DateTime FileFacts::Time() const {
  if (!time) throw DateEncodeError();
  return *time;
}

std::int32_t FileFacts::Size() const {
  if (sizeError) std::rethrow_exception(sizeError);
  return size;
}

double FileAge(Env& env, const std::string& path) {
  const DateTime t = env.FileTime(path);
  return DaysBetween(env.Now(), t);
}

}  // namespace zv
