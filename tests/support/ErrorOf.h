#pragma once

#include <functional>
#include <string>

#include "system/Errors.h"

namespace zv::test {

// The text of the error that the call raises, or "no error".
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace zv::test
