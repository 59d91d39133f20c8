#pragma once

#include "app/Services/Backup/BackupDialogs.h"
#include "app/Services/Backup/BackupSyncPartner.h"
#include "app/Services/Backup/OffsiteBackup.h"
#include "app/Services/Backup/RestoreFlow.h"

#include "core/Platform/Error.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"
#include "core/Restore/VaultRestore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pelk {

class AutomaticBackup;
class ProgressWait;
class SecurityScopeRegistry;
class Strings;
class VaultSession;

// A restore of every device cannot go on: the sync service could not begin
// it, or (`key` "restoreAllSyncOff") sync was turned off meanwhile. The
// sentence is written in the language of `strings` when the error is made.
struct RestoreAllRefused final : ErrorInfo {
    explicit RestoreAllRefused(const Strings& strings, const char* key = "restoreAllNeedsFolder");
    std::string description() const override;

private:
    std::string m_sentence;
};

// The one object behind the backup controls of the settings window: turning
// automatic backup on and off, the backup password, the offsite folder,
// export, import and the restores. Each operation is an interactive flow
// that first makes sure the drawer is open, asks through the dialogs, runs
// long work under the progress sheet and reports through the restore
// flow's alerts. Main thread only.
class BackupService {
public:
    using SyncPartner = BackupSyncPartner;

    // What the flows need of the app lock.
    class Lock {
    public:
        virtual ~Lock() = default;
        virtual bool isLocked() const = 0;
        // Asks the owner to unlock; true once the drawer is open.
        virtual void unlock(std::function<void(bool)> completion) = 0;
        // Commits `staged`; the outcome goes to `then` on the main queue.
        virtual void restore(const std::shared_ptr<StagedRestore>& staged, const VaultRestore::PrepareStaged& prepare,
                             LockSession::Committed then) = 0;
        virtual VaultSession& session() = 0;
    };

    using Start = std::function<void(std::function<void(bool)>)>;

    // The flows' own questions; `dialogQuestions` puts them to the user
    // through the dialogs.
    struct Questions {
        std::function<std::optional<std::string>(const QString& title, const QString& message, bool confirming)>
            askBackupPassword;
        std::function<bool(const QString& title, const QString& message, const QString& confirmTitle)> confirm;
        // Waits for the backup before a restore that `start` begins and
        // hands `then` whether one was made, none when the user cancelled.
        // The caller goes on at once: the answer comes later, from the
        // backup or the sheet's Cancel, never from events handled inside
        // the call.
        std::function<void(bool allComputers, const Start& start, std::function<void(std::optional<bool>)> then)>
            waitForBackup;
        std::function<std::optional<std::filesystem::path>()> selectOffsiteFolder;
    };
    // The backing-up sheet (a busy bar and Cancel, shown after
    // ProgressWait::showDelay), the confirmation alert, the password
    // question and the offsite folder panel (folders only, starting in the
    // home folder); `strings` and `dialogs` outlive the answer.
    static Questions dialogQuestions(const Strings& strings, BackupDialogs& dialogs);

    struct Services {
        // The texts every flow speaks.
        const Strings& strings;
        // Sync as the flows see it; a drawer without sync has a partner
        // that answers it has no group.
        SyncPartner& sync;
        Questions questions;
        Lock& lock;
        BackupDialogs& dialogs;
        // The process's one wait under the progress sheet.
        ProgressWait& progressWait;
        // Where accesses to a chosen folder are held.
        SecurityScopeRegistry& securityScopes;
        MainQueue& mainQueue;
        const Clock& clock;
        // How snapshots are unsealed, and the shell's terminate hook.
        VaultSession::StageSnapshot stageSnapshot;
        std::function<void()> terminate;
    };

    // How long a restore waits for the backup made before it.
    static constexpr double backupBeforeRestoreLimit = 600;

    BackupService(Services services, AutomaticBackup& automatic);

    std::optional<std::string> askBackupPassword(const QString& title, const QString& message, bool confirming)
    {
        return m_services.questions.askBackupPassword(title, message, confirming);
    }

    bool isExporting() const { return m_isExporting; }

    void setAutomaticBackup(bool on, std::function<void(bool)> completion);
    void changeBackupPasswordInteractively();
    void chooseOffsiteInteractively();
    void removeOffsiteInteractively();
    void exportInteractively();
    void importInteractively();
    void restoreFromAutomaticInteractively();
    // For a drawer that would not open (the lock screen's recovery): a
    // backup the user chooses, restored on this computer only, the drawer
    // being closed; `then` gets true when it replaced the drawer.
    void recoverDrawer(RestoreFlow::Done then);
    using RunRestore = std::function<void(const RestoreFlow::Context&, bool allComputers, RestoreFlow::Commit)>;
    void restoreInteractively(RunRestore run);

private:
    RestoreFlow::Context context() const;
    // Checks `folder` (none: the panel was cancelled) under the sheet, then
    // takes it or asks for another; a lock since `generation` ends the check.
    void checkOffsiteFolder(std::optional<std::filesystem::path> folder, std::int64_t generation);
    // What a check found, told and acted on; true when another folder is
    // to be asked for.
    bool tookOffsiteFolder(OffsiteBackup& offsite, const std::filesystem::path& chosen,
                           Result<OffsiteBackup::Probe> probed);
    void withOpenDrawer(std::function<void()> body, std::function<void()> refused = {});
    using Ask = std::function<bool(const QString& title, const QString& message, const QString& confirmTitle)>;
    // Backs up before a restore and waits under the sheet; `then` gets
    // success when the restore may go on: a backup was made, or the user
    // chose through `ask` to restore without one, and what the restore
    // stands on still holds.
    void backUpFirst(bool allComputers, Ask ask, const Start& start, std::function<void(Status)> then);
    // The drawer is still open in the unlocked stretch `generation` the
    // restore began in, and for a restore of every computer sync is still on.
    [[nodiscard]] Status restoreMayGoOn(bool allComputers, std::int64_t generation) const;
    void backUpBeforeRestoring(std::function<void(bool)> then);
    // Begins the restore of every device through sync and commits `staged`
    // marked with its epoch.
    void restoreEveryComputer(const std::shared_ptr<StagedRestore>& staged, RestoreFlow::Committed committed);
    bool approveLosses(const std::vector<PortableAttachmentFailure>& failures);

    Services m_services;
    AutomaticBackup& m_automatic;
    bool m_isExporting = false;
    std::shared_ptr<BackupService*> m_self;
};

} // namespace pelk
