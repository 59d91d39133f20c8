/*
 * Builds the function objects and the adapter through which the shell reaches staging, committing
 * and recovery. Both staging functions share one closure and differ only in whether it carries a
 * registry. At launch, offerRecovery makes one commit function, one restore context and a set of
 * drawer callbacks over the same session, then hands them to Recovery::offer. Most closures here
 * keep references or pointers to what they were given, so the queue, strings, session, keychain
 * and registry have to outlive them.
 */
#include "app/App/BackupFlows.h"

#include "app/Model/OffMain.h"
#include "app/Model/VaultSession.h"
#include "app/Services/AppLock.h"
#include "app/Services/Backup/RestoreFlow.h"
#include "app/Services/Backup/Widgets/ExportProgressSheet.h"

#include "core/Backup/SnapshotStaging.h"
#include "core/Platform/Keychain.h"
#include "core/Restore/VaultRestore.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultKeyError.h"

#include <QApplication>

namespace pelk::BackupFlows {

namespace {

VaultSession::StageSnapshot stagingThrough(const BackupDestination::Registry* registry)
{
    // Holds the bare pointer, not a copy of the registry: the registry must live as long as the
    // returned function. A null pointer is passed on as it is and stands for having no
    // destinations to wait for.
    return [registry](Vault& vault, const std::filesystem::path& snapshot, const std::string& password,
                      const VaultSession::IsCancelled& isCancelled, const VaultSession::Progress& progress) {
        return SnapshotStaging::prepareRestoreFromSnapshot(vault, registry, snapshot, password, isCancelled, progress);
    };
}

} // namespace

VaultSession::StageSnapshot stageSnapshot(const BackupDestination::Registry& registry)
{
    return stagingThrough(&registry);
}

VaultSession::StageSnapshot stageSnapshotAtLaunch() { return stagingThrough(nullptr); }

MakeDelayedProgress commitSheet(MainQueue& mainQueue, const Strings& strings, std::function<void()> presenceRefresh)
{
    // The queue and the strings are held by reference, while presenceRefresh is copied into the
    // closure and again into each sheet.
    return [&mainQueue, &strings, presenceRefresh](const QString& title,
                                                   const QString& detail) -> std::unique_ptr<DelayedProgress> {
        // The active window is looked up when a sheet is made, not when this function is built. It
        // can be null, and the sheet then has no parent. Note the order: the detail goes first and
        // the title third.
        return std::make_unique<ExportProgressSheet>(detail, QApplication::activeWindow(), title, false, mainQueue,
                                                     strings, presenceRefresh);
    };
}

bool LockAdapter::isLocked() const { return m_lock.isLocked(); }

void LockAdapter::unlock(std::function<void(bool)> completion) { m_lock.unlock({}, std::move(completion)); }

// Goes through the app lock and not through the session held beside it, which this adapter only
// hands out by session().
void LockAdapter::restore(const std::shared_ptr<StagedRestore>& staged, const VaultRestore::PrepareStaged& prepare,
                          LockSession::Committed then)
{
    m_lock.restore(staged, prepare, std::move(then));
}

void offerRecovery(const Strings& strings, const Error& error, BackupDialogs& dialogs, ProgressWait& progressWait,
                   MainQueue& main, VaultSession& session, Keychain& keychain, std::function<void()> startingOver,
                   std::function<void()> terminate, std::function<void(bool)> then)
{
    // Commits straight on the session, where LockAdapter goes through the app lock. Only the
    // lock's drain timeout is borrowed.
    RestoreFlow::Commit commit = [&main, &session](const std::shared_ptr<StagedRestore>& staged,
                                                   RestoreFlow::Committed committed) {
        session.commitRestore(main, staged, AppLock::restoreDrainTimeout, {}, std::move(committed));
    };
    // `terminate` is moved into the context, so it must not be used below this point. Copies of
    // the context still refer to the same dialogs, queue and session.
    const RestoreFlow::Context context{.strings = strings,
                                       .dialogs = dialogs,
                                       .progressWait = progressWait,
                                       .main = main,
                                       .session = session,
                                       .stageSnapshot = stageSnapshotAtLaunch(),
                                       .terminate = std::move(terminate)};
    Recovery::Drawer drawer{
        .unlock = [&session, &main](Recovery::Opened then) { session.unlockInBackground(main, true, std::move(then)); },
        .restoreLegacyAside =
            [&session](const std::filesystem::path& aside) { return session.makeVault()->restoreLegacyAside(aside); },
        .prepareEmpty = [&session]() -> Result<std::shared_ptr<StagedRestore>> {
            auto vault = session.makeVault();
            return VaultRestore(*vault).prepareEmpty();
        },
        .restore =
            [context, commit](std::function<void(bool)> replaced) {
                // The closure owns copies of the context and the commit, so it can still run once
                // offerRecovery has returned.
                RestoreFlow::run(context, false, commit, std::move(replaced));
            },
        .createKeyring =
            [&keychain, &main](Recovery::Opened then) {
                // The keyring service asks its user for the new keyring's
                // password meanwhile: off the main thread.
                OffMain<void>::start(
                    main, {}, {},
                    [&keychain]() -> Status {
                        Status made = keychain.createCollection();
                        if (made)
                            return made;
                        // Told as the drawer's unlock tells a keyring failure.
                        const auto* failure = made.error().as<KeychainError>();
                        // A KeychainError keeps its own status and message; another kind of error
                        // becomes serviceFailed with its description as the message.
                        return VaultError::key(
                            VaultKeyError::keychain(failure ? failure->status : KeychainStatus::serviceFailed,
                                                    failure ? failure->message : made.error().description()));
                    },
                    std::move(then));
            },
    };
    // The commit is given here as well as inside drawer.restore, so both ways end in the same
    // session.commitRestore.
    Recovery::offer(strings, error, dialogs, drawer, startingOver, commit, std::move(then));
}

} // namespace pelk::BackupFlows
