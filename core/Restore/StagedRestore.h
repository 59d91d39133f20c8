#pragma once

#include "core/Model/BackupError.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Time.h"
#include "core/Vault/VaultTemporary.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pelk {

class VaultRestore;

// A complete drawer built beside the live one, waiting to be committed over
// it or discarded. Shared by reference: one instance stands for one staging
// folder, and only one commit of it can ever get past the drain.
class StagedRestore {
public:
    enum class State { live, committing, spent };

    StagedRestore(std::int64_t cardCount, Date created, std::filesystem::path directory, SecretBytes rootKey,
                  std::optional<VaultTemporary> temporary, std::vector<UnavailableAttachment> unavailable = {},
                  std::optional<std::int64_t> portableBytes = std::nullopt, std::int64_t trashCount = 0,
                  std::int64_t attachmentCount = 0);
    ~StagedRestore(); // discards a staging nobody committed
    StagedRestore(const StagedRestore&) = delete;
    StagedRestore& operator=(const StagedRestore&) = delete;

    std::int64_t stagingBytes() const { return m_stagingBytes; }
    std::optional<std::int64_t> portableBytes() const { return m_portableBytes; }
    std::int64_t trashCount() const { return m_trashCount; }
    std::int64_t attachmentCount() const { return m_attachmentCount; }
    std::int64_t cardCount() const { return m_cardCount; }
    Date created() const { return m_created; }
    const std::filesystem::path& directory() const { return m_directory; }
    const std::vector<UnavailableAttachment>& unavailable() const { return m_unavailable; }
    State state() const;

    // Removes the staging folder unless a commit has taken, or is taking,
    // it: once spent, the folder may be the live drawer. Never fails.
    void discard();

private:
    friend class VaultRestore;

    const SecretBytes& rootKey() const { return m_rootKey; }
    // Moves `live` to `committing`; false when the staging is no longer live.
    bool beginCommit();
    // Ends a commit attempt: back to `live` when nothing was swapped, else
    // `spent`, handing the folder over to the drawer or to the sweep.
    void settle(bool committed);

    std::int64_t m_stagingBytes = 0;
    std::optional<std::int64_t> m_portableBytes;
    std::int64_t m_trashCount = 0;
    std::int64_t m_attachmentCount = 0;
    std::int64_t m_cardCount = 0;
    Date m_created;
    std::filesystem::path m_directory;
    std::vector<UnavailableAttachment> m_unavailable;
    SecretBytes m_rootKey;
    std::optional<VaultTemporary> m_temporary;
    mutable std::mutex m_lock; // guards m_state and m_temporary
    State m_state = State::live;
};

} // namespace pelk
