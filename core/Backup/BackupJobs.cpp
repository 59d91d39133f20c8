/*
 * Backs up a live drawer into a backup folder on the destination's queue. Missing blob digests are
 * recorded first, then the database is copied under an attachment hold, each blob with a digest is
 * proved or copied, and the sealed snapshot naming them is renamed into place before the clean-up
 * runs. A Job carries the ledger, connection, hold and temporary paths through these steps, so
 * that backUp can give them back whichever step failed. Durability rests on the order: blobs are
 * flushed before their snapshot is written, and the ledger is saved last.
 */
#include "core/Backup/BackupJobs.h"

#include "core/Attachments/AttachmentLease.h"
#include "core/Backup/BlobDigests.h"
#include "core/Backup/DatabaseCopy.h"
#include "core/Backup/DatabaseCopyError.h"
#include "core/Backup/JobConnection.h"
#include "core/Backup/SnapshotRefs.h"
#include "core/Model/BackupError.h"
#include "core/Model/DrawerFiles.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"
#include "core/Repository/CardRepository.h"
#include "core/Vault/Vault.h"

#include <algorithm>
#include <set>

namespace pelk {

namespace {

// Separates damage to one attachment, which the backup notes and works around, from other errors,
// which end the job.
bool isBlobDamage(const Error& error) { return error.is<CryptoError>() || error.is<ChunkedBlobError>(); }

void sortByText(std::vector<Uuid>& ids)
{
    // std::unique drops only neighbouring duplicates, so the sort must come first: B, A, B becomes
    // A, B, B and then A, B.
    std::sort(ids.begin(), ids.end(), [](const Uuid& a, const Uuid& b) { return a.upper() < b.upper(); });
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

std::filesystem::path drawerBlob(const BackupSource& source, const Uuid& id)
{
    return source.directory / DrawerFiles::attachments / id.upper();
}

} // namespace

// What a running backup holds, so that every way out after the ledger was
// read gives it back.
struct BackupJobs::Job {
    // The source and both key members refer to backUp's arguments, so a Job must not outlive that
    // call.
    const BackupSource& source;
    const VaultArchive::BackupKey& key;
    const std::vector<VaultArchive::BackupKey>& olderKeys;
    std::optional<VaultArchive::SnapshotReason> reason;
    IsCancelled isCancelled;
    // Read from the clock once, so the snapshot's name, its creation time and the ledger records
    // agree.
    Date now;
    VerificationLedger ledger;
    std::unique_ptr<JobConnection> connection;
    // Taken over all attachments before the database copy, because the ids the copy will name are
    // known only afterwards; then narrowed to those.
    std::shared_ptr<AttachmentHold> hold;
    std::optional<std::filesystem::path> scratch;
    // Set before the partial is written and cleared after its rename, so a value here means there
    // may be something to remove.
    std::optional<std::filesystem::path> snapshotPartial;
    // Blobs renamed into place whose bytes may still be only in memory.
    std::vector<Uuid> unflushed;

    bool cancelled() const { return isCancelled && isCancelled(); }
};

BackupJobs::BackupJobs(std::shared_ptr<BackupDestination> destination, Services services)
    : m_destination(std::move(destination)), m_services(std::move(services))
{
}

Result<BackupOutcome> BackupJobs::backUp(const BackupSource& source, const VaultArchive::BackupKey& key,
                                         const std::vector<VaultArchive::BackupKey>& olderKeys,
                                         std::optional<VaultArchive::SnapshotReason> reason,
                                         const IsCancelled& isCancelled)
{
    Result<BackupOutcome> outcome = m_destination->serially([&]() -> Result<BackupOutcome> {
        if (isCancelled && isCancelled())
            return BackupError::cancelled();
        // Until the Job exists below, an early return has nothing to give back.
        if (!m_destination->isAvailable())
            return BackupCloudFiles::Failure::disconnected();
        m_destination->resetCopiedBytes();
        const BackupFolder& folder = m_destination->folder();
        PELK_TRY(folder.prepare());
        folder.removePartials();

        // The older key a new generation replaces: the highest generation,
        // the first of equals.
        std::optional<VaultArchive::BackupKey> replaced;
        // The strict comparison keeps the first of equals: generations 2, 5, 5 give the first 5.
        // Without older keys there is nothing to replace.
        for (const VaultArchive::BackupKey& older : olderKeys)
            if (!replaced || older.generation > replaced->generation)
                replaced = older;
        PELK_TRY(adoptOnQueue(key, replaced));

        Job job{.source = source,
                .key = key,
                .olderKeys = olderKeys,
                .reason = reason,
                .isCancelled = isCancelled ? isCancelled : IsCancelled(VaultArchive::neverCancelled),
                .now = m_services.clock->now(),
                .ledger = VerificationLedger::load(m_destination->ledgerURL()),
                .connection = {},
                .hold = {},
                .scratch = {},
                .snapshotPartial = {},
                .unflushed = {}};
        // The result is kept rather than returned at once, so the steps below run after a failure
        // as well as a success.
        Result<BackupOutcome> made = backUpOnQueue(job);

        // Every way out from here gives back what the job holds and saves
        // the ledger as far as it got.
        if (job.snapshotPartial)
            (void)FileTree::removeTree(*job.snapshotPartial);
        // Still set only if the job ended before its snapshot was in place; otherwise
        // backUpOnQueue has released and reset it.
        if (job.hold)
            job.hold->release();
        if (job.scratch)
            (void)FileTree::removeTree(*job.scratch);
        // backUpOnQueue closes the connection itself after the database copy, so close has to
        // tolerate a second call.
        if (job.connection)
            job.connection->close();
        // A failed job keeps the blobs it copied, and the ledger vouches for
        // them only once they are on the disk.
        (void)flushCopies(job);
        // A ledger that cannot be saved does not change the outcome: a blob without a matching
        // record is simply read in full by the next checkBlob, unless it is dataless.
        m_services.hooks.reach(BackupJobHooks::Point::beforeLedgerSave);
        (void)job.ledger.save(m_destination->ledgerURL());
        return made;
    });
    // A cancellation inside the database copy arrives as that module's own error; callers get the
    // same cancelled error as from every other step.
    if (!outcome && outcome.error().is<DatabaseCopyError>(DatabaseCopyError::Code::cancelled))
        return BackupError::cancelled();
    return outcome;
}

// Any step may return without tidying up, because backUp gives back what `job` holds. A new
// resource therefore has to be stored in `job` as soon as it exists.
Result<BackupOutcome> BackupJobs::backUpOnQueue(Job& job)
{
    const BackupFolder& folder = m_destination->folder();
    PELK_TRY_ASSIGN(job.connection, job.source.connect(m_services.connections, *m_services.clock));

    const JobConnection& connection = *job.connection;
    const auto verify = [&](const Uuid& id) { return connection.verifiedBlobDigest(id, job.isCancelled); };
    // Runs on the live database before it is copied, because the digests in the copy are what the
    // blobs are checked against later.
    PELK_TRY_ASSIGN(BlobDigestReport recorded, BlobDigests::record(connection.repository(), verify, job.isCancelled));
    std::set<Uuid> damaged(recorded.damaged.begin(), recorded.damaged.end());
    const std::set<Uuid> foundMissing(recorded.missing.begin(), recorded.missing.end());

    PELK_TRY_ASSIGN(std::filesystem::path scratch, m_services.scratch->url("backup"));
    PELK_TRY(FileTree::makePrivateDirectory(scratch));
    // From here on backUp removes this directory, with the database copy and the refs file in it.
    job.scratch = scratch;
    const std::filesystem::path copyURL = scratch / DrawerFiles::database;

    PELK_TRY_ASSIGN(const SecretBytes passphrase, Vault::databasePassphrase(job.source.rootKey));
    DatabaseCopy copy;
    std::vector<Uuid> missing;
    // At most two rounds. An attachment added after the digests were recorded appears in copy 0
    // without one; it is digested in the live database, and copy 1 then carries the digest. If
    // copy 1 again shows new ones, the job gives up instead of chasing a busy drawer.
    for (int attempt = 0;; ++attempt) {
        // The new hold is taken before the old one is released, so there is no gap between rounds
        // in which nothing is held. The old one was narrowed and would not cover later
        // attachments.
        std::shared_ptr<AttachmentHold> hold = job.source.attachments->holdAll();
        if (job.hold)
            job.hold->release();
        job.hold = std::move(hold);
        removeDatabase(copyURL);
        if (m_services.hooks.beforeDatabaseCopy)
            m_services.hooks.beforeDatabaseCopy(attempt);
        PELK_TRY_ASSIGN(copy, copyDatabase(m_services.connections, job.source.directory, passphrase, copyURL,
                                           DatabaseCopy::defaultPagesPerStep, job.isCancelled));
        std::set<Uuid> ids;
        for (const auto& [id, digest] : copy.attachments)
            ids.insert(id);
        if (job.hold)
            job.hold->narrow(ids);

        // Starts afresh each round, since the second copy may list other attachments than the
        // first.
        missing.clear();
        std::vector<Uuid> unrecorded;
        for (const auto& [id, digest] : copy.attachments) {
            if (digest)
                continue;
            // An attachment without a digest is missing if its file was or is absent, left out
            // here if already known as damaged, and otherwise still to be digested. One found
            // missing earlier stays so even if its file has appeared since.
            if (foundMissing.count(id) != 0 || !FileTree::existsNoFollow(drawerBlob(job.source, id)))
                missing.push_back(id);
            else if (damaged.count(id) == 0)
                unrecorded.push_back(id);
        }
        // Damaged attachments do not count here; otherwise one unreadable blob would use up both
        // rounds and fail every backup.
        if (unrecorded.empty())
            break;
        if (attempt > 0)
            return BackupError::attachmentsKeptChanging();
        sortByText(unrecorded);
        for (const Uuid& id : unrecorded) {
            Result<Bytes> digest = connection.verifiedBlobDigest(id, job.isCancelled);
            if (!digest) {
                // The id joins `damaged`, so the next round does not try it again.
                if (isBlobDamage(digest.error())) {
                    damaged.insert(id);
                    continue;
                }
                return digest.error();
            }
            // This goes into the live database, not into the copy just made, which is why another
            // copy has to follow.
            PELK_TRY(connection.repository().recordBlobDigest(*digest, id));
        }
    }

    // The live database is not needed any more: what follows reads the copy and the blob files.
    job.connection->close();
    if (job.cancelled())
        return BackupError::cancelled();

    // Attachments without a digest stay out of this list, as there is nothing to prove their bytes
    // against; they are reported as missing or damaged.
    std::vector<std::pair<Uuid, Bytes>> recordedDigests;
    for (const auto& [id, digest] : copy.attachments)
        if (digest)
            recordedDigests.emplace_back(id, *digest);
    std::sort(recordedDigests.begin(), recordedDigests.end(),
              [](const auto& a, const auto& b) { return a.first.upper() < b.first.upper(); });

    // Each copy is proved and renamed at once, so at most one partial file
    // exists at a time, but none is flushed on its own: one flush of them
    // all below, before the snapshot that names them is written, lets the
    // disk write one blob while the next is read and hashed. Until then no
    // record of them is on disk (the ledger is saved last), so a crash
    // leaves blobs the next job proves again in full before trusting them.
    BackupOutcome outcome;
    SnapshotRefs refs;
    for (const auto& [id, digest] : recordedDigests) {
        if (job.cancelled())
            return BackupError::cancelled();
        const std::filesystem::path target = folder.blobURL(id);
        const std::filesystem::path source = drawerBlob(job.source, id);
        if (FileTree::existsNoFollow(target)) {
            // Stays empty when the drawer's file cannot be measured. checkBlob uses it only for a
            // dataless file.
            std::optional<std::int64_t> size;
            if (auto identity = BackupFiles::identity(source))
                size = identity->size;
            PELK_TRY_ASSIGN(BlobVerdict verdict, checkBlob(id, digest, size, job.ledger, job.now, job.isCancelled));
            if (verdict == BlobVerdict::reread) {
                outcome.reread.push_back(id);
            } else if (verdict == BlobVerdict::mismatch) {
                // The folder's bytes are wrong, so the drawer's blob replaces them. If that one
                // cannot be read or does not match either, the whole job fails.
                PELK_TRY(
                    copyBlob(id, digest, source, job.ledger, job.now, job.isCancelled, BackupFiles::Flush::byCaller));
                job.unflushed.push_back(id);
                outcome.repaired.push_back(id);
            }
        } else if (!FileTree::existsNoFollow(source)) {
            // Gone from both places, so the snapshot lists it as missing and names no blob. One
            // gone only from the drawer is still named if the folder's copy holds up.
            missing.push_back(id);
            continue;
        } else {
            PELK_TRY(copyBlob(id, digest, source, job.ledger, job.now, job.isCancelled, BackupFiles::Flush::byCaller));
            job.unflushed.push_back(id);
            outcome.copied.push_back(id);
        }
        // Measures the folder's file, not the drawer's; 0 is written when it cannot be measured.
        const auto identity = BackupFiles::identity(target);
        refs.blobs.push_back({.id = id, .size = identity ? identity->size : 0, .digest = BackupFiles::hex(digest)});
    }
    // Merges the ids that had no digest with those the loop above found in neither place.
    sortByText(missing);
    std::vector<Uuid> damagedList;
    // `damaged` comes from the live database and may hold attachments the copy no longer has; only
    // those in the copy belong in the report.
    for (const Uuid& id : damaged)
        if (copy.attachments.count(id) != 0)
            damagedList.push_back(id);
    sortByText(damagedList);
    refs.missing = missing;
    refs.damaged = damagedList;

    // A snapshot may name these blobs only once their bytes and renames are
    // durable.
    PELK_TRY(flushCopies(job));
    m_services.hooks.reach(BackupJobHooks::Point::blobsCopied);

    const std::filesystem::path refsURL = *job.scratch / SnapshotRefs::fileName;
    PELK_TRY(DurableFile::write(asBytes(refs.encoded()), refsURL));

    // The revision is that of the copy, since the live drawer may have moved on meanwhile.
    VaultArchive::SnapshotIdentity identity{
        .id = Uuid::random(),
        .createdAt = job.now.toMillis(),
        .revision = copy.revision,
        .reason =
            job.reason ? std::optional<std::string>(std::string(VaultArchive::rawValue(*job.reason))) : std::nullopt};
    const std::filesystem::path snapshot = folder.snapshots() / BackupFolder::snapshotName(job.now, identity.id);
    const std::filesystem::path partial = BackupFolder::partialURL(snapshot);
    // Noted before the write begins, so that a half-written snapshot is removed too.
    job.snapshotPartial = partial;
    PELK_TRY(VaultArchive::writeSnapshot(
        {{std::string(DrawerFiles::database), copy.url}, {std::string(SnapshotRefs::fileName), refsURL}},
        job.source.rootKey.view(), 1, identity, job.key, std::nullopt, job.isCancelled, partial));
    m_services.hooks.reach(BackupJobHooks::Point::snapshotPartialWritten);
    if (job.cancelled())
        return BackupError::cancelled();
    PELK_TRY(FileMove::withoutReplacing(partial, snapshot));
    // From here on a failure or cancellation leaves the new snapshot in place.
    job.snapshotPartial.reset();
    m_services.hooks.reach(BackupJobHooks::Point::snapshotMoved);
    const std::string snapshotName = snapshot.filename().string();
    // The snapshot was just written, so it is recorded as readable without being read again.
    if (auto measured = BackupFiles::identity(snapshot))
        job.ledger.snapshots[snapshotName] = {.size = measured->size,
                                              .modified = measured->modified,
                                              .verifiedAt = job.now.toMillis(),
                                              .readable = true,
                                              .failure = std::nullopt};

    outcome.snapshot = snapshot;
    outcome.identity = identity;
    sortByText(outcome.copied);
    outcome.missing = missing;
    outcome.damaged = damagedList;
    // Nothing more is read from the drawer, so its attachments need not stay held during the
    // clean-up.
    if (job.hold) {
        job.hold->release();
        job.hold.reset();
    }
    // Remembered before the clean-up, which may remove the new snapshot along with its record.
    const bool recordedSnapshot = job.ledger.snapshots.count(snapshotName) != 0;

    // The rename must be durable before older snapshots are thinned; otherwise a power loss could
    // take the new one after the old ones are gone. A failure here skips the clean-up and is
    // reported beside the finished backup.
    if (Status flushed = DurableFile::synchronizeDirectory(folder.snapshots()); !flushed) {
        outcome.cleanupError = flushed.error();
    } else {
        // Kept snapshots may still be sealed with older keys, and the clean-up has to read them
        // all.
        std::vector<VaultArchive::BackupKey> keys{job.key};
        keys.insert(keys.end(), job.olderKeys.begin(), job.olderKeys.end());
        Result<CleanupReport> cleaned = cleanUpOnQueue(keys, job.ledger, job.now, job.isCancelled);
        if (cleaned)
            outcome.cleanup = std::move(*cleaned);
        else
            outcome.cleanupError = cleaned.error();
    }
    if (job.cancelled())
        return BackupError::cancelled();

    // A record that was there before the clean-up and is gone now means the snapshot was removed.
    // One that never had a record does not count as dropped.
    const bool dropped = recordedSnapshot && job.ledger.snapshots.count(snapshotName) == 0;
    job.ledger.lastBackup =
        VerificationLedger::Status{.revision = copy.revision,
                                   .at = job.now.toMillis(),
                                   .totalSize = folder.totalSize(),
                                   .missing = outcome.missing,
                                   .damaged = outcome.damaged,
                                   .snapshot = dropped ? std::nullopt : std::optional<std::string>(snapshotName)};
    job.ledger.lastFailure.reset();
    return outcome;
}

Result<BackupJobs::BlobVerdict> BackupJobs::checkBlob(const Uuid& id, ByteView digest,
                                                      std::optional<std::int64_t> expectedSize,
                                                      VerificationLedger& ledger, Date now,
                                                      const IsCancelled& isCancelled)
{
    const std::filesystem::path url = m_destination->folder().blobURL(id);
    const std::string expected = BackupFiles::hex(digest);
    const std::string key = id.upper();
    const auto identity = BackupFiles::identity(url);
    const auto found = ledger.blobs.find(key);
    // Reading a dataless file would fetch its contents, so only sizes are compared: with 4096
    // bytes in the drawer, 4096 here is sound and 4000 a mismatch.
    if (const auto dataless = m_destination->isDataless(); dataless && dataless(url)) {
        std::optional<std::int64_t> known = expectedSize;
        if (!known && found != ledger.blobs.end())
            known = found->second.size;
        const std::optional<std::int64_t> size = identity ? std::optional(identity->size) : std::nullopt;
        return size == known ? BlobVerdict::sound : BlobVerdict::mismatch;
    }
    // The record counts only if digest, size and modification time all agree. A touched file, or a
    // new digest for the same id, leads to a full read.
    if (found != ledger.blobs.end() && found->second.state == VerificationLedger::State::ok
        && found->second.digest == expected && identity && identity->size == found->second.size
        && identity->modified == found->second.modified)
        return BlobVerdict::sound;
    // Without a target path the file is only hashed, not copied.
    PELK_TRY_ASSIGN(BackupFiles::Streamed read, BackupFiles::stream(url, std::nullopt, isCancelled));
    if (!std::equal(read.digest.begin(), read.digest.end(), digest.begin(), digest.end()))
        return BlobVerdict::mismatch;
    // If the file cannot be measured now, the verdict stands but no record is made, so the next
    // job reads it again.
    if (const auto now2 = BackupFiles::identity(url))
        ledger.blobs[key] = {.digest = expected,
                             .size = now2->size,
                             .modified = now2->modified,
                             .verifiedAt = now.toMillis(),
                             .state = VerificationLedger::State::ok};
    return BlobVerdict::reread;
}

// Called before the snapshot is written and again as backUp ends; the list is emptied each time,
// so the second call handles only copies an early return left behind.
Status BackupJobs::flushCopies(Job& job)
{
    if (job.unflushed.empty())
        return success();
    std::vector<std::filesystem::path> files;
    for (const Uuid& id : job.unflushed)
        files.push_back(m_destination->folder().blobURL(id));
    Status flushed = BackupFiles::synchronize(files);
    // The status does not tell which file failed, so the records of the whole batch go.
    if (!flushed)
        for (const Uuid& id : job.unflushed)
            job.ledger.blobs.erase(id.upper());
    job.unflushed.clear();
    return flushed;
}

Status BackupJobs::copyBlob(const Uuid& id, ByteView digest, const std::filesystem::path& drawer,
                            VerificationLedger& ledger, Date now, const IsCancelled& isCancelled,
                            BackupFiles::Flush flush)
{
    const std::filesystem::path target = m_destination->folder().blobURL(id);
    const std::filesystem::path partial = BackupFolder::partialURL(target);
    // The partial never outlives this call, whatever way it ends.
    struct RemovePartial {
        // Holds a reference, so `partial` must be declared before this guard and outlive it.
        const std::filesystem::path& path;
        ~RemovePartial() { (void)FileTree::removeTree(path); }
    } removing{partial};

    // The digest is taken from the same pass that writes the partial, so the blob is read only
    // once.
    Result<BackupFiles::Streamed> streamed = BackupFiles::stream(
        drawer, partial, isCancelled, [this](std::int64_t bytes) { m_destination->addCopiedBytes(bytes); }, flush);
    // The system's error stays the cause: a full disk is told apart from a
    // damaged attachment.
    if (!streamed) {
        // Passed on unwrapped, so that callers still recognise a cancellation.
        if (isCancellation(streamed.error()))
            return streamed.error();
        return Error(BackupError::blobUnavailable(id), streamed.error());
    }
    // The target has not been touched yet, so a drawer blob with wrong bytes cannot overwrite the
    // folder's copy.
    if (!std::equal(streamed->digest.begin(), streamed->digest.end(), digest.begin(), digest.end()))
        return BackupError::blobUnavailable(id);
    m_services.hooks.reach(BackupJobHooks::Point::blobPartialWritten);
    if (Status moved = FileMove::replacing(partial, target); !moved)
        return Error(BackupError::blobUnavailable(id), moved.error());
    m_services.hooks.reach(BackupJobHooks::Point::blobRenamed);
    // Measured after the rename under the final name, because checkBlob compares against that
    // file.
    if (const auto identity = BackupFiles::identity(target))
        ledger.blobs[id.upper()] = {.digest = BackupFiles::hex(digest),
                                    .size = identity->size,
                                    .modified = identity->modified,
                                    .verifiedAt = now.toMillis(),
                                    .state = VerificationLedger::State::ok};
    return success();
}

} // namespace pelk
