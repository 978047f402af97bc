#pragma once

#include <optional>
#include <utility>

#include "system/Errors.h"

namespace zv {

// An action made before the window, which lends it the window's parts
// (panes, fields) once it has built them.
template <typename Parts>
class WindowBound {
 public:
  void Attach(Parts parts) { parts_.emplace(std::move(parts)); }

 protected:
  Parts& window() {
    if (!parts_) throw Error("The action runs before the window lent it its parts");
    return *parts_;
  }

 private:
  std::optional<Parts> parts_;
};

}  // namespace zv
