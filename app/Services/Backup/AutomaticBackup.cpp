/*
 * Holds the on/off state of automatic backup and its keys, drives the scheduler, and turns what
 * the scheduler and the ledgers report into summaries. Most scheduler callbacks end in refresh(),
 * which rebuilds the summaries; setSummaries() publishes them, reassesses the attention state and
 * starts or stops the progress timer. A password change keeps the old and the new key side by side
 * until every destination confirms that the old one can go. Slow destination work runs on worker
 * pools and returns through the main queue, with a weak pointer to this object.
 */
#include "app/Services/Backup/AutomaticBackup.h"

#include "app/Design/Strings.h"
#include "app/Services/Backup/BackupFailureText.h"
#include "core/Archive/VaultArchiveError.h"
#include "core/Backup/BackupCloudFiles.h"
#include "core/Platform/Keychain.h"
#include "core/Vault/VaultKeyError.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace pelk {

namespace {

// The password state of one refresh: none when the keyring is locked and
// cannot say (each summary keeps what it showed).
std::optional<bool> needsPasswordNow(const BackupKeychain& keychain)
{
    // An empty keyring means a password is needed. A failure other than a locked keyring is
    // treated the same way, so the user is asked instead of left with a stale state.
    Result<std::vector<VaultArchive::BackupKey>> loaded = keychain.load();
    if (loaded)
        return loaded->empty();
    if (const auto* key = loaded.error().as<VaultKeyError>();
        key && key->code == VaultKeyError::Code::keychain && key->status == KeychainStatus::locked)
        return std::nullopt;
    return true;
}

} // namespace

AutomaticBackup::Failure AutomaticBackup::Failure::changeUnderWay(const Strings& strings)
{
    // The sentence is looked up now and stored, so description() needs no access to the strings
    // later.
    return Failure(Code::changeUnderWay, strings.say("backupChangeUnderWay").toStdString());
}

AutomaticBackup::Failure AutomaticBackup::Failure::notEnabled(const Strings& strings)
{
    return Failure(Code::notEnabled, strings.say("backupNotEnabled").toStdString());
}

std::string AutomaticBackup::Failure::description() const { return m_sentence; }

AutomaticBackup::AutomaticBackup(BackupScheduler::Services services, const Strings& strings, bool enabled,
                                 std::function<void(bool)> remember, BackupKeychain keychain,
                                 BackupScheduler::Destinations destinations, BackupPolicy policy,
                                 OffsiteBackup& offsite, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_strings(strings)
    , m_isEnabled(enabled)
    , m_remember(std::move(remember))
    , m_keychain(std::move(keychain))
    , m_destinations(destinations)
    , m_offsite(offsite)
    , m_self(std::make_shared<AutomaticBackup*>(this))
{
    // Callbacks handed to the scheduler hold this weak pointer, and `with` wraps an action so that
    // it is skipped once the object has let go of `m_self`.
    std::weak_ptr<AutomaticBackup*> weak = m_self;
    const auto with = [weak](auto action) {
        return [weak, action](auto&&... args) {
            if (auto self = weak.lock())
                action(**self, std::forward<decltype(args)>(args)...);
        };
    };
    // `m_destinations` already has its own copy from the initialiser list, so the parameter can be
    // moved into the scheduler here.
    m_scheduler = std::make_unique<BackupScheduler>(
        services, std::move(destinations),
        [weak]() -> std::optional<BackupKeys> {
            auto self = weak.lock();
            return self ? (*self)->keys() : std::nullopt;
        },
        policy);
    m_scheduler->requiresRewrapFirst = [weak](const BackupScheduler::Destination& destination) {
        auto self = weak.lock();
        return self && (*self)->isOffsite(destination);
    };
    // A finished rewrap is when older keys may have become unneeded, so retirement is tried then;
    // retireOldGenerations() does its own checks and may still decline.
    m_scheduler->onRewrapFinished = with([](AutomaticBackup& backup) { backup.retireOldGenerations(); });
    m_scheduler->onChange = with([](AutomaticBackup& backup) { backup.refresh(); });
    m_scheduler->onStart = with([](AutomaticBackup& backup) { backup.refresh(); });
    m_scheduler->onAvailabilityChange = with([](AutomaticBackup& backup) { backup.refresh(); });
    m_scheduler->onInventoryChange =
        with([](AutomaticBackup& backup, const std::shared_ptr<BackupScheduler::Destination>& destination) {
            backup.refreshInventory(destination);
        });
    m_scheduler->onClockTick = with([](AutomaticBackup& backup) { backup.clockTick(); });
}

AutomaticBackup::~AutomaticBackup()
{
    // The timer and the scheduler go while the members they use still exist. `m_self` follows, so
    // blocks posted earlier to the main queue find nothing to call.
    m_progressTimer.cancel();
    m_scheduler.reset();
    m_self.reset();
}

bool AutomaticBackup::isOffsite(const BackupScheduler::Destination& destination) const
{
    // A destination is recognised by its ledger's location, compared with the one derived from the
    // current record's id. Without a record nothing counts as offsite.
    return m_offsite.record() && destination.ledgerURL() == m_offsite.ledger(m_offsite.record()->id);
}

std::optional<BackupKeys> AutomaticBackup::keys() const
{
    if (!m_isEnabled)
        return std::nullopt;
    Result<std::vector<VaultArchive::BackupKey>> loaded = m_keychain.load();
    if (!loaded || loaded->empty())
        return std::nullopt;
    // The last stored key is the current one and those before it are older: a stored list of
    // generations 3 and 4 gives current 4 and older 3. Every save must keep that order.
    BackupKeys keys{loaded->back(), {}};
    keys.older.assign(loaded->begin(), loaded->end() - 1);
    return keys;
}

Status AutomaticBackup::enable(const std::optional<std::string>& password)
{
    // A failed read returns here, before anything has changed. When keys are already stored, the
    // password argument is ignored and the old keys stay in use.
    PELK_TRY_ASSIGN(const std::vector<VaultArchive::BackupKey> stored, m_keychain.load());
    if (stored.empty()) {
        if (!password)
            return VaultArchiveError::emptyPassword();
        PELK_TRY_ASSIGN(VaultArchive::BackupKey key, VaultArchive::BackupKey::stretch(*password, 1));
        // The key is saved before the feature is switched on, so a failed save leaves it off.
        PELK_TRY(m_keychain.save({key}));
        for (const auto& destination : m_destinations())
            destination->forgetRecordedRevision();
    }
    m_remember(true);
    // Must be set before the scheduler starts, because keys() gives nothing while this is false.
    m_isEnabled = true;
    Q_EMIT isEnabledChanged(true);
    m_scheduler->start();
    m_scheduler->tick();
    refresh();
    return success();
}

void AutomaticBackup::disable()
{
    // The stored keys are left alone, so enable() later works without a password. The refresh at
    // the end finds the feature off and empties the summaries.
    m_remember(false);
    m_isEnabled = false;
    Q_EMIT isEnabledChanged(false);
    m_scheduler->stop();
    refresh();
}

bool AutomaticBackup::isCurrentPassword(const std::string& password) const
{
    const std::optional<BackupKeys> current = keys();
    if (!current)
        return false;
    // The given password is run through the same salt and rounds as the stored key, then the
    // results are compared. A failed derivation counts as no match.
    Result<SecretBytes> derived = VaultArchive::derive(password, current->current.salt, current->current.rounds);
    // SecretBytes compare in constant time.
    return derived && *derived == current->current.key;
}

Status AutomaticBackup::checkPasswordChange() const
{
    const std::optional<BackupKeys> current = keys();
    if (!current)
        return Failure::notEnabled(m_strings);
    // An older key still present means the last change is not complete. Refusing a second change
    // keeps the stored list at two keys at most.
    if (!current->older.empty())
        return Failure::changeUnderWay(m_strings);
    return success();
}

Result<AutomaticBackup::PreparedPassword> AutomaticBackup::preparePasswordChange(const std::string& password) const
{
    PELK_TRY(checkPasswordChange());
    const std::optional<BackupKeys> current = keys();
    if (!current)
        return Failure::notEnabled(m_strings);
    // The new key gets the next generation, for example 4 when the current one is 3. Nothing is
    // stored yet: the result is handed to changePassword(), which checks it again.
    PELK_TRY_ASSIGN(VaultArchive::BackupKey key,
                    VaultArchive::BackupKey::stretch(password, current->current.generation + 1));
    return PreparedPassword{std::move(key), password};
}

Status AutomaticBackup::changePassword(const PreparedPassword& prepared)
{
    PELK_TRY(checkPasswordChange());
    const std::optional<BackupKeys> current = keys();
    // The keyring may have moved on since the key was prepared: one of generation 4 is accepted
    // only while the current one is 3.
    if (!current || prepared.key.generation != current->current.generation + 1)
        return Failure::changeUnderWay(m_strings);
    // Both keys are stored before any destination is asked to adopt the new one, and the new one
    // goes last because keys() takes the last as current. If this save fails, the old password
    // simply stays in force.
    PELK_TRY(m_keychain.save({current->current, prepared.key}));
    if (onPasswordChanged)
        onPasswordChanged(prepared.password);
    std::weak_ptr<AutomaticBackup*> weak = m_self;
    MainQueue* mainQueue = &m_services.mainQueue;
    WorkerPool* pool = &m_services.quitPool;
    for (const auto& destination : m_destinations())
        pool->post([weak, mainQueue, destination, key = prepared.key, replacing = current->current] {
            (void)destination->adopt(key, replacing);
            mainQueue->post([weak] {
                if (auto self = weak.lock()) {
                    (*self)->m_scheduler->tick();
                    (*self)->refresh();
                }
            });
        });
    // Shows the change as under way at once, without waiting for the jobs above.
    refresh();
    return success();
}

void AutomaticBackup::retireOldGenerations(std::function<void(bool)> then)
{
    const auto tell = [then](bool ok) {
        if (then)
            then(ok);
    };
    const std::optional<BackupKeys> tested = keys();
    // Retirement goes in three steps: ask the destinations on the pool, check again and save on
    // the main queue, then remove the old generations on the pool.
    if (!tested || tested->older.empty())
        return;
    const auto destinations = m_destinations();
    std::set<std::int64_t> generations;
    for (const auto& key : tested->older)
        generations.insert(key.generation);

    std::weak_ptr<AutomaticBackup*> weak = m_self;
    MainQueue* mainQueue = &m_services.mainQueue;
    WorkerPool* pool = &m_services.pool;
    m_services.pool.post([weak, mainQueue, pool, destinations, generations, tested = *tested, tell] {
        // With no destinations there is nobody to confirm, so the test fails and the old keys
        // stay. The first refusal or error ends the questions.
        bool passed = !destinations.empty();
        for (const auto& destination : destinations) {
            if (!passed)
                break;
            Result<bool> answer = destination->canRetire(generations, tested.current);
            passed = answer && *answer;
        }
        mainQueue->post([weak, pool, destinations, generations, tested, passed, tell] {
            auto self = weak.lock();
            if (!passed || !self)
                return tell(false);
            AutomaticBackup& backup = **self;
            const std::optional<BackupKeys> now = backup.keys();
            std::set<std::int64_t> olderNow;
            if (now)
                for (const auto& key : now->older)
                    olderNow.insert(key.generation);
            // The keys may have changed while the destinations were asked. If the test ran with
            // current 4 and older 3, the answer counts only while the keyring still holds exactly
            // that; the key itself is compared too, not just its generation.
            if (!now || now->current.generation != tested.current.generation
                || !(now->current.key == tested.current.key) || olderNow != generations)
                return tell(false);
            // The old keys leave the keyring before the destinations drop those generations. If
            // the save fails, nothing is retired and the keys stay as they were.
            if (!backup.m_keychain.save({now->current}))
                return tell(false);
            pool->post([destinations, generations] {
                for (const auto& destination : destinations)
                    (void)destination->retire(generations);
            });
            backup.refresh();
            tell(true);
        });
    });
}

std::string AutomaticBackup::chosenFolderName(const BackupScheduler::Destination& destination) const
{
    // The record's own name comes first. Otherwise the name is taken two levels up: a destination
    // at /mnt/disk/pelk Backups/writer gives "disk".
    if (m_offsite.record())
        return OffsiteBackup::displayName(m_offsite.record()->path, m_offsite.record()->volumePath);
    // The writer folder sits in "pelk Backups" inside the chosen folder.
    return std::filesystem::path(destination.path()).parent_path().parent_path().filename().string();
}

AutomaticBackup::Summary AutomaticBackup::summaryOf(BackupScheduler::Destination& destination, std::size_t position,
                                                    const std::optional<bool>& needsPassword) const
{
    const VerificationLedger ledger = destination.ledger();
    Summary summary;
    summary.id = destination.ledgerURL().string();
    summary.folder = std::filesystem::path(destination.path()).parent_path();
    // Position 0 is this computer's own place and stays unnamed. clockTick() relies on this when
    // it finds the other place by its having a name.
    if (position != 0) {
        summary.name = chosenFolderName(destination);
        summary.connection = m_offsite.isAvailable() ? m_offsite.connection() : OffsiteBackup::Connection::connected;
        if (m_offsite.record())
            summary.addedAt = m_offsite.record()->addedAt;
    }
    // A place that is not connected shows as idle and carries no backup failure, whatever the
    // scheduler last recorded for it.
    if (summary.connection != OffsiteBackup::Connection::connected)
        summary.status = BackupScheduler::Status::idle();
    else {
        if (auto status = m_scheduler->statuses().find(destination.path()); status != m_scheduler->statuses().end())
            summary.status = status->second;
        // A failure counts until a later backup: one at 500 still shows with a backup at 500 and
        // is hidden by one at 501.
        const auto notBackedUpSince = [&ledger](std::int64_t at) {
            return !ledger.lastBackup || ledger.lastBackup->at <= at;
        };
        // The order sets the priority: a failure the scheduler holds now, then a kept one, then
        // the one in the ledger. A kept failure overtaken by a backup is passed over, and the
        // ledger's is tried next.
        const auto& kept = m_scheduler->keptFailures().entries;
        if (auto failure = m_scheduler->backupFailures().find(destination.path());
            failure != m_scheduler->backupFailures().end())
            summary.backupFailure = failure->second;
        else if (auto earlier = kept.find(destination.path());
                 earlier != kept.end() && notBackedUpSince(earlier->second.at))
            // Failed in an earlier run of pelk, and not backed up since.
            summary.backupFailure = BackupFailureKind{earlier->second.kind, earlier->second.detail};
        else if (ledger.lastFailure && notBackedUpSince(ledger.lastFailure->at))
            // Kept in the ledger by an earlier version, in its words.
            summary.backupFailure = BackupFailureKind{"other", ledger.lastFailure->text};
    }
    if (ledger.lastBackup) {
        summary.lastBackupAt = Date::fromMillis(ledger.lastBackup->at);
        summary.totalSize = ledger.lastBackup->totalSize;
        summary.missing = static_cast<int>(ledger.lastBackup->missing.size());
        summary.damaged = static_cast<int>(ledger.lastBackup->damaged.size());
    }
    summary.unrepairable = static_cast<int>(ledger.unrepairable().size());
    // Download failures are recognised by comparing their text, so a changed description would no
    // longer match records already written.
    const std::string downloadFailure = BackupCloudFiles::Failure::download().description();
    for (const auto& [name, record] : ledger.snapshots) {
        if (!record.readable)
            ++summary.unreadableSnapshots;
        if (record.failure == downloadFailure)
            ++summary.cloudDownloadFailures;
    }
    if (ledger.lastFullCycleAt)
        summary.lastFullVerification = Date::fromMillis(*ledger.lastFullCycleAt);
    const std::optional<BackupKeys> current = keys();
    // An older key alone is not enough: a destination that has already rewrapped no longer shows
    // the change, even while another one holds it up.
    summary.changingPassword = current && !current->older.empty() && !m_scheduler->hasRewrapped(destination);
    summary.copiedBytes = destination.copiedBytes();
    summary.firstBackup =
        !ledger.lastBackup && summary.status && summary.status->kind == BackupScheduler::Status::Kind::running;
    // The summary shown before is found by its id. It supplies the password state when the keyring
    // is locked, and the two inventory figures, which refreshInventory() measures and a rebuild
    // would otherwise reset. Without an earlier summary the password state falls back to false.
    const auto previous =
        std::find_if(m_summaries.begin(), m_summaries.end(), [&](const Summary& s) { return s.id == summary.id; });
    summary.needsPassword = needsPassword.value_or(previous != m_summaries.end() && previous->needsPassword);
    if (previous != m_summaries.end()) {
        summary.unverifiedBytes = previous->unverifiedBytes;
        summary.cloudOnlyFiles = previous->cloudOnlyFiles;
    }
    return summary;
}

void AutomaticBackup::refresh()
{
    if (!m_isEnabled) {
        setSummaries({});
        return;
    }
    // Kept as a member so that refreshProgress() can poll these destinations without asking for
    // the list again.
    m_currentDestinations = m_destinations();
    // One keyring read serves every summary.
    const std::optional<bool> needsPassword = needsPasswordNow(m_keychain);
    std::vector<Summary> summaries;
    for (std::size_t i = 0; i < m_currentDestinations.size(); ++i)
        summaries.push_back(summaryOf(*m_currentDestinations[i], i, needsPassword));
    setSummaries(std::move(summaries));
}

void AutomaticBackup::setSummaries(std::vector<Summary> summaries)
{
    // Stored before the signal and the two calls below, which all work from `m_summaries`. The
    // signal goes out even if nothing differs, so callers that run often should check for a change
    // first, as refreshProgress() does.
    m_summaries = std::move(summaries);
    Q_EMIT summariesChanged();
    assessAttention();
    updateProgressTimer();
}

void AutomaticBackup::assessAttention()
{
    // The result depends on the current time as well as on the summaries, so it can change while
    // they stay the same. That is why clockTick() calls this too.
    std::optional<BackupAttention> attention =
        BackupAttention::assess(m_summaries, m_services.clock.now(), m_scheduler->policy());
    if (attention == m_attention)
        return;
    m_attention = std::move(attention);
    Q_EMIT attentionChanged();
}

void AutomaticBackup::clockTick()
{
    if (!m_isEnabled)
        return;
    if (m_offsite.isAvailable()) {
        const auto named =
            std::find_if(m_summaries.begin(), m_summaries.end(), [](const Summary& s) { return s.name.has_value(); });
        // A full refresh reads the keyring and the ledgers, so it runs here only when the
        // connection differs from the one shown.
        if (named != m_summaries.end() && named->connection != m_offsite.connection())
            refresh();
    }
    assessAttention();
}

void AutomaticBackup::refreshInventory(const std::shared_ptr<BackupScheduler::Destination>& destination)
{
    std::weak_ptr<AutomaticBackup*> weak = m_self;
    MainQueue* mainQueue = &m_services.mainQueue;
    // Copied on the calling thread, so the pool job does not reach into this object.
    auto measure = inventory;
    m_services.pool.post([weak, mainQueue, destination, measure] {
        const auto [bytes, cloud] = measure(*destination);
        mainQueue->post([weak, id = destination->ledgerURL().string(), bytes = bytes, cloud = cloud] {
            auto self = weak.lock();
            if (!self || !(*self)->m_isEnabled)
                return;
            AutomaticBackup& backup = **self;
            // Searched anew before each use: setSummaries() emits signals, and a listener may have
            // replaced the list or dropped this entry, which would leave an earlier position
            // wrong.
            const auto found = [&] {
                return std::find_if(backup.m_summaries.begin(), backup.m_summaries.end(),
                                    [&](const Summary& s) { return s.id == id; });
            };
            if (found() == backup.m_summaries.end())
                return;
            std::vector<Summary> summaries = backup.m_summaries;
            summaries[found() - backup.m_summaries.begin()].unverifiedBytes = bytes;
            backup.setSummaries(summaries);
            if (found() == backup.m_summaries.end())
                return;
            // Starts from the current list again, not from the copy above, so changes made by
            // listeners in between are kept.
            summaries = backup.m_summaries;
            summaries[found() - backup.m_summaries.begin()].cloudOnlyFiles = cloud;
            backup.setSummaries(std::move(summaries));
        });
    });
}

void AutomaticBackup::setSettingsVisible(bool visible)
{
    m_settingsVisible = visible;
    updateProgressTimer();
}

void AutomaticBackup::updateProgressTimer()
{
    const bool wanted =
        m_settingsVisible && std::any_of(m_summaries.begin(), m_summaries.end(), [](const Summary& s) {
            return s.firstBackup && s.status && s.status->kind == BackupScheduler::Status::Kind::running;
        });
    // Reached from every setSummaries(), including the one the timer's own step causes. Without
    // this return each step would cancel and restart the timer.
    if (wanted == m_progressRunning)
        return;
    m_progressRunning = wanted;
    m_progressTimer.cancel();
    if (!wanted)
        return;
    // A 1 s repeating timer through the main queue.
    std::weak_ptr<AutomaticBackup*> weak = m_self;
    // The function refers to itself through a weak pointer, as a strong one would form a cycle and
    // never be freed. `m_progressStep` is what keeps it alive, and replacing that ends an older
    // chain at its next step.
    auto step = std::make_shared<std::function<void()>>();
    *step = [weak, step = std::weak_ptr(step)] {
        auto self = weak.lock();
        auto again = step.lock();
        if (!self || !again)
            return;
        (*self)->refreshProgress();
        // Checked after the progress refresh, because that may have found the first backup
        // finished and switched the timer off.
        if ((*self)->m_progressRunning)
            (*self)->m_progressTimer = (*self)->m_services.mainQueue.postAfter(std::chrono::seconds(1), *again);
    };
    m_progressStep = step;
    m_progressTimer = m_services.mainQueue.postAfter(std::chrono::seconds(1), *step);
}

void AutomaticBackup::refreshProgress()
{
    // Works on a copy and publishes it only if a byte count moved, so a second without progress
    // sends no signal.
    std::vector<Summary> summaries = m_summaries;
    bool changed = false;
    for (const auto& destination : m_currentDestinations)
        for (Summary& summary : summaries)
            if (summary.id == destination->ledgerURL().string() && summary.firstBackup && summary.status
                && summary.status->kind == BackupScheduler::Status::Kind::running) {
                const std::int64_t copied = destination->copiedBytes();
                if (copied != summary.copiedBytes) {
                    summary.copiedBytes = copied;
                    changed = true;
                }
            }
    if (changed)
        setSummaries(std::move(summaries));
}

std::optional<std::string> AutomaticBackup::pendingOffsiteName() const
{
    const std::optional<BackupKeys> current = keys();
    // There is an answer only during a password change that the offsite place has not yet
    // followed; in other cases none is given.
    if (!current || current->older.empty() || !m_offsite.record())
        return std::nullopt;
    for (const auto& destination : m_destinations())
        if (isOffsite(*destination) && !m_scheduler->hasRewrapped(*destination))
            return chosenFolderName(*destination);
    return std::nullopt;
}

std::vector<AutomaticBackup::RestorePlace> AutomaticBackup::restorePlaces() const
{
    std::vector<RestorePlace> places;
    const auto destinations = m_destinations();
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        // Unavailable places are left out, but `i` still counts them. If the first place is
        // missing, the second keeps its folder name and is not labelled as this computer.
        if (!destinations[i]->isAvailable())
            continue;
        places.push_back(
            {i == 0 ? m_strings.say("backupThisComputer") : QString::fromStdString(chosenFolderName(*destinations[i])),
             destinations[i]->path()});
    }
    return places;
}

void AutomaticBackup::backUpNow()
{
    m_scheduler->backUpNow(std::nullopt);
    // Picks up at once whatever state the scheduler has set by now, without waiting for its next
    // callback.
    refresh();
}

} // namespace pelk
