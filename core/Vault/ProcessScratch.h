#pragma once

#include "core/Platform/Error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace pelk {

// This process's scratch folder, "pelk-" and the process identifier, for
// short-lived files (backup copies, sync blobs, decrypted attachments). It
// lies under the per-user temporary root the application passes in, never in
// a shared folder, so no other user can guess, pre-create or read it.
class ProcessScratch {
public:
    static constexpr std::string_view rootPrefix = "pelk-";

    explicit ProcessScratch(std::filesystem::path temporaryRoot);

    const std::filesystem::path& temporaryRoot() const { return m_temporaryRoot; }

    // temporaryRoot / "pelk-<pid>"; computed, nothing is created.
    std::filesystem::path root() const;

    // root / (name + "-" + new UUID), after making sure both the temporary
    // root and the process root are real directories of the current user with
    // mode 0700 (creating them when missing). The returned path itself is not
    // created. Fails with `fileWriteUnknown` when a folder is missing and
    // cannot be made, is a link, belongs to another user or is open to others.
    Result<std::filesystem::path> url(const std::string& name) const;

    // The same checks and creation as `url`, for callers that only need the
    // root to exist.
    Result<std::filesystem::path> ensureRoot() const;

private:
    std::filesystem::path m_temporaryRoot;
};

} // namespace pelk
