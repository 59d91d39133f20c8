/*
 * Replaces a drawer folder by another one that was built completely beside it. prepareRestore()
 * and prepareEmpty() fill a temporary folder and return it with its key as a StagedRestore;
 * commit() shuts out connections to the drawer and lets commitDrained() check the staged drawer,
 * write a journal and swap the folders by moving them. A failure before the first move is undone
 * on the spot, while after it the journal stays for the next opening to act on. cleanupTask()
 * packs the later sweeps into a function that no longer needs the Vault.
 */
#include "core/Vault/Vault.h"

#include "core/Archive/VaultArchive.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Portable/PortableError.h"
#include "core/Portable/TransferSpace.h"
#include "core/Vault/DatabaseQueue.h"
#include "core/Vault/RestoreJournal.h"
#include "core/Vault/SourceConnections.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultSchema.h"
#include "core/Vault/VaultTemporary.h"
#include "core/Vault/VaultRetention.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace fs = std::filesystem;

namespace {

constexpr const char* databaseName = "vault.sqlite";

// Closes a queue whose failure to close changes nothing for the caller.
void closeQuietly(const std::shared_ptr<DatabaseQueue>& queue)
{
    if (queue)
        (void)queue->close();
}

// Reopens a drawer folder's admissions on every way out of a commit.
struct ReopenAdmissions {
    // Holds a reference only, so the connections object has to outlive the guard.
    SourceConnections& connections;
    ~ReopenAdmissions() { connections.reopen(); }
};

using StagedResult = Result<std::shared_ptr<StagedRestore>>;

// Runs `stage` in a new restore temporary folder beside the drawer (the
// temporary is the step's to keep on success). On failure the queue the step
// opened is closed and the folder removed with its record.
StagedResult stageInTemporary(
    const fs::path& vault, const fs::path& parent,
    const std::function<StagedResult(VaultTemporary&, std::shared_ptr<DatabaseQueue>&)>& stage)
{
    PELK_TRY_ASSIGN(VaultTemporary temporary, VaultTemporary::create(vault, parent, VaultTemporary::restorePrefix));
    // Copied before the step runs, because a successful step moves the temporary into its result.
    const fs::path staging = temporary.directory();
    // Owned here and passed by reference, so that a step can return early from anywhere and its
    // open queue can still be closed below.
    std::shared_ptr<DatabaseQueue> queue;
    StagedResult staged = stage(temporary, queue);
    if (!staged) {
        // The database is closed before its folder is removed.
        closeQuietly(queue);
        (void)FileTree::removeTree(staging);
        temporary.discard();
    }
    return staged;
}

// Flushes the contents first and the directory last, going down recursively. Entries are looked up
// relative to dirFd, which stays the caller's to close; descriptors opened in here are closed in
// here.
Status syncTree(int dirFd, const fs::path& shown)
{
    PELK_TRY_ASSIGN(const std::vector<std::string> names, FileTree::listNames(dirFd, shown));
    for (const std::string& name : names) {
        const fs::path child = shown / name;
        struct stat info {};
        // Without following links, a link is reported as itself and ends in the refusing branch
        // below instead of passing as the file it points to.
        if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return posixError("fstatat", child.string());
        if (S_ISDIR(info.st_mode)) {
            const int childFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0)
                return posixError("openat", child.string());
            // The result is kept until childFd is closed; an early return here would leak one
            // descriptor per level.
            Status inner = syncTree(childFd, child);
            ::close(childFd);
            PELK_TRY(inner);
        } else if (S_ISREG(info.st_mode)) {
            // O_NONBLOCK keeps the open from hanging should the name have become a pipe since
            // fstatat looked at it.
            const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return posixError("openat", child.string());
            Status flushed = DurableFile::synchronize(fd);
            ::close(fd);
            PELK_TRY(flushed);
        } else {
            // A link could lead the swapped-in drawer out of its folder; a
            // pipe or device has no place in a drawer at all.
            return FileError(FileError::Code::fileReadCorruptFile, child.string());
        }
    }
    // Makes the names in this directory durable as well; flushing a file does not by itself secure
    // its directory entry.
    return DurableFile::synchronizeDirectory(shown);
}

} // namespace

// MARK: - Staging

Result<std::shared_ptr<StagedRestore>> Vault::prepareRestore(const fs::path& archive, std::string_view password,
                                                             const std::set<Uuid>& avoiding,
                                                             const std::function<bool()>& isCancelled,
                                                             const std::function<void(std::int64_t, std::int64_t)>& progress)
{
    (void)avoiding;
    (void)progress;
    // Calling an empty std::function throws, so a missing test is replaced by one that never
    // cancels.
    const std::function<bool()> cancelled = isCancelled ? isCancelled : [] { return false; };

    PELK_TRY_ASSIGN(VaultArchive::Manifest manifest, VaultArchive::inspect(archive));
    if (manifest.isPortable()) {
        // Portable documents are staged by the portable importer, which this
        // build does not have yet.
        return PortableError::invalid("use the portable importer");
    }

    // The staged folder has to sit beside the drawer: commitDrained() refuses one with a different
    // parent.
    const fs::path parent = RestoreJournal(m_directory, m_keys).parent();
    const auto stage = [&](VaultTemporary& temporary, std::shared_ptr<DatabaseQueue>& queue) -> StagedResult {
        const fs::path staging = temporary.directory();
        std::error_code sizeError;
        const std::uintmax_t archiveSize = fs::file_size(archive, sizeError);
        // If the size cannot be read it counts as 0 and only the 4096 extra bytes are asked for;
        // an archive of 1000000 bytes asks for 1004096.
        const std::int64_t bytes = sizeError ? 0 : static_cast<std::int64_t>(archiveSize);
        PELK_TRY(TransferSpace::require(bytes + 4096, staging));

        PELK_TRY_ASSIGN(VaultArchive::Restored restored,
                        VaultArchive::read(archive, password, staging, VaultArchive::createDirectories, cancelled));
        // Asked once more after the read, so a late cancellation does not go on to open the
        // database.
        if (cancelled())
            return BackupError::cancelled();
        const fs::path database = staging / databaseName;
        if (!RestoreJournal::exists(database))
            return VaultArchiveError::damaged("there is no database in it");

        PELK_TRY_ASSIGN(queue, openDatabase(database, restored.rootKey));
        PELK_TRY(VaultSchema::checkCompatibility(*queue, false, m_schema.currentVersion));
        // Cards in the trash are left out, so the count can be lower than the number of rows in
        // the archive.
        PELK_TRY_ASSIGN(std::optional<std::int64_t> count, queue->read([](Database& db) {
            return db.scalarInt64("SELECT count(*) FROM card WHERE deletedAt IS NULL");
        }));
        // Closed before the folder is handed on, since commit() will move it.
        closeQuietly(queue);
        queue.reset();

        return std::make_shared<StagedRestore>(count.value_or(0), manifest.created(), staging,
                                               std::move(restored.rootKey), std::move(temporary));
    };
    return stageInTemporary(m_directory, parent, stage);
}

Result<std::shared_ptr<StagedRestore>> Vault::prepareEmpty()
{
    const fs::path parent = RestoreJournal(m_directory, m_keys).parent();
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

        // An empty drawer gets a key of its own, which travels in the StagedRestore until commit()
        // stores it.
        PELK_TRY_ASSIGN(SecretBytes key, Crypto::randomKey());
        PELK_TRY_ASSIGN(queue, openDatabase(staging / databaseName, key));
        PELK_TRY(m_schema.validate());
        PELK_TRY(m_schema.migrator.migrate(*queue));
        // A failed close is an error here, unlike in prepareRestore(), because the whole schema
        // has just been written through this queue.
        PELK_TRY(queue->close());
        queue.reset();

        return std::make_shared<StagedRestore>(0, m_clock->now(), staging, std::move(key), std::move(temporary));
    };
    return stageInTemporary(m_directory, parent, stage);
}

Status Vault::syncStaged(const fs::path& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // O_NOFOLLOW and O_DIRECTORY give these errors for a link or a plain file, which means
        // that the staged drawer is not a real folder; other errors are passed on as they are.
        if (errno == ELOOP || errno == ENOTDIR)
            return FileError(FileError::Code::fileReadCorruptFile, directory.string());
        return posixError("open", directory.string());
    }
    Status synced = syncTree(fd, directory);
    ::close(fd);
    return synced;
}

// MARK: - Commit

Result<RestoreReport> Vault::commit(const std::shared_ptr<StagedRestore>& staged, bool replacedWasOpen,
                                    double drainTimeout, const PrepareStaged& prepare)
{
    if (m_root)
        return VaultError::openDuringRestore();
    // Checked before the drain, so that a null or used restore is refused without disturbing open
    // connections.
    if (!staged || staged->state() != StagedRestore::State::live)
        return VaultError::restoreAlreadyUsed();

    // From the drain on, no connection, job or opening reaches the drawer
    // until the commit returns.
    std::shared_ptr<SourceConnections> connections = SourceConnections::forFolder(m_directory);
    if (!connections->closeAndDrain(drainTimeout))
        return VaultError::restorePostponed(connections->count());
    // Declared after connections and therefore destroyed first, while the shared pointer still
    // holds the object it reopens.
    ReopenAdmissions reopen{*connections};

    // The state is claimed only now. The drain can take up to its timeout, and another commit may
    // have used the same restore since the check above.
    if (!staged->beginCommit())
        return VaultError::restoreAlreadyUsed();
    bool swapping = false;
    Result<RestoreReport> report = commitDrained(*staged, replacedWasOpen, prepare, swapping);
    // The error alone does not tell whether folders may already have moved, so swapping reports
    // it: false goes to settle only when the commit failed before the swap began.
    staged->settle(report.ok() || swapping);
    return report;
}

// The order is the point of this method: check, flush, write the pending journal, copy the old
// key, move the old folder away, move the new one in, store its key, mark the journal committed.
// The checkpoints between the steps keep to that order, so a step that moves has to take its
// checkpoints along.
Result<RestoreReport> Vault::commitDrained(StagedRestore& staged, bool replacedWasOpen, const PrepareStaged& prepare,
                                           bool& swapping)
{
    const RestoreJournal journal = restoreJournal();
    const fs::path parent = journal.parent();
    const std::string name = journal.drawerName();

    // Both paths are standardized first, so that two spellings of one parent compare equal.
    if (fs::path(SourceConnections::standardizedPath(staged.directory())).parent_path()
        != fs::path(SourceConnections::standardizedPath(m_directory)).parent_path())
        return FileError(FileError::Code::fileWriteInvalidFileName);
    PELK_TRY_ASSIGN(const fs::path intentURL, journal.intentURL());
    // A journal already there belongs to a restore that has not been finished; writing a new one
    // would destroy the record needed to settle it.
    if (RestoreJournal::exists(intentURL))
        return VaultError::restoreInterrupted(journal.unknownAside());

    // A suffix that names neither a folder nor a key already there: two
    // restores within one second take the next second.
    Date date = m_clock->now();
    std::string suffix = "replaced-" + stamp(date);
    for (;;) {
        PELK_TRY_ASSIGN(std::optional<SecretBytes> taken, m_keys.setAsideKey(suffix));
        if (!RestoreJournal::exists(parent / (name + "-" + suffix)) && !taken)
            break;
        date = date.addingSeconds(1);
        suffix = "replaced-" + stamp(date);
    }

    const bool hadOriginal = RestoreJournal::exists(m_directory);
    // Stays empty when there is no earlier key; the fingerprint and the key copy below are then
    // skipped.
    std::optional<SecretBytes> previous;
    if (hadOriginal && replacedWasOpen) {
        PELK_TRY_ASSIGN(previous, m_keys.rootKey());
    } else {
        PELK_TRY_ASSIGN(previous, journal.readRootKey());
    }

    // The staged drawer must open with its key and suit this build.
    bool upgrade = false;
    {
        std::shared_ptr<DatabaseQueue> queue;
        auto check = [&]() -> Status {
            PELK_TRY_ASSIGN(queue, openDatabase(staged.directory() / databaseName, staged.rootKey()));
            PELK_TRY(m_schema.validate());
            PELK_TRY(VaultSchema::checkCompatibility(*queue, false, m_schema.currentVersion));
            const std::vector<std::string> planned = m_schema.migrator.identifiers();
            PELK_TRY_ASSIGN(std::set<std::string> applied,
                            queue->read([](Database& db) { return DatabaseMigrator::appliedIdentifiers(db); }));
            // One planned migration that is not yet applied is enough: with a, b and c planned and
            // a and b applied, upgrade becomes true.
            for (const std::string& id : planned)
                upgrade = upgrade || applied.count(id) == 0;
            // Runs while the staged database is open and before syncStaged(), so whatever it
            // writes there is flushed along with the rest.
            if (prepare)
                PELK_TRY(prepare(*queue));
            return queue->close();
        };
        Status checked = check();
        if (!checked) {
            closeQuietly(queue);
            return std::move(checked).error();
        }
    }

    RestoreIntent intent;
    intent.phase = RestoreIntent::Phase::pending;
    intent.vault = SourceConnections::standardizedPath(m_directory);
    intent.account = m_keys.account();
    intent.replacedName = name + "-" + suffix;
    intent.suffix = suffix;
    // The journal takes fingerprints of the two keys, not the keys themselves.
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

    // The staged drawer has to be on disk before it can replace the old one; otherwise a power cut
    // after the swap could leave a drawer in place with parts of its data lost.
    PELK_TRY(syncStaged(staged.directory()));

    // Journal and key copy. Until the old drawer moves, a failure undoes
    // these two and leaves everything as it was.
    PELK_TRY(journal.checkpoint("step1"));
    auto prepareSwap = [&]() -> Status {
        PELK_TRY(intent.write(m_directory, restoreCheckpoint));
        PELK_TRY(journal.checkpoint("step2"));
        if (previous)
            PELK_TRY(m_keys.setAsideRootKey(*previous, suffix));
        return journal.checkpoint("step3");
    };
    Status prepared = prepareSwap();
    if (!prepared) {
        // A simulated crash has to leave things as a real one would, so the undo is skipped for
        // it.
        if (!prepared.error().is<RestoreSimulationCrash>()) {
            // The suffix was found unused above, so this drops the copy made here and not that of
            // an earlier restore. The journal goes last.
            if (previous)
                (void)m_keys.discardSetAsideRootKey(suffix);
            if (RestoreJournal::exists(intentURL))
                (void)journal.removeIntent(std::nullopt);
        }
        return std::move(prepared).error();
    }

    // The swap. From here a failure undoes nothing: the journal stays and
    // the next opening finishes or rolls back.
    swapping = true;
    PELK_TRY(journal.checkpoint("step4.before"));
    if (hadOriginal) {
        PELK_TRY(RestoreJournal::move(m_directory, parent / intent.replacedName));
        PELK_TRY(journal.checkpoint("step4.renamed"));
        // Makes the first move durable before the second one begins.
        PELK_TRY(DurableFile::synchronizeDirectory(parent));
    }
    PELK_TRY(journal.checkpoint("step4"));

    PELK_TRY(journal.checkpoint("step5.before"));
    PELK_TRY(RestoreJournal::move(staged.directory(), m_directory));
    PELK_TRY(journal.checkpoint("step5.renamed"));
    PELK_TRY(DurableFile::synchronizeDirectory(parent));
    PELK_TRY(journal.checkpoint("step5"));

    PELK_TRY(journal.checkpoint("step6.before"));
    // Until this succeeds the new folder is in place while the stored key is still the old one;
    // the journal, still pending, covers that gap.
    PELK_TRY(m_keys.store(staged.rootKey()));
    PELK_TRY(journal.checkpoint("step6"));

    // Written as committed only when folder and key belong together again.
    intent.phase = RestoreIntent::Phase::committed;
    PELK_TRY(journal.checkpoint("step7.before"));
    PELK_TRY(intent.write(m_directory, restoreCheckpoint));
    PELK_TRY(journal.checkpoint("step7"));

    RestoreReport report = intent.report();
    // finish() is not called while migrations are outstanding. When it is called and fails, the
    // restore still counts as done and only the clean-up is reported as pending.
    if (upgrade)
        report.cleanupPending = true; // the old drawer waits until the upgrade has opened
    else if (!journal.finish(intent))
        report.cleanupPending = true;
    return report;
}

// MARK: - Clean-up

std::function<void()> Vault::cleanupTask(std::function<bool()> isCancelled) const
{
    // Without an open drawer there is no root key to sweep with. The returned function is then
    // empty, and the caller has to test it before calling.
    if (!m_root)
        return {};
    // Everything is copied, so the task does not touch this Vault when it runs. The copied root
    // key lives as long as the task does.
    const fs::path directory = m_directory;
    const KeyManager keys = m_keys;
    const SecretBytes root = *m_root;
    const fs::path parent = RestoreJournal(m_directory, m_keys).parent();
    return [isCancelled = std::move(isCancelled), directory, keys, root, parent]() {
        if (isCancelled && isCancelled())
            return;
        // Once begun, this sweep runs to its end; only the retention sweep after it is given the
        // cancellation test.
        VaultTemporary::sweep(directory, {parent});
        VaultRetention::sweep(directory, keys, root, isCancelled);
    };
}

} // namespace pelk
