/*
 * Ends leases and holds, explicitly or from their destructors. A lease runs its stored function,
 * while a hold reports its new coverage to the store through a weak pointer and does nothing once
 * the store is gone.
 */
#include "core/Attachments/AttachmentLease.h"

#include "core/Attachments/VaultAttachmentStore.h"

namespace pelk {

AttachmentLease::AttachmentLease(std::filesystem::path url, AttachmentPurpose purpose, ReleaseFunction onRelease)
    : m_url(std::move(url)), m_purpose(purpose), m_onRelease(std::move(onRelease))
{
}

AttachmentLease::~AttachmentLease() { release(); }

void AttachmentLease::release()
{
    ReleaseFunction action;
    {
        std::lock_guard guard(m_releaseLock);
        // Emptying the member under the lock lets one caller win; a second returns at once,
        // possibly before the action has finished.
        action = std::exchange(m_onRelease, nullptr);
    }
    // Run outside the lock: the store's action takes the store lock.
    if (action)
        action(*this);
}

AttachmentHold::~AttachmentHold() { release(); }

void AttachmentHold::narrow(const std::set<Uuid>& ids)
{
    if (const auto store = m_store.lock())
        store->update(*this, Coverage{false, ids});
}

void AttachmentHold::release()
{
    if (const auto store = m_store.lock())
        store->update(*this, std::nullopt);
}

std::string AttachmentReconciliation::summary() const
{
    return std::to_string(orphanedBlobs.size()) + " orphaned blob(s) removed, " + std::to_string(missingBlobs.size())
           + " attachment(s) with no file";
}

} // namespace pelk
