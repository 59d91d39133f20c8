/*
 * Carries a restore from its beginning on one device to its taking by the others. `beginRestore`
 * saves a new epoch in the writer record; `settleRestore` later publishes it through
 * `finishRestore`, or drops it when the database holds no matching mark. On the receiving side
 * `settleGeneration` picks the newest restore above the current generation, `collect` gathers a
 * complete base, and an approval for that epoch lets `replace` swap it in. The snapshot is written
 * before the restore file and the mark is cleared before the record, so an interrupted round can
 * be taken up again.
 */
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Sync/SyncEngine+Steps.h"
#include "core/Sync/SyncFile.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace pelk {

namespace {

constexpr std::int64_t dayMillis = 86400000;
constexpr const char* restoreSightingKey = "restore";

// Milliseconds `clockMs` lies ahead of `nowMs`, without overflow.
bool moreThanADayAhead(std::int64_t clockMs, std::int64_t nowMs)
{
    // Exactly 86400000 ms ahead is still accepted; 86400001 is not.
    return clockMs > nowMs && static_cast<std::uint64_t>(clockMs) - static_cast<std::uint64_t>(nowMs) > dayMillis;
}

// Registers stamped more than a day ahead of this device make their file
// unusable for a base.
bool usable(const std::vector<SyncRegister>& registers, std::int64_t nowMs)
{
    if (registers.empty())
        return true;
    std::uint64_t newest = 0;
    for (const SyncRegister& reg : registers)
        newest = std::max(newest, reg.stamp.hlc.rawValue());
    // The milliseconds sit above the low 16 bits of the raw value: 1000 * 65536 + 5 shifts down to
    // 1000.
    return !moreThanADayAhead(static_cast<std::int64_t>(newest >> 16), nowMs);
}

// The next clock after everything known: the larger of now and `prev` + 1.
// A member may publish the largest clock; adding one would wrap round to an
// older stamp, so that is refused.
Result<SyncHLC> clockAfter(std::uint64_t prev, Date now, const char* what)
{
    if (prev == std::numeric_limits<std::uint64_t>::max())
        return SyncWriteError(SyncWriteError::Code::clockExhausted, what, 0, 0);
    // Times before 1970 count as 0. With a raw value of 400 for now and a `prev` of 500 the result
    // is 501, so a slow wall clock cannot give an epoch older than what is known.
    const std::uint64_t fromNow = SyncHLC::fromMilliseconds(std::max<std::int64_t>(now.toMillis(), 0)).rawValue();
    return SyncHLC(std::max(fromNow, prev + 1));
}

} // namespace

Result<SyncStamp> SyncEngine::beginRestore()
{
    SyncEngineSteps steps(*this);
    PELK_TRY(steps.requireGroup());
    PELK_TRY_ASSIGN(SyncWriterRecord current, steps.currentRecord());
    PELK_TRY_ASSIGN(const auto recovered, steps.recover(std::move(current)));
    // A restore begins only from a settled state: an unresolved or foreign record, or a folder
    // that disagrees with the record, ends here before any epoch is saved.
    if (recovered.unresolved || recovered.foreign)
        return SyncEngineError::notReady();
    SyncWriterRecord record = recovered.record;
    PELK_TRY_ASSIGN(const auto verdict, steps.classify(record));
    if (verdict.kind != SyncOwnListing::Verdict::Kind::consistent)
        return SyncEngineError::notReady();
    PELK_TRY(steps.prepare(record));

    // Prove this device can still write its folder before promising a restore.
    const std::filesystem::path probe = steps.deviceFolder(record.deviceId) / (".write-test-" + Uuid::random().upper());
    PELK_TRY(steps.ownFolderOf(probe));
    PELK_TRY(DurableFile::write(asBytes("pelk"), probe));
    if (std::remove(probe.c_str()) != 0)
        return posixError("unlink", probe.string());

    std::set<Uuid> unlisted;
    PELK_TRY_ASSIGN(const auto candidates, steps.restoreCandidates(unlisted));
    // A folder that cannot be listed might hold a newer restore, and the new epoch has to lie
    // above it.
    if (!unlisted.empty())
        return SyncEngineError::notReady();
    std::uint64_t published = 0;
    SyncRoundReport scratch;
    // Candidates come newest first, so the first one that opens has the highest published clock.
    // Files that are invalid or have not arrived do not raise it, and `scratch` keeps their
    // download counts out of any round's report.
    for (const SyncStamp& candidate : candidates) {
        if (steps.openRestore(candidate, scratch).kind == SyncEngineSteps::RestoreFile::Kind::ready) {
            published = candidate.hlc.rawValue();
            break;
        }
    }
    SyncDatabase& database = *m_parts.database;
    PELK_TRY_ASSIGN(const SyncHLC drawerClock, database.clock());
    PELK_TRY_ASSIGN(const SyncDatabase::Epoch generation, database.epoch());
    // The epoch must outrank this drawer's own stamps, the published restore and the current
    // generation: with 50, 70 and 60, `prev` is 70 and the epoch at least 71.
    std::uint64_t prev = std::max(drawerClock.rawValue(), published);
    if (generation.stamp)
        prev = std::max(prev, generation.stamp->hlc.rawValue());
    PELK_TRY_ASSIGN(const SyncHLC clock, clockAfter(prev, m_parts.clock->now(), "restore epoch"));
    const SyncStamp epoch{clock, record.deviceId};
    record.restoring = epoch;
    // Saved last, so that a failure in any earlier step leaves no restore begun. The record alone
    // publishes nothing: `settleRestore` also wants a mark in the database with the same clock.
    PELK_TRY(m_parts.writer->save(record));
    return epoch;
}

// Goes by file names alone, so a candidate proves nothing until `openRestore` has checked its
// contents. Devices that cannot be listed are handed back in `unlisted`, and each caller decides
// whether it can go on without them.
Result<std::vector<SyncStamp>> SyncEngineSteps::restoreCandidates(std::set<Uuid>& unlisted)
{
    PELK_TRY_ASSIGN(const std::vector<Uuid> listed, devices());
    const std::int64_t nowMs = now().toMillis();
    std::vector<SyncStamp> out;
    for (const Uuid& device : listed) {
        auto names = SyncEngine::list(deviceFolder(device));
        if (!names) {
            unlisted.insert(device);
            continue;
        }
        for (const std::string& name : *names) {
            const auto clock = SyncFile::restoreClock(name);
            // A name stamped more than a day ahead is left out, so it can neither hold up a round
            // nor push the next epoch far into the future.
            if (clock && !moreThanADayAhead(clock->milliseconds(), nowMs))
                out.push_back(SyncStamp{*clock, device});
        }
    }
    // Both callers stop at the first candidate that is ready and rely on this descending order.
    std::sort(out.begin(), out.end(), [](const SyncStamp& a, const SyncStamp& b) { return a > b; });
    return out;
}

// A file that has not arrived or does not open gives the default result. Only one that opens and
// contradicts its own name or folder is invalid, which lets `settleGeneration` move on to an older
// candidate.
SyncEngineSteps::RestoreFile SyncEngineSteps::openRestore(const SyncStamp& epoch, SyncRoundReport& report)
{
    const auto answer = readFile(deviceFolder(epoch.device) / SyncFile::restoreName(epoch),
                                 m_engine.timings().readTimeout, SyncReads::fileLimit);
    if (!answer) {
        report.downloadsPending += 1;
        return {};
    }
    const auto opened = SyncFile::decode(answer.view(), m_engine.keys());
    if (!opened)
        return {};
    const SyncFileHeader& header = opened->header;
    if (header.groupId != m_engine.groupId() || header.deviceId != epoch.device
        || header.kind != SyncFileHeader::Kind::restore || header.epoch != epoch || !header.snapshotId)
        return {RestoreFile::Kind::invalid, {}};
    std::optional<Date> backup;
    if (opened->payload.backupCreated)
        backup = Date::fromMillis(*opened->payload.backupCreated);
    // The snapshot number in the notice is the least that the publisher's newest snapshot must
    // reach before this restore can be taken.
    return {RestoreFile::Kind::ready, SyncRestoreNotice{epoch, *header.snapshotId, backup}};
}

// An empty result means that the restore is still pending; a record that comes back has none left
// to settle.
Result<std::optional<SyncWriterRecord>> SyncEngineSteps::settleRestore(SyncWriterRecord record, bool ready,
                                                                       SyncRoundReport& report)
{
    SyncDatabase& database = *m_engine.m_parts.database;
    if (!record.restoring) {
        // A mark without a begun restore (the writer record was lost, say)
        // publishes nothing.
        PELK_TRY_ASSIGN(const auto mark, database.restoreMark());
        if (mark)
            PELK_TRY(database.clearRestoreMark());
        return std::optional<SyncWriterRecord>(std::move(record));
    }
    const SyncStamp epoch = *record.restoring;
    PELK_TRY_ASSIGN(auto mark, database.restoreMark());
    // A new identity keeps the epoch's clock under the new device.
    if (mark && mark->epoch.hlc == epoch.hlc && mark->epoch.device != epoch.device) {
        PELK_TRY(database.moveRestoreMark(epoch));
        mark->epoch = epoch;
    }
    if (!mark || mark->epoch.hlc != epoch.hlc) {
        // Begun but never committed, or the mark belongs to another restore.
        record.restoring.reset();
        PELK_TRY(m_engine.m_parts.writer->save(record));
        return std::optional<SyncWriterRecord>(std::move(record));
    }
    // A matching mark is kept together with the record while `ready` is false, so a later round
    // can still publish.
    if (!ready)
        return std::optional<SyncWriterRecord>();
    return finishRestore(std::move(record), epoch, report);
}

Result<std::optional<SyncWriterRecord>> SyncEngineSteps::finishRestore(SyncWriterRecord record, const SyncStamp& epoch,
                                                                       SyncRoundReport& report)
{
    const std::filesystem::path url = deviceFolder(epoch.device) / SyncFile::restoreName(epoch);
    // The restore file is written after the snapshot, so when this device's own is found, only the
    // mark and the record remain to be cleared.
    if (FileTree::existsNoFollow(url)) {
        // Written by an earlier round that did not finish: verify, complete.
        const auto answer = readFile(url, m_engine.timings().readTimeout, SyncReads::fileLimit);
        auto opened = answer ? SyncFile::decode(answer.view(), m_engine.keys())
                             : Result<SyncFile::Contents>(SyncFileError::notSyncFile());
        if (!opened) {
            const Date first = firstSighting(restoreSightingKey);
            // The round stays incomplete either way; once the grace is over the trouble is
            // reported as well.
            if (now().secondsSince(first) >= SyncEngine::damageGrace)
                report.problems.push_back(SyncProblem::of(SyncProblem::Kind::restoreUnverified));
            report.incomplete = true;
            return std::optional<SyncWriterRecord>();
        }
        m_engine.m_unreadableSince.erase(restoreSightingKey);
        const SyncFileHeader& header = opened->header;
        // Anything else that opens at this path is a conflict: the file is not overwritten and the
        // restore stays pending.
        if (header.groupId == m_engine.groupId() && header.deviceId == record.deviceId
            && header.kind == SyncFileHeader::Kind::restore && header.epoch == epoch
            && epoch.device == record.deviceId) {
            PELK_TRY_ASSIGN(SyncWriterRecord done, completeRestore(std::move(record)));
            return std::optional<SyncWriterRecord>(std::move(done));
        }
        report.problems.push_back(SyncProblem::of(SyncProblem::Kind::restoreConflict));
        return std::optional<SyncWriterRecord>();
    }

    SyncDatabase& database = *m_engine.m_parts.database;
    // The new generation has to begin before the snapshot is written, since `collect` accepts the
    // publisher's snapshot only if it carries the restore's epoch.
    PELK_TRY(database.beginGeneration(epoch, m_engine.groupId()));
    PELK_TRY(checkpoint("restore.reseeded"));
    PELK_TRY_ASSIGN(std::vector<SyncRegister> registers, database.unsent(record.deviceId, m_engine.m_contentKeys));
    PELK_TRY_ASSIGN(const auto held, uploadBlobs(registers, record.deviceId, {}));
    // Attachments whose ids `uploadBlobs` hands back as held are taken out, so that they are not
    // marked as sent.
    std::erase_if(registers, [&](const SyncRegister& reg) {
        return reg.key.entity == SyncEntity::attachment && held->contains(reg.key.id);
    });
    PELK_TRY(database.markSent(registers, std::nullopt));
    // Own logs up to `lastSeq` belong to the time before the restore and count as read from here
    // on.
    PELK_TRY(database.advance({{record.deviceId, record.lastSeq}}));
    PELK_TRY_ASSIGN(record, writeSnapshot(std::move(record), report));
    PELK_TRY(checkpoint("restore.snapshotCommitted"));

    // The header names `record.snapshot`, so the record must be the one `writeSnapshot` returned.
    // Readers that see the restore file wait for a snapshot of at least that number.
    const SyncFileHeader header = SyncFileHeader::restore(m_engine.groupId(), record.deviceId, m_engine.keys().keyID(),
                                                          epoch, record.snapshot, now().toMillis());
    // The backup's date is known from the mark alone and must be read before `completeRestore`
    // clears it.
    PELK_TRY_ASSIGN(const auto mark, database.restoreMark());
    SyncPayload payload;
    if (mark)
        payload.backupCreated = mark->backupCreated;
    PELK_TRY_ASSIGN(const Bytes file, SyncFile::encode(header, payload, m_engine.keys()));
    PELK_TRY(ownFolderOf(url));
    PELK_TRY(DurableFile::write(file, url));
    PELK_TRY(checkpoint("restore.published"));
    PELK_TRY_ASSIGN(SyncWriterRecord done, completeRestore(std::move(record)));
    return std::optional<SyncWriterRecord>(std::move(done));
}

Result<SyncWriterRecord> SyncEngineSteps::completeRestore(SyncWriterRecord record)
{
    // The mark goes first: R alone is dropped by the next round.
    PELK_TRY(m_engine.m_parts.database->clearRestoreMark());
    PELK_TRY(checkpoint("restore.markCleared"));
    record.restoring.reset();
    PELK_TRY(m_engine.m_parts.writer->save(record));
    return record;
}

// True means the drawer's generation is settled for this round; false means it still waits for a
// listing, a file, a complete base or an approval.
Result<bool> SyncEngineSteps::settleGeneration(const SyncWriterRecord& record, SyncRoundReport& report,
                                               const std::function<bool()>& isCancelled)
{
    SyncDatabase& database = *m_engine.m_parts.database;
    PELK_TRY_ASSIGN(const SyncDatabase::Epoch generation, database.epoch());
    std::set<Uuid> unlisted;
    PELK_TRY_ASSIGN(const auto candidates, restoreCandidates(unlisted));
    for (const Uuid& device : unlisted) {
        report.incomplete = true;
        if (report.unlisted.insert(device).second)
            report.downloadsPending += 1;
    }
    // An undecided drawer must see every device folder before it chooses.
    if (!generation.known && !unlisted.empty())
        return false;

    std::optional<SyncRestoreNotice> found;
    for (const SyncStamp& candidate : candidates) {
        // Restores at or below the current epoch are taken or outdated already. A drawer known to
        // have no epoch considers every candidate.
        if (generation.known && generation.stamp && candidate <= *generation.stamp)
            continue;
        const RestoreFile file = openRestore(candidate, report);
        if (file.kind == RestoreFile::Kind::invalid)
            continue;
        // A newer restore that may still arrive holds the round up; an older one is not taken in
        // its place.
        if (file.kind == RestoreFile::Kind::waiting) {
            report.incomplete = true;
            return false;
        }
        found = file.notice;
        break;
    }
    if (!found) {
        // With no restore to be found, an undecided drawer settles on having no epoch.
        if (!generation.known)
            PELK_TRY(database.setEpoch(std::nullopt));
        return true;
    }
    if (!generation.known) {
        // A new member takes the generation as it is, replacing nothing.
        if (restoreBaseArrived(*found, report)) {
            PELK_TRY(database.setEpoch(found->epoch));
            return true;
        }
        report.incomplete = true;
        return false;
    }
    PELK_TRY_ASSIGN(const auto base, collect(*found, record, report, isCancelled));
    // An incomplete base replaces nothing and leaves the approval unspent for a later round.
    if (!base) {
        report.incomplete = true;
        return false;
    }
    // The approval is used at most once, fitting or not.
    const auto approval = std::exchange(m_engine.m_approvedRestore, std::nullopt);
    if (approval && approval->epoch == found->epoch) {
        const SyncDatabase::Notice notice{found->epoch.device, found->backupCreated};
        PELK_TRY_ASSIGN(const auto replaced,
                        database.replace(base->files, found->epoch, base->cursors, record.deviceId,
                                         m_engine.m_contentKeys, now(), notice, approval->revision));
        // `replace` may decline by giving nothing. The restore is then reported as waiting again,
        // and a new approval is needed.
        if (replaced) {
            report.fold(*replaced);
            PELK_TRY_ASSIGN(report.restored, database.restoredNotice());
            PELK_TRY(checkpoint("restore.replaced"));
            return true;
        }
    }
    report.restoreWaiting = *found;
    return false;
}

// Looks at the publisher's newest snapshot alone. If the notice names 12 and 14 is the newest
// listed, 14 must open and carry the restore's epoch; 12 itself may be gone by then.
bool SyncEngineSteps::restoreBaseArrived(const SyncRestoreNotice& notice, SyncRoundReport& report)
{
    const Uuid& publisher = notice.epoch.device;
    auto snapshots = SyncEngine::numbered(deviceFolder(publisher) / "snapshot");
    if (!snapshots) {
        report.incomplete = true;
        if (report.unlisted.insert(publisher).second)
            report.downloadsPending += 1;
        return false;
    }
    if (snapshots->empty() || snapshots->rbegin()->first < notice.snapshot)
        return false;
    const auto [number, url] = *snapshots->rbegin();
    const auto answer = readFile(url, m_engine.timings().readTimeout, SyncReads::fileLimit);
    if (!answer) {
        report.downloadsPending += 1;
        return false;
    }
    const auto opened = SyncFile::decode(answer.view(), m_engine.keys());
    if (!opened)
        return false;
    const SyncFileHeader& header = opened->header;
    return header.groupId == m_engine.groupId() && header.deviceId == publisher
           && header.kind == SyncFileHeader::Kind::snapshot && header.snapshotId == number
           && header.epoch == notice.epoch;
}

// Works in two passes: first each device's newest snapshot, then the logs that follow it. A file
// that does not open, a gap between listed logs or a cancellation gives an empty answer and drops
// everything gathered, so `replace` is not handed half a base.
Result<std::optional<SyncEngineSteps::Base>> SyncEngineSteps::collect(const SyncRestoreNotice& notice,
                                                                      const SyncWriterRecord& record,
                                                                      SyncRoundReport& report,
                                                                      const std::function<bool()>& isCancelled)
{
    using Answer = std::optional<Base>;
    auto cancelled = [&] { return isCancelled && isCancelled(); };
    const Uuid& publisher = notice.epoch.device;
    const std::int64_t nowMs = now().toMillis();
    PELK_TRY_ASSIGN(const std::vector<Uuid> listed, devices());
    Base base;
    // `cursor` is the last log that the device's snapshot covers and `seen` the snapshot's number;
    // both stay 0 for a device without one.
    struct Start {
        std::int64_t cursor = 0;
        std::int64_t seen = 0;
    };
    std::map<Uuid, Start> starts;
    // For each device, the highest log that another device's snapshot of this generation already
    // includes.
    std::map<Uuid, std::int64_t> covered;
    auto listing = [&](const Uuid& device,
                       const char* sub) -> std::optional<std::map<std::int64_t, std::filesystem::path>> {
        auto numbers = SyncEngine::numbered(deviceFolder(device) / sub);
        if (numbers)
            return std::move(numbers).value();
        report.incomplete = true;
        if (report.unlisted.insert(device).second)
            report.downloadsPending += 1;
        return std::nullopt;
    };
    // Opens a file of the group's, or nothing when it has not arrived or
    // does not open.
    auto open = [&](const std::filesystem::path& url) -> std::optional<SyncFile::Contents> {
        const auto answer = readFile(url, m_engine.timings().readTimeout, SyncReads::fileLimit);
        if (!answer) {
            report.downloadsPending += 1;
            return std::nullopt;
        }
        auto opened = SyncFile::decode(answer.view(), m_engine.keys());
        return opened ? std::optional<SyncFile::Contents>(std::move(opened).value()) : std::nullopt;
    };
    // Takes the registers of a file of the restore's generation; a file of
    // an older one gives nothing. Absent: the base cannot be complete.
    auto take = [&](SyncFile::Contents& file, const Uuid& device,
                    SyncFileHeader::Kind kind) -> std::optional<std::strong_ordering> {
        const SyncFileHeader& header = file.header;
        if (header.groupId != m_engine.groupId() || header.deviceId != device || header.kind != kind)
            return std::nullopt;
        const auto relation = order(header.epoch, notice.epoch);
        // A file of a later generation means this restore is no longer the newest, so no base is
        // built on it.
        if (relation == std::strong_ordering::greater)
            return std::nullopt;
        if (relation == std::strong_ordering::equal) {
            if (!usable(file.payload.registers, nowMs))
                return std::nullopt;
            // Only the registers are moved out; callers still read the header and the cursors of
            // `file` afterwards.
            base.files.push_back(std::move(file.payload.registers));
        }
        return relation;
    };

    for (const Uuid& device : listed) {
        if (cancelled())
            return Answer();
        const auto snapshots = listing(device, "snapshot");
        if (!snapshots)
            return Answer();
        if (snapshots->empty()) {
            // The publisher's snapshot is the heart of the base and cannot be missing. Any other
            // device may have logs only, which are then read from number 1.
            if (device == publisher)
                return Answer();
            starts[device] = {};
            continue;
        }
        const auto& [number, url] = *snapshots->rbegin();
        auto opened = open(url);
        if (!opened)
            return Answer();
        const SyncFileHeader& header = opened->header;
        if (header.snapshotId != number || !header.coversLogSeq)
            return Answer();
        const auto relation = take(*opened, device, SyncFileHeader::Kind::snapshot);
        if (!relation)
            return Answer();
        // An older snapshot's registers are not taken, so its cursors must not count either:
        // skipping the logs they name would lose what those logs hold.
        if (*relation == std::strong_ordering::equal) {
            for (const auto& [key, seq] : opened->payload.cursors.value_or(std::map<std::string, std::int64_t>{})) {
                const auto other = Uuid::parse(key);
                if (!other || *other == device)
                    continue;
                auto& high = covered[*other];
                high = std::max(high, seq);
            }
        }
        // The publisher's snapshot must belong to the restore itself and be no older than the one
        // the notice names.
        if (device == publisher && (*relation != std::strong_ordering::equal || number < notice.snapshot))
            return Answer();
        starts[device] = {*header.coversLogSeq, number};
    }

    for (const Uuid& device : listed) {
        if (cancelled())
            return Answer();
        const std::int64_t limit =
            device == record.deviceId ? record.lastSeq : std::numeric_limits<std::int64_t>::max();
        const Start start = starts.contains(device) ? starts.at(device) : Start{};
        // If a device's own snapshot covers 5 and another's includes its logs up to 9, reading
        // starts at 10. A negative cover counts as 0.
        const std::int64_t from = covered.contains(device) ? std::max(start.cursor, covered.at(device))
                                                           : std::max<std::int64_t>(start.cursor, 0);
        const auto logs = listing(device, "log");
        if (!logs)
            return Answer();
        // Snapshot cursors are other devices' numbers and may hold any
        // value: past the last 16-digit number no log can follow.
        const std::int64_t before = std::min(limit, from);
        std::optional<std::int64_t> next = successor(before);
        // The last log the base includes. It becomes the device's cursor, so ordinary reading goes
        // on right after it.
        std::int64_t last = std::max<std::int64_t>(before, 0);
        while (next && *next <= limit && logs->contains(*next)) {
            if (cancelled())
                return Answer();
            auto opened = open(logs->at(*next));
            if (!opened)
                return Answer();
            // A log of an older generation passes this test without giving registers, so the
            // sequence goes on behind it.
            if (opened->header.seq != *next || !take(*opened, device, SyncFileHeader::Kind::log))
                return Answer();
            last = *next;
            next = successor(*next);
        }
        // A log missing between present ones keeps the base incomplete.
        if (next) {
            // With 8 missing and 9 listed the base is incomplete; with nothing listed above 8 the
            // sequence simply ends at 7.
            const auto above = logs->upper_bound(*next);
            if (above != logs->end() && above->first <= limit)
                return Answer();
        }
        base.cursors[device] = SyncDatabase::DeviceCursor{last, start.seen};
    }
    return Answer(std::move(base));
}

} // namespace pelk
