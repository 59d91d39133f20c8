#pragma once

#include "core/Platform/Error.h"

namespace pelk {

struct AppPaths;

namespace FolderAlert {

// The end of a launch whose folders `AppPaths::prepare` refused with
// `error`: logs what stands in the way and what to do, shows the same in a
// window titled "pelk" where a display is at hand (a launch from the menu
// or at login has no terminal to read), and returns the exit status.
// Makes the QApplication itself, so call it before any other is made.
int show(int& argc, char** argv, const AppPaths& paths, const Error& error);

} // namespace FolderAlert

} // namespace pelk
