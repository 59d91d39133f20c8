#include "core/Attachments/VaultAttachmentStore.h"

#include "core/Attachments/VaultAttachmentStore+Internal.h"
#include "core/Model/BackupError.h"
#include "core/Platform/FileTree.h"

namespace pelk {

Result<std::shared_ptr<AttachmentWork>> VaultAttachmentStore::beginWork(AttachmentWork::Kind kind)
{
    // The drawer folder's admission, so a restore that replaces the drawer
    // waits for this work and refuses new work while it drains.
    auto admission = m_connections.forFolder(m_root.parent_path())->admit();
    if (!admission)
        return BackupError::cancelled();

    std::shared_ptr<AttachmentWork> work;
    {
        std::lock_guard guard(m_lock);
        if (m_wrappingKey) {
            work = std::make_shared<AttachmentWork>(AttachmentWork::Passkey{}, weak_from_this(), kind, m_plaintextEpoch,
                                                    m_epoch, *m_wrappingKey, admission);
            m_workPaths[work->id()] = {};
            m_workKinds[work->id()] = kind;
        }
    }
    if (!work) {
        // Not held up by a store that will never admit anything again.
        admission->release();
        return AttachmentStoreError::closed();
    }
    return work;
}

bool VaultAttachmentStore::acceptsLocked(const AttachmentWork& work) const
{
    if (!m_wrappingKey || m_epoch != work.epoch())
        return false;
    if (work.kind() == AttachmentWork::Kind::plaintext && m_plaintextEpoch != work.plaintextEpoch())
        return false;
    return m_workPaths.count(work.id()) != 0;
}

bool VaultAttachmentStore::accepts(const AttachmentWork& work)
{
    std::lock_guard guard(m_lock);
    return acceptsLocked(work);
}

void VaultAttachmentStore::end(const AttachmentWork& work)
{
    std::set<std::filesystem::path> paths;
    {
        std::lock_guard guard(m_lock);
        if (auto it = m_workPaths.find(work.id()); it != m_workPaths.end()) {
            paths = std::move(it->second);
            m_workPaths.erase(it);
        }
        m_workKinds.erase(work.id());
    }
    for (const auto& path : paths)
        (void)FileTree::removeTree(path);
}

Status VaultAttachmentStore::protect(AttachmentWork& work, const std::function<Status()>& step)
{
    // The poll takes the store lock itself, so it runs before the lock is
    // taken; acceptance is checked again under the lock, where a purge
    // cannot slip in between the check and the step.
    if (work.isCancelled())
        return BackupError::cancelled();
    std::lock_guard guard(m_lock);
    if (!acceptsLocked(work))
        return BackupError::cancelled();
    return step();
}

} // namespace pelk
