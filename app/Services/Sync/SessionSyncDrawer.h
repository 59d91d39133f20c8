#pragma once

#include "app/Services/Sync/SyncDrawer.h"

namespace pelk {

class AppLock;
class Store;
class VaultSession;

// The application's drawer for the sync service: the app lock decides
// whether it is open, the vault session lends it per generation and the
// store shows what sync changed. All outlive it.
class SessionSyncDrawer final : public SyncDrawer {
public:
    SessionSyncDrawer(AppLock& lock, VaultSession& session, Store& store, std::filesystem::path directory,
                      SourceConnections::Registry connections);

    bool isUnlocked() const override;
    std::int64_t generation() const override;
    std::filesystem::path directory() const override { return m_directory; }
    std::optional<std::int64_t> revision() const override;
    std::optional<Source> syncSource() const override;
    std::shared_ptr<SourceConnections::Admission> admit() override;
    void reloadAfterSync() override;
    std::vector<Uuid> cardIds() const override;
    std::vector<Uuid> untouchedSamples(const std::vector<Uuid>& cardIds,
                                       const std::unordered_set<Uuid>& fileIds) const override;
    void unlock(std::function<void(bool)> completion) override;

private:
    AppLock& m_lock;
    VaultSession& m_session;
    Store& m_store;
    std::filesystem::path m_directory;
    SourceConnections::Registry m_connections;
};

} // namespace pelk
