#pragma once

#include <string>
#include <string_view>

namespace pelk {

class Error;

// Diagnostics: one line, prefixed "pelk: ", to standard error and syslog.
void logLine(std::string_view message);

// The English description of `error` followed by those of its causes:
// "a (because b; because c)".
std::string describedWithCauses(const Error& error);

// One line: what failed, then why, causes included ("could not save a card
// — database error: disk full").
void logFailure(std::string_view what, const Error& error);

} // namespace pelk
