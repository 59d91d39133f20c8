#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/FileIO.h"

#include <filesystem>
#include <string_view>
#include <utility>

namespace pelk::VaultRetention {

inline constexpr std::string_view useLockFileName = ".pelk-use";

// An advisory lock on a drawer folder's ".pelk-use" file: shared while a
// set-aside drawer is open, exclusive while the retention sweep deletes one.
// flock locks belong to the open descriptor, so holders exclude each other
// within one process as across processes. Nobody waits: a busy lock fails
// at once. The lock lasts as long as the object.
class UseLock {
public:
    // Opens or creates ".pelk-use" (mode 0600, never through a symbolic
    // link) and takes the lock without waiting. Any failure, a missing folder
    // included, is `VaultError::restoreInProgress` (the cause attached).
    static Result<UseLock> acquire(const std::filesystem::path& directory, bool exclusive = false);

    UseLock(UseLock&& other) noexcept = default;
    UseLock& operator=(UseLock&& other) noexcept = default;
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;
    // Closing the descriptor releases the lock.
    ~UseLock() = default;

    // The descriptor carrying the lock; -1 once moved from.
    int descriptor() const { return m_descriptor.get(); }

private:
    explicit UseLock(FileIO::Descriptor descriptor) : m_descriptor(std::move(descriptor)) { }
    FileIO::Descriptor m_descriptor;
};

} // namespace pelk::VaultRetention
