#pragma once

#include "core/Platform/Error.h"

#include <filesystem>
#include <vector>

namespace pelk::PrivateFolders {

// Creates `path` and every missing parent with mode 0700, whatever the
// umask, so nothing of ours is made readable by others; folders already
// there are kept as they are. Failures are posixError("mkdir" or "chmod",
// the folder), ENOTDIR when something else stands in the way. `made`, when
// given, gets each folder made, outermost first.
[[nodiscard]] Status make(const std::filesystem::path& path, std::vector<std::filesystem::path>* made = nullptr);

} // namespace pelk::PrivateFolders
