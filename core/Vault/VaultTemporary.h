#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/FileIO.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pelk {

// A work directory beside a drawer (or in another chosen parent) in which a
// restore or an export stages a whole drawer. A hidden record next to it
// carries an exclusive flock for as long as this object owns it, so a sweep
// can tell a directory whose owner died from one still in use.
class VaultTemporary {
public:
    // The two prefixes a sweep recognises.
    static constexpr const char* restorePrefix = "vuzi-vozerer-";
    static constexpr const char* portablePrefix = "pelk-portable-";
    static constexpr const char* recordPrefix = ".pelk-work-";

    // Creates parent / (prefix + UUID) and its locked record. Fails with the
    // directory-creation error, `fileWriteUnknown` when the record cannot be
    // created exclusively or locked, or the record's write or flush error;
    // nothing is left behind on any failure.
    static Result<VaultTemporary> create(const std::filesystem::path& vault, const std::filesystem::path& parent,
                                         const std::string& prefix);

    VaultTemporary(VaultTemporary&& other) noexcept;
    VaultTemporary& operator=(VaultTemporary&& other) noexcept;
    VaultTemporary(const VaultTemporary&) = delete;
    VaultTemporary& operator=(const VaultTemporary&) = delete;
    ~VaultTemporary(); // discards

    const std::filesystem::path& directory() const { return m_directory; }
    const std::filesystem::path& recordURL() const { return m_recordURL; }

    // Removes the directory, then the record, and releases the lock. When the
    // directory cannot be removed the record stays, unlocked, for a sweep.
    // Idempotent; never fails.
    void discard();

    // Releases the lock without removing anything: the directory becomes
    // abandoned and the next sweep of its drawer removes it.
    void abandon();

    // Removes abandoned work directories of `vault` (and their records) in
    // each parent, in order. Never fails; what it cannot do is left for the
    // next sweep. Deletes only real directories of the current user and never
    // follows a symbolic link.
    static void sweep(const std::filesystem::path& vault, const std::vector<std::filesystem::path>& parents);

    // The parents a drawer's clean-up sweeps: the drawer's parent, then the
    // per-user temporary root the application passes in.
    static std::vector<std::filesystem::path> defaultParents(const std::filesystem::path& vault,
                                                             const std::filesystem::path& temporaryRoot);

    // True for "vuzi-vozerer-" or "pelk-portable-" followed by a UUID.
    static bool isValidName(const std::string& name);

private:
    VaultTemporary() = default;

    std::filesystem::path m_directory;
    std::filesystem::path m_recordURL;
    FileIO::Descriptor m_descriptor;
};

} // namespace pelk
