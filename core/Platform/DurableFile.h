#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace pelk {

// The one way a small file is replaced so that after a crash it is entirely
// old or entirely new, and a finished write is on the disk. Streaming writers
// of large files use the flush operations directly.
namespace DurableFile {

using AfterRename = std::function<Status()>;

// How the work file of a writer that renames into place begins, so that
// sweeps and listings know its leftovers.
inline constexpr std::string_view partialPrefix = ".partial-";

// Writes `data` to a ".partial-<UUID>" file beside `path` (mode 0600),
// flushes it, renames it over `path`, calls `afterRename`, then flushes the
// folder. The work file is removed on every path that returns, and is held
// under an exclusive lock (flock) from its creation to its rename, so that
// `sweepPartials` knows the file of a writer that died from a live one.
Status write(ByteView data, const std::filesystem::path& path, const AfterRename& afterRename = {});

// Whether `name` is that of a `write`'s work file: ".partial-" and a UUID in
// upper case, nothing else.
bool isPartialName(std::string_view name);

// Removes from `folder` the work files `write` left when its process died:
// the entries named as `isPartialName` says that are regular files of this
// user and that no writer holds locked. Nothing else in the folder is
// touched, no link is followed, no lock waited for, and no failure
// reported; the number removed.
std::size_t sweepPartials(const std::filesystem::path& folder);

// Flushes an open descriptor's data to stable storage; `shown` names it in
// the error.
Status synchronize(int fd, const std::filesystem::path& shown = {});
// Asks the kernel to start writing `length` bytes from `offset` to the
// device now, without waiting: a stream that calls it as it goes finds most
// of its bytes already on disk when it flushes. Advisory; never fails.
void startWriteback(int fd, std::int64_t offset, std::int64_t length);
// Opens the file for writing, flushes it and closes it.
Status synchronizeFile(const std::filesystem::path& path);
// Flushes a folder's entries, making a rename or a new file inside durable.
Status synchronizeDirectory(const std::filesystem::path& path);

} // namespace DurableFile

} // namespace pelk
