#pragma once

#include "core/Database/SourceConnections.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/RestoreIntent.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pelk {

// Feeds the restore code the current root key in place of the keychain.
using RestoreRootKeyRead = std::function<Result<std::optional<SecretBytes>>()>;

// The test seams of the restore transaction, given at construction; the
// application passes none.
struct RestoreHooks {
    // Called at every named step of a commit or resolution.
    RestoreCheckpoint checkpoint;
    // Stands in for the keychain read of the current root key.
    RestoreRootKeyRead rootKeyRead;
};

// The error an opening should report after a failed upgrade was undone. A
// wrapper, because a result that holds an error as its value would read as a
// failure.
struct ReportedError {
    struct Tag { };
    ReportedError(Tag, Error e) : error(std::move(e)) { }
    Error error;
};

// The restore journal's machinery for one drawer folder: resolving a journal
// left by an interrupted restore (finishing it or undoing it), finishing a
// completed one, and the folder and key moves both need. `Vault` owns the
// drawer's state and forwards its restore operations here.
//
// Every move of a drawer folder refuses to replace what stands at the target
// and is followed by a flush of the parent folder before the next step, so a
// crash between any two steps leaves a state the journal can resolve.
class RestoreJournal {
public:
    // `clock` outlives the journal.
    RestoreJournal(std::filesystem::path directory, KeyManager keys, SourceConnections::Registry connections,
                   const Clock& clock, RestoreHooks hooks = {});

    const std::filesystem::path& directory() const { return m_directory; }
    // The folder that holds the drawer, its journal and its set-aside copies.
    std::filesystem::path parent() const;
    std::string drawerName() const;
    // parent / (drawer name + "-replaced-unknown"): the aside named when no
    // journal could be read.
    std::filesystem::path unknownAside() const;
    Result<std::filesystem::path> intentURL() const { return RestoreIntent::location(m_directory); }

    // Calls the hook with `name` when one is set.
    Status checkpoint(const std::string& name) const;
    // Writes `intent` as this drawer's journal, passing the checkpoint hook.
    Status writeIntent(const RestoreIntent& intent) const;

    // The current root key; a stored key of the wrong length counts as none.
    Result<std::optional<SecretBytes>> readRootKey() const;

    // Finishes or rolls back the restore the journal describes; none when
    // there is no journal. Every failure is `restoreInterrupted`.
    Result<std::optional<RestoreResolution>> resolve() const;

    // Writes the retention record of the replaced drawer when it may later be
    // deleted, then removes the journal.
    Status finish(const RestoreIntent& intent) const;

    // Removes the journal. When that fails after the file has gone, `intent`
    // (when given) is written back, so that a reported failure never loses
    // the journal.
    Status removeIntent(const std::optional<RestoreIntent>& intent) const;

    // A journal waits for the restored drawer's first (upgrading) opening.
    bool awaitsSchemaOpening() const;
    // After that opening succeeded: the clean-up it waited for, and the
    // resolution to report; none when no journal waits.
    std::optional<RestoreResolution> confirmSchemaOpening() const;
    // After that opening failed with `error`: the whole restore is undone and
    // the failed drawer kept aside. Returns the error to report; `resolution`
    // receives the outcome of the rollback.
    Result<ReportedError> rollbackSchemaOpening(const Error& error, std::optional<RestoreResolution>& resolution) const;

    // Puts a set-aside drawer of this drawer back when the drawer is missing.
    Status restoreLegacyAside(const std::filesystem::path& aside) const;

private:
    Result<RestoreResolution> resolveIntent(const RestoreIntent& intent) const;
    Result<RestoreResolution> complete(const RestoreIntent& intent) const;
    Result<RestoreResolution> rollBack(const RestoreIntent& intent, const std::optional<std::string>& current) const;
    Result<std::optional<std::string>> currentFingerprint() const;
    Status syncParent() const;

    std::filesystem::path m_directory;
    KeyManager m_keys;
    SourceConnections::Registry m_connections;
    const Clock* m_clock;
    RestoreHooks m_hooks;
};

} // namespace pelk
