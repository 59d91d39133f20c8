#include "core/Sync/SyncEngine+Steps.h"

namespace pelk {

namespace {

constexpr double overwrittenKept = 2592000; // 30 days

} // namespace

Result<SyncRoundReport> SyncEngine::round(const std::function<bool()>& isCancelled)
{
    SyncEngineSteps steps(*this);
    SyncRoundReport report;
    const std::function<bool()> cancelled = isCancelled ? isCancelled : [] { return false; };
    steps.setStopped(cancelled);
    const std::map<std::string, Date> sightings = m_unreadableSince;
    const Status status = steps.roundSteps(report, cancelled);
    steps.setStopped({});
    if (m_unreadableSince != sightings)
        (void)m_parts.database->setUnreadableSince(m_unreadableSince, groupId());
    PELK_TRY(status);
    report.problems = steps.judgeClocks(report.problems);
    // Only what a round applied moves the cursors on (a restore's cursors
    // are bounded when a log is sent).
    if (report.applied > 0 || !m_readMark)
        PELK_TRY(steps.markReads());
    if (!report.sendRan) {
        PELK_TRY_ASSIGN(report.unsentAfterSend, m_parts.database->unsentCount());
    }
    return report;
}

Status SyncEngineSteps::roundSteps(SyncRoundReport& report, const std::function<bool()>& isCancelled)
{
    SyncEngine& engine = m_engine;
    if (!std::filesystem::exists(engine.folder()))
        return SyncEngineError::folderUnavailable();

    // A group file that arrived and does not open is damage, not a group
    // gone: the round goes on as the last good one said, and writes that one
    // back. Its values never change, so without one read it can only have
    // said this group, its key and the first format (a newer format is also
    // in the members' descriptions).
    const GroupRead group = readGroup([this] { return stopped(); });
    std::optional<SyncGroupInfo> info = group.info;
    report.groupRepaired = group.repaired;
    bool known = true;
    if (group.damaged) {
        if (!group.repaired)
            report.problems.push_back(SyncProblem::of(SyncProblem::Kind::groupDamaged));
        known = info.has_value();
        if (!info)
            info = SyncGroupInfo{engine.groupId(), 1, 0, engine.keys().keyID()};
    }
    if (!info) {
        report.problems = {SyncProblem::of(SyncProblem::Kind::groupMissing)};
        return success();
    }
    if (info->minReaderFormat >= 2) {
        report.problems = {SyncProblem::newerGroupFormat(info->minReaderFormat)};
        return success();
    }
    if (info->groupId != engine.groupId() || info->keyId != engine.keys().keyID()) {
        report.problems = {SyncProblem::of(SyncProblem::Kind::wrongGroup)};
        return success();
    }

    const DeviceSurvey survey = surveyDevices(isCancelled);
    report.devices = survey.infos;
    if (const auto format = required(survey.infos); format && *format >= 2) {
        report.problems = {SyncProblem::newerGroupFormat(*format)};
        return success();
    }
    if (survey.unresolved) {
        if (survey.ownDamaged) {
            const auto stored = engine.m_parts.writer->load();
            if (stored && *stored && (*stored)->groupId == engine.groupId())
                PELK_TRY(prepare(**stored));
        }
        report.incomplete = true;
        report.downloadsPending = 1;
        return success();
    }
    for (const Uuid& device : survey.damaged)
        report.problems.push_back(SyncProblem::descriptionDamaged(device));
    report.held = survey.held;
    if (!report.held.empty())
        report.incomplete = true;
    for (const auto& [device, until] : survey.heldUntil)
        noteWait(report, device, "description", until);
    // Groups beside are ranked by the creation date the group file gives.
    if (auto newer = known ? newerGroup(*info, isCancelled) : std::nullopt)
        report.problems.push_back(std::move(*newer));

    SyncDatabase& database = *engine.m_parts.database;
    PELK_TRY(database.adopt(engine.groupId(), false));
    PELK_TRY_ASSIGN(report.restored, database.restoredNotice());

    const Status status = roundWork(report, isCancelled);
    // The survey ran before this device described itself in the folder.
    if (m_described && report.devices)
        (*report.devices)[m_described->deviceId] = *m_described;
    (void)checkpoint("round.finishing");
    forgetDeletedBlobs();
    return status;
}

Status SyncEngineSteps::roundWork(SyncRoundReport& report, const std::function<bool()>& isCancelled)
{
    SyncEngine& engine = m_engine;
    SyncDatabase& database = *engine.m_parts.database;
    auto cancelled = [&] { return isCancelled && isCancelled(); };

    PELK_TRY_ASSIGN(SyncWriterRecord current, currentRecord());
    PELK_TRY(prepare(current));
    PELK_TRY_ASSIGN(Recovery recovered, recover(std::move(current)));
    SyncWriterRecord record = std::move(recovered.record);
    bool ready = !recovered.unresolved;
    bool foreign = recovered.foreign;

    if (!foreign) {
        PELK_TRY_ASSIGN(const SyncOwnListing::Verdict verdict, classify(record));
        switch (verdict.kind) {
        case SyncOwnListing::Verdict::Kind::consistent:
            engine.m_missingSince.reset();
            for (const auto& [numbers, sub] :
                 {std::pair{&verdict.staleLogs, "log"}, std::pair{&verdict.staleSnapshots, "snapshot"}}) {
                for (const std::int64_t number : *numbers) {
                    std::error_code ignored;
                    if (const auto url = logURL(record.deviceId, number, sub))
                        std::filesystem::remove(*url, ignored);
                }
            }
            break;
        case SyncOwnListing::Verdict::Kind::missing: {
            auto& since = engine.m_missingSince;
            if (!since)
                since = SyncEngine::MissingSince{now(), 1};
            else
                since->rounds += 1;
            ready = false;
            if (since->rounds >= SyncEngine::missingRounds
                && now().secondsSince(since->date) >= SyncEngine::missingGrace)
                report.problems.push_back(SyncProblem::ownFilesMissing(verdict.reason));
            break;
        }
        case SyncOwnListing::Verdict::Kind::foreign:
            foreign = true;
            break;
        }
    }
    if (foreign) {
        // Another writer uses this identity: start again under a new one,
        // keeping the password generation and any restore being published.
        const Uuid fresh = engine.m_parts.newDeviceID();
        SyncWriterRecord forked(engine.groupId(), fresh, record.rotation);
        if (record.restoring)
            forked.restoring = SyncStamp{record.restoring->hlc, fresh};
        PELK_TRY(engine.m_parts.writer->save(forked));
        report.problems.push_back(SyncProblem::identityForked(record.deviceId, fresh));
        const bool wrote = record.lastSeq > 0 || record.snapshot > 0;
        record = std::move(forked);
        PELK_TRY(prepare(record));
        engine.m_missingSince.reset();
        // What the old identity wrote may now lie only in a file no member
        // can read (the one the other writer replaced): the new identity
        // publishes the whole state again, so a member joining later still
        // has all of it.
        if (wrote) {
            PELK_TRY_ASSIGN(record, writeSnapshot(std::move(record), report));
        }
    }
    if (cancelled())
        return success();

    PELK_TRY_ASSIGN(auto settled, settleRestore(std::move(record), ready, report));
    if (!settled)
        return success();
    record = std::move(*settled);

    if (cancelled())
        return success();
    for (SyncProblem& problem : wrapProblems(record))
        report.problems.push_back(std::move(problem));

    PELK_TRY_ASSIGN(const bool goOn, settleGeneration(record, report, isCancelled));
    if (!goOn || cancelled())
        return success();
    PELK_TRY(read(record, report, isCancelled));
    if (cancelled())
        return success();

    PELK_TRY_ASSIGN(const bool seeded, database.isSeeded());
    if (!seeded) {
        if (report.incomplete)
            return success();
        // Core reads no wall clock of its own: the engine's clock is the
        // system's in the application.
        PELK_TRY_ASSIGN(const std::int64_t replaced, database.seed(now()));
        report.overwritten += replaced;
    }

    if (ready) {
        PELK_TRY_ASSIGN(const bool epochSnapshot, database.needsEpochSnapshot());
        if (epochSnapshot) {
            if (record.lastSeq != 0 || record.snapshot != 0) {
                PELK_TRY_ASSIGN(record, writeSnapshot(std::move(record), report));
            } else {
                PELK_TRY(database.clearEpochSnapshot());
            }
        }
        PELK_TRY_ASSIGN(record, send(std::move(record), report, isCancelled));
        PELK_TRY_ASSIGN(report.unsentAfterSend, database.unsentCount());
        report.sendRan = true;
        if (cancelled())
            return success();
        PELK_TRY_ASSIGN(record, snapshotIfDue(std::move(record), report));
    }
    if (cancelled())
        return success();

    PELK_TRY(project(record, report));
    PELK_TRY(download(report, isCancelled));
    (void)database.pruneOverwritten(now().addingSeconds(-overwrittenKept));
    return success();
}

Status SyncEngineSteps::markReads()
{
    SyncDatabase& database = *m_engine.m_parts.database;
    PELK_TRY_ASSIGN(auto cursors, database.cursors());
    auto& mark = m_engine.m_readMark;
    // Unmoved cursors keep the older mark, which vouches for more values.
    if (mark && mark->cursors == cursors)
        return success();
    // The clock after the cursors: an edit in between only makes the mark
    // claim less.
    PELK_TRY_ASSIGN(const SyncHLC clock, database.clock());
    mark = SyncDatabase::ReadMark{std::move(cursors), clock};
    // Kept for the next engine over this drawer; a mark left older there
    // only claims less.
    (void)database.setReadMark(*mark, m_engine.groupId());
    return success();
}

std::optional<std::map<std::string, std::int64_t>>
SyncEngineSteps::readBefore(const std::vector<SyncRegister>& registers, const Uuid& self,
                            const std::map<Uuid, std::int64_t>& cursors) const
{
    const auto& mark = m_engine.m_readMark;
    if (!mark)
        return std::nullopt;
    for (const SyncRegister& reg : registers) {
        if (reg.stamp.hlc <= mark->clock)
            return std::nullopt;
    }
    std::map<std::string, std::int64_t> out;
    for (const auto& [device, seq] : mark->cursors) {
        if (device == self)
            continue;
        // A restore may have moved a cursor back since.
        const auto now = cursors.find(device);
        out[device.lower()] = now == cursors.end() ? 0 : std::min(seq, now->second);
    }
    return out;
}

Status SyncEngineSteps::project(const SyncWriterRecord& record, SyncRoundReport& report)
{
    // Nothing merged: the drawer's projection runs once more, making rows of
    // entities whose parts have all arrived.
    PELK_TRY_ASSIGN(const SyncApplyResult projected,
                    m_engine.m_parts.database->apply({}, record.deviceId, std::nullopt, std::nullopt,
                                                     m_engine.m_contentKeys, now()));
    report.changed = report.changed || projected.changed;
    report.removedAttachments.insert(report.removedAttachments.end(), projected.removedAttachments.begin(),
                                     projected.removedAttachments.end());
    report.waiting = projected.waiting;
    report.unusableKeys.insert(projected.unusableKeys.begin(), projected.unusableKeys.end());
    return success();
}

} // namespace pelk
