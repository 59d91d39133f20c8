#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which every core header reaches; it reads only the class
// below, and the code it generates includes this header whole.
#ifndef Q_MOC_RUN
#include "app/Model/ConnectionUse.h"
#include "app/Model/DelayedProgress.h"
#include "app/Model/LockSession.h"
#include "app/Model/PanelSession.h"
#include "app/Model/OffMain.h"
#include "app/Model/PortableExportJob.h"
#include "app/Model/SessionCancellation.h"

#include "core/Backup/BackupSource.h"
#include "core/Database/SourceConnections.h"
#include "core/Platform/EntryGate.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/SerialQueue.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/RestoreIntent.h"
#include "core/Vault/Vault.h"
#include "core/Vault/VaultDrafts.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultSchema.h"
#endif

namespace pelk {

class AttachmentActivityRegistry;
class DatabaseQueue;
class VaultAttachmentStore;
class PlaintextClipboard;
class SensitiveAlert;
class SessionEvents;
class Strings;
class Store;

// The one owner of the open drawer: opens it at `unlock` (the vault, its
// drafts, the card repository, the attachment store and the store's load)
// and closes it at `lock` (plaintext purged, the store emptied, the
// database shut on a teardown thread once every borrower of its connection
// has let go). It hides plaintext whenever the user walks away.
//
// Every piece of drawer state is valid for one generation, one unlocked
// stretch: each unlock and each lock of an unlocked session adds one to
// `generation()`, and the lock cancels that stretch's `cancellation()`.
// Work started for a generation drops its result once it has ended.
//
// Main thread only, apart from the gate, the keyring and the cancellation
// flags it lends out.
class VaultSession final : public QObject, public LockSession, public PanelSession {
    Q_OBJECT

public:
    // Where the drawer lives and what opens it.
    struct Drawer {
        std::filesystem::path directory;
        KeyManager keys;
        VaultSchema::Plan schema;
        SourceConnections::Registry connections;
        // The per-user temporary root (the attachment store's scratch).
        std::filesystem::path temporaryRoot;
    };

    // Locked at first; watches `events` at once. The store, the clipboard,
    // the clock, the texts, the events and the activities (none: nothing to
    // purge) outlive the session.
    VaultSession(Drawer drawer, const Clock& clock, const Strings& strings, Store& store, PlaintextClipboard& clipboard,
                 SessionEvents& events, AttachmentActivityRegistry* activities, QObject* parent = nullptr);
    // Stops watching, locks for termination and waits for the teardown.
    ~VaultSession() override;
    VaultSession(const VaultSession&) = delete;
    VaultSession& operator=(const VaultSession&) = delete;

    // --- LockSession

    bool isUnlocked() const override { return m_isUnlocked; }
    // Nothing when unlocked. On failure the session stays locked, the store
    // closed and the generation unchanged.
    Status unlock(bool reportRollback) override;
    // Begins the next `unlock` on a thread of its own, so that the launch
    // goes on meanwhile: the drawer opened (its key from the keyring, the
    // database keyed), its drafts, the card repository, the attachment store
    // and the cards read ahead for the store. The `unlock` that follows
    // waits for it and finishes it on this thread, with the outcome and the
    // steps an `unlock` alone has; a `lock` first waits for it and closes
    // what it opened. Nothing while unlocked or while one is under way.
    void beginUnlock();
    // What `beginUnlock` runs, begun before the session is made, so that
    // the launch starts the opening before it builds the session's
    // collaborators; the session made over the same drawer takes it up
    // (`takeOpening`). None when no thread can be had.
    class PendingOpening;
    [[nodiscard]] static std::shared_ptr<PendingOpening> beginOpening(const Drawer& drawer, const Clock& clock);
    // Takes up an opening begun over this drawer as `beginUnlock`'s; none
    // changes nothing. Only while locked with none under way.
    void takeOpening(std::shared_ptr<PendingOpening> opening);
    // The `unlock` of an opening under way, once it has landed: `then` gets
    // its outcome on `main`, so that the main thread never waits for the
    // opening (whose keyring may not answer for minutes) and its events run
    // meanwhile. With none under way, an `unlock` on the next turn. Never
    // before this call returns; nothing once a lock has abandoned the
    // opening or the session is gone. `main` outlives the session.
    void unlockWhenOpened(MainQueue& main, bool reportRollback, std::function<void(Status)> then);
    // An opening is under way and has not landed.
    bool isOpening() const;
    // `unlock` without waiting for the drawer: `beginUnlock`, then
    // `unlockWhenOpened`. The keyring is never asked on the main thread.
    void unlockInBackground(MainQueue& main, bool reportRollback, std::function<void(Status)> then) override;
    // Never fails; the main thread never waits for a borrower.
    void lock(LockReason reason) override;
    void purgePlaintext() override;
    void commitRestore(MainQueue& main, const std::shared_ptr<StagedRestore>& staged, double drainTimeout,
                       const VaultRestore::PrepareStaged& prepare, Committed then) override;
    void cancelRestorePreparation() override;
    void setOnWalkAway(std::function<void()> handler) override { m_onWalkAway = std::move(handler); }

    // --- State

    std::int64_t generation() const override { return m_generation; }
    const std::shared_ptr<SessionCancellation>& cancellation() const override { return m_cancellation; }
    // The gate of the current generation (the last one's until the next
    // unlock replaces it).
    const std::shared_ptr<ConnectionUse>& connectionUse() const { return m_connectionUse; }
    const std::optional<RestoreResolution>& lastRestoreResolution() const { return m_lastRestoreResolution; }
    const std::optional<VaultDrafts>& drafts() const { return m_drafts; }
    Store& store() const { return m_store; }

    // Blocks until every teardown queued so far has run.
    void waitUntilReleased();
    // Ends the watching of walk-away events.
    void stopWatching();

    // --- Hooks of the composition root

    // Every plaintext purge.
    void setOnPurge(std::function<void()> handler) { m_onPurge = std::move(handler); }
    // Every lock of an unlocked session, just before the store closes.
    void setOnClose(std::function<void()> handler) { m_onClose = std::move(handler); }
    // After a restore took effect.
    void setOnRestored(std::function<void()> handler) { m_onRestored = std::move(handler); }
    // After a power-off stash was withdrawn.
    void setOnCancelledPowerOff(std::function<void()> handler) { m_onCancelledPowerOff = std::move(handler); }
    // The sheet a restore commit shows while it runs; none shows nothing.
    void setMakeProgress(MakeDelayedProgress make) { m_makeProgress = std::move(make); }

    // --- Unsaved work kept across a lock (VaultSession+Stash.cpp)

    // --- PanelSession: the panel's unsaved work as opaque items
    using StashItems = PanelSession::StashItems;
    using ReadStash = PanelSession::ReadStash;

    void setOnStash(StashItems handler) override { m_onStash = std::move(handler); }
    void setOnReadStash(ReadStash handler) override { m_onReadStash = std::move(handler); }
    // Kept for the restore flow, which asks it before replacing the drawer.
    void setHasUnsavedWork(std::function<bool()> handler) override { m_hasUnsavedWork = std::move(handler); }
    const std::function<bool()>& hasUnsavedWork() const { return m_hasUnsavedWork; }
    // Shows one message about the stash; messages sent while none was set
    // are shown now, in the order they were sent.
    void setOnStashMessage(std::function<void(const QString&)> handler) override;
    const QStringList& pendingStashMessages() const { return m_pendingStashMessages; }

    // Writes the unsaved work into the drawer's drafts. Every item is
    // written before any earlier power-off copy is withdrawn: when a write
    // fails, the earlier copies stay, as ordinary stashed work. With
    // `trackingPowerOff`, the files written become the power-off copies,
    // replacing the earlier ones; the caller does not withdraw them first.
    void stashWork(bool trackingPowerOff);
    // Deletes the copies written for a power-off that did not happen.
    void cancelPowerOffStash();
    // Hands the stashed work back through the read hook, oldest first.
    void restoreStashedWork() override;
    const std::vector<std::filesystem::path>& powerOffFiles() const { return m_powerOffFiles; }
    // Leaves the power-off copies in the drawer: the quit that follows a
    // power-off keeps them for the next run instead of withdrawing them.
    void forgetPowerOffFiles() { m_powerOffFiles.clear(); }
    // A stash failed since the last unlock reported one.
    bool stashFailed() const { return m_stashFailed; }

    // --- Alerts that show drawer content while they run

    void addSensitiveAlert(const Uuid& id, SensitiveAlert* alert);
    void removeSensitiveAlert(const Uuid& id);

    // --- Lending the drawer (VaultSession+Lending.cpp)

    // The drawer lent to a backup or an export, for this generation.
    struct BackupLending {
        BackupSource source;
        std::int64_t generation = 0;
        std::shared_ptr<SessionCancellation> cancellation;
    };
    // The drawer lent to the sync service, for this generation. `enter`
    // lets in through this generation's gate only, however long it is kept.
    struct SyncLending {
        std::shared_ptr<DatabaseQueue> queue;
        EntryGate enter;
        std::shared_ptr<VaultAttachmentStore> blobs;
        SecretBytes wrapping;
        std::int64_t generation = 0;
        std::shared_ptr<SessionCancellation> cancellation;
    };
    using IsCancelled = std::function<bool()>;
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
    // Stages a restore from a backup snapshot over the given vault.
    using StageSnapshot = std::function<Result<std::shared_ptr<StagedRestore>>(
        Vault& vault, const std::filesystem::path& snapshot, const std::string& password,
        const IsCancelled& isCancelled, const Progress& progress)>;
    using ApproveLosses = std::function<bool(const std::vector<PortableAttachmentFailure>&)>;

    // None while locked, and whenever the source cannot be made.
    std::optional<BackupLending> backupSource() const;
    std::optional<SyncLending> syncSource() const;

    // Runs `look` as this drawer's one restore preparation; a lock or a
    // purge calls it off through the test it is given. `look` hands its
    // outcome on; `then` gets it, cancelled once the session is gone.
    template <class T>
    void lookingIntoBackup(const std::function<void(const IsCancelled&, std::function<void(Result<T>)>)>& look,
                           std::function<void(Result<T>)> then)
    {
        auto flag = beginPreparation();
        if (!flag)
            return then(std::move(flag).error());
        QPointer<VaultSession> self = this;
        look([held = *flag] { return held->isCancelled(); },
             [self, held = *flag, then = std::move(then)](Result<T> result) {
                 if (!self)
                     return then(BackupError::cancelled());
                 if (self->m_restorePreparation == held)
                     self->m_restorePreparation.reset();
                 then(std::move(result));
             });
    }
    using Staged = std::function<void(Result<std::shared_ptr<StagedRestore>>)>;
    // Stages the drawer of an archive beside this one, off the main thread;
    // the outcome goes to `then` on `main`, never before this call returns.
    void prepareRestore(MainQueue& main, const std::filesystem::path& archive, const std::string& password,
                        const IsCancelled& isCancelled, const Progress& progress, Staged then);
    // Stages a backup snapshot through `stage`; a lock meanwhile ends the
    // wait at once and the late staging is discarded.
    void prepareRestoreFromSnapshot(MainQueue& main, const std::filesystem::path& snapshot, const std::string& password,
                                    const IsCancelled& isCancelled, const Progress& progress,
                                    const StageSnapshot& stage, Staged then);
    // What an export reads the drawer with (the portable exporter).
    void setPortableExporter(MakePortableExportJob make) { m_makeExportJob = std::move(make); }
    // The number of attachments that went in without their content.
    using Exported = std::function<void(Result<std::int64_t>)>;
    // Writes the drawer as a portable archive off the main thread and hands
    // the outcome to `then` on `main`, never before this call returns.
    // `approveLosses` is asked on the main thread between writes; a lock
    // meanwhile ends the export, cancelled. `main` outlives the export.
    void exportTo(MainQueue& main, const std::filesystem::path& destination, const std::string& password,
                  const IsCancelled& isCancelled, const ApproveLosses& approveLosses, const Progress& progress,
                  Exported then);

    // The drawer's folder, and a `Vault` over it (its keys, schema and
    // admissions), for the launch recovery's repairs.
    const std::filesystem::path& directory() const { return m_drawer.directory; }
    std::shared_ptr<Vault> makeVault() const;

Q_SIGNALS:
    // `beginUnlock` began an opening: an unlock or a recovery's retry waits
    // for it (and for the keyring it reads).
    void openingBegan();

private:
    // What an unlock opens before the store loads.
    struct Opening;
    // Opens the drawer as far as the store's load, on any thread; with
    // `readAhead`, the repository reads the cards for the store too.
    static Opening open(const Drawer& drawer, const Clock& clock, bool readAhead);
    // The rest of an unlock, on the main thread, over what `open` made.
    Status finishUnlock(Opening opening, bool reportRollback);
    // Waits for a begun opening and closes what it opened.
    void abandonOpening();
    void abandon(PendingOpening&& pending);
    // Undoes a failed opening; the error to report, and the restore
    // resolution the vault was left with.
    static Error failOpening(Vault& vault, OpenedVault& opened, const Error& error,
                             std::optional<RestoreResolution>& resolution);
    void dismissSensitiveAlerts();
    void installSessionValidity();
    // The one restore preparation of the drawer: its flag, or
    // `restoreInProgress` while another runs.
    Result<std::shared_ptr<SessionCancellation>> beginPreparation();
    Result<std::shared_ptr<StagedRestore>> endPreparation(const std::shared_ptr<SessionCancellation>& flag,
                                                          Result<std::shared_ptr<StagedRestore>> staged);
    // Hands a staging's outcome to `then` through `endPreparation`.
    Staged endingPreparation(std::shared_ptr<SessionCancellation> flag, Staged then);
    // Opens the drawer after a commit ended with `committed`; the outcome.
    Result<RestoreReport> afterCommit(Vault& vault, Result<RestoreReport> committed);
    void stashMessage(const QString& text);
    // Deletes the power-off copies; those that cannot go stay listed.
    void withdrawPowerOffFiles();
    // Ends a restore run early; the remaining files stay.
    void endRestoreRun();

    Drawer m_drawer;
    const Clock& m_clock;
    const Strings& m_strings;
    Store& m_store;
    PlaintextClipboard& m_clipboard;
    QPointer<SessionEvents> m_events;
    AttachmentActivityRegistry* m_activities;

    std::shared_ptr<Vault> m_vault;
    std::shared_ptr<OpenedVault> m_opened;
    std::optional<VaultDrafts> m_drafts;
    bool m_isUnlocked = false;
    std::int64_t m_generation = 0;
    std::shared_ptr<SessionCancellation> m_cancellation = std::make_shared<SessionCancellation>();
    std::shared_ptr<SessionCancellation> m_restorePreparation;
    std::shared_ptr<ConnectionUse> m_connectionUse = ConnectionUse::make();
    std::optional<RestoreResolution> m_lastRestoreResolution;
    std::map<Uuid, SensitiveAlert*> m_sensitiveAlerts;
    bool m_stashFailed = false;
    bool m_restoringDrafts = false;
    std::vector<std::filesystem::path> m_powerOffFiles;
    QStringList m_pendingStashMessages;

    std::function<void()> m_onWalkAway;
    std::function<void()> m_onPurge;
    std::function<void()> m_onClose;
    std::function<void()> m_onRestored;
    std::function<void()> m_onCancelledPowerOff;
    StashItems m_onStash;
    ReadStash m_onReadStash;
    std::function<bool()> m_hasUnsavedWork;
    std::function<void(const QString&)> m_onStashMessage;
    MakePortableExportJob m_makeExportJob;
    MakeDelayedProgress m_makeProgress;
    QMetaObject::Connection m_watching;
    // The opening `beginUnlock` started, until `unlock` or `lock` takes it.
    std::shared_ptr<PendingOpening> m_pending;
    // What `unlockWhenOpened` hands the outcome to, until it lands or a lock.
    std::function<void(Status)> m_whenOpened;
    bool m_whenOpenedReportsRollback = true;

    // Last: it runs the queued teardowns before the vaults they hold go.
    SerialQueue m_teardown{"pelk.session.teardown"};
};

} // namespace pelk
