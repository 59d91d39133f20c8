/*
 * Thins a backup folder: it reads the snapshots, lets the retention rule choose which to keep,
 * then removes the others together with the blobs that no kept snapshot refers to. Snapshots
 * present on disk are read in place, while cloud-only ones are downloaded and read in the
 * background against a shared deadline, and both kinds end up in one list. One unreadable snapshot
 * turns the run into a report without deletions. The verification ledger is passed by reference
 * and follows each read and removal, and the outer call saves it at the end. Removal has a fixed
 * order: ledger on disk, snapshots, directory flush, blobs.
 */
#include "core/Backup/BackupJobs.h"

#include "core/Archive/VaultArchiveError.h"
#include "core/Backup/BackupRetention.h"
#include "core/Backup/SnapshotRefs.h"
#include "core/Model/BackupError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SerialQueue.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pelk {

namespace {

using CloudScan = std::pair<ScannedSnapshot, std::optional<VerificationLedger::SnapshotRecord>>;
using CloudRead = BackupCloudFiles::Read<CloudScan>;
using DownloadRead = BackupCloudFiles::Read<bool>;

// One snapshot read through; the ledger gets its record on every way out
// unless the caller cancelled.
Result<ScannedSnapshot> scanSnapshot(const ProcessScratch& scratch, const std::filesystem::path& url,
                                     const std::vector<VaultArchive::BackupKey>& keys, VerificationLedger& ledger,
                                     Date now, const BackupJobs::IsCancelled& isCancelled)
{
    // The early returns of the macros leave only this lambda, so the ledger step after it also
    // runs when the manifest, the key or the unpacking fails.
    auto body = [&]() -> Result<ScannedSnapshot> {
        PELK_TRY_ASSIGN(const VaultArchive::Manifest manifest, VaultArchive::inspect(url));
        const VaultArchive::BackupKey* chosen = nullptr;
        for (const VaultArchive::BackupKey& key : keys)
            if (manifest.keyGeneration && key.generation == *manifest.keyGeneration) {
                chosen = &key;
                break;
            }
        // A manifest without a key generation matches no key, and the error then names generation
        // 0.
        if (!chosen)
            return VaultArchiveError::otherGeneration(manifest.keyGeneration.value_or(0));
        PELK_TRY_ASSIGN(const std::filesystem::path directory, scratch.url("scan"));
        // A second lambda for the same reason: whichever step fails, the unpacked copy in the
        // scratch directory is removed before the result goes back.
        auto read = [&]() -> Result<ScannedSnapshot> {
            PELK_TRY_ASSIGN(VaultArchive::Restored restored,
                            VaultArchive::readSnapshot(
                                url, *chosen, directory,
                                isCancelled ? isCancelled : VaultArchive::IsCancelled(VaultArchive::neverCancelled)));
            // The reference list comes from the unpacked copy, with a size cap and links refused,
            // so a strange archive ends in an error here rather than in a huge read or a read
            // elsewhere.
            PELK_TRY_ASSIGN(const Bytes text,
                            FileIO::readRegularFile(directory / SnapshotRefs::fileName, SnapshotRefs::largestFileBytes,
                                                    FileIO::Links::refuse));
            PELK_TRY_ASSIGN(SnapshotRefs refs, SnapshotRefs::decode(asText(text)));
            return ScannedSnapshot{.url = url, .manifest = std::move(restored.manifest), .refs = std::move(refs)};
        };
        Result<ScannedSnapshot> scanned = read();
        (void)FileTree::removeTree(directory);
        return scanned;
    };
    Result<ScannedSnapshot> scanned = body();
    // A cancelled scan says nothing about whether the file is readable, so it must leave no
    // record. A failed one does, with verifiedAt set, which makes pending() pass over the file for
    // the rest of the round unless a caller replaces the record.
    if (!(isCancelled && isCancelled()))
        if (const auto identity = BackupFiles::identity(url))
            ledger.snapshots[url.filename().string()] = {.size = identity->size,
                                                         .modified = identity->modified,
                                                         .verifiedAt = now.toMillis(),
                                                         .readable = scanned.ok(),
                                                         .failure = std::nullopt};
    return scanned;
}

double monotonicSeconds()
{
    // The starting point of this clock is arbitrary, so only differences between two readings mean
    // anything. It does not jump when the wall clock is set.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Reads of cloud-only snapshots, kept by the destination so a later
// clean-up can collect what an earlier one stopped waiting for.
struct BackupCloudReads {
    struct Entry {
        std::shared_ptr<CloudRead> read;
        // The file as it was when the read began: a read of other bytes
        // describes nothing that is there now.
        std::optional<BackupFiles::Identity> identity;
    };
    SerialQueue queue{"pelk.backup.cloud-snapshots"};
    // Keyed by full path. An entry goes once its value has been collected or the file is no longer
    // cloud-only, and a new read of the same path takes its place.
    std::map<std::filesystem::path, Entry> reads;
};

Result<CleanupReport> BackupJobs::cleanUp(const std::vector<VaultArchive::BackupKey>& keys)
{
    return m_destination->serially([&]() -> Result<CleanupReport> {
        VerificationLedger ledger = VerificationLedger::load(m_destination->ledgerURL());
        // The result is held back until the ledger is saved, so records of files already read or
        // removed survive a failed run. A failed save does not change the report.
        Result<CleanupReport> report =
            cleanUpOnQueue(keys, ledger, m_services.clock->now(), VaultArchive::neverCancelled);
        (void)ledger.save(m_destination->ledgerURL());
        return report;
    });
}

Result<ScannedSnapshot> BackupJobs::scan(const std::filesystem::path& snapshot,
                                         const std::vector<VaultArchive::BackupKey>& keys, VerificationLedger& ledger,
                                         Date now, const IsCancelled& isCancelled)
{
    // Verification calls this too, so both jobs leave the same kind of record for a snapshot.
    return scanSnapshot(*m_services.scratch, snapshot, keys, ledger, now, isCancelled);
}

// Must run inside the destination's serial section. It changes the caller's ledger in place and
// leaves the final save to the caller; the save in the middle writes a reduced copy.
Result<CleanupReport> BackupJobs::cleanUpOnQueue(const std::vector<VaultArchive::BackupKey>& keys,
                                                 VerificationLedger& ledger, Date now, const IsCancelled& isCancelled)
{
    const BackupFolder& folder = m_destination->folder();
    PELK_TRY_ASSIGN(const std::vector<std::filesystem::path> files, folder.checkedSnapshotFiles());
    const auto cancelled = [&] { return isCancelled && isCancelled(); };

    std::set<std::filesystem::path> placeholders;
    // Without such a test the set stays empty and the snapshots are all read in place.
    if (const auto dataless = m_destination->isDataless())
        for (const std::filesystem::path& file : files)
            if (dataless(file))
                placeholders.insert(file);

    // One deadline for all waiting, from the monotonic clock.
    const double timeout = m_destination->downloadTimeout();
    const double deadline = monotonicSeconds() + timeout;
    if (!placeholders.empty() && !m_destination->cloudReads())
        m_destination->cloudReads() = std::make_shared<BackupCloudReads>();
    // A file read directly now has no use for an earlier clean-up's read,
    // which may still run on bytes that have since been replaced.
    if (const auto& cloud = m_destination->cloudReads())
        std::erase_if(cloud->reads, [&](const auto& entry) { return placeholders.count(entry.first) == 0; });
    for (const std::filesystem::path& file : placeholders) {
        auto& reads = m_destination->cloudReads()->reads;
        const std::optional<BackupFiles::Identity> identity = BackupFiles::identity(file);
        const auto found = reads.find(file);
        // Joining needs all three: the read is still running, the identity can be read now, and it
        // equals the one noted at the start. Otherwise a new download begins and replaces the
        // entry.
        if (found != reads.end() && !found->second.read->isFinished() && identity && found->second.identity == identity)
            continue; // an earlier clean-up's read of the same file is still running: join it
        // A download may hang in the kernel on a network mount: it gets a
        // thread of its own rather than one of a shared pool.
        const BackupDestination::Download download = m_destination->downloadSnapshot();
        std::shared_ptr<DownloadRead> downloading =
            DownloadRead::start([](std::function<void()> job) { std::thread(std::move(job)).detach(); },
                                [download, file]() -> Result<bool> {
                                    if (download)
                                        PELK_TRY(download(file));
                                    return true;
                                });
        reads[file].identity = identity;
        // The job may outlast this clean-up, so it captures by value what it needs and does not
        // touch the ledger or the members of this object.
        reads[file].read = CloudRead::start(
            m_destination->cloudReads()->queue,
            [downloading, file, keys, now, timeout, scratch = m_services.scratch]() -> Result<CloudScan> {
                // The time starts when the queue reaches this job, not when the clean-up began, so
                // a file that waited behind others still gets the full timeout.
                const double own = monotonicSeconds() + timeout;
                // Waits in slices of at most 0.05 seconds and looks at the result and the time
                // left between them. With 0.02 seconds left the slice shrinks to 0.02, and the
                // next pass gives up unless the download is done.
                for (;;) {
                    if (std::optional<Result<bool>> done = downloading->result()) {
                        if (!*done)
                            return done->error();
                        break;
                    }
                    const double left = own - monotonicSeconds();
                    if (left <= 0)
                        return BackupCloudFiles::Failure::download();
                    (void)downloading->value(std::min(left, 0.05));
                }
                // A private ledger catches the record of the scan, which then travels back with
                // the value and is merged by the thread that owns the real ledger.
                VerificationLedger fresh;
                PELK_TRY_ASSIGN(ScannedSnapshot scanned, scanSnapshot(*scratch, file, keys, fresh, now, {}));
                std::optional<VerificationLedger::SnapshotRecord> record;
                if (auto it = fresh.snapshots.find(file.filename().string()); it != fresh.snapshots.end())
                    record = it->second;
                return CloudScan{std::move(scanned), record};
            });
    }

    CleanupReport report;
    std::vector<ScannedSnapshot> scanned;
    for (const std::filesystem::path& file : files) {
        if (cancelled())
            return BackupError::cancelled();
        const std::string name = file.filename().string();
        const bool placeholder = placeholders.count(file) != 0;
        Result<ScannedSnapshot> read = [&]() -> Result<ScannedSnapshot> {
            if (!placeholder)
                return scan(file, keys, ledger, now, isCancelled);
            auto& reads = m_destination->cloudReads()->reads;
            std::shared_ptr<CloudRead> cloud = reads[file].read;
            // The files share one deadline: with a timeout of 30 seconds, a first wait of 20
            // leaves 10 for the rest. Once it has passed, the wait asked for is 0, not a negative
            // number.
            PELK_TRY_ASSIGN(CloudScan value, cloud->value(std::max(deadline - monotonicSeconds(), 0.0), isCancelled));
            // Reached only when a value arrived. After a timeout the entry stays, so the next
            // clean-up can join the read if it is still running.
            reads.erase(file);
            // The record is missing when the file's identity could not be read after the scan. An
            // older record is dropped then, as nothing confirms it.
            if (value.second)
                ledger.snapshots[name] = *value.second;
            else
                ledger.snapshots.erase(name);
            return std::move(value.first);
        }();
        if (read) {
            scanned.push_back(std::move(*read));
            continue;
        }
        if (isCancellation(read.error()))
            return read.error();
        const std::string failure =
            placeholder ? std::string("cloud file could not be downloaded") : read.error().description();
        report.unreadable[name] = failure;
        // Replaces the record the scan may just have left. Without verifiedAt, pending() treats
        // the file as never verified and lists it among the first once its bytes are local.
        if (const auto identity = BackupFiles::identity(file))
            ledger.snapshots[name] = {.size = identity->size,
                                      .modified = identity->modified,
                                      .verifiedAt = std::nullopt,
                                      .readable = false,
                                      .failure = failure};
    }
    // The references of an unreadable snapshot are unknown, so blobs it needs would look unused.
    // With no snapshots at all, every blob would look unused. In both cases nothing may be
    // deleted.
    if (!report.unreadable.empty() || scanned.empty())
        return report;

    std::vector<BackupRetention::Entry> entries;
    std::set<std::string> protectedNames;
    for (const ScannedSnapshot& snapshot : scanned) {
        const std::string name = snapshot.url.filename().string();
        entries.push_back({.name = name, .created = Date::fromMillis(snapshot.manifest.createdAt)});
        // A snapshot whose manifest carries a reason is handed to the retention rule as protected.
        if (snapshot.manifest.reason)
            protectedNames.insert(name);
    }
    const std::set<std::string> kept = BackupRetention::keep(entries, now, protectedNames, *m_services.calendar);

    // Only kept snapshots count. If a kept one names blobs 1 and 2 and a dropped one names 2 and
    // 3, blob 2 stays and blob 3 goes.
    std::set<Uuid> referenced;
    for (const ScannedSnapshot& snapshot : scanned)
        if (kept.count(snapshot.url.filename().string()) != 0)
            for (const SnapshotRefs::Blob& blob : snapshot.refs.blobs)
                referenced.insert(blob.id);
    const std::map<Uuid, std::filesystem::path> blobs = folder.blobFiles();

    // The ledger on disk forgets what is about to go before anything goes,
    // so a crash between removals leaves it claiming no file that is gone.
    {
        // Works on a copy, because the caller's ledger must keep the records of files that still
        // exist if the run stops halfway; the final save then puts those records back.
        VerificationLedger forgetting = ledger;
        bool removing = false;
        for (const ScannedSnapshot& snapshot : scanned) {
            const std::string name = snapshot.url.filename().string();
            if (kept.count(name) != 0)
                continue;
            removing = true;
            forgetting.snapshots.erase(name);
            if (forgetting.lastBackup && forgetting.lastBackup->snapshot == name)
                forgetting.lastBackup->snapshot.reset();
        }
        for (const auto& [id, url] : blobs)
            if (referenced.count(id) == 0) {
                removing = true;
                forgetting.blobs.erase(id.upper());
            }
        if (removing)
            (void)forgetting.save(m_destination->ledgerURL());
    }

    // Snapshots go before blobs. Stopping in between leaves blobs without a user, which the next
    // clean-up finds again, whereas the other order would leave snapshots whose blobs are gone.
    for (const ScannedSnapshot& snapshot : scanned) {
        const std::string name = snapshot.url.filename().string();
        if (kept.count(name) != 0)
            continue;
        if (cancelled())
            return BackupError::cancelled();
        PELK_TRY(FileTree::removeTree(snapshot.url));
        m_services.hooks.reach(BackupJobHooks::Point::snapshotRemoved);
        // Erased only after the removal succeeded, so after a failure or a cancellation the ledger
        // still lists what is left.
        ledger.snapshots.erase(name);
        report.deletedSnapshots.push_back(name);
    }
    // Without ordered metadata (vfat, exFAT) a crash could bring a removed
    // snapshot back after its blobs are gone: its removal is made durable
    // before any blob goes.
    if (!report.deletedSnapshots.empty())
        PELK_TRY(DurableFile::synchronizeDirectory(folder.snapshots()));

    for (const auto& [id, url] : blobs) {
        if (referenced.count(id) != 0)
            continue;
        if (cancelled())
            return BackupError::cancelled();
        PELK_TRY(FileTree::removeTree(url));
        m_services.hooks.reach(BackupJobHooks::Point::blobRemoved);
        // The ledger keys blobs by the upper-case text of the id, so a lookup in another form
        // would miss the record.
        ledger.blobs.erase(id.upper());
        report.deletedBlobs.push_back(id);
    }
    std::sort(report.deletedSnapshots.begin(), report.deletedSnapshots.end());
    std::sort(report.deletedBlobs.begin(), report.deletedBlobs.end(),
              [](const Uuid& a, const Uuid& b) { return a.upper() < b.upper(); });
    return report;
}

} // namespace pelk
