/*
 * Reads what the listed devices have published, a snapshot where one is needed and then logs in
 * unbroken number order, and applies their registers to the database. `read` drives the loop and
 * calls `readSnapshot`, which returns the log number reached so that the logs go on from there.
 * Progress lives in the database as cursors, while the round report gathers problems, pending
 * downloads and whether the round is incomplete. Arrivals and refused clocks noted on the way are
 * what `judgeClocks` weighs afterwards, so without a run of `read` it hands its input back
 * unchanged.
 */
#include "core/Sync/SyncClocks.h"
#include "core/Sync/SyncEngine+Steps.h"
#include "core/Sync/SyncFile.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include <sys/stat.h>

namespace pelk {

namespace {

enum class ClockCheck { fine, ahead, refused };

struct ClockSeen {
    ClockCheck check = ClockCheck::fine;
    // A refused file is taken once this computer's clock reads this
    // (milliseconds since 1970): its newest stamp is then a day ahead.
    std::optional<std::int64_t> takenFrom;
};

// What a file says of its writer's clock, against this computer's. A file
// whose newest stamp runs more than a day ahead is refused: applied, that
// value would win over every edit for a day and drag every reader's clock
// along. Its stamps do not say whose clock runs ahead, though: a writer
// that applied a fast computer's registers raised its own clock to their
// stamps and stamps its next edits from there, and a snapshot carries every
// computer's stamps. So the writer is said to be ahead only by the time it
// says it wrote the file, which it takes from its own wall clock alone.
ClockSeen checkClock(const SyncFile::Contents& file, std::int64_t nowMs)
{
    // Without registers there is no stamp to refuse, and only the header's time is weighed.
    if (!file.payload.registers.empty()) {
        SyncHLC newest = SyncHLC::zero;
        for (const SyncRegister& reg : file.payload.registers)
            newest = std::max(newest, reg.stamp.hlc);
        // A newest stamp two days ahead of now gives a `takenFrom` one day from now.
        if (SyncClockSkew::of(newest, nowMs) == SyncClockSkew::refused)
            return {ClockCheck::refused, newest.milliseconds() - SyncClockSkew::refusal};
    }
    const std::int64_t written = file.header.createdAt;
    // Told apart without a difference that could overflow.
    if (written > nowMs
        && static_cast<std::uint64_t>(written) - static_cast<std::uint64_t>(nowMs)
               > static_cast<std::uint64_t>(SyncClockSkew::warning))
        return {ClockCheck::ahead, std::nullopt};
    return {};
}

// The last log of `device` the file's writer had read, when the file says.
std::optional<std::int64_t> writerSaw(const SyncPayload& payload, const Uuid& device)
{
    // No cursors at all means the writer did not say; cursors without an entry for `device` mean
    // it had read none of its logs, which is 0.
    if (!payload.cursors)
        return std::nullopt;
    for (const auto& [key, seq] : *payload.cursors) {
        // A key that does not parse compares unequal to every device and is passed over.
        if (Uuid::parse(key) == device)
            return seq;
    }
    return std::int64_t{0};
}

// A file of a format this version does not read. A payload of this
// version's own format that does not decode (a number out of range, say) is
// damage: no update reads it either.
bool isFormatError(const Error& error, std::int64_t& format)
{
    // `format` is set only when the answer is true; callers treat the other failures as damage,
    // which has a grace period instead of a version to wait for.
    const auto* file = error.as<SyncFileError>();
    if (file
        && (file->code == SyncFileError::Code::newerFormat
            || (file->code == SyncFileError::Code::undecodable && file->format > SyncFile::format))) {
        format = file->format;
        return true;
    }
    return false;
}

} // namespace

// Other devices' snapshots carry any 64-bit value: past the last 16-digit
// number there is nothing more to list.
std::optional<std::int64_t> SyncEngineSteps::successor(std::int64_t n)
{
    if (n >= SyncWriterRecord::maxNumber)
        return std::nullopt;
    // Negative numbers count as 0, so -5 gives 1 and 7 gives 8; the bound above keeps the addition
    // from overflowing.
    return std::max<std::int64_t>(n, 0) + 1;
}

// Nothing when the file's time cannot be had; `silent` and `silentFrom` then pass the file over,
// so it does not prolong a wait.
std::optional<Date> SyncEngineSteps::modified(const std::filesystem::path& url)
{
    struct stat status { };
    if (::stat(url.c_str(), &status) != 0)
        return std::nullopt;
    return Date{static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) / 1e9};
}

// The moment at which `silent` turns true if no file changes again: files modified at 100 s and
// 250 s give 250 s plus the grace.
Date SyncEngineSteps::silentFrom(const std::map<std::int64_t, std::filesystem::path>& logs,
                                 const std::map<std::int64_t, std::filesystem::path>& snapshots) const
{
    Date newest;
    for (const auto* listing : {&logs, &snapshots}) {
        for (const auto& [n, url] : *listing) {
            if (const auto date = modified(url))
                newest = std::max(newest, *date);
        }
    }
    return newest.addingSeconds(SyncEngine::damageGrace);
}

void SyncEngineSteps::noteWait(SyncRoundReport& report, const Uuid& device, std::string file, Date until)
{
    const SyncProblem problem = SyncProblem::waitingOnDamaged(device, std::move(file), until);
    if (std::find(report.problems.begin(), report.problems.end(), problem) == report.problems.end())
        report.problems.push_back(problem);
}

bool SyncEngineSteps::silent(const std::map<std::int64_t, std::filesystem::path>& logs,
                             const std::map<std::int64_t, std::filesystem::path>& snapshots) const
{
    for (const auto* listing : {&logs, &snapshots}) {
        for (const auto& [n, url] : *listing) {
            const auto date = modified(url);
            // A modification time ahead of now gives a negative span, so such a file counts as
            // recent too.
            if (date && now().secondsSince(*date) < SyncEngine::damageGrace)
                return false;
        }
    }
    return true;
}

// This device's own count comes from its record. For another device only the highest listed log is
// known, and a folder that is empty or cannot be listed gives 0, which makes `readSnapshot` leave
// that device's cursor alone.
std::int64_t SyncEngineSteps::written(const Uuid& device, const SyncWriterRecord& record) const
{
    if (device == record.deviceId)
        return record.lastSeq;
    const auto logs = SyncEngine::numbered(deviceFolder(device) / "log");
    return logs && !logs->empty() ? logs->rbegin()->first : 0;
}

SyncArrivals::Moment SyncEngineSteps::moment() const
{
    const Clock& clock = *m_engine.m_parts.clock;
    return {clock.now().toMillis(), Date{clock.uptime()}.toMillis()};
}

void SyncEngineSteps::noteClock(const Uuid& device, const SyncWriterRecord& record, SyncArrivals::File file,
                                std::int64_t number, std::int64_t writtenAt, std::optional<std::int64_t> takenFrom)
{
    // This device's own files say nothing about another computer's clock and are not arrivals.
    if (device == record.deviceId)
        return;
    m_engine.m_arrivals.read(device, file, number, writtenAt);
    if (takenFrom) {
        const auto [held, added] = m_heldUntil.emplace(device, *takenFrom);
        // With several refused files from one device the latest time counts, since only then can
        // all of them be taken.
        if (!added)
            held->second = std::max(held->second, *takenFrom);
    }
}

std::vector<SyncProblem> SyncEngineSteps::judgeClocks(const std::vector<SyncProblem>& problems)
{
    if (!m_readRan)
        return problems;
    SyncClocks::View view;
    const SyncArrivals::Moment at = moment();
    view.heard = m_engine.m_arrivals.heard(at);
    view.heldUntil = m_heldUntil;
    // A drawer clock that cannot be read tells nothing of this device's
    // stamps; the round stands without it.
    view.drawerClock = m_engine.m_parts.database->clock().valueOr(SyncHLC::zero);
    view.nowMs = at.wallMs;
    return SyncClocks::judge(problems, view);
}

Status SyncEngineSteps::read(const SyncWriterRecord& record, SyncRoundReport& report,
                             const std::function<bool()>& isCancelled)
{
    m_readRan = true;
    // Taken once, so that the logs of one round are all judged against the same time.
    const std::int64_t nowMs = now().toMillis();
    PELK_TRY_ASSIGN(const SyncDatabase::Epoch epoch, m_engine.m_parts.database->epoch());
    const std::optional<SyncStamp>& generation = epoch.stamp;
    PELK_TRY_ASSIGN(const std::vector<Uuid> listed, devices());
    SyncDatabase& database = *m_engine.m_parts.database;
    m_engine.m_arrivals.begin(moment());

    // Several steps may fail to list the same device in one round; the insert into
    // `report.unlisted` lets only the first of them count a pending download.
    auto unlist = [&](const Uuid& device) {
        report.incomplete = true;
        if (report.unlisted.insert(device).second)
            report.downloadsPending += 1;
    };

    for (const Uuid& device : listed) {
        // Cancelling is no error: each file is applied together with its cursor, so a later round
        // goes on after the last one applied.
        if (isCancelled && isCancelled())
            return success();
        if (report.held.contains(device))
            continue;
        const bool own = device == record.deviceId;
        // Read anew for each device, because a snapshot applied earlier in this loop may have
        // advanced the cursors of the devices after it.
        PELK_TRY_ASSIGN(const auto cursors, database.cursors());
        const std::int64_t cursor = cursors.contains(device) ? cursors.at(device) : 0;

        auto logs = SyncEngine::numbered(deviceFolder(device) / "log");
        if (!logs) {
            // Failing to list this device's own folder fails the round; for another device it only
            // leaves that device for later.
            if (own)
                return std::move(logs).error();
            unlist(device);
            continue;
        }
        auto snapshots = SyncEngine::numbered(deviceFolder(device) / "snapshot");
        if (!snapshots) {
            if (own)
                return std::move(snapshots).error();
            unlist(device);
            continue;
        }
        if (!own)
            m_engine.m_arrivals.listed(device, logs->empty() ? 0 : logs->rbegin()->first,
                                       snapshots->empty() ? 0 : snapshots->rbegin()->first, moment());
        // Own logs above `lastSeq` are beyond what the writer record vouches for and are not read;
        // other devices have no such bound.
        const std::int64_t ceiling = own ? record.lastSeq : std::numeric_limits<std::int64_t>::max();
        PELK_TRY_ASSIGN(const auto reads, database.snapshotsRead());
        const std::int64_t seen = reads.contains(device) ? reads.at(device) : 0;
        const std::int64_t newest = snapshots->empty() ? 0 : snapshots->rbegin()->first;

        std::optional<std::int64_t> next = successor(cursor);
        const bool nextListed = next && logs->contains(*next);
        // With the next log at hand, a snapshot is looked at only if an unread one is listed.
        // Without it, any cursor below the ceiling is reason enough, since a snapshot may bridge
        // the gap: with cursor 4, logs 9 and 10 and an unread snapshot that covers 8, reading
        // resumes at 9.
        const bool snapshotFirst = nextListed ? seen < newest : (cursor < ceiling || seen < newest);
        // A snapshot damaged past the grace is reported: the logs it would
        // have bridged no longer keep the round incomplete.
        bool gaveUp = false;
        if (snapshotFirst) {
            PELK_TRY_ASSIGN(const auto covered,
                            readSnapshot(device, cursor, seen, record, generation, report, &gaveUp));
            // Nothing comes back for a snapshot of a newer format, and this device's logs are then
            // left alone too.
            if (!covered)
                continue;
            next = successor(*covered);
            if (!gaveUp && (!next || !logs->contains(*next))) {
                // A log above a missing one shows that something has yet to arrive: with 5 covered
                // and 7 listed, 6 is still on its way.
                const auto above = logs->upper_bound(*covered);
                if (above != logs->end() && above->first <= ceiling)
                    report.incomplete = true;
            }
        }
        if (!next)
            continue;

        // Set once a log is given up as damaged. The gap check after the loop is then skipped, so
        // logs stuck behind the damage do not keep the round incomplete.
        bool damagedFound = false;
        // The loop stops at the first number not listed and never jumps it: later rounds start
        // after the cursor, so a log passed over would not be read again.
        while (*next <= ceiling && logs->contains(*next)) {
            if (isCancelled && isCancelled())
                return success();
            const std::int64_t seq = *next;
            const auto answer = readFile(logs->at(seq), m_engine.timings().readTimeout, SyncReads::fileLimit);
            if (answer.outcome == SyncReads::Outcome::absent) {
                report.downloadsPending += 1;
                report.incomplete = true;
                break;
            }
            // A file that arrived but was refused is turned into a decode error, so it takes the
            // same path as one that does not open.
            Result<SyncFile::Contents> opened = answer ? SyncFile::decode(answer.view(), m_engine.keys())
                                                       : Result<SyncFile::Contents>(SyncFileError::notSyncFile());
            if (opened) {
                const SyncFileHeader& header = opened->header;
                // A file that decodes may still lie in the wrong place, so its header must name
                // this group, device, kind and number. A mismatch replaces the opened file with an
                // error and gets the same grace as damage.
                std::optional<std::string> misplaced;
                if (header.groupId != m_engine.groupId())
                    misplaced = "another sync group";
                else if (header.deviceId != device)
                    misplaced = "another device's directory";
                else if (header.kind == SyncFileHeader::Kind::restore)
                    misplaced = "a restore where a log or snapshot belongs";
                else if (header.kind != SyncFileHeader::Kind::log || header.seq != seq)
                    misplaced = "log " + std::to_string(seq);
                if (misplaced)
                    opened = Result<SyncFile::Contents>(SyncFileError::misplaced(*misplaced));
            }
            if (!opened) {
                if (SyncFile::isTooLarge(opened.error())) {
                    // Authentic and whole, yet more than an honest device
                    // writes: no later delivery changes it.
                    report.problems.push_back(SyncProblem::damaged(device, seq));
                    damagedFound = true;
                    break;
                }
                std::int64_t format = 0;
                if (isFormatError(opened.error(), format)) {
                    report.problems.push_back(SyncProblem::newerFormat(device, format));
                    report.incomplete = true;
                    break;
                }
                const Date first = firstSighting(logSightingKey(device, seq));
                const auto after = successor(seq);
                // A last log is waited for only while its writer may still
                // finish it: one silent for the grace has forked or is gone.
                const bool followed = after && logs->contains(*after);
                const bool final = followed || silent(*logs, *snapshots);
                if (final && now().secondsSince(first) >= SyncEngine::damageGrace) {
                    report.problems.push_back(SyncProblem::damaged(device, seq));
                    damagedFound = true;
                } else {
                    report.incomplete = true;
                    Date until = first.addingSeconds(SyncEngine::damageGrace);
                    // A log with a successor waits from its first sighting alone. A last one also
                    // waits for its writer to fall silent: first seen at 0 s, with a file modified
                    // at 100 s, it waits until 100 s plus the grace.
                    if (!followed)
                        until = std::max(until, silentFrom(*logs, *snapshots));
                    noteWait(report, device, "log", until);
                }
                break;
            }
            // Should this log turn unreadable later, its grace starts afresh.
            forgetSighting(logSightingKey(device, seq));
            const SyncFileHeader& header = opened->header;
            const auto relation = order(header.epoch, generation);
            SyncApplyResult result;
            // A log of a later generation is not mixed into this one. The cursor stays where it
            // is, so the log is read again once `settleGeneration` has taken that restore.
            if (relation == std::strong_ordering::greater) {
                report.incomplete = true;
                break;
            }
            // A log from before the current generation gives no registers, but its number is still
            // passed so that the logs after it can be reached.
            if (relation == std::strong_ordering::less) {
                PELK_TRY_ASSIGN(result, database.apply({}, record.deviceId, SyncDatabase::Cursor{device, seq},
                                                       std::nullopt, m_engine.m_contentKeys, now()));
            } else {
                const ClockSeen clock = checkClock(*opened, nowMs);
                noteClock(device, record, SyncArrivals::File::log, seq, opened->header.createdAt, clock.takenFrom);
                // Stopping before `apply` leaves the cursor in place, so the refused log is tried
                // again in a later round.
                if (clock.check == ClockCheck::refused) {
                    report.problems.push_back(SyncProblem::clockRefused(device));
                    report.incomplete = true;
                    break;
                }
                if (clock.check == ClockCheck::ahead)
                    report.problems.push_back(SyncProblem::clockAhead(device));
                PELK_TRY_ASSIGN(result,
                                database.apply(opened->payload.registers, record.deviceId,
                                               SyncDatabase::Cursor{device, seq}, std::nullopt, m_engine.m_contentKeys,
                                               now(), writerSaw(opened->payload, record.deviceId)));
            }
            report.fold(result);
            next = successor(seq);
            if (!next)
                break;
        }
        if (damagedFound)
            continue;
        // If a snapshot was given up and the next log is absent, the gap is already reported as
        // damage; otherwise a log above it marks the round incomplete.
        if (next && !(gaveUp && !logs->contains(*next))) {
            const auto above = logs->upper_bound(*next);
            if (above != logs->end() && above->first <= ceiling)
                report.incomplete = true;
        }
    }
    return success();
}

// Returns the log number to go on from: the unchanged cursor when no snapshot could be used, the
// higher of cursor and cover when one was applied, and nothing when a newer format ends this
// device's turn.
Result<std::optional<std::int64_t>> SyncEngineSteps::readSnapshot(const Uuid& device, std::int64_t cursor,
                                                                  std::int64_t seen, const SyncWriterRecord& record,
                                                                  const std::optional<SyncStamp>& generation,
                                                                  SyncRoundReport& report, bool* gaveUp)
{
    auto listed = SyncEngine::numbered(deviceFolder(device) / "snapshot");
    if (!listed) {
        if (device == record.deviceId)
            return std::move(listed).error();
        report.incomplete = true;
        if (report.unlisted.insert(device).second)
            report.downloadsPending += 1;
        return std::optional<std::int64_t>(cursor);
    }
    // Sightings of snapshots no longer listed go: a replaced snapshot is
    // never waited for again.
    std::set<std::string> stillListed;
    for (const auto& [id, url] : *listed)
        stillListed.insert(snapshotSightingKey(device, id));
    const std::string prefix = "snapshot/" + device.upper() + "/";
    std::vector<std::string> gone;
    // The keys are sorted, so this device's sightings form one run from `lower_bound` on. They are
    // gathered first and forgotten afterwards, since removing one during the walk could invalidate
    // the iterator.
    for (auto it = m_engine.m_unreadableSince.lower_bound(prefix);
         it != m_engine.m_unreadableSince.end() && it->first.starts_with(prefix); ++it) {
        if (!stillListed.contains(it->first))
            gone.push_back(it->first);
    }
    for (const std::string& key : gone)
        forgetSighting(key);
    // Damage is named by the first log the snapshot was needed for, not by the snapshot's number,
    // so several bad snapshots make one and the same problem.
    const SyncProblem problem = SyncProblem::damaged(device, successor(cursor).value_or(cursor));
    auto reportDamaged = [&] {
        if (std::find(report.problems.begin(), report.problems.end(), problem) == report.problems.end())
            report.problems.push_back(problem);
        if (gaveUp)
            *gaveUp = true;
    };
    // A snapshot that arrived but does not open waits the grace a log is
    // given (its writer or its file-sync tool may still be at work), then is
    // reported; an older snapshot may still serve meanwhile.
    auto unreadable = [&](std::int64_t id) {
        const Date first = firstSighting(snapshotSightingKey(device, id));
        if (now().secondsSince(first) >= SyncEngine::damageGrace) {
            reportDamaged();
        } else {
            report.incomplete = true;
            noteWait(report, device, "snapshot", first.addingSeconds(SyncEngine::damageGrace));
        }
    };
    std::optional<SyncFile::Contents> chosen;
    // Newest first: the first snapshot that opens and fits is enough, and the walk ends at a
    // number already read.
    for (auto it = listed->rbegin(); it != listed->rend(); ++it) {
        const std::int64_t id = it->first;
        if (id <= seen)
            break;
        const auto answer = readFile(it->second, m_engine.timings().readTimeout, SyncReads::fileLimit);
        if (answer.outcome == SyncReads::Outcome::absent) {
            report.downloadsPending += 1;
            report.incomplete = true;
            continue;
        }
        if (answer.outcome == SyncReads::Outcome::refused) {
            unreadable(id);
            continue;
        }
        auto opened = SyncFile::decode(answer.view(), m_engine.keys());
        if (!opened && SyncFile::isTooLarge(opened.error())) {
            // Final, as for a log.
            reportDamaged();
            continue;
        }
        if (!opened) {
            std::int64_t format = 0;
            if (isFormatError(opened.error(), format)) {
                report.problems.push_back(SyncProblem::newerFormat(device, format));
                report.incomplete = true;
                return std::optional<std::int64_t>();
            }
            unreadable(id);
            continue;
        }
        const SyncFileHeader& header = opened->header;
        // `coversLogSeq` is required because without it nobody could tell at which log to resume.
        if (header.groupId != m_engine.groupId() || header.deviceId != device
            || header.kind != SyncFileHeader::Kind::snapshot || header.snapshotId != id || !header.coversLogSeq) {
            unreadable(id);
            continue;
        }
        forgetSighting(snapshotSightingKey(device, id));
        chosen = std::move(opened).value();
        break;
    }
    if (!chosen)
        return std::optional<std::int64_t>(cursor);

    SyncDatabase& database = *m_engine.m_parts.database;
    const std::int64_t id = *chosen->header.snapshotId;
    // A negative cover changes nothing.
    const std::int64_t covered = std::max(*chosen->header.coversLogSeq, cursor);
    const auto relation = order(chosen->header.epoch, generation);
    if (relation == std::strong_ordering::greater) {
        report.incomplete = true;
        return std::optional<std::int64_t>(cursor);
    }
    // An older generation's snapshot gives no registers, yet its number and cover are recorded so
    // that it is not opened again.
    if (relation == std::strong_ordering::less) {
        PELK_TRY_ASSIGN(const auto result, database.apply({}, record.deviceId, SyncDatabase::Cursor{device, covered},
                                                          id, m_engine.m_contentKeys, now()));
        report.fold(result);
        return std::optional<std::int64_t>(covered);
    }
    const ClockSeen clock = checkClock(*chosen, now().toMillis());
    noteClock(device, record, SyncArrivals::File::snapshot, id, chosen->header.createdAt, clock.takenFrom);
    // Neither the cursor nor the snapshot's number is recorded here, so a later round tries the
    // same snapshot again.
    if (clock.check == ClockCheck::refused) {
        report.problems.push_back(SyncProblem::clockRefused(device));
        report.incomplete = true;
        return std::optional<std::int64_t>(cursor);
    }
    if (clock.check == ClockCheck::ahead)
        report.problems.push_back(SyncProblem::clockAhead(device));
    PELK_TRY_ASSIGN(const auto result,
                    database.apply(chosen->payload.registers, record.deviceId, SyncDatabase::Cursor{device, covered},
                                   id, m_engine.m_contentKeys, now(), writerSaw(chosen->payload, record.deviceId)));
    report.fold(result);
    std::map<Uuid, std::int64_t> others;
    // The registers just applied already include other devices' logs up to these cursors, so those
    // logs can be skipped.
    for (const auto& [key, value] : chosen->payload.cursors.value_or(std::map<std::string, std::int64_t>{})) {
        const auto other = Uuid::parse(key);
        if (!other || *other == device || value <= 0)
            continue;
        // Never past what that device has written: a cursor beyond it would
        // hide its later logs here for good.
        const std::int64_t bound = std::min(value, written(*other, record));
        if (bound > 0)
            others[*other] = bound;
    }
    if (!others.empty())
        PELK_TRY(database.advance(others));
    return std::optional<std::int64_t>(covered);
}

} // namespace pelk
