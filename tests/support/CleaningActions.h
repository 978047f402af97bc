#pragma once

// The cleaning page's two actions over plain panes, lent to them as the
// window lends its own.

#include <functional>
#include <utility>

#include "cleaning/DeleteListed.h"
#include "cleaning/Scan.h"

namespace zv::test {

struct CleaningActions {
  CleaningActions(Env& env, ListPane& mLixo, LogPane& memo1, MessagePump& pump,
                  std::function<bool()> automatica)
      : deletion(env), scan(env, deletion) {
    const CleaningWindow window{mLixo, memo1, pump, std::move(automatica)};
    deletion.Attach(window);
    scan.Attach(window);
  }

  DeleteListed deletion;
  Scan scan;
};

}  // namespace zv::test
