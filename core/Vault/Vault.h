#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/DatabaseCopy.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/RestoreIntent.h"
#include "core/Vault/RestoreJournal.h"
#include "core/Vault/SourceConnections.h"
#include "core/Vault/StagedRestore.h"
#include "core/Vault/UseLock.h"
#include "core/Vault/VaultDrafts.h"
#include "core/Vault/VaultSchema.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace pelk {

class DatabaseQueue;

// One drawer: a folder holding the encrypted card database and everything
// that belongs to it. `open()` is the only way in; opening a folder that
// does not exist yet creates the drawer. One instance per opening attempt,
// used by one owner at a time.
class Vault {
public:
    using CheckpointHook = std::function<Status(const std::string& checkpoint)>;
    using RootKeyReadHook = std::function<Result<std::optional<SecretBytes>>()>;

    static constexpr const char* databaseName = "vault.sqlite";
    static constexpr const char* markerName = "opened";

    Vault(std::filesystem::path directory, KeyManager keys, VaultSchema::Plan schema,
          const Clock& clock = SystemClock::shared());
    ~Vault();
    Vault(const Vault&) = delete;
    Vault& operator=(const Vault&) = delete;

    const std::filesystem::path& directory() const { return m_directory; }
    const KeyManager& keys() const { return m_keys; }
    const VaultSchema::Plan& schema() const { return m_schema; }
    // What the last `open()` found in the restore journal, whether it
    // succeeded or failed after resolving.
    const std::optional<RestoreResolution>& restoreResolution() const { return m_restoreResolution; }
    bool isOpen() const { return m_root.has_value(); }
    // The root key while open (backups describe an open drawer by it).
    const std::optional<SecretBytes>& rootKey() const { return m_root; }

    // Hooks of the restore transaction; the application sets none.
    CheckpointHook restoreCheckpoint;
    RootKeyReadHook restoreRootKeyRead;

    // Admission, opening lock, restore resolution, folder checks, use lock
    // for a set-aside drawer, root key (created for a brand-new drawer),
    // database. Returns the database queue, which the caller later passes to
    // `shut`. A failure releases everything taken and leaves the drawer
    // closed; files and a new root key written on the way stay.
    Result<std::shared_ptr<DatabaseQueue>> open();

    // Ends an opening: closes the queue (a failed close keeps the admission
    // and the use lock, as the connection still counts as open), releases
    // the admission and the use lock, and forgets the root key.
    void shut(const std::shared_ptr<DatabaseQueue>& queue);

    // The attachment-wrapping key; `notOpen` while no root key is held.
    Result<SecretBytes> attachmentKey() const;
    // A draft store over the drawer's "drafts" folder; `notOpen` while closed.
    Result<VaultDrafts> draftStore() const;

    // Finishes or rolls back a restore interrupted by a crash. The seam the
    // restore journal fills in; none when there is no journal.
    Result<std::optional<RestoreResolution>> resolveRestore();

    // A keyed, configured and probed queue on a drawer database file
    // (created when missing). Failures: `cannotDecrypt` for a wrong key or a
    // file that is not a database, `corrupted`, else `databaseUnavailable`.
    static Result<std::shared_ptr<DatabaseQueue>> openDatabase(const std::filesystem::path& url,
                                                               const SecretBytes& root);
    // The SQLCipher passphrase of every drawer database: the 32 raw bytes of
    // the key derived for the purpose `database`.
    static Result<SecretBytes> databasePassphrase(const SecretBytes& root);
    // "yyyy-MM-dd-HHmmss" in the local time zone, Gregorian, Western digits.
    static std::string stamp(Date date);
    // An online copy of the database of the drawer folder `directory`, and
    // the removal of a database file with its siblings (DatabaseCopy.h).
    static Result<DatabaseCopy> copyDatabase(const std::filesystem::path& directory, const SecretBytes& passphrase,
                                             const std::filesystem::path& destination, std::int32_t pagesPerStep,
                                             const CopyCancellationTest& isCancelled);
    static void removeDatabase(const std::filesystem::path& url);

    // ---- Restore: staging and commit (Vault+Restore.cpp) ----

    using StagedRestore = pelk::StagedRestore;
    using RestoreReport = pelk::RestoreReport;
    // Receives the staged drawer's open queue before the swap.
    using PrepareStaged = std::function<Status(DatabaseQueue&)>;
    using IsCancelled = std::function<bool()>;
    using Progress = std::function<void(std::int64_t, std::int64_t)>;

    // Stages the drawer of an archive file beside this one, without touching
    // this drawer. `avoiding` and `progress` serve portable documents only.
    Result<std::shared_ptr<StagedRestore>> prepareRestore(const std::filesystem::path& archive,
                                                          std::string_view password,
                                                          const std::set<Uuid>& avoiding = {},
                                                          const IsCancelled& isCancelled = {},
                                                          const Progress& progress = {});
    // Stages an empty drawer with a new root key, for starting over.
    Result<std::shared_ptr<StagedRestore>> prepareEmpty();
    // Swaps the staged drawer and its key in under the restore journal. Only
    // on a `Vault` that holds no root key; blocks up to `drainTimeout`
    // seconds for the drawer's connections to end, so run it off the main
    // thread. Fails with nothing changed before the old drawer moves; after
    // that the next `open()` finishes or rolls back.
    Result<RestoreReport> commit(const std::shared_ptr<StagedRestore>& staged, bool replacedWasOpen = true,
                                 double drainTimeout = 10, const PrepareStaged& prepare = {});
    // The background clean-up after an opening: abandoned work directories,
    // then replaced drawers that are done with. Empty while no key is held.
    std::function<void()> cleanupTask(IsCancelled isCancelled) const;

    // ---- Restore journal (Vault+RestoreJournal.cpp) ----

    Result<std::filesystem::path> restoreIntentURL() const;
    // The current root key for the restore code; a malformed key is none.
    Result<std::optional<SecretBytes>> readRestoreRootKey() const;
    // Retention record of the replaced drawer, then the journal's removal.
    Status finishRestore(const RestoreIntent& intent) const;
    Status removeIntent(const std::optional<RestoreIntent>& intent) const;
    bool awaitsSchemaOpening() const;
    // After a restored drawer has opened and upgraded. Never fails.
    void confirmSchemaOpening();
    // After the opening of a restored drawer failed (its upgrade, say) with
    // `error`: undoes the restore and returns the error to report.
    Result<ReportedError> rollbackSchemaOpening(const Error& error);
    // Puts a set-aside drawer back in place of a missing drawer.
    Status restoreLegacyAside(const std::filesystem::path& aside) const;

private:
    RestoreJournal restoreJournal() const;
    Result<RestoreReport> commitDrained(StagedRestore& staged, bool replacedWasOpen, const PrepareStaged& prepare,
                                        bool& swapping);
    // Flushes every file and folder of a staged tree; a symbolic link (or
    // anything but files and folders) fails it.
    static Status syncStaged(const std::filesystem::path& directory);

    struct Opened;
    Result<Opened> openAdmitted();
    Result<SecretBytes> obtainRootKey(const std::filesystem::path& databaseURL) const;
    Status checkSetAside() const;

    std::filesystem::path m_directory;
    KeyManager m_keys;
    VaultSchema::Plan m_schema;
    const Clock* m_clock;
    std::optional<SecretBytes> m_root;
    std::optional<RestoreResolution> m_restoreResolution;
    std::shared_ptr<SourceConnections::Admission> m_admission;
    std::optional<VaultRetention::UseLock> m_retainedUse;
};

} // namespace pelk
