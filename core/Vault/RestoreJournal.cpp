/*
 * Brings a drawer folder, its root key and its journal back into agreement after a restore was cut
 * short. resolve() loads the journal, makes it durable, and goes forward through complete() or
 * back through rollBack(), judging by the phase and the fingerprint of the current key. If the
 * restored drawer must first prove that it upgrades, the journal stays until
 * confirmSchemaOpening() finishes it or rollbackSchemaOpening() turns it round and calls
 * resolve(). The journal is removed last on either way, so a run that stops early can be repeated.
 */
#include "core/Vault/RestoreJournal.h"

#include "core/Database/SourceConnections.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/ScopeExit.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultKeyError.h"

#include "core/Vault/PreMigration.h"
#include "core/Vault/VaultMigration.h"
#include "core/Vault/VaultRetention.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace fs = std::filesystem;

namespace {

// A resolution step that found the disk or keychain in a state it must not
// act on. The resolution reports every failure as `restoreInterrupted`, so
// the text only reaches logs.
Error inconsistent(const std::string& what) { return GenericError("restore journal: " + what); }

// A migration error of a restored drawer points into the folder the failed
// drawer was moved to; any other error is reported unchanged.
Error rebuiltUpgradeError(const Error& error, const fs::path& failed, bool hadOriginal)
{
    // The drawer folder was renamed as a whole, so a backup "x" is now found at failed / migration
    // folder / "x"; only its file name is carried over.
    if (const VaultMigrationError* migration = error.as<VaultMigrationError>()) {
        VaultMigrationError copy = *migration;
        copy.backup = failed / VaultRetention::migrationDirectoryName / migration->backup.filename();
        copy.preservedRestore = failed;
        copy.hadOriginalDrawer = hadOriginal;
        // The cause belongs to the outer Error, not to the copied migration error, and would be
        // lost if it were not passed on.
        if (const Error* cause = error.cause())
            return Error(std::move(copy), *cause);
        return copy;
    }
    return error;
}

} // namespace

RestoreJournal::RestoreJournal(fs::path directory, KeyManager keys, SourceConnections::Registry connections,
                               const Clock& clock, RestoreHooks hooks)
    : m_directory(std::move(directory))
    , m_keys(std::move(keys))
    , m_connections(std::move(connections))
    , m_clock(&clock)
    , m_hooks(std::move(hooks))
{
}

Status RestoreJournal::writeIntent(const RestoreIntent& intent) const
{
    return intent.write(m_directory, m_hooks.checkpoint);
}

// Trims separators just as RestoreIntent::location() does. The two must stay alike: syncParent()
// flushes this folder, and that makes the journal's rename or removal durable only if the journal
// lies in it.
fs::path RestoreJournal::parent() const
{
    std::string written = m_directory.string();
    while (written.size() > 1 && written.back() == '/')
        written.pop_back();
    return fs::path(written).parent_path();
}

// Uses the standardised path, as RestoreIntent::load() does when it checks replacedName and
// failedUpgradeName. Names built from another form could be refused at the next load.
std::string RestoreJournal::drawerName() const
{
    return fs::path(SourceConnections::standardizedPath(m_directory)).filename().string();
}

fs::path RestoreJournal::unknownAside() const
{
    return parent() / (drawerName() + std::string(VaultRetention::setAsideMarker) + "unknown");
}

Status RestoreJournal::checkpoint(const std::string& name) const
{
    if (m_hooks.checkpoint)
        return m_hooks.checkpoint(name);
    return success();
}

Result<std::optional<SecretBytes>> RestoreJournal::readRootKey() const
{
    // Only a malformed key is turned into "none". Other read errors are passed on, so a keychain
    // that cannot be read is not mistaken for one that holds no key.
    Result<std::optional<SecretBytes>> key = m_hooks.rootKeyRead ? m_hooks.rootKeyRead() : m_keys.rootKey();
    if (!key && key.error().is<VaultKeyError>(VaultKeyError::Code::malformedKey))
        return std::optional<SecretBytes>();
    return key;
}

Result<std::optional<std::string>> RestoreJournal::currentFingerprint() const
{
    PELK_TRY_ASSIGN(std::optional<SecretBytes> key, readRootKey());
    if (!key)
        return std::optional<std::string>();
    PELK_TRY_ASSIGN(std::string keyFingerprint, RestoreIntent::fingerprint(*key));
    return std::optional<std::string>(std::move(keyFingerprint));
}

Status RestoreJournal::syncParent() const { return DurableFile::synchronizeDirectory(parent()); }

// MARK: - Resolution

Result<std::optional<RestoreResolution>> RestoreJournal::resolve() const
{
    // Without a readable journal the set-aside folder's name is not known, hence the placeholder
    // path in the error. Once the journal is loaded, later failures name the folder it records.
    Result<std::optional<RestoreIntent>> loaded = RestoreIntent::load(m_directory, m_keys);
    if (!loaded)
        return VaultError::restoreInterrupted(unknownAside());
    if (!loaded->has_value())
        return std::optional<RestoreResolution>();
    const RestoreIntent& intent = **loaded;
    Result<RestoreResolution> resolved = resolveIntent(intent);
    if (!resolved)
        return VaultError::restoreInterrupted(parent() / intent.replacedName);
    return std::optional<RestoreResolution>(std::move(resolved).value());
}

Result<RestoreResolution> RestoreJournal::resolveIntent(const RestoreIntent& intent) const
{
    // The journal may have been renamed into place just before a crash: make
    // it durable before acting on it, so what we do is never outlived by an
    // older state of the journal.
    PELK_TRY(checkpoint("recovery.beforeSync"));
    PELK_TRY_ASSIGN(const fs::path url, intentURL());
    PELK_TRY(DurableFile::synchronizeFile(url));
    PELK_TRY(syncParent());
    PELK_TRY(checkpoint("recovery.synced"));

    // Read before the phase is looked at, so a failing keychain read stops even a committed
    // restore. rollBack() gets this value as the state of the key before its first step.
    PELK_TRY_ASSIGN(std::optional<std::string> current, currentFingerprint());

    switch (intent.phase) {
    case RestoreIntent::Phase::committed:
        return complete(intent);
    case RestoreIntent::Phase::pending: {
        // The restored key in the keychain proves the swap got past storing
        // it; when both keys are the same key nothing proves that, and the
        // restore is undone.
        const bool keysDiffer = !intent.previousKey || *intent.previousKey != intent.restoredKey;
        if (keysDiffer && current && *current == intent.restoredKey)
            return complete(intent);
        RestoreIntent copy = intent;
        // Once this phase is on disk, a later resolve() goes straight to rollBack() and no longer
        // weighs the keys.
        copy.phase = RestoreIntent::Phase::rollingBack;
        PELK_TRY(checkpoint("rollback.beforePhase"));
        PELK_TRY(writeIntent(copy));
        // Reading back runs all the checks of load() on what was really written. No folder or key
        // is touched until the file itself says rollingBack.
        PELK_TRY_ASSIGN(std::optional<RestoreIntent> reread, RestoreIntent::load(m_directory, m_keys));
        if (!reread || reread->phase != RestoreIntent::Phase::rollingBack)
            return inconsistent("the rollback phase did not stick");
        return rollBack(copy, current);
    }
    case RestoreIntent::Phase::rollingBack:
        return rollBack(intent, current);
    }
    return inconsistent("unknown phase");
}

Result<RestoreResolution> RestoreJournal::complete(const RestoreIntent& intent) const
{
    // Finishing would remove the journal, the record of where the old drawer went, so it must not
    // happen while no drawer stands in place.
    if (!FileTree::existsNoFollow(m_directory))
        return inconsistent("the restored drawer is missing");
    RestoreResolution resolution;
    resolution.completed = true;
    resolution.report = intent.report();
    if (intent.validateUpgradeOnOpen.value_or(false)) {
        // The old drawer is released only once the restored one has opened
        // and upgraded; the journal stays until then.
        resolution.cleanupPending = true;
        return resolution;
    }
    // A failed clean-up does not fail the opening. If the retention record cannot be written, for
    // example, finish() returns before removing the journal, and the next resolve() tries again.
    resolution.cleanupPending = !finish(intent).ok();
    return resolution;
}

// Each step looks at what is there before acting, so the rollback can be run again after a stop at
// any point. If it stopped after the old drawer was moved back, `replaced` is gone, the drawer is
// in place, and the second run passes the folder step without a move.
Result<RestoreResolution> RestoreJournal::rollBack(const RestoreIntent& intent,
                                                   const std::optional<std::string>& current) const
{
    const fs::path folder = parent();
    const fs::path replaced = folder / intent.replacedName;

    // 1. The key. Only a failed upgrade rolls back after the restored key was
    // stored; a pending journal found the old key still in place.
    if (intent.failedUpgradeName && intent.previousKey) {
        if (!current)
            return inconsistent("no root key to roll back");
        // True when an earlier run stored the old key and then stopped; storing it again is not
        // needed.
        if (*current == *intent.previousKey) {
            // already back
        } else if (*current == intent.restoredKey) {
            // The set-aside key is compared with the journal before store(), so a wrong key under
            // this suffix does not become the root key. The restored key is not lost by this:
            // rollbackSchemaOpening() set it aside before the journal named a failed upgrade.
            PELK_TRY_ASSIGN(std::optional<SecretBytes> aside, m_keys.setAsideKey(intent.suffix));
            if (!aside)
                return inconsistent("the set-aside key is missing");
            PELK_TRY_ASSIGN(const std::string asideFingerprint, RestoreIntent::fingerprint(*aside));
            if (asideFingerprint != *intent.previousKey)
                return inconsistent("the set-aside key is not the replaced drawer's");
            PELK_TRY(m_keys.store(*aside));
            PELK_TRY(checkpoint("rollback.restoredKey"));
        } else {
            return inconsistent("the keychain holds an unknown key");
        }
    }

    // 2. The folders.
    auto clearDrawer = [&]() -> Status {
        // Must run only when the folder in place cannot be the old drawer, that is when `replaced`
        // exists or there was no original; both callers below test this first. A failed upgrade is
        // moved aside and kept, any other restored folder is deleted.
        if (intent.failedUpgradeName)
            return FileMove::withoutReplacing(m_directory, folder / *intent.failedUpgradeName);
        return FileTree::removeTree(m_directory);
    };
    // The set-aside folder's existence shows that the old drawer was moved away, so whatever
    // stands in its place came from the restore. Nothing may stand there if the restore or an
    // earlier rollback stopped between two moves.
    if (FileTree::existsNoFollow(replaced)) {
        if (FileTree::existsNoFollow(m_directory)) {
            PELK_TRY(clearDrawer());
            PELK_TRY(syncParent());
            PELK_TRY(checkpoint("rollback.removedNew"));
        }
        PELK_TRY(FileMove::withoutReplacing(replaced, m_directory));
        PELK_TRY(syncParent());
        PELK_TRY(checkpoint("rollback.restoredOld"));
    } else if (intent.hadOriginal) {
        // Nothing was moved aside yet: the drawer in place is the old one.
        if (!FileTree::existsNoFollow(m_directory))
            return inconsistent("both drawers are missing");
    } else if (FileTree::existsNoFollow(m_directory)) {
        // There was no drawer before the restore, so undoing it leaves none.
        PELK_TRY(clearDrawer());
        PELK_TRY(syncParent());
    }

    // 3. The set-aside copy of the old key goes only once the old key is the
    // root key again.
    std::optional<std::string> now = current;
    // Step 1 can change the root key only after a failed upgrade; otherwise the value read at the
    // start still holds.
    if (intent.failedUpgradeName) {
        PELK_TRY_ASSIGN(now, currentFingerprint());
    }
    // If the old key is not confirmed as the root key, its copy stays in the keychain and the
    // rollback still goes on.
    if (intent.previousKey && now && *now == *intent.previousKey)
        PELK_TRY(m_keys.discardSetAsideRootKey(intent.suffix));

    // 4. The journal.
    PELK_TRY(removeIntent(intent));

    RestoreResolution resolution;
    resolution.completed = false;
    resolution.cleanupPending = false;
    resolution.report = intent.report();
    return resolution;
}

// MARK: - Finishing

Status RestoreJournal::finish(const RestoreIntent& intent) const
{
    // The record is what lets a sweep delete the old drawer later, so it is written only for a
    // drawer that was open before. Without an original there is no folder to record, and without a
    // previous key no fingerprint for it.
    if (intent.replacedWasOpen && intent.hadOriginal && intent.previousKey) {
        PELK_TRY(checkpoint("cleanup.beforeReceipt"));
        // Comes before the journal's removal because the suffix and both fingerprints are taken
        // from the journal. A stop between the two steps makes the next finish() call record()
        // again for the same drawer.
        PELK_TRY(VaultRetention::record(m_directory, parent() / intent.replacedName, intent.suffix, m_keys,
                                        *intent.previousKey, intent.restoredKey, m_clock->now()));
        PELK_TRY(checkpoint("step8"));
    }
    return removeIntent(intent);
}

Status RestoreJournal::removeIntent(const std::optional<RestoreIntent>& intent) const
{
    PELK_TRY(checkpoint("cleanup.beforeDelete"));
    PELK_TRY_ASSIGN(const fs::path path, intentURL());
    auto removal = [&]() -> Status {
        // A journal that is already gone counts as removed, so a repeated clean-up still reaches
        // the flush of the parent folder.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return posixError("unlink", path.string());
        PELK_TRY(checkpoint("cleanup.removed"));
        PELK_TRY(syncParent());
        return checkpoint("step9");
    };
    Status removed = removal();
    // If unlink itself failed, the file is still there and needs no rewrite. If the flush or a
    // hook failed after it, the journal is written back. The result of that write is dropped,
    // since the caller needs the first error, which is returned even if the rewrite worked.
    if (!removed) {
        // The journal on disk never disappears because of a reported failure.
        if (intent && !FileTree::existsNoFollow(path))
            (void)writeIntent(*intent);
        return removed;
    }
    return success();
}

// MARK: - Upgrade after a restore

bool RestoreJournal::awaitsSchemaOpening() const
{
    // A journal that cannot be loaded answers false; resolve() is the call that reports it as an
    // error. The phase plays no part here, unlike in the two methods that follow.
    Result<std::optional<RestoreIntent>> loaded = RestoreIntent::load(m_directory, m_keys);
    return loaded && loaded->has_value() && (*loaded)->validateUpgradeOnOpen.value_or(false);
}

std::optional<RestoreResolution> RestoreJournal::confirmSchemaOpening() const
{
    Result<std::optional<RestoreIntent>> loaded = RestoreIntent::load(m_directory, m_keys);
    if (!loaded || !loaded->has_value())
        return std::nullopt;
    const RestoreIntent& intent = **loaded;
    // A pending phase is accepted as well as a committed one: complete() leaves the phase as it is
    // when it defers the clean-up, so the journal of a restore past its key swap can still say
    // pending.
    if (!intent.validateUpgradeOnOpen.value_or(false) || intent.phase == RestoreIntent::Phase::rollingBack)
        return std::nullopt;
    RestoreResolution resolution;
    resolution.completed = true;
    resolution.cleanupPending = !finish(intent).ok();
    resolution.report = intent.report();
    return resolution;
}

// The order carries the guarantee: connections are closed, the current key is matched to the
// journal, that key is set aside, the journal is turned to rollingBack, and only then does
// resolve() move keys and folders. A failure before the journal is written leaves it waiting as
// before.
Result<ReportedError> RestoreJournal::rollbackSchemaOpening(const Error& error,
                                                            std::optional<RestoreResolution>& resolution) const
{
    PELK_TRY_ASSIGN(std::optional<RestoreIntent> loaded, RestoreIntent::load(m_directory, m_keys));
    // No restore is waiting on this opening, so the caller's error goes back unchanged and
    // `resolution` is not touched.
    if (!loaded || !loaded->validateUpgradeOnOpen.value_or(false) || loaded->phase == RestoreIntent::Phase::rollingBack)
        return ReportedError(ReportedError::Tag{}, error);
    RestoreIntent intent = std::move(*loaded);

    // Act only when nobody is connected at this instant.
    std::shared_ptr<SourceConnections> connections = m_connections.forFolder(m_directory);
    if (!connections->closeAndDrain(0))
        return VaultError::restoreInProgress();
    // Runs on every return below, failures included, so the folder does not stay closed to
    // connections.
    const ScopeExit reopen([&] { connections->reopen(); });

    PELK_TRY_ASSIGN(std::optional<SecretBytes> key, m_keys.rootKey());
    if (!key)
        return VaultError::restoreInterrupted(unknownAside());
    PELK_TRY_ASSIGN(const std::string keyFingerprint, RestoreIntent::fingerprint(*key));
    // With another key in the keychain the journal no longer describes the state found here, so
    // this stops before anything is changed.
    if (keyFingerprint != intent.restoredKey)
        return VaultError::restoreInterrupted(unknownAside());

    // The restored key is kept, under the failed drawer's own suffix.
    const std::string name = std::string(RestoreIntent::failedUpgradePrefix) + Uuid::random().upper();
    // Must come before the journal write. Once the journal says rollingBack, the old key may be
    // stored over this one, and the failed drawer would be kept without its key.
    PELK_TRY(m_keys.setAsideRootKey(*key, name));
    // The same name serves as keychain suffix and, after the drawer name, as folder name: "Cards"
    // gives "Cards-upgrade-failed-" plus the UUID, the form load() checks.
    intent.failedUpgradeName = drawerName() + "-" + name;
    intent.phase = RestoreIntent::Phase::rollingBack;
    PELK_TRY(writeIntent(intent));

    // resolve() reads the journal just written and takes the rollingBack case. If that fails, its
    // restoreInterrupted error is returned in place of the upgrade error.
    PELK_TRY_ASSIGN(resolution, resolve());
    return ReportedError(ReportedError::Tag{},
                         rebuiltUpgradeError(error, parent() / *intent.failedUpgradeName, intent.hadOriginal));
}

// MARK: - Legacy aside

Status RestoreJournal::restoreLegacyAside(const fs::path& aside) const
{
    const std::string asideName = fs::path(SourceConnections::standardizedPath(aside)).filename().string();
    const std::string head = drawerName() + std::string(VaultRetention::setAsideMarker);
    // Both sides are standardised, so two spellings of one folder compare equal.
    const bool sameParent = fs::path(SourceConnections::standardizedPath(aside)).parent_path()
                            == fs::path(SourceConnections::standardizedPath(m_directory)).parent_path();
    // For a drawer "Cards", a sibling called "Cards" plus the marker and any ending is accepted; a
    // name of another drawer, or one shorter than that head, is refused. A drawer already in place
    // is never displaced.
    if (FileTree::existsNoFollow(m_directory) || !sameParent || asideName.compare(0, head.size(), head) != 0)
        return VaultError::restoreInterrupted(aside);
    // Moves the folder only; neither the keychain nor a journal is touched. The move refuses an
    // existing target by itself, which covers a folder that appears after the test above.
    PELK_TRY(FileMove::withoutReplacing(aside, m_directory));
    return syncParent();
}

} // namespace pelk
