#pragma once

#include "core/Archive/VaultArchive.h"
#include "core/Backup/BackupCalendar.h"
#include "core/Backup/BackupDestination.h"
#include "core/Backup/BackupFiles.h"
#include "core/Backup/BackupOutcome.h"
#include "core/Backup/BackupSource.h"
#include "core/Backup/VerificationLedger.h"
#include "core/Database/SourceConnections.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Vault/ProcessScratch.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace pelk {

class JobConnection;

// Named instants of the jobs where a test may stop the process (a crash)
// or look around. Hooks come in at construction; the application passes
// none.
struct BackupJobHooks {
    enum class Point {
        blobPartialWritten,     // a blob's partial file is complete and proved (flushed with the others)
        blobRenamed,            // ... and renamed over its name
        snapshotPartialWritten, // the sealed snapshot waits under its partial name
        snapshotMoved,          // ... and is in place
        beforeLedgerSave,       // the job's last step before the ledger is saved
        snapshotRemoved,        // the clean-up removed one snapshot
        blobRemoved,            // the clean-up removed one blob
        blobsCopied,            // every blob of the backup is in place and flushed
    };
    std::function<void(Point)> checkpoint;
    // Runs before each database copy attempt (0, then 1): lets a test add
    // an attachment the copy will find without a digest.
    std::function<void(int attempt)> beforeDatabaseCopy;

    void reach(Point point) const
    {
        if (checkpoint)
            checkpoint(point);
    }
};

// The jobs of one backup folder: backup, clean-up, verification and key
// generations. Every job runs on the destination's queue (inline when
// already there), takes "now" from the clock and scratch folders from the
// process scratch root. The collaborators outlive the object.
class BackupJobs {
public:
    using IsCancelled = std::function<bool()>;

    struct Services {
        const Clock* clock = nullptr;
        const ProcessScratch* scratch = nullptr;
        const BackupCalendar* calendar = nullptr;
        // The drawer's admission registry: job connections and database
        // copies count in the same table as the drawer's own connection.
        SourceConnections::Registry connections;
        BackupJobHooks hooks;
    };

    BackupJobs(std::shared_ptr<BackupDestination> destination, Services services);

    BackupDestination& destination() const { return *m_destination; }

    // One new snapshot of the live drawer, then a clean-up. `key` is the
    // backup key in force, `olderKeys` those older snapshots may still be
    // sealed with.
    [[nodiscard]] Result<BackupOutcome> backUp(const BackupSource& source, const VaultArchive::BackupKey& key,
                                               const std::vector<VaultArchive::BackupKey>& olderKeys,
                                               std::optional<VaultArchive::SnapshotReason> reason,
                                               const IsCancelled& isCancelled = {});

    // ---- Clean-up ----

    // Thins the folder's snapshots by retention and removes the blobs no kept
    // snapshot names; nothing is deleted unless every snapshot was read.
    [[nodiscard]] Result<CleanupReport> cleanUp(const std::vector<VaultArchive::BackupKey>& keys);
    [[nodiscard]] Result<CleanupReport> cleanUpOnQueue(const std::vector<VaultArchive::BackupKey>& keys,
                                                       VerificationLedger& ledger, Date now,
                                                       const IsCancelled& isCancelled);
    // Reads one snapshot through with the key of its generation and records
    // the outcome in the ledger.
    [[nodiscard]] Result<ScannedSnapshot> scan(const std::filesystem::path& snapshot,
                                               const std::vector<VaultArchive::BackupKey>& keys,
                                               VerificationLedger& ledger, Date now, const IsCancelled& isCancelled);

    // ---- Verification ----

    // Re-reads blobs and snapshots not yet proved in the current cycle, the
    // longest unproved first, until `byteBudget` is spent; repairs damaged
    // blobs from the drawer. A folder whose "blobs" or "snapshots" cannot be
    // listed fails the run rather than passing for an empty one.
    [[nodiscard]] Result<VerificationReport> verify(const BackupSource& source,
                                                    const std::vector<VaultArchive::BackupKey>& keys,
                                                    std::int64_t byteBudget, const IsCancelled& isCancelled = {});
    // Bytes the current cycle still has to read (all local files between
    // cycles); on the queue, and on the caller's thread from the saved ledger.
    std::int64_t unverifiedBytes();
    std::int64_t unverifiedBytesNow() const;

    // ---- Key generations ----

    // Records `key` in "backup.json" (creating the index for a new folder)
    // and makes it current; with `replacing`, the snapshots sealed with that
    // generation are marked for re-sealing.
    [[nodiscard]] Status adopt(const VaultArchive::BackupKey& key,
                               const std::optional<VaultArchive::BackupKey>& replacing);
    [[nodiscard]] Status adoptOnQueue(const VaultArchive::BackupKey& key,
                                      const std::optional<VaultArchive::BackupKey>& replacing);
    // Re-seals, one after another, the snapshots still sealed with `from`.
    // False when cancelled; started again, it goes on where it stopped.
    [[nodiscard]] Result<bool> rewrap(const VaultArchive::BackupKey& from, const VaultArchive::BackupKey& to,
                                      const IsCancelled& isCancelled = {});
    // Whether no snapshot needs any of `generations` any more.
    [[nodiscard]] Result<bool> canRetire(const std::set<std::int64_t>& generations,
                                         const VaultArchive::BackupKey& current);
    // Drops those generations from the index; never the current one.
    [[nodiscard]] Status retire(const std::set<std::int64_t>& generations);

private:
    struct Job;
    struct Copying;

    [[nodiscard]] Result<BackupOutcome> backUpOnQueue(Job& job);
    enum class BlobVerdict { sound, reread, mismatch };
    // Whether the folder's copy of a blob matches `digest`: by the ledger's
    // record when the file looks unchanged, else by reading it in full.
    [[nodiscard]] Result<BlobVerdict> checkBlob(const Uuid& id, ByteView digest,
                                                std::optional<std::int64_t> expectedSize, VerificationLedger& ledger,
                                                Date now, const IsCancelled& isCancelled);
    // Streams the drawer's blob into its partial sibling in "blobs", proves
    // its digest, then renames it into place and records it. With
    // `Flush::byCaller` the copy is not yet durable: the caller flushes it
    // (`flushCopies`) before a snapshot names it or the ledger is saved.
    [[nodiscard]] Status copyBlob(const Uuid& id, ByteView digest, const std::filesystem::path& drawer,
                                  VerificationLedger& ledger, Date now, const IsCancelled& isCancelled,
                                  BackupFiles::Flush flush = BackupFiles::Flush::beforeReturn);
    // Makes the backup's unflushed copies durable, files and folder; on a
    // failure the ledger drops their records, so nothing vouches for them.
    [[nodiscard]] Status flushCopies(Job& job);

    struct WorkEntry {
        std::optional<Uuid> blob; // none for a snapshot
        std::filesystem::path url;
        std::int64_t size = 0;
        std::optional<std::int64_t> verifiedAt;
    };
    [[nodiscard]] Result<std::vector<WorkEntry>> pending(const VerificationLedger& ledger) const;

    std::shared_ptr<BackupDestination> m_destination;
    Services m_services;
};

} // namespace pelk
