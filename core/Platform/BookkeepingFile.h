#pragma once

#include "core/Platform/FileIO.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// The small JSON records that sweeps leave beside a drawer and inside it
// (temporary folders, set-aside drawers, pre-migration copies). Whatever a
// sweep reads there may have been planted: it is opened without following a
// link or blocking on a FIFO, and read only when it is a regular file of the
// current user of a size a record can have.
namespace BookkeepingFile {

inline constexpr std::int64_t smallestBytes = 1;
inline constexpr std::int64_t largestBytes = 4095;
// Every JSON record kept beside or inside a drawer (these, and the restore
// journal) has a name ending so.
inline constexpr std::string_view extension = ".json";

// Opens `name` in the folder open at `directoryFd` for reading and writing
// and takes its exclusive lock without waiting: another sweep or writer that
// holds it wins. Invalid when either fails.
FileIO::Descriptor openLocked(int directoryFd, const std::filesystem::path& name);
// The same for a path.
FileIO::Descriptor openLocked(const std::filesystem::path& path);

// Opens `path` for reading only, without taking a lock. Invalid on failure.
FileIO::Descriptor openForReading(const std::filesystem::path& path);

// The whole text of the file open on `fd`, when it is a regular file of the
// current user from smallestBytes to largestBytes long and reads in full;
// otherwise nothing.
std::optional<std::string> readText(int fd);

} // namespace BookkeepingFile

} // namespace pelk
