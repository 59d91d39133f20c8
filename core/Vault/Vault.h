#pragma once

#include "core/Database/SourceConnections.h"
#include "core/Model/DrawerFiles.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/RestoreIntent.h"
#include "core/Vault/RestoreJournal.h"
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

class Vault;

// An open drawer: owns the database queue, the admission, the use lock of a
// set-aside drawer and the root key, and gives them back when shut or
// dropped. Move-only; one owner at a time.
class OpenedVault {
public:
    OpenedVault(OpenedVault&&) noexcept;
    OpenedVault& operator=(OpenedVault&&) noexcept;
    ~OpenedVault();

    const std::shared_ptr<DatabaseQueue>& queue() const;
    const std::filesystem::path& directory() const;
    // The root key while open (backups describe an open drawer by it).
    const std::optional<SecretBytes>& rootKey() const;
    bool isOpen() const { return rootKey().has_value(); }

    // The attachment-wrapping key; `notOpen` after `shut`.
    Result<SecretBytes> attachmentKey() const;
    // A draft store over the drawer's "drafts" folder; `notOpen` after `shut`.
    Result<VaultDrafts> draftStore() const;
    // The background clean-up after an opening: abandoned work directories,
    // then replaced drawers that are done with. Empty after `shut`.
    std::function<void()> cleanupTask(std::function<bool()> isCancelled) const;

    // Closes the queue, gives back the admission and the use lock, and
    // forgets the root key. A failed close keeps the admission and the use
    // lock (the connection still counts as open) until a later `shut`
    // succeeds, or, when dropped, until the queue's last user lets it go.
    Status shut();

private:
    friend class Vault;
    struct State;
    explicit OpenedVault(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

// One drawer: a folder holding the encrypted card database and everything
// that belongs to it. `open()` is the only way in; opening a folder that
// does not exist yet creates the drawer. One instance per opening attempt,
// used by one owner at a time. The clock outlives the instance.
class Vault {
public:
    static constexpr std::string_view databaseName = DrawerFiles::database;
    static constexpr const char* markerName = "opened";

    Vault(std::filesystem::path directory, KeyManager keys, VaultSchema::Plan schema,
          SourceConnections::Registry connections, const Clock& clock, RestoreHooks hooks = {});
    ~Vault();
    Vault(const Vault&) = delete;
    Vault& operator=(const Vault&) = delete;

    const std::filesystem::path& directory() const { return m_directory; }
    const KeyManager& keys() const { return m_keys; }
    const VaultSchema::Plan& schema() const { return m_schema; }
    const SourceConnections::Registry& connections() const { return m_connections; }
    const Clock& clock() const { return *m_clock; }
    const RestoreHooks& hooks() const { return m_hooks; }
    // What the last `open()` found in the restore journal, whether it
    // succeeded or failed after resolving.
    const std::optional<RestoreResolution>& restoreResolution() const { return m_restoreResolution; }
    // Whether the last opening still holds its root key.
    bool isOpen() const;

    // Admission, opening lock, restore resolution, folder checks, use lock
    // for a set-aside drawer, root key (created for a brand-new drawer),
    // database. Returns the opened drawer, which owns the queue, the
    // admission, the use lock and the root key and gives them back when shut
    // or dropped. A failure releases everything taken and leaves the drawer
    // closed; files and a new root key written on the way stay.
    Result<OpenedVault> open();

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
    // Derives, on the calling thread, the page key the first connection to
    // the drawer's database in `directory` will ask for, and offers it under
    // `ticket` (core/Platform/DerivationAhead.h). Reads the root key (the
    // keychain's quickest read, `KeyManager::rootKeyGuess`) and the
    // database's salt and writes nothing: without a key, or a keyed
    // database, there is nothing to derive. `roundsBegin` as
    // `DerivationAhead::derive` takes it.
    static void deriveDatabaseKeyAhead(const std::filesystem::path& directory, const KeyManager& keys,
                                       std::uint64_t ticket, const std::function<void()>& roundsBegin = {});
    // "yyyy-MM-dd-HHmmss" in the local time zone, Gregorian, Western digits.
    static std::string stamp(Date date);

    // ---- Restore journal (Vault+RestoreJournal.cpp) ----

    Result<std::filesystem::path> restoreIntentURL() const;
    // The journal of this drawer, with its hooks, connections and clock.
    RestoreJournal restoreJournal() const;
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
    struct Opened;
    Result<Opened> openAdmitted();
    Result<SecretBytes> obtainRootKey(const std::filesystem::path& databaseURL) const;
    Status checkSetAside() const;

    std::filesystem::path m_directory;
    KeyManager m_keys;
    VaultSchema::Plan m_schema;
    SourceConnections::Registry m_connections;
    const Clock* m_clock;
    RestoreHooks m_hooks;
    std::optional<RestoreResolution> m_restoreResolution;
    // The state of the last opening, to answer `isOpen` without owning it.
    std::weak_ptr<const OpenedVault::State> m_lastOpening;
};

} // namespace pelk
