#pragma once

#include "core/Platform/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pelk {

// Not enough free space on the volume for a staging, an export or an intake.
struct TransferSpaceError final : ErrorInfo {
    enum class Code { insufficient };
    Code code = Code::insufficient;
    std::int64_t required = 0;
    std::int64_t available = 0;

    TransferSpaceError(std::int64_t req, std::int64_t avail) : required(req), available(avail) { }
    static TransferSpaceError insufficient(std::int64_t required, std::int64_t available)
    {
        return {required, available};
    }
    std::string description() const override;
};

// Asks, before a large write next to the drawer, whether the volume has room,
// and measures directory trees. Stateless; any thread.
namespace TransferSpace {

// What a volume reports of its free space; either value may be missing.
struct VolumeCapacity {
    // Free space for important use (none on Linux).
    std::optional<std::int64_t> important;
    // Free space for an unprivileged user.
    std::optional<std::int64_t> available;
};

// Asks the volume holding an existing path; none when it cannot be asked.
using CapacityProbe = std::function<std::optional<VolumeCapacity>(const std::filesystem::path&)>;

// The probe of the real file system: statvfs, f_bavail × f_frsize.
std::optional<VolumeCapacity> volumeCapacity(const std::filesystem::path& existingPath);

// TransferSpaceError::insufficient when the volume that holds `path` (or
// would hold it: its nearest existing ancestor is asked) has fewer usable
// bytes than `required`. A volume that cannot be asked never blocks.
[[nodiscard]] Status require(std::int64_t required, const std::filesystem::path& path);
[[nodiscard]] Status require(std::int64_t required, const std::filesystem::path& path, const CapacityProbe& probe);

// The important-use capacity when reported and positive, else the plain one,
// else none.
std::optional<std::int64_t> usableBytes(std::optional<std::int64_t> important, std::optional<std::int64_t> available);

// The sum of the logical sizes of the regular files under `directory`,
// hidden ones included; links add nothing and are not descended. An
// unreadable tree, or a missing one, counts as 0.
std::int64_t allocatedCopyBytes(const std::filesystem::path& directory);

} // namespace TransferSpace

} // namespace pelk
