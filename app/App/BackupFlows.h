#pragma once

#include "app/Services/Backup/BackupService.h"
#include "app/Services/Backup/Recovery.h"
#include "app/Services/Backup/Widgets/QtBackupDialogs.h"

#include "core/Backup/BackupDestination.h"

#include <functional>
#include <memory>

class QWidget;

namespace pelk {

class AppLock;
class VaultSession;

// How the shell plugs the backup and restore flows in: the Qt dialogs, the
// snapshot staging over the backup folders, the app lock as the flows see
// it, the progress sheet of a restore commit and the launch recovery.
namespace BackupFlows {

// Unseals snapshots through the destinations of `registry` (none at launch,
// before the automatic backup exists).
VaultSession::StageSnapshot stageSnapshot(const BackupDestination::Registry* registry);

// The commit sheet the vault session shows while a restore is committed.
MakeDelayedProgress commitSheet(MainQueue& mainQueue, std::function<void()> presenceRefresh);

class LockAdapter final : public BackupService::Lock {
public:
    LockAdapter(AppLock& lock, VaultSession& session) : m_lock(lock), m_session(session) {}
    bool isLocked() const override;
    void unlock(std::function<void(bool)> completion) override;
    Result<RestoreReport> restore(const std::shared_ptr<StagedRestore>& staged,
                                  const VaultRestore::PrepareStaged& prepare) override;
    VaultSession& session() override { return m_session; }

private:
    AppLock& m_lock;
    VaultSession& m_session;
};

// The dialog shown when the drawer does not open at launch; true when it
// ended with the drawer open. `startingOver` forgets the drawer's sync
// state; `terminate` ends the application.
bool offerRecovery(const Error& error, BackupDialogs& dialogs, VaultSession& session,
                   std::function<void()> startingOver, std::function<void()> terminate);

} // namespace BackupFlows

} // namespace pelk
