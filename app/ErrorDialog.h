#pragma once

namespace zv {

// Makes the default error box a message box with the stop icon and one OK
// button, captioned with the application title.
void InstallErrorDialog();

}  // namespace zv
