#pragma once

#include <QString>
#include <functional>

namespace zv {

// Asks a yes-or-no question in a confirmation box ("OK" the default,
// "Cancel"); true for "OK". Replaceable, so that tests answer it.
using ConfirmDisplay = std::function<bool(const QString& caption, const QString& text)>;
void SetConfirmDisplay(ConfirmDisplay display);
bool Confirm(const QString& caption, const QString& text);

}  // namespace zv
