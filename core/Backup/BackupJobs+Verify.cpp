/*
 * Verifies a backup folder in rounds, a limited number of bytes per call. Blobs are hashed and
 * compared with the digest expected of them, snapshots are read through, and a damaged blob is
 * copied again from the source where possible. pending() lists what has no verification time since
 * the round began, and verify() works down that list until the budget is used up. The times in the
 * ledger are the only memory between calls, so it is saved however a run ends. A round closes when
 * the list is finished, and the next call opens another.
 */
#include "core/Backup/BackupJobs.h"

#include "core/Backup/JobConnection.h"
#include "core/Model/BackupError.h"
#include "core/Model/DrawerFiles.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Repository/CardRepository.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace pelk {

namespace {

// Verification proves what the disk holds, not what the page cache
// remembers: every write into the folder was flushed, so the cached pages
// are clean and may go.
void dropCachedPages(const std::filesystem::path& path)
{
    // O_NONBLOCK keeps the open from hanging on a pipe, and O_NOFOLLOW refuses a link. A failure
    // is ignored because this is only a hint to the kernel; the read that follows reports real
    // errors. A length of 0 in the advice below means up to the end of the file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

} // namespace

Result<std::vector<BackupJobs::WorkEntry>> BackupJobs::pending(const VerificationLedger& ledger) const
{
    // With no round open the start lies at the largest value, so older records do not count and
    // everything local is listed. With a start of 1000, a record from 1200 is skipped and one from
    // 900 is listed.
    const std::int64_t cycleStart = ledger.cycleStartedAt.value_or(std::numeric_limits<std::int64_t>::max());
    const BackupDestination::IsDataless dataless = m_destination->isDataless();
    const auto placeholder = [&](const std::filesystem::path& url) { return dataless && dataless(url); };
    const auto size = [](const std::filesystem::path& url) {
        const auto identity = BackupFiles::identity(url);
        return identity ? identity->size : 0;
    };
    std::vector<WorkEntry> work;
    PELK_TRY_ASSIGN(const auto blobs, m_destination->folder().checkedBlobFiles());
    for (const auto& [id, url] : blobs) {
        // Reading a cloud-only file would fetch it, so it is left out here and does not hold up
        // the end of a round.
        if (placeholder(url))
            continue;
        std::optional<std::int64_t> verifiedAt;
        if (auto record = ledger.blobs.find(id.upper()); record != ledger.blobs.end())
            verifiedAt = record->second.verifiedAt;
        // The state in the record plays no part: a blob found damaged in this round also counts as
        // visited.
        if (verifiedAt && *verifiedAt >= cycleStart)
            continue;
        work.push_back({.blob = id, .url = url, .size = size(url), .verifiedAt = verifiedAt});
    }
    PELK_TRY_ASSIGN(const auto snapshots, m_destination->folder().checkedSnapshotFiles());
    for (const std::filesystem::path& url : snapshots) {
        if (placeholder(url))
            continue;
        std::optional<std::int64_t> verifiedAt;
        if (auto record = ledger.snapshots.find(url.filename().string()); record != ledger.snapshots.end())
            verifiedAt = record->second.verifiedAt;
        if (verifiedAt && *verifiedAt >= cycleStart)
            continue;
        work.push_back({.blob = std::nullopt, .url = url, .size = size(url), .verifiedAt = verifiedAt});
    }
    // Never verified first, then the longest unverified; ties keep blobs
    // before snapshots and the listing order.
    const auto age = [](const WorkEntry& entry) {
        // The flag is needed because false sorts before true, which puts a missing time ahead of
        // any stored one. Entries with no time, 500 and 200 come out as no time, 200, 500.
        return std::pair(entry.verifiedAt.has_value(), entry.verifiedAt.value_or(0));
    };
    std::stable_sort(work.begin(), work.end(), [&](const WorkEntry& a, const WorkEntry& b) { return age(a) < age(b); });
    return work;
}

// Does not enter the destination's serial section itself, so code already running there can call
// it. A failed listing gives 0.
std::int64_t BackupJobs::unverifiedBytesNow() const
{
    Result<std::vector<WorkEntry>> work = pending(VerificationLedger::load(m_destination->ledgerURL()));
    std::int64_t total = 0;
    if (work)
        for (const WorkEntry& entry : *work)
            total += entry.size;
    return total;
}

std::int64_t BackupJobs::unverifiedBytes()
{
    return m_destination->serially([&] { return unverifiedBytesNow(); });
}

Result<VerificationReport> BackupJobs::verify(const BackupSource& source,
                                              const std::vector<VaultArchive::BackupKey>& keys, std::int64_t byteBudget,
                                              const IsCancelled& isCancelled)
{
    return m_destination->serially([&]() -> Result<VerificationReport> {
        const Date now = m_services.clock->now();
        const std::int64_t nowMillis = now.toMillis();
        const IsCancelled poll = isCancelled ? isCancelled : IsCancelled(VaultArchive::neverCancelled);
        VerificationLedger ledger = VerificationLedger::load(m_destination->ledgerURL());
        // The round starts at the same time that this run writes into its records. pending() skips
        // with "at or after", so they count as done in this round.
        if (!ledger.cycleStartedAt)
            ledger.cycleStartedAt = nowMillis;
        std::vector<Uuid> repairedNow;

        auto run = [&]() -> Result<VerificationReport> {
            std::unordered_map<Uuid, std::optional<Bytes>> drawerDigests;
            {
                PELK_TRY_ASSIGN(std::unique_ptr<JobConnection> connection,
                                source.connect(m_services.connections, *m_services.clock));
                // The result is checked only after close(), so the connection is closed on failure
                // too, and it is not held open during the long hashing below.
                Result<std::unordered_map<Uuid, std::optional<Bytes>>> read =
                    connection->repository().attachmentDigests();
                connection->close();
                if (!read)
                    return read.error();
                drawerDigests = std::move(*read);
            }
            PELK_TRY_ASSIGN(const std::vector<WorkEntry> work, pending(ledger));

            VerificationReport report;
            // Filled on the first blob that needs it, since it costs a read of all local
            // snapshots, and then reused for the rest of the run.
            std::optional<std::map<Uuid, std::string>> snapshotDigests;
            const auto gatherSnapshotDigests = [&]() -> Result<std::map<Uuid, std::string>> {
                std::map<Uuid, std::string> digests;
                PELK_TRY_ASSIGN(const auto snapshots, m_destination->folder().checkedSnapshotFiles());
                const BackupDestination::IsDataless dataless = m_destination->isDataless();
                for (const std::filesystem::path& url : snapshots) {
                    if (dataless && dataless(url))
                        continue;
                    if (poll())
                        return BackupError::cancelled();
                    dropCachedPages(url);
                    Result<ScannedSnapshot> scanned = scan(url, keys, ledger, now, poll);
                    if (!scanned) {
                        if (isCancellation(scanned.error()))
                            return scanned.error();
                        // An unreadable snapshot is passed over, as another one may name the same
                        // blob. Its failure is still in the ledger, written by scan().
                        continue;
                    }
                    // If several snapshots name a blob, the digest from the last one read stays.
                    for (const SnapshotRefs::Blob& blob : scanned->refs.blobs)
                        digests[blob.id] = blob.digest;
                }
                return digests;
            };

            std::int64_t spent = 0;
            std::size_t index = 0;
            for (; index < work.size(); ++index) {
                const WorkEntry& entry = work[index];
                // The test on spent lets the first entry with a size through whatever the budget,
                // or a file larger than the budget would never be verified. With a budget of 100
                // and sizes 80, 50 and 30, the first two are read and 30 bytes remain.
                if (spent != 0 && spent >= byteBudget)
                    break;
                if (poll())
                    return BackupError::cancelled();
                // Charged before the read, so files that turn out unreadable use up the budget
                // too.
                spent += entry.size;
                if (!entry.blob) {
                    dropCachedPages(entry.url);
                    Result<ScannedSnapshot> scanned = scan(entry.url, keys, ledger, now, poll);
                    if (scanned)
                        report.snapshotsRead.push_back(entry.url.filename().string());
                    else if (isCancellation(scanned.error()))
                        return scanned.error();
                    else
                        report.unreadable.push_back(entry.url.filename().string());
                    continue;
                }

                const Uuid& id = *entry.blob;
                const std::string key = id.upper();
                std::optional<std::string> drawerText;
                if (auto found = drawerDigests.find(id); found != drawerDigests.end() && found->second)
                    drawerText = BackupFiles::hex(*found->second);
                std::optional<std::string> expected;
                // The digest recorded in the ledger comes first, then the one from the source, and
                // the snapshots are asked only when neither has it.
                if (auto record = ledger.blobs.find(key); record != ledger.blobs.end() && record->second.digest)
                    expected = record->second.digest;
                else if (drawerText)
                    expected = drawerText;
                else {
                    if (!snapshotDigests) {
                        PELK_TRY_ASSIGN(auto gathered, gatherSnapshotDigests());
                        snapshotDigests = std::move(gathered);
                    }
                    if (auto found = snapshotDigests->find(id); found != snapshotDigests->end())
                        expected = found->second;
                }
                const auto identity = BackupFiles::identity(entry.url);
                // Without an expected digest there is nothing to compare, so the blob is not read.
                // The time is set all the same, so it is not listed again in this round.
                if (!expected || !identity) {
                    ledger.blobs[key] = {.digest = std::nullopt,
                                         .size = entry.size,
                                         .modified = 0,
                                         .verifiedAt = nowMillis,
                                         .state = VerificationLedger::State::unreferenced};
                    continue;
                }
                dropCachedPages(entry.url);
                // A read error or a cancellation ends the whole run, unlike a wrong digest, which
                // is handled below for this blob alone.
                PELK_TRY_ASSIGN(const BackupFiles::Streamed read, BackupFiles::stream(entry.url, std::nullopt, poll));
                report.hashed.push_back(id);
                if (BackupFiles::hex(read.digest) == *expected) {
                    // Storing the expected digest means that later rounds find it in the ledger
                    // and need no other source.
                    ledger.blobs[key] = {.digest = expected,
                                         .size = identity->size,
                                         .modified = identity->modified,
                                         .verifiedAt = nowMillis,
                                         .state = VerificationLedger::State::ok};
                    continue;
                }
                // The source can repair the blob only if its digest is the expected one; otherwise
                // it holds other bytes. A copy that fails for a reason other than cancellation
                // falls through to unrepairable.
                if (drawerText && *drawerText == *expected) {
                    const Bytes& digest = *drawerDigests.at(id);
                    const std::filesystem::path drawerBlob = source.directory / DrawerFiles::attachments / key;
                    Status copied = copyBlob(id, digest, drawerBlob, ledger, now, poll);
                    if (copied) {
                        report.repaired.push_back(id);
                        repairedNow.push_back(id);
                        continue;
                    }
                    if (isCancellation(copied.error()))
                        return copied.error();
                }
                // The time is set here too, so a damaged blob is tried again in the next round,
                // not on each call.
                ledger.blobs[key] = {.digest = expected,
                                     .size = identity->size,
                                     .modified = identity->modified,
                                     .verifiedAt = nowMillis,
                                     .state = VerificationLedger::State::unrepairable};
                report.unrepairable.push_back(id);
            }
            // A repair counts as proved only once its rename is durable.
            if (!repairedNow.empty()) {
                // If the flush fails, the repaired blobs lose their verification time, and the
                // next call lists them again as never verified.
                if (Status flushed = DurableFile::synchronizeDirectory(m_destination->folder().blobs()); !flushed) {
                    for (const Uuid& id : repairedNow)
                        if (auto record = ledger.blobs.find(id.upper()); record != ledger.blobs.end())
                            record->second.verifiedAt.reset();
                    return flushed.error();
                }
            }
            // An empty list also completes the round. Clearing the start makes the next verify()
            // open a new one.
            if (index == work.size()) {
                ledger.lastCycleStartedAt = ledger.cycleStartedAt;
                ledger.lastFullCycleAt = nowMillis;
                ledger.cycleStartedAt.reset();
                report.completedRound = true;
            } else {
                // Starts at the first entry not yet touched, where the budget stopped the loop.
                for (; index < work.size(); ++index)
                    report.remainingBytes += work[index].size;
            }
            return report;
        };
        // Errors and cancellations come back here as well, so what was verified before them is
        // saved and the next call continues from there.
        Result<VerificationReport> report = run();
        m_services.hooks.reach(BackupJobHooks::Point::beforeLedgerSave);
        (void)ledger.save(m_destination->ledgerURL());
        return report;
    });
}

} // namespace pelk
