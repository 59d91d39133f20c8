/*
 * Answers the sync service from three objects it only refers to: the vault session for the
 * unlocked state, the generation and the lent database, the store for the revision and the cards,
 * and the app lock for unlocking. Database access goes out as a Source built per call, and
 * connections are admitted through a registry looked up by the drawer's folder.
 */
#include "app/Services/Sync/SessionSyncDrawer.h"

#include "app/Model/Store.h"
#include "app/Model/VaultSession.h"
#include "app/Services/AppLock.h"

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Repository/CardRepository.h"

namespace pelk {

SessionSyncDrawer::SessionSyncDrawer(AppLock& lock, VaultSession& session, Store& store,
                                     std::filesystem::path directory, SourceConnections::Registry connections)
    : m_lock(lock)
    , m_session(session)
    , m_store(store)
    , m_directory(std::move(directory))
    , m_connections(std::move(connections))
{
}

bool SessionSyncDrawer::isUnlocked() const { return m_session.isUnlocked(); }

std::int64_t SessionSyncDrawer::generation() const { return m_session.generation(); }

std::optional<std::int64_t> SessionSyncDrawer::revision() const
{
    // None while locked, without a repository, or when reading the revision fails; the error
    // itself is dropped, so callers cannot tell these apart.
    if (!m_session.isUnlocked() || !m_store.repository())
        return std::nullopt;
    auto revision = m_store.repository()->revision();
    if (!revision)
        return std::nullopt;
    return *revision;
}

std::optional<SyncDrawer::Source> SessionSyncDrawer::syncSource() const
{
    auto lending = m_session.syncSource();
    if (!lending)
        return std::nullopt;
    // The register store enters only the lending generation's gate.
    return Source{std::make_shared<SyncDatabase>(lending->queue, lending->enter), lending->blobs,
                  std::move(lending->wrapping), lending->generation, lending->cancellation};
}

std::shared_ptr<SourceConnections::Admission> SessionSyncDrawer::admit()
{
    return m_connections.forFolder(m_directory)->admit();
}

void SessionSyncDrawer::reloadAfterSync() { m_store.reloadAfterSync(); }

// Cards in the trash are included, after the live ones.
std::vector<Uuid> SessionSyncDrawer::cardIds() const
{
    std::vector<Uuid> ids;
    for (const auto& card : *m_store.liveCards())
        ids.push_back(card->id);
    for (const auto& trashed : *m_store.trashed())
        ids.push_back(trashed->card.id);
    return ids;
}

std::vector<Uuid> SessionSyncDrawer::untouchedSamples(const std::vector<Uuid>& cardIds,
                                                      const std::unordered_set<Uuid>& fileIds) const
{
    return m_store.untouchedSamples(cardIds, fileIds);
}

void SessionSyncDrawer::unlock(std::function<void(bool)> completion)
{
    // When the app is not locked, the completion runs before this call returns, so callers must be
    // ready for that.
    if (!m_lock.isLocked()) {
        completion(true);
        return;
    }
    m_lock.unlock({}, std::move(completion));
}

} // namespace pelk
