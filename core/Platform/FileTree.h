#pragma once

#include "core/Platform/Error.h"

#include <filesystem>

namespace pelk::FileTree {

// The path with "." and ".." resolved lexically and no trailing separator:
// the one spelling under which a folder is compared, recorded and looked up.
std::filesystem::path standardized(const std::filesystem::path& path);

// True when `path` itself (not a link's target) is a directory owned by the
// process's real user.
bool isOwnDirectory(const std::filesystem::path& path);

// Removes `path` and everything under it without following a symbolic link
// anywhere: a link is removed as a link, never entered. A missing path is
// success. Stops at the first failure, leaving the rest for a later attempt.
Status removeTree(const std::filesystem::path& path);

} // namespace pelk::FileTree
