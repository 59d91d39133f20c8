#pragma once

#include "app/Model/VaultSession.h"
#include "app/Services/Backup/BackupDialogs.h"

#include "core/Backup/BackupFolderReader.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Restore/StagedRestore.h"
#include "core/Vault/RestoreIntent.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pelk {

class ProgressWait;
class Strings;

// A commit step the user called off; the restore ends without a message.
struct RestoreCalledOff final : ErrorInfo {
    std::string description() const override { return "the restore was called off"; }
};

// The road by which the whole drawer is replaced: choosing a source (an
// archive, a snapshot, a backup folder or the automatic backup's places),
// picking a snapshot, the password, staging off the main thread, the
// confirmation, the caller's commit step with its retries, and the report.
// Also the shared alerts of the backup and sync flows. Main thread only.
class RestoreFlow {
public:
    using Committed = LockSession::Committed;
    // Commits the staged drawer and hands the outcome to its continuation.
    using Commit = std::function<void(const std::shared_ptr<StagedRestore>&, Committed)>;
    // True when the drawer was replaced.
    using Done = std::function<void(bool replaced)>;

    // What a flow runs on.
    struct Context {
        // The texts the flow's dialogs speak.
        const Strings& strings;
        BackupDialogs& dialogs;
        // The process's one wait under the progress sheet.
        ProgressWait& progressWait;
        // Where every wait of the flow continues.
        MainQueue& main;
        VaultSession& session;
        // Unseals a snapshot into a staged drawer (the snapshot staging over
        // the application's backup destinations).
        VaultSession::StageSnapshot stageSnapshot;
        // Ends the application (the user chose to quit after an interrupted
        // restore).
        std::function<void()> terminate;
    };

    struct Place {
        QString name;
        std::filesystem::path folder;
    };
    struct Row {
        BackupSnapshotListing listing;
        std::optional<QString> place;
    };

    // From a file or folder the user chooses. `then` gets the outcome on
    // the main queue, never before this call returns.
    static void run(const Context& context, bool allComputers, Commit commit, Done then);
    // From the automatic backup's places.
    static void run(const Context& context, const std::vector<Place>& places, bool allComputers, Commit commit,
                    Done then);

    static void report(const Strings& strings, BackupDialogs& dialogs, const QString& title, const QString& message);
    static void fail(const Strings& strings, BackupDialogs& dialogs, const Error& error, bool exporting);
    static QString failureMessage(const Strings& strings, const Error& error, bool exporting);
    // "yyyy-MM-dd" and "yyyy-MM-dd HH:mm" in the local time zone.
    static QString day(Date date);
    static QString moment(Date date);
    // The alert for a restore interrupted earlier, not yet run.
    static BackupDialogs::Alert interruptedAlert(const Strings& strings, const std::filesystem::path& setAside);

    // The picker's row titles.
    static QStringList rowTitles(const Strings& strings, const std::vector<Row>& rows);
    // A snapshot its writer made before its latest backup-password change.
    static bool isUnderOlderPassword(const BackupSnapshotListing& snapshot,
                                     const std::vector<BackupSnapshotListing>& among);
    // The confirmation's text.
    static QString confirmationText(const Strings& strings, const VaultSession& session, const QString& backup,
                                    const StagedRestore& staged, bool allComputers);

private:
    enum class Staging { pickAgain, stop };
    using Staged = std::variant<Staging, std::shared_ptr<StagedRestore>>;
    // One run between its waits.
    struct Flow {
        Context context;
        bool allComputers = false;
        Commit commit;
        Done then;
        void finish(bool replaced);
    };
    using Running = std::shared_ptr<Flow>;

    static Running begin(const Context& context, bool allComputers, Commit commit, Done then);
    static void restoreFromFolder(const Running& flow, const std::filesystem::path& folder,
                                  const std::optional<std::filesystem::path>& choosing);
    static void snapshotLoop(const Running& flow, std::shared_ptr<const std::vector<Row>> rows, const QString& message,
                             std::optional<std::filesystem::path> selected);
    template <class T>
    static void reading(const Running& flow, std::function<Result<T>()> job, std::function<void(Result<T>)> then);
    static std::optional<BackupSnapshotListing> pickSnapshot(const Context& context, const std::vector<Row>& rows,
                                                             const QString& message,
                                                             const std::optional<std::filesystem::path>& selected);
    static void stage(const Running& flow, const BackupSnapshotListing& listing, bool olderPassword,
                      std::function<void(Staged)> then);
    static bool confirmReplace(const Context& context, const QString& backup, const StagedRestore& staged,
                               bool allComputers);
    // Confirms, commits and reports; the staging goes either way.
    static void replaceWith(const Running& flow, const QString& backup, const std::shared_ptr<StagedRestore>& staged);
    static bool askToRetry(const Strings& strings, BackupDialogs& dialogs);
    static void take(const Running& flow, const std::shared_ptr<StagedRestore>& staged, Done then);
};

} // namespace pelk
