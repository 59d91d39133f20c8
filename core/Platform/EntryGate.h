#pragma once

#include <functional>
#include <optional>

namespace pelk {

// The way into a lent database connection: each call answers a leave step
// (a pass, to call exactly once when the access is done, also after a
// failure) or none when the connection is no longer lent out.
using EntryGate = std::function<std::optional<std::function<void()>>()>;

} // namespace pelk
