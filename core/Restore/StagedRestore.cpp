#include "core/Restore/StagedRestore.h"

#include "core/Platform/FileTree.h"
#include "core/Platform/TransferSpace.h"

namespace pelk {

StagedRestore::StagedRestore(std::int64_t cardCount, Date created, std::filesystem::path directory, SecretBytes rootKey,
                             std::optional<VaultTemporary> temporary, std::vector<UnavailableAttachment> unavailable,
                             std::optional<std::int64_t> portableBytes, std::int64_t trashCount,
                             std::int64_t attachmentCount)
    : m_portableBytes(portableBytes)
    , m_trashCount(trashCount)
    , m_attachmentCount(attachmentCount)
    , m_cardCount(cardCount)
    , m_created(created)
    , m_directory(std::move(directory))
    , m_unavailable(std::move(unavailable))
    , m_rootKey(std::move(rootKey))
    , m_temporary(std::move(temporary))
{
    m_stagingBytes = TransferSpace::allocatedCopyBytes(m_directory);
}

StagedRestore::~StagedRestore() { discard(); }

StagedRestore::State StagedRestore::state() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

void StagedRestore::discard()
{
    {
        std::lock_guard lock(m_lock);
        if (m_state != State::live)
            return;
        m_state = State::spent;
    }
    (void)FileTree::removeTree(m_directory);
    // The work record goes with it (the folder is gone already).
    std::optional<VaultTemporary> temporary;
    {
        std::lock_guard lock(m_lock);
        temporary = std::move(m_temporary);
        m_temporary.reset();
    }
    if (temporary)
        temporary->discard();
}

bool StagedRestore::beginCommit()
{
    std::lock_guard lock(m_lock);
    if (m_state != State::live)
        return false;
    m_state = State::committing;
    return true;
}

void StagedRestore::settle(bool committed)
{
    std::lock_guard lock(m_lock);
    if (!committed) {
        m_state = State::live;
        return;
    }
    if (m_temporary) {
        if (FileTree::existsNoFollow(m_directory)) {
            // The commit stopped before moving the folder in: keep it for the
            // next opening's resolution, and let the sweep remove it later.
            m_temporary->abandon();
        } else {
            // The folder has become the drawer: only its record is left, and
            // dropping the work directory object must never touch the drawer.
            m_temporary->discard();
        }
    }
    m_state = State::spent;
}

} // namespace pelk
