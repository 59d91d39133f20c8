#pragma once

#include "core/Platform/Error.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pelk::FileTree {

// The path with "." and ".." resolved lexically and no trailing separator:
// the one spelling under which a folder is compared, recorded and looked up.
std::filesystem::path standardized(const std::filesystem::path& path);

// True when `path` itself (not a link's target) is a directory owned by the
// process's real user.
bool isOwnDirectory(const std::filesystem::path& path);

// The names in a folder other than "." and "..", hidden ones included, in
// the order the system lists them. Failures are posixError("opendir" or
// "readdir", folder).
Result<std::vector<std::string>> listNames(const std::filesystem::path& folder);

// The same for the folder open at `directoryFd`, which stays open and owned
// by the caller; working from the descriptor, a name swapped for a link
// meanwhile is never followed. `shown` names the folder in errors ("dup",
// "opendir", "readdir").
Result<std::vector<std::string>> listNames(int directoryFd, const std::filesystem::path& shown);

// Removes `path` and everything under it without following a symbolic link
// anywhere: a link is removed as a link, never entered. A missing path is
// success. Stops at the first failure, leaving the rest for a later attempt.
Status removeTree(const std::filesystem::path& path);

} // namespace pelk::FileTree
