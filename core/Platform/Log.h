#pragma once

#include <string_view>

namespace pelk {

// Diagnostics: one line, prefixed "pelk: ", to standard error and syslog.
void logLine(std::string_view message);

} // namespace pelk
