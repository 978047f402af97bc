#pragma once

#include <stdexcept>
#include <string>

namespace zv {

// Every error of the program travels as one of these; what() is the text the
// user sees in the error box.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The input/output error of the folder listing, its text chosen by the
// system's error code.
class InOutError : public Error {
 public:
  explicit InOutError(int code);
  int code() const { return code_; }
  static std::string TextFor(int code);

 private:
  int code_;
};

// A date or time that does not exist, or a file without a file time.
class DateEncodeError : public Error {
 public:
  DateEncodeError() : Error("Invalid argument to date encode") {}
};

// "Cannot open file "<path>". <reason>"
class FileOpenError : public Error {
 public:
  FileOpenError(const std::string& path, const std::string& reason);
};

}  // namespace zv
