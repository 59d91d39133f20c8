#include "core/Platform/TransferSpace.h"

#include "core/Platform/FileTree.h"

#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>

namespace pelk {

std::string TransferSpaceError::description() const
{
    return "not enough disk space: need " + std::to_string(required) + " bytes for staging; "
           + std::to_string(available) + " bytes available";
}

namespace TransferSpace {

namespace {

// Follows links on purpose: the space that counts is on the volume a link
// leads to.
bool entryExists(const std::filesystem::path& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0;
}

// The path itself, or its nearest existing ancestor, or the root.
std::filesystem::path nearestExisting(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path current = std::filesystem::absolute(path, ec);
    if (ec)
        current = path;
    current = current.lexically_normal();
    while (!entryExists(current)) {
        const std::filesystem::path parent = current.parent_path();
        if (parent.empty() || parent == current)
            break;
        current = parent;
    }
    return current;
}

} // namespace

std::optional<VolumeCapacity> volumeCapacity(const std::filesystem::path& existingPath)
{
    struct statvfs info { };
    if (::statvfs(existingPath.c_str(), &info) != 0)
        return std::nullopt;
    // Linux has no separate figure for "important" use; what an unprivileged
    // user may still write is the honest answer.
    const unsigned long long blocks = info.f_bavail;
    const unsigned long long blockSize = info.f_frsize;
    constexpr auto maximum = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    VolumeCapacity capacity;
    capacity.available = blockSize != 0 && blocks > maximum / blockSize ? std::numeric_limits<std::int64_t>::max()
                                                                        : static_cast<std::int64_t>(blocks * blockSize);
    return capacity;
}

Status require(std::int64_t required, const std::filesystem::path& path)
{
    return require(required, path, volumeCapacity);
}

Status require(std::int64_t required, const std::filesystem::path& path, const CapacityProbe& probe)
{
    if (!probe)
        return success();
    const std::optional<VolumeCapacity> capacity = probe(nearestExisting(path));
    if (!capacity)
        return success();
    const std::optional<std::int64_t> usable = usableBytes(capacity->important, capacity->available);
    if (!usable)
        return success();
    if (*usable < required)
        return TransferSpaceError::insufficient(required, *usable);
    return success();
}

std::optional<std::int64_t> usableBytes(std::optional<std::int64_t> important, std::optional<std::int64_t> available)
{
    // Zero or less means "not reported", not "full".
    if (important && *important > 0)
        return important;
    return available;
}

std::int64_t allocatedCopyBytes(const std::filesystem::path& directory)
{
    Result<FileIO::Descriptor> folder = FileTree::openDirectory(directory);
    if (!folder)
        return 0;
    std::int64_t total = 0;
    // Regular files only: a link counts as nothing, whatever it points at.
    (void)FileTree::walk(
        folder->get(), directory,
        [&total](const FileTree::Entry& entry) -> Status {
            if (S_ISREG(entry.status.st_mode))
                total += static_cast<std::int64_t>(entry.status.st_size);
            return success();
        },
        FileTree::Unreadable::skip);
    return total;
}

} // namespace TransferSpace

} // namespace pelk
