#pragma once

#include "core/Platform/Error.h"

#include <filesystem>

namespace pelk::PortableFiles {

// Makes `path` with its parents and sets it to mode 0700 outright: a work
// folder that already existed keeps its own mode through a plain create.
Status makeOwnerOnlyDirectory(const std::filesystem::path& path);

} // namespace pelk::PortableFiles
