#pragma once

#include "core/Platform/Error.h"

#include <filesystem>
#include <string_view>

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

    UseLock(UseLock&& other) noexcept;
    UseLock& operator=(UseLock&& other) noexcept;
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;
    ~UseLock();

    // The descriptor carrying the lock; -1 once moved from.
    int descriptor() const { return m_descriptor; }

private:
    explicit UseLock(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor = -1;
};

} // namespace pelk::VaultRetention
