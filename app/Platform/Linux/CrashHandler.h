#pragma once

#include "core/Platform/Error.h"

#include <string_view>

namespace pelk::CrashHandler {

// Takes over the open report folder `directoryFd` for the life of the
// process, copies `header` (the record's first lines) into static storage
// and installs the signal handlers on an alternate stack. Fails when called
// a second time or when the header does not fit.
[[nodiscard]] Status install(int directoryFd, std::string_view header);

// The host's system name and release ("Linux 6.1.0-18-amd64") and its
// machine architecture ("x86_64"), as uname reports them.
struct SystemNames {
    std::string os;
    std::string architecture;
};
SystemNames systemNames();

} // namespace pelk::CrashHandler
