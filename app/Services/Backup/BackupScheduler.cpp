/*
 * Runs the backups, verifications and key rewraps of all destinations, at most one scheduled job
 * per destination path. Each tick checks that the vault can be read, then picks a job for each
 * free destination; `startJob` runs it on the pool and posts the result to the main queue, where
 * `finish` records it. State is kept in maps and sets keyed by path, and the job itself touches
 * none of them. Callbacks hold a weak pointer to `m_self`, so one that arrives after destruction
 * does nothing.
 */
#include "app/Services/Backup/BackupScheduler.h"

#include "core/Backup/DatabaseCopyError.h"
#include "app/Model/Store.h"
#include "core/Repository/CardRepository.h"
#include "core/Model/BackupError.h"
#include "app/Services/Backup/BackupFailureText.h"
#include "core/Platform/Log.h"

#include <utility>

namespace pelk {

namespace {

// A copy stopped by a restore counts as cancelled too, so `finish` shows the destination as idle,
// not failed.
bool isJobCancellation(const Error& error)
{
    return isCancellation(error) || error.is<DatabaseCopyError>(DatabaseCopyError::Code::cancelled)
           || error.is<DatabaseCopyError>(DatabaseCopyError::Code::restoring);
}

std::optional<Date> dateFromMillis(const std::optional<std::int64_t>& ms)
{
    if (!ms)
        return std::nullopt;
    return Date::fromMillis(*ms);
}

} // namespace

// The outer optional is empty when no repository is open; the inner result carries a failed read.
// `ready` treats both as not ready.
std::optional<Result<std::int64_t>> VaultSessionBackupSource::revision() const
{
    const auto& repository = m_session.store().repository();
    if (!repository)
        return std::nullopt;
    return repository->revision();
}

BackupScheduler::BackupScheduler(Services services, Destinations destinations, Keys keys, BackupPolicy policy)
    : m_services(services)
    , m_destinations(std::move(destinations))
    , m_keys(std::move(keys))
    , m_policy(policy)
    , m_self(std::make_shared<BackupScheduler*>(this))
{
    // An empty path turns keeping off: nothing is loaded here and `saveKeptFailures` returns at
    // once.
    if (!m_services.failedBackups.empty())
        m_keptFailures = FailedBackups::load(m_services.failedBackups);
}

BackupScheduler::~BackupScheduler()
{
    stop();
    // Jobs still out find no scheduler to report to.
    m_self.reset();
}

void BackupScheduler::start()
{
    // Starting twice must not leave two tickers running.
    stop();
    std::weak_ptr<BackupScheduler*> weak = m_self;
    m_services.ticker.start([weak] {
        if (auto self = weak.lock())
            (*self)->tick();
    });
    m_ticking = true;
}

// Stops only the ticker; jobs already posted run on and still report. Calling it again does
// nothing.
void BackupScheduler::stop()
{
    if (m_ticking)
        m_services.ticker.stop();
    m_ticking = false;
}

// Holds for a destination that may not be backed up under the new key until its older backups have
// been rewrapped. Others are rewrapped later in `tick`, when no backup is due.
bool BackupScheduler::needsRewrap(const Destination& destination, const BackupKeys& keys, const std::string& path) const
{
    return requiresRewrapFirst(destination) && !keys.older.empty() && m_rewrapped.count(path) == 0;
}

void BackupScheduler::tick()
{
    // One list serves the whole tick. Availability is compared and the hooks run before `ready`,
    // so a folder coming or going is noticed while the vault is locked as well.
    const std::vector<std::shared_ptr<Destination>> destinations = m_destinations();
    std::map<std::string, bool> availability;
    for (const auto& destination : destinations)
        availability[destination->path()] = destination->isAvailable();
    if (availability != m_lastAvailability) {
        m_lastAvailability = availability;
        if (onAvailabilityChange)
            onAvailabilityChange();
    }
    if (onClockTick)
        onClockTick();

    std::optional<Ready> found = ready();
    if (!found)
        return;
    const std::int64_t revision = found->revision;
    // A path in `m_rewrapped` was rewrapped to one particular key, so a new key generation empties
    // the set and every destination is due again.
    if (!m_keyGeneration || *m_keyGeneration != found->keys.current.generation) {
        m_rewrapped.clear();
        m_keyGeneration = found->keys.current.generation;
    }
    const Date now = m_services.clock.now();
    // The first revision seen is only a baseline, not a write. `m_lastWriteAt` stays empty, which
    // `decide` takes as the quiet period being over.
    if (!m_observedRevision)
        m_observedRevision = revision;
    else if (revision != *m_observedRevision) {
        m_lastWriteAt = now;
        m_observedRevision = revision;
    }
    // Our own times ahead of the clock (it was set back) would hold the
    // quiet period and the verification spacing off until it caught up.
    if (m_lastWriteAt && *m_lastWriteAt > now)
        m_lastWriteAt = now;
    for (auto& [path, at] : m_lastVerificationRunAt)
        if (at > now)
            at = now;

    const Tick current{std::move(found->lending), std::move(found->keys), now};
    const std::int64_t generation = current.lending.generation;
    for (const auto& destination : destinations) {
        const std::string path = destination->path();
        if (auto job = m_jobs.find(path); job != m_jobs.end()) {
            // A job of the current unlock is left to run. One from an earlier unlock is timed from
            // the first tick that notices it: noticed at second 100 with a limit of 30, it turns
            // the status to unresponsive at the first tick from 130 on. Either way no second job
            // starts beside it.
            if (job->second.generation == generation)
                continue;
            const Date noticed = job->second.noticedStaleAt.value_or(now);
            job->second.noticedStaleAt = noticed;
            if (now.secondsSince(noticed) >= m_policy.unresponsiveAfter
                && m_statuses[path].kind != Status::Kind::unresponsive) {
                m_statuses[path] = Status::unresponsive();
                if (onChange)
                    onChange();
            }
            continue;
        }
        // Comes before `m_forced` is touched, so a backup asked for while the folder is away
        // starts once it is back.
        if (!destination->isAvailable()) {
            m_statuses[path] = Status::idle();
            continue;
        }
        // Goes ahead even of a forced backup. The request stays in `m_forced`, and the tick that
        // `finish` makes after the rewrap picks it up.
        if (needsRewrap(*destination, current.keys, path)) {
            startJob(destination, Kind::rewrap(current.keys.older.front()), current);
            continue;
        }
        // Erasing takes the request, so it starts one backup only; its reason is used up with it.
        // A request made while that backup runs is a new one.
        if (m_forced.erase(path) != 0) {
            std::optional<VaultArchive::SnapshotReason> reason;
            if (auto stored = m_reasons.find(path); stored != m_reasons.end()) {
                reason = stored->second;
                m_reasons.erase(stored);
            }
            startJob(destination, Kind::backUp(reason), current);
            continue;
        }
        // The insert fails while an earlier lookup for this path is still out, which keeps it to
        // one at a time. The tick does not wait for the answer; a missing snapshot counts from the
        // next decision on.
        if (m_lookingForSnapshot.insert(path).second) {
            std::weak_ptr<BackupScheduler*> weak = m_self;
            destination->forgetBackupIfSnapshotGone([weak, path](bool gone) {
                auto self = weak.lock();
                if (!self)
                    return;
                BackupScheduler& scheduler = **self;
                scheduler.m_lookingForSnapshot.erase(path);
                if (gone) {
                    scheduler.m_snapshotGone.insert(path);
                    if (scheduler.onChange)
                        scheduler.onChange();
                }
            });
        }
        // A due backup comes first, then a rewrap still outstanding, even if the decision was to
        // wait, and verification last.
        const BackupDecision decision = BackupSchedule::decide(stateFor(*destination, revision, path), now, m_policy);
        if (decision.kind == BackupDecision::Kind::backUp)
            startJob(destination, Kind::backUp(std::nullopt), current);
        else if (!current.keys.older.empty() && m_rewrapped.count(path) == 0)
            startJob(destination, Kind::rewrap(current.keys.older.front()), current);
        else if (decision.kind == BackupDecision::Kind::verify)
            startJob(destination, Kind::verify(decision.runsLeft), current);
    }
}

// Everything a job needs, or nothing: a lent source, the keys, an unlocked session and a readable
// revision. If one is lacking, `tick` and `finishBeforeQuit` start no job.
std::optional<BackupScheduler::Ready> BackupScheduler::ready() const
{
    std::optional<VaultSession::BackupLending> lending = m_services.session.backupSource();
    if (!lending)
        return std::nullopt;
    std::optional<BackupKeys> keys = m_keys();
    if (!keys)
        return std::nullopt;
    if (!m_services.session.isUnlocked())
        return std::nullopt;
    const std::optional<Result<std::int64_t>> read = m_services.session.revision();
    if (!read || !*read)
        return std::nullopt;
    return Ready{std::move(*lending), std::move(*keys), **read};
}

BackupState BackupScheduler::stateFor(const Destination& destination, std::int64_t revision,
                                      const std::string& path) const
{
    const VerificationLedger ledger = destination.ledger();
    BackupState state;
    state.revision = revision;
    if (ledger.lastBackup) {
        // With the snapshot gone the recorded revision is left out. `decide` then sees the drawer
        // as changed and due even if its revision is the same and the last success is recent.
        if (m_snapshotGone.count(path) == 0)
            state.recordedRevision = ledger.lastBackup->revision;
        state.lastSuccessAt = Date::fromMillis(ledger.lastBackup->at);
    }
    state.lastWriteAt = m_lastWriteAt;
    state.owed = m_owed.count(path) != 0;
    // `tick` has already passed over destinations with a job.
    state.busy = false;
    state.roundStartedAt = dateFromMillis(ledger.cycleStartedAt);
    state.lastRoundStartedAt = dateFromMillis(ledger.lastCycleStartedAt);
    if (auto run = m_lastVerificationRunAt.find(path); run != m_lastVerificationRunAt.end())
        state.lastVerificationRunAt = run->second;
    return state;
}

void BackupScheduler::startJob(const std::shared_ptr<Destination>& destination, Kind kind, const Tick& tick)
{
    const std::string path = destination->path();
    const std::int64_t generation = tick.lending.generation;
    // Entered before posting, so a tick in the meantime finds the path taken.
    m_jobs[path] = Job{.generation = generation, .startedAt = tick.now, .noticedStaleAt = std::nullopt};
    if (kind.type == Kind::Type::backUp) {
        // Completions waiting for a backup are tied to this one as it starts. Those that arrive
        // later stay in `m_asked` for the next, since this backup may have read the drawer before
        // they asked.
        if (auto asked = m_asked.find(path); asked != m_asked.end()) {
            auto& bound = m_bound[path];
            for (auto& completion : asked->second)
                bound.push_back(std::move(completion));
            m_asked.erase(asked);
        }
    }
    m_statuses[path] = Status::running();
    if (onStart)
        onStart();

    std::weak_ptr<BackupScheduler*> weak = m_self;
    MainQueue* mainQueue = &m_services.mainQueue;
    // The job owns copies of all it uses and reaches the scheduler only through `weak`.
    m_services.pool.post([weak, mainQueue, destination, kind, path, generation, source = tick.lending.source,
                          cancellation = tick.lending.cancellation, keys = tick.keys] {
        // Also stops the job when its folder becomes unavailable, not just when the lending is
        // cancelled.
        const IsCancelled isCancelled = [cancellation, destination] {
            return (cancellation && cancellation->isCancelled()) || !destination->isAvailable();
        };
        JobResult result;
        switch (kind.type) {
        case Kind::Type::backUp: {
            Result<BackupOutcome> outcome = destination->backUp(source, keys, kind.reason, isCancelled);
            if (outcome) {
                result.ok = true;
                result.outcome = std::move(*outcome);
            } else
                result.error = outcome.error();
            break;
        }
        case Kind::Type::verify: {
            std::vector<VaultArchive::BackupKey> all{keys.current};
            all.insert(all.end(), keys.older.begin(), keys.older.end());
            // The budget is worked out in the same serial body as the verification that spends it,
            // so both see the same unverified amount.
            const pelk::Status verified = destination->serially([&]() -> pelk::Status {
                const std::int64_t budget = VerificationPace::budget(destination->unverifiedBytes(), kind.runsLeft,
                                                                     VerificationPace::defaultMinimum);
                return destination->verify(source, all, budget, isCancelled);
            });
            result.ok = verified.ok();
            if (!verified)
                result.error = verified.error();
            break;
        }
        case Kind::Type::rewrap: {
            const Result<bool> done = [&]() -> Result<bool> {
                // The current key must be adopted first; if that fails, the lambda returns the
                // error and no rewrap is tried.
                PELK_TRY(destination->adopt(keys.current, kind.from));
                return destination->rewrap(*kind.from, keys.current, isCancelled);
            }();
            if (!done)
                result.error = done.error();
            else if (!*done)
                result.error = BackupError::cancelled();
            else
                result.ok = true;
            break;
        }
        }
        // Back on the main queue, where scheduler state may be changed. Availability is read
        // again, as the folder may have gone since the work ended.
        mainQueue->post([weak, destination, kind, path, generation, result = std::move(result)] {
            auto self = weak.lock();
            if (!self)
                return;
            (*self)->finish(destination, generation, kind, result, destination->isAvailable());
            // The scheduler may be gone after the hooks of `finish`.
            self = weak.lock();
            if (self && destination->isAvailable() && kind.type != Kind::Type::rewrap && (*self)->onInventoryChange)
                (*self)->onInventoryChange(destination);
        });
    });
}

void BackupScheduler::finish(const std::shared_ptr<Destination>& destination, std::int64_t generation, const Kind& kind,
                             const JobResult& result, bool connected)
{
    const std::string path = destination->path();
    // Must come before the rest: the tick made after a rewrap could not start the next job for
    // this path while the old entry stood.
    m_jobs.erase(path);
    std::vector<std::function<void(bool)>> completions;
    const bool backUp = kind.type == Kind::Type::backUp;
    if (backUp) {
        if (auto bound = m_bound.find(path); bound != m_bound.end()) {
            completions = std::move(bound->second);
            m_bound.erase(bound);
        }
    }
    const Date now = m_services.clock.now();
    const bool cancelled = result.error && isJobCancellation(*result.error);

    // The vault was locked, or locked and unlocked again, while the job ran. Its result is not
    // shown as a success or failure of the present session, but a backup that did not complete
    // remains owed.
    if (generation != m_services.session.generation() || !m_services.session.isUnlocked()) {
        if (backUp && (!result.ok || !result.outcome))
            m_owed.insert(path);
        m_statuses[path] = Status::idle();
    } else if (!result.ok && !connected) {
        if (backUp)
            m_owed.insert(path);
        m_statuses[path] = Status::idle();
    } else {
        switch (kind.type) {
        case Kind::Type::rewrap:
            if (result.ok) {
                m_rewrapped.insert(path);
                m_statuses[path] = Status::idle();
                if (onRewrapFinished)
                    onRewrapFinished();
                // Starts the backup that was held back without waiting for the ticker. It may
                // already set this path to running again.
                tick();
            } else
                m_statuses[path] = cancelled ? Status::idle() : Status::failed(backupFailureKind(*result.error));
            break;
        case Kind::Type::verify:
            // Set after a failed or cancelled run too, so the next attempt waits out the
            // verification spacing.
            m_lastVerificationRunAt[path] = now;
            m_statuses[path] =
                result.ok || cancelled ? Status::idle() : Status::failed(backupFailureKind(*result.error));
            break;
        case Kind::Type::backUp:
            if (result.ok) {
                m_owed.erase(path);
                m_snapshotGone.erase(path);
                m_backupFailures.erase(path);
                // Writes the file only if a failure was kept for this path.
                if (m_keptFailures.entries.erase(path) != 0)
                    saveKeptFailures();
                m_statuses[path] = Status::backedUp(now, result.outcome && result.outcome->isDegraded());
            } else {
                // An owed backup skips the spacing: with the last success 600 seconds ago and a
                // spacing of 3600, `decide` still finds it due once the drawer is quiet.
                m_owed.insert(path);
                if (cancelled)
                    m_statuses[path] = Status::idle();
                else {
                    // Kept as what failed, not as a sentence: it is worded
                    // when shown, in the language of that moment.
                    BackupFailureKind failure = backupFailureKind(*result.error);
                    m_backupFailures[path] = failure;
                    m_statuses[path] = Status::failed(failure);
                    m_keptFailures.entries[path] = {.at = now.toMillis(),
                                                    .kind = std::move(failure.kind),
                                                    .folder = path,
                                                    .detail = std::move(failure.detail)};
                    saveKeptFailures();
                }
            }
            break;
        }
    }

    std::weak_ptr<BackupScheduler*> weak = m_self;
    // Both values are read before the hooks below, which may change the state. A request still in
    // `m_forced` arrived while this job ran; after a success it gets its own tick, after a failure
    // it waits for the next regular one.
    const bool ok = m_statuses[path].kind == Status::Kind::backedUp;
    const bool retick = m_forced.count(path) != 0 && result.ok;
    if (onChange)
        onChange();
    for (auto& completion : completions)
        completion(ok);
    // The list is emptied before the waiters run, so one that calls `whenIdle` again joins a new
    // list.
    if (m_jobs.empty())
        for (auto& waiter : std::exchange(m_idleWaiters, {}))
            m_services.mainQueue.post(std::move(waiter));
    if (retick)
        m_services.mainQueue.post([weak] {
            if (auto self = weak.lock())
                (*self)->tick();
        });
}

// Each save puts the newest list in the shared holder, and the pool job writes whatever is there
// when it runs. If two saves are posted and the second runs first, the first writes the same newer
// list again, so an old list cannot replace a newer one.
void BackupScheduler::saveKeptFailures()
{
    if (m_services.failedBackups.empty())
        return;
    {
        std::lock_guard lock(m_keptFailuresFile->mutex);
        m_keptFailuresFile->latest = m_keptFailures;
    }
    m_services.pool.post([file = m_keptFailuresFile, path = m_services.failedBackups] {
        std::lock_guard lock(file->mutex);
        // The data folder is pelk's own: a write that fails there is
        // logged, and the failure is still shown for this run.
        if (pelk::Status saved = file->latest.save(path); !saved)
            logLine("the failed backups could not be kept: " + saved.error().description());
    });
}

// Marks every destination, then ticks at once. Requests that cannot start yet stay marked, and a
// call without a reason leaves one given earlier in place.
void BackupScheduler::backUpNow(std::optional<VaultArchive::SnapshotReason> reason)
{
    for (const auto& destination : m_destinations()) {
        const std::string path = destination->path();
        m_forced.insert(path);
        if (reason)
            m_reasons[path] = *reason;
    }
    tick();
}

void BackupScheduler::backUpNow(std::optional<VaultArchive::SnapshotReason> reason, std::function<void(bool)> then)
{
    const auto destinations = m_destinations();
    if (destinations.empty()) {
        then(false);
        return;
    }
    // Only the first destination's backup answers `then`. It must be stored before the call below,
    // whose tick may start that backup and collect the waiting completions at once.
    m_asked[destinations.front()->path()].push_back(std::move(then));
    backUpNow(reason);
}

void BackupScheduler::whenIdle(std::function<void()> then)
{
    // Posted even when nothing runs, so `then` is not called from inside this method.
    if (m_jobs.empty()) {
        m_services.mainQueue.post(std::move(then));
        return;
    }
    m_idleWaiters.push_back(std::move(then));
}

bool BackupScheduler::hasRewrapped(const Destination& destination) const
{
    const std::optional<BackupKeys> keys = m_keys();
    const std::optional<std::int64_t> current =
        keys ? std::optional<std::int64_t>(keys->current.generation) : std::nullopt;
    // `m_rewrapped` is emptied only by a tick. Until then it may speak of the previous key: with 3
    // noted and 4 current, the answer is false.
    return m_keyGeneration == current && m_rewrapped.count(destination.path()) != 0;
}

// The restored drawer's revision says nothing about earlier writes, so the next tick takes it as a
// new baseline. Destinations forget their recorded revision, which could otherwise match by chance
// and pass for a current backup.
void BackupScheduler::drawerWasRestored()
{
    m_observedRevision.reset();
    m_lastWriteAt.reset();
    if (m_keys())
        for (const auto& destination : m_destinations())
            destination->forgetRecordedRevision();
}

// Time asleep must not count against a job: one noticed just before an hour's sleep would be
// called unresponsive on waking. The next tick starts its timing afresh.
void BackupScheduler::machineWoke()
{
    for (auto& [path, job] : m_jobs)
        job.noticedStaleAt.reset();
}

} // namespace pelk
