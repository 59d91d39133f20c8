#pragma once

#include "app/Services/Backup/BackupService.h"
#include "app/Services/Backup/Recovery.h"
#include "app/Services/Backup/Widgets/QtBackupDialogs.h"
#include "app/Settings/SettingsBackup.h"

#include "core/Backup/BackupDestination.h"

#include <functional>
#include <memory>

class QWidget;

namespace pelk {

class AppLock;
class Keychain;
class Strings;
class VaultSession;

// How the shell plugs the backup and restore flows in: the Qt dialogs, the
// snapshot staging over the backup folders, the app lock as the flows see
// it, the progress sheet of a restore commit and the launch recovery.
namespace BackupFlows {

// Unseals snapshots through the destinations of `registry`, waiting a
// folder's turn on its queue.
VaultSession::StageSnapshot stageSnapshot(const BackupDestination::Registry& registry);
// Unseals snapshots with no destinations to wait for: at launch, before the
// automatic backup exists.
VaultSession::StageSnapshot stageSnapshotAtLaunch();

// The commit sheet the vault session shows while a restore is committed.
MakeDelayedProgress commitSheet(MainQueue& mainQueue, const Strings& strings, std::function<void()> presenceRefresh);

class LockAdapter final : public BackupService::Lock {
public:
    LockAdapter(AppLock& lock, VaultSession& session) : m_lock(lock), m_session(session) { }
    bool isLocked() const override;
    void unlock(std::function<void(bool)> completion) override;
    void restore(const std::shared_ptr<StagedRestore>& staged, const VaultRestore::PrepareStaged& prepare,
                 LockSession::Committed then) override;
    VaultSession& session() override { return m_session; }

private:
    AppLock& m_lock;
    VaultSession& m_session;
};

// The backup service as the settings window asks for it.
class SettingsAdapter final : public SettingsBackup {
public:
    SettingsAdapter(BackupService& service, AppLock& lock, AutomaticBackup* automatic, BackupDialogs& dialogs,
                    const Strings& strings)
        : m_service(service), m_lock(lock), m_automatic(automatic), m_dialogs(dialogs), m_strings(strings)
    {
    }
    AppLock& lock() override { return m_lock; }
    bool isExporting() const override { return m_service.isExporting(); }
    AutomaticBackup* automatic() override { return m_automatic; }
    void exportInteractively() override { m_service.exportInteractively(); }
    void importInteractively() override { m_service.importInteractively(); }
    void changeBackupPasswordInteractively() override { m_service.changeBackupPasswordInteractively(); }
    void chooseOffsiteInteractively() override { m_service.chooseOffsiteInteractively(); }
    void removeOffsiteInteractively() override { m_service.removeOffsiteInteractively(); }
    void restoreFromAutomaticInteractively() override { m_service.restoreFromAutomaticInteractively(); }
    std::optional<std::string> askBackupPassword(const QString& title, const QString& message, bool confirming) override
    {
        return m_service.askBackupPassword(title, message, confirming);
    }
    void fail(const Error& error) override { RestoreFlow::fail(m_strings, m_dialogs, error, false); }

private:
    BackupService& m_service;
    AppLock& m_lock;
    AutomaticBackup* m_automatic;
    BackupDialogs& m_dialogs;
    const Strings& m_strings;
};

// The dialog shown when the drawer does not open at launch; `then` gets
// true when it ended with the drawer open. `startingOver` forgets the drawer's sync
// state; `terminate` ends the application. `keychain` is the drawer key's
// keyring, asked to make its collection when it has none.
void offerRecovery(const Strings& strings, const Error& error, BackupDialogs& dialogs, ProgressWait& progressWait,
                   MainQueue& main, VaultSession& session, Keychain& keychain, std::function<void()> startingOver,
                   std::function<void()> terminate, std::function<void(bool)> then);

} // namespace BackupFlows

} // namespace pelk
