#pragma once

#include "core/Platform/Error.h"

#include <filesystem>

namespace pelk::PrivateFolders {

// Creates `path` and every missing parent with mode 0700, whatever the
// umask, so nothing of ours is made readable by others; folders already
// there are kept as they are. Failures are posixError("mkdir" or "chmod",
// the folder), ENOTDIR when something else stands in the way.
[[nodiscard]] Status make(const std::filesystem::path& path);

} // namespace pelk::PrivateFolders
