/*
 * Carries one job from admission to its end through two flags that are never cleared; polling
 * checks them before asking the store, and ending takes effect once.
 */
#include "core/Attachments/AttachmentWork.h"

#include "core/Attachments/VaultAttachmentStore.h"

namespace pelk {

AttachmentWork::AttachmentWork(Passkey, std::weak_ptr<VaultAttachmentStore> store, Kind kind,
                               std::uint64_t plaintextEpoch, std::uint64_t epoch, SecretBytes wrappingKey,
                               std::shared_ptr<SourceConnections::Admission> admission)
    : m_store(std::move(store))
    , m_kind(kind)
    , m_plaintextEpoch(plaintextEpoch)
    , m_epoch(epoch)
    , m_wrappingKey(std::move(wrappingKey))
    , m_admission(std::move(admission))
{
}

AttachmentWork::~AttachmentWork() { finish(); }

bool AttachmentWork::isCancelled() const
{
    {
        std::lock_guard guard(m_stateLock);
        if (m_stopped || m_ended)
            return true;
    }
    // The store lock is taken only after the state lock is released: the two
    // are never held together.
    const auto store = m_store.lock();
    return !store || !store->accepts(*this);
}

void AttachmentWork::cancel()
{
    std::lock_guard guard(m_stateLock);
    m_stopped = true;
}

void AttachmentWork::finish()
{
    {
        std::lock_guard guard(m_stateLock);
        if (m_ended)
            return;
        // Set under the lock, so when two threads finish at once only one goes on to unregister
        // and release.
        m_ended = true;
    }
    // Runs with the state lock already dropped, and before the admission is released, so a waiting
    // restore cannot start while this work is still registered.
    if (const auto store = m_store.lock())
        store->end(*this);
    if (m_admission)
        m_admission->release();
}

} // namespace pelk
