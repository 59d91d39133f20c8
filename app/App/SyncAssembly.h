#pragma once

#include "app/App/ShellSlots.h"
#include "core/Database/SourceConnections.h"

#include <memory>

namespace pelk {

class Strings;

class AppLock;
class AutomaticBackup;
class Clock;
class Keychain;
class MainQueue;
class Preferences;
class SessionEvents;
class Store;
class SyncService;
class VaultSession;
struct AppPaths;

// The sync service as the shell holds it, made at launch right after the
// automatic backup: the drawer it reaches through the app lock and the
// session, the mount table, the process's table of folder reads and the
// service itself, started at once. The collaborators outlive it.
class SyncAssembly final : public ShellSync {
public:
    struct Inputs {
        MainQueue& mainQueue;
        const Clock& clock;
        const Strings& strings;
        Keychain& keychain;
        Preferences& preferences;
        AppLock& lock;
        VaultSession& session;
        Store& store;
        SessionEvents& sessionEvents;
        AutomaticBackup& automatic;
        const AppPaths& paths;
        SourceConnections::Registry connections;
    };

    explicit SyncAssembly(Inputs inputs);
    ~SyncAssembly() override;

    SyncService& service();

    bool passwordChangedElsewhere() const override;
    std::optional<SyncServiceRestoreNotice> restoreNotice() const override;
    void adoptPasswordInteractively() override;
    void showRestoreNotice() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace pelk
