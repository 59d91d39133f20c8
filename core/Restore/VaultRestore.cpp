/*
 * Builds a drawer in a temporary folder beside the live one, from an archive or empty, and later
 * swaps it in. Both ways of staging end in a StagedRestore, which owns the folder from then on.
 * Committing drains the live drawer's connections, claims the staging, checks and flushes it,
 * records the intent in the journal and only then renames folders and stores the new key. A
 * failure before the swap leaves the staging usable for another attempt; a later one leaves the
 * journal for the next opening. The swapping flag carries that turning point back to the caller.
 */
#include "core/Restore/VaultRestore.h"

#include "core/Archive/VaultArchive.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Database/SourceConnections.h"
#include "core/Model/PortableError.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/ScopeExit.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/TransferSpace.h"
#include "core/Vault/RestoreJournal.h"
#include "core/Vault/Vault.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultRetention.h"
#include "core/Vault/VaultSchema.h"
#include "core/Vault/VaultTemporary.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace fs = std::filesystem;

namespace {

// Closes a queue whose failure to close changes nothing for the caller.
void closeQuietly(const std::shared_ptr<DatabaseQueue>& queue)
{
    // A step can fail before it has opened its queue, so null is accepted.
    if (queue)
        (void)queue->close();
}

using StagedResult = Result<std::shared_ptr<StagedRestore>>;

// Runs `stage` in a new restore temporary folder beside the drawer (the
// temporary is the step's to keep on success). On failure the queue the step
// opened is closed and the folder removed with its record.
StagedResult
stageInTemporary(const fs::path& vault, const fs::path& parent,
                 const std::function<StagedResult(VaultTemporary&, std::shared_ptr<DatabaseQueue>&)>& stage)
{
    PELK_TRY_ASSIGN(VaultTemporary temporary, VaultTemporary::create(vault, parent, VaultTemporary::restorePrefix));
    // Copied up front, because the step may move the temporary into its result.
    const fs::path staging = temporary.directory();
    std::shared_ptr<DatabaseQueue> queue;
    StagedResult staged = stage(temporary, queue);
    if (!staged) {
        // The connection goes before the files it has open, and the record after the folder, so
        // that a removal cut short still has its record.
        closeQuietly(queue);
        (void)FileTree::removeTree(staging);
        temporary.discard();
    }
    return staged;
}

// Flushes one entry of a staged drawer: a folder once all it holds is
// flushed, a regular file, and nothing else.
Status syncEntry(const FileTree::Entry& entry)
{
    if (S_ISDIR(entry.status.st_mode))
        return DurableFile::synchronize(entry.fd, entry.path);
    if (!S_ISREG(entry.status.st_mode)) {
        // A link could lead the swapped-in drawer out of its folder; a pipe
        // or device has no place in a drawer at all.
        return FileError(FileError::Code::fileReadCorruptFile, entry.path.string());
    }
    // The entry's type was read earlier, so the open protects itself: O_NOFOLLOW fails on a link
    // that has taken the name since, and O_NONBLOCK keeps a pipe from stalling the call.
    const FileIO::Descriptor fd(
        ::openat(entry.directoryFd, entry.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return posixError("openat", entry.path.string());
    return DurableFile::synchronize(fd.get());
}

} // namespace

// MARK: - Staging

Result<std::shared_ptr<StagedRestore>>
VaultRestore::prepareRestore(const fs::path& archive, std::string_view password, const std::set<Uuid>& avoiding,
                             const std::function<bool()>& isCancelled,
                             const std::function<void(std::int64_t, std::int64_t)>& progress)
{
    // Calling an empty std::function throws, so a missing callback becomes one that never cancels.
    const std::function<bool()> cancelled = isCancelled ? isCancelled : [] { return false; };

    PELK_TRY_ASSIGN(VaultArchive::Manifest manifest, VaultArchive::inspect(archive));
    // A portable archive never reaches the staging below: the importer, if one is set, returns the
    // staged drawer itself.
    if (manifest.isPortable()) {
        if (!m_importPortable)
            return PortableError::invalid("use the portable importer");
        return m_importPortable(m_vault, archive, password, avoiding, cancelled,
                                progress ? progress : Progress([](std::int64_t, std::int64_t) {}));
    }

    const fs::path parent = m_vault.restoreJournal().parent();
    const auto stage = [&](VaultTemporary& temporary, std::shared_ptr<DatabaseQueue>& queue) -> StagedResult {
        const fs::path staging = temporary.directory();
        std::error_code sizeError;
        const std::uintmax_t archiveSize = fs::file_size(archive, sizeError);
        // An archive whose size cannot be read counts as 0 and asks for the 4096 spare bytes
        // alone; one of 1,000,000 bytes asks for 1,004,096.
        const std::int64_t bytes = sizeError ? 0 : static_cast<std::int64_t>(archiveSize);
        PELK_TRY(TransferSpace::require(bytes + 4096, staging));

        PELK_TRY_ASSIGN(VaultArchive::Restored restored,
                        VaultArchive::read(archive, password, staging, VaultArchive::createDirectories, cancelled));
        // Catches a cancel that arrives after the archive's last read, before any work on the
        // database.
        if (cancelled())
            return BackupError::cancelled();
        const fs::path database = staging / Vault::databaseName;
        // Tested before the open, so that a missing database is reported as a damaged archive and
        // not as whatever the open makes of the missing file.
        if (!FileTree::existsNoFollow(database))
            return VaultArchiveError::damaged("there is no database in it");

        // Assigned to the helper's variable and not to a local one, so that stageInTemporary can
        // close the queue if a later check fails.
        PELK_TRY_ASSIGN(queue, Vault::openDatabase(database, restored.rootKey));
        PELK_TRY(VaultSchema::checkCompatibility(*queue, false, m_vault.schema().currentVersion));
        // Cards with a deletedAt are left out: ten rows of which three have one count as 7.
        PELK_TRY_ASSIGN(std::optional<std::int64_t> count, queue->read([](Database& db) {
            return db.scalarInt64("SELECT count(*) FROM card WHERE deletedAt IS NULL");
        }));
        // Closed before the result is built, since its constructor measures the folder. Nothing
        // was written through this queue here, so a failing close is ignored.
        closeQuietly(queue);
        queue.reset();

        // Moving the temporary in hands the folder over: from here the StagedRestore removes it if
        // nobody commits it.
        return std::make_shared<StagedRestore>(count.value_or(0), manifest.created(), staging,
                                               std::move(restored.rootKey), std::move(temporary));
    };
    return stageInTemporary(m_vault.directory(), parent, stage);
}

Result<std::shared_ptr<StagedRestore>> VaultRestore::prepareEmpty()
{
    const fs::path parent = m_vault.restoreJournal().parent();
    const auto stage = [&](VaultTemporary& temporary, std::shared_ptr<DatabaseQueue>& queue) -> StagedResult {
        const fs::path staging = temporary.directory();
        std::error_code error;
        fs::create_directories(staging, error);
        if (error)
            return posixError(error.value(), "mkdir", staging.string());
        // Set the mode outright: a folder that already existed keeps its own
        // mode through a create call, and the swapped-in drawer would inherit
        // it.
        if (::chmod(staging.c_str(), 0700) != 0)
            return posixError("chmod", staging.string());

        // The key exists only in memory until a commit stores it; a staging that is discarded
        // takes its key along.
        PELK_TRY_ASSIGN(SecretBytes key, Crypto::randomKey());
        PELK_TRY_ASSIGN(queue, Vault::openDatabase(staging / Vault::databaseName, key));
        PELK_TRY(m_vault.schema().validate());
        PELK_TRY(m_vault.schema().migrator.migrate(*queue));
        // This database has just been written, so unlike in prepareRestore a failing close fails
        // the staging.
        PELK_TRY(queue->close());
        queue.reset();

        return std::make_shared<StagedRestore>(0, m_vault.clock().now(), staging, std::move(key), std::move(temporary));
    };
    return stageInTemporary(m_vault.directory(), parent, stage);
}

Status VaultRestore::syncStaged(const fs::path& directory)
{
    Result<FileIO::Descriptor> folder = FileTree::openDirectory(directory);
    if (!folder) {
        const int code = posixCode(folder.error());
        // The staging folder itself is a link or no folder at all, which gets the same error as a
        // foreign entry inside it.
        if (code == ELOOP || code == ENOTDIR)
            return FileError(FileError::Code::fileReadCorruptFile, directory.string());
        return std::move(folder).error();
    }
    PELK_TRY(FileTree::walk(folder->get(), directory, syncEntry));
    // The top folder comes last, once the entries it lists have been flushed.
    return DurableFile::synchronize(folder->get(), directory);
}

// MARK: - Commit

Result<RestoreReport> VaultRestore::commit(const std::shared_ptr<StagedRestore>& staged, bool replacedWasOpen,
                                           double drainTimeout, const PrepareStaged& prepare)
{
    if (m_vault.isOpen())
        return VaultError::openDuringRestore();
    // Only an early answer: the state can change while the drain waits, so beginCommit below has
    // the final say.
    if (!staged || staged->state() != StagedRestore::State::live)
        return VaultError::restoreAlreadyUsed();

    // From the drain on, no connection, job or opening reaches the drawer
    // until the commit returns.
    std::shared_ptr<SourceConnections> connections = m_vault.connections().forFolder(m_vault.directory());
    if (!connections->closeAndDrain(drainTimeout))
        return VaultError::restorePostponed(connections->count());
    // Runs on each way out from here on, and after settle, so the drawer stays closed until the
    // staging's fate is decided.
    const ScopeExit reopen([&] { connections->reopen(); });

    // Of two commits that share one staging, only one gets true here.
    if (!staged->beginCommit())
        return VaultError::restoreAlreadyUsed();
    bool swapping = false;
    Result<RestoreReport> report = commitDrained(*staged, replacedWasOpen, prepare, swapping);
    // A failed flush leaves swapping false and the staging live again, so it can be retried. A
    // failed second rename leaves it true and the staging spent, because its folder now belongs to
    // the journal's account of the swap.
    staged->settle(report.ok() || swapping);
    return report;
}

Result<RestoreReport> VaultRestore::commitDrained(StagedRestore& staged, bool replacedWasOpen,
                                                  const PrepareStaged& prepare, bool& swapping)
{
    const RestoreJournal journal = m_vault.restoreJournal();
    const fs::path parent = journal.parent();
    const std::string name = journal.drawerName();

    // Both renames have to stay within one parent folder, as that is the only one flushed after
    // them.
    if (fs::path(SourceConnections::standardizedPath(staged.directory())).parent_path()
        != fs::path(SourceConnections::standardizedPath(m_vault.directory())).parent_path())
        return FileError(FileError::Code::fileWriteInvalidFileName);
    PELK_TRY_ASSIGN(const fs::path intentURL, journal.intentURL());
    // An intent already there belongs to an unfinished restore, and writing a new one would
    // destroy the record needed to resolve it.
    if (FileTree::existsNoFollow(intentURL))
        return VaultError::restoreInterrupted(journal.unknownAside());

    // A suffix that names neither a folder nor a key already there: two
    // restores within one second take the next second.
    Date date = m_vault.clock().now();
    std::string suffix = std::string(VaultRetention::replacedSuffixPrefix) + Vault::stamp(date);
    for (;;) {
        // The suffix names both the folder set aside and the key copy, so either one being taken
        // rules it out.
        PELK_TRY_ASSIGN(std::optional<SecretBytes> taken, m_vault.keys().setAsideKey(suffix));
        if (!FileTree::existsNoFollow(parent / (name + "-" + suffix)) && !taken)
            break;
        date = date.addingSeconds(1);
        suffix = std::string(VaultRetention::replacedSuffixPrefix) + Vault::stamp(date);
    }

    const bool hadOriginal = FileTree::existsNoFollow(m_vault.directory());
    std::optional<SecretBytes> previous;
    // The key may be absent on both paths; then no copy is set aside and the intent carries no
    // previous fingerprint.
    if (hadOriginal && replacedWasOpen) {
        PELK_TRY_ASSIGN(previous, m_vault.keys().rootKey());
    } else {
        PELK_TRY_ASSIGN(previous, journal.readRootKey());
    }

    // The staged drawer must open with its key and suit this build.
    bool upgrade = false;
    {
        std::shared_ptr<DatabaseQueue> queue;
        auto check = [&]() -> Status {
            PELK_TRY_ASSIGN(queue, Vault::openDatabase(staged.directory() / Vault::databaseName, staged.rootKey()));
            PELK_TRY(m_vault.schema().validate());
            PELK_TRY(VaultSchema::checkCompatibility(*queue, false, m_vault.schema().currentVersion));
            const std::vector<std::string> planned = m_vault.schema().migrator.identifiers();
            PELK_TRY_ASSIGN(std::set<std::string> applied,
                            queue->read([](Database& db) { return DatabaseMigrator::appliedIdentifiers(db); }));
            // One planned migration that is not applied is enough: with a, b and c planned and a
            // and b applied, upgrade becomes true.
            for (const std::string& id : planned)
                upgrade = upgrade || applied.count(id) == 0;
            // The caller's changes to the staged database happen here so that the flush further
            // down covers them.
            if (prepare)
                PELK_TRY(prepare(*queue));
            return queue->close();
        };
        Status checked = check();
        if (!checked) {
            // A check that failed midway leaves the queue open; it must not hold the staged files
            // once the staging is live again.
            closeQuietly(queue);
            return std::move(checked).error();
        }
    }

    // Records the names of both places and fingerprints in place of the keys, so that the journal
    // itself holds no key.
    RestoreIntent intent;
    intent.phase = RestoreIntent::Phase::pending;
    intent.vault = SourceConnections::standardizedPath(m_vault.directory());
    intent.account = m_vault.keys().account();
    intent.replacedName = name + "-" + suffix;
    intent.suffix = suffix;
    if (previous) {
        PELK_TRY_ASSIGN(intent.previousKey, RestoreIntent::fingerprint(*previous));
    }
    PELK_TRY_ASSIGN(intent.restoredKey, RestoreIntent::fingerprint(staged.rootKey()));
    intent.replacedWasOpen = replacedWasOpen;
    intent.hadOriginal = hadOriginal;
    intent.created = staged.created();
    intent.cardCount = staged.cardCount();
    if (upgrade)
        intent.validateUpgradeOnOpen = true;

    // The staged drawer has to be complete on disk before the journal can point to it, or a power
    // cut could leave an intent that leads to a half-written drawer.
    PELK_TRY(syncStaged(staged.directory()));

    // Journal and key copy. Until the old drawer moves, a failure undoes
    // these two and leaves everything as it was.
    PELK_TRY(journal.checkpoint("step1"));
    auto prepareSwap = [&]() -> Status {
        // The intent goes first because it names the suffix: a stop between the two steps then
        // leaves no key copy that nothing refers to.
        PELK_TRY(journal.writeIntent(intent));
        PELK_TRY(journal.checkpoint("step2"));
        if (previous)
            PELK_TRY(m_vault.keys().setAsideRootKey(*previous, suffix));
        return journal.checkpoint("step3");
    };
    Status prepared = prepareSwap();
    if (!prepared) {
        // A simulated crash has to leave behind what a real one would, so nothing is undone for
        // it.
        if (!prepared.error().is<RestoreSimulationCrash>()) {
            // Undone in reverse order, the key copy before the intent that names it.
            if (previous)
                (void)m_vault.keys().discardSetAsideRootKey(suffix);
            // Writing the intent may itself have failed, in which case there may be nothing to
            // remove.
            if (FileTree::existsNoFollow(intentURL))
                (void)journal.removeIntent(std::nullopt);
        }
        return std::move(prepared).error();
    }

    // The swap. From here a failure undoes nothing: the journal stays and
    // the next opening finishes or rolls back.
    swapping = true;
    PELK_TRY(journal.checkpoint("step4.before"));
    if (hadOriginal) {
        // The old drawer has to leave first, since the second rename needs its name free and does
        // not replace.
        PELK_TRY(FileMove::withoutReplacing(m_vault.directory(), parent / intent.replacedName));
        PELK_TRY(journal.checkpoint("step4.renamed"));
        // A rename survives a power cut only once its parent folder is flushed. Doing so between
        // the renames keeps their order on disk the same as in the journal's steps.
        PELK_TRY(DurableFile::synchronizeDirectory(parent));
    }
    PELK_TRY(journal.checkpoint("step4"));

    PELK_TRY(journal.checkpoint("step5.before"));
    PELK_TRY(FileMove::withoutReplacing(staged.directory(), m_vault.directory()));
    PELK_TRY(journal.checkpoint("step5.renamed"));
    PELK_TRY(DurableFile::synchronizeDirectory(parent));
    PELK_TRY(journal.checkpoint("step5"));

    PELK_TRY(journal.checkpoint("step6.before"));
    // Stored only after the folder is in place. Until then the key store may still hold the old
    // drawer's key, and the fingerprints in the intent tell the two apart.
    PELK_TRY(m_vault.keys().store(staged.rootKey()));
    PELK_TRY(journal.checkpoint("step6"));

    // Written only after both renames are flushed and the key is stored, so a committed intent
    // means that all of this is done.
    intent.phase = RestoreIntent::Phase::committed;
    PELK_TRY(journal.checkpoint("step7.before"));
    PELK_TRY(journal.writeIntent(intent));
    PELK_TRY(journal.checkpoint("step7"));

    RestoreReport report = intent.report();
    // The new drawer is already in use at this point, so a finish that fails counts as pending
    // cleanup and not as a failed restore. With an upgrade the journal stays on purpose, carrying
    // validateUpgradeOnOpen.
    if (upgrade)
        report.cleanupPending = true; // the old drawer waits until the upgrade has opened
    else if (!journal.finish(intent))
        report.cleanupPending = true;
    return report;
}

} // namespace pelk
