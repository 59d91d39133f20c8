#pragma once

#include <optional>

namespace pelk {

class Error;

// The catalogue key of what a failed read or write of a file means for the
// user ("fileProblem.denied"), by the POSIX or file error along the causes;
// none for others. `Strings::fileProblem` says it.
std::optional<const char*> fileProblemKey(const Error& error);

} // namespace pelk
