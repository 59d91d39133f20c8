/*
 * Keeps a drawer in step with a shared folder by running sync rounds in the background and
 * publishing their results as signals. A repeating tick and the session events lead to syncNow,
 * which takes an engine from currentEngine, runs one round on the work queue and posts the outcome
 * back to finish on the main queue. The flags m_running and m_again keep rounds from overlapping,
 * and the drawer's generation ties a result to the session that started it. The membership record
 * and the restore notice live in the defaults as JSON, while the group key lives in the keychain.
 */
#include "app/Services/Sync/SyncService.h"

#include "app/Design/Strings.h"
#include "app/Model/DefaultsStore.h"
#include "app/Platform/SessionEvents.h"
#include "app/Services/Sync/SyncDiagnostics.h"
#include "core/Sync/SyncKeychainWriter.h"

#include "core/Platform/FolderBookmark.h"
#include "core/Platform/Keychain.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/ProcessScratch.h"
#include "core/Vault/VaultKeyError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>

namespace pelk {
namespace {

QString uuidText(const Uuid& id) { return QString::fromStdString(id.upper()); }

std::optional<Uuid> uuidOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return Uuid::parse(value.toString().toStdString());
}

// Answers nothing for malformed or empty input, and also for valid JSON whose top level is not an
// object, such as an array.
std::optional<QJsonObject> objectOf(const QByteArray& json)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QByteArray> base64Of(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    // With the abort option one bad character fails the whole value. Without it Qt skips such
    // characters and hands back different bytes as if they were good.
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

// Members initialise in the order the class declares them, not the order listed here. m_strings
// and m_drawer must stay declared ahead of m_deviceName and m_events, whose initialisers read
// them.
SyncService::SyncService(Environment environment, QObject* parent)
    : QObject(parent)
    , m_drawer(environment.drawer)
    , m_mainQueue(environment.mainQueue)
    , m_clock(environment.clock)
    , m_strings(environment.strings)
    , m_keychain(environment.keychain)
    , m_defaults(environment.defaults)
    , m_volumes(environment.volumes)
    , m_reads(environment.reads)
    , m_backup(environment.backup)
    , m_sessionEvents(environment.sessionEvents)
    , m_keysAccount(std::move(environment.keysAccount))
    , m_keychainService(std::move(environment.keychainService))
    , m_scratch(std::move(environment.scratch))
    , m_container(std::move(environment.container))
    , m_deviceName(environment.deviceName.empty() ? m_strings.say("syncComputerName").toStdString()
                                                  : std::move(environment.deviceName))
    , m_timings(environment.timings)
    , m_callbacks(std::move(environment.callbacks))
    , m_events(SyncEventLog::fileBeside(m_drawer.directory()), environment.clock, environment.homes)
{
    // Entries left from an earlier run set the flag without a signal. The hook set below covers a
    // log that gets its first entry later.
    m_hasEvents = !m_events.entries().empty();
    // Bytes that do not decode leave m_record empty, so the service then starts in the off state.
    if (auto bytes = m_defaults.bytes(defaultsKey()))
        m_record = decodeRecord(*bytes);
    if (auto bytes = m_defaults.bytes(noticeKey()))
        m_restoreNotice = decodeNotice(*bytes);
    m_state = State::of(m_record ? State::Kind::idle : State::Kind::off);
    m_events.setOnFirst([this] { setHasEvents(); });
    // The stop flag doubles as a sign of life: the weak pointer expires once the service, which
    // holds the flag, is gone. The hook tests it before touching `this`.
    std::weak_ptr<Stop> alive = m_stopRound;
    m_backup.setOnPasswordChanged([this, alive](const std::string& password) {
        if (alive.lock())
            backupPasswordChanged(password);
    });
}

SyncService::~SyncService()
{
    // The backup outlives the service, so the hook that captures `this` has to be taken out here.
    m_backup.setOnPasswordChanged({});
    m_tick.cancel();
    // A round still running ends at its next poll; the queue joins it.
    m_stopRound->set(true);
}

QString SyncService::defaultsKey() const { return QString::fromStdString(m_keysAccount) + ".sync"; }
QString SyncService::noticeKey() const { return QString::fromStdString(m_keysAccount) + ".sync.restoreNotice"; }

KeyManager SyncService::keys(const std::string& suffix) const
{
    // Each suffix names a separate keychain item of the same account: "main" with ".sync-key"
    // gives "main.sync-key".
    return KeyManager(m_keychain, m_keychainService, m_keysAccount + suffix);
}

void SyncService::setHasEvents()
{
    if (m_hasEvents)
        return;
    m_hasEvents = true;
    Q_EMIT hasEventsChanged();
}

void SyncService::setState(State state)
{
    // Equality covers the reason and description too, so going from one failure to a different one
    // does signal, while the same failure repeated does not.
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

// --- Records

QByteArray SyncService::encodeRecord(const Record& record)
{
    QJsonObject object;
    object.insert("groupId", uuidText(record.groupId));
    // The bookmark is raw bytes, which a JSON string cannot carry as they are, so it travels as
    // base64. decodeRecord reverses this.
    object.insert("bookmark", QString::fromLatin1(record.bookmark.toBase64()));
    object.insert("path", record.path);
    object.insert("volumePath", record.volumePath);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SyncService::Record> SyncService::decodeRecord(const QByteArray& json)
{
    auto object = objectOf(json);
    if (!object)
        return std::nullopt;
    auto group = uuidOf(object->value("groupId"));
    auto bookmark = base64Of(object->value("bookmark"));
    QJsonValue path = object->value("path"), volumePath = object->value("volumePath");
    // All four members must be present with the right type. A missing one reads as an undefined
    // value, which is not a string, so a partial record is refused as a whole.
    if (!group || !bookmark || !path.isString() || !volumePath.isString())
        return std::nullopt;
    return Record{*group, *bookmark, path.toString(), volumePath.toString()};
}

QByteArray SyncService::encodeNotice(const RestoreNotice& notice)
{
    QJsonObject object;
    // An unknown field is left out rather than written as null. decodeNotice accepts a missing
    // member but refuses the whole notice when a member has the wrong type, and a null would count
    // as that.
    if (notice.device)
        object.insert("device", *notice.device);
    if (notice.backupCreated)
        object.insert("backupCreated", notice.backupCreated->toReference());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SyncService::RestoreNotice> SyncService::decodeNotice(const QByteArray& json)
{
    auto object = objectOf(json);
    if (!object)
        return std::nullopt;
    RestoreNotice notice;
    if (object->contains("device")) {
        if (!object->value("device").isString())
            return std::nullopt;
        notice.device = object->value("device").toString();
    }
    if (object->contains("backupCreated")) {
        if (!object->value("backupCreated").isDouble())
            return std::nullopt;
        notice.backupCreated = Date::fromReference(object->value("backupCreated").toDouble());
    }
    return notice;
}

void SyncService::save(std::optional<Record> record)
{
    // Compared before the move below replaces the old record. The defaults are written even when
    // nothing changed. The signal comes last, so its receivers find both the member and the
    // defaults already updated.
    bool changed = m_record != record;
    m_record = std::move(record);
    if (m_record)
        m_defaults.setBytes(defaultsKey(), encodeRecord(*m_record));
    else
        m_defaults.remove(defaultsKey());
    if (changed)
        Q_EMIT recordChanged();
}

void SyncService::setRestoreNotice(std::optional<RestoreNotice> notice)
{
    // Two empty notices are equal, and an empty one never equals a filled one. The has_value test
    // comes first, so m_restoreNotice is dereferenced only when both are filled.
    bool changed = !(
        m_restoreNotice.has_value() == notice.has_value()
        && (!notice
            || (m_restoreNotice->device == notice->device && m_restoreNotice->backupCreated == notice->backupCreated)));
    m_restoreNotice = std::move(notice);
    if (m_restoreNotice)
        m_defaults.setBytes(noticeKey(), encodeNotice(*m_restoreNotice));
    else
        m_defaults.remove(noticeKey());
    if (changed)
        Q_EMIT restoreNoticeChanged();
}

// Has three outcomes: an error when the keychain could not be read, an empty optional when there
// is no usable key for this group, or the key. currentEngine relies on the difference to tell a
// locked keyring from a missing key.
Result<std::optional<SecretBytes>> SyncService::storedKey(const Uuid& group) const
{
    PELK_TRY_ASSIGN(auto data, keys(".sync-key").storedData());
    if (!data)
        return std::optional<SecretBytes>();
    auto object =
        objectOf(QByteArray(reinterpret_cast<const char*>(data->data()), static_cast<qsizetype>(data->size())));
    if (!object)
        return std::optional<SecretBytes>();
    auto stored = uuidOf(object->value("groupId"));
    auto key = base64Of(object->value("key"));
    // The group stored beside the key must match, so a key left over from another group is not
    // used. The length test also guards the view below, which reads exactly 32 bytes.
    if (!stored || !key || *stored != group || key->size() != 32)
        return std::optional<SecretBytes>();
    // Must come before the fill, or the result would be made from zeros.
    SecretBytes secret(ByteView(reinterpret_cast<const std::uint8_t*>(key->constData()), 32));
    key->fill('\0');
    return std::optional<SecretBytes>(std::move(secret));
}

Status SyncService::storeKey(const SecretBytes& key, const Uuid& group)
{
    QJsonObject object;
    // Storing the group with the key is what lets storedKey reject it once the record names
    // another group.
    object.insert("groupId", uuidText(group));
    QByteArray raw(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
    object.insert("key", QString::fromLatin1(raw.toBase64()));
    raw.fill('\0');
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    Status stored =
        keys(".sync-key").storeData(ByteView(reinterpret_cast<const std::uint8_t*>(json.constData()), json.size()));
    json.fill('\0');
    return stored;
}

// Static, so it works for an account that has no running service. The names must match those built
// by defaultsKey, noticeKey and the suffixes given to keys. The keychain results are dropped so
// that a failure on the first item does not keep the second from being tried.
void SyncService::forget(const std::string& keysAccount, DefaultsStore& defaults, Keychain& keychain,
                         const std::string& keychainService)
{
    QString account = QString::fromStdString(keysAccount);
    defaults.remove(account + ".sync");
    defaults.remove(account + ".sync.restoreNotice");
    (void)KeyManager(keychain, keychainService, keysAccount + ".sync-key").deleteRootKey();
    (void)KeyManager(keychain, keychainService, keysAccount + ".sync-writer").deleteRootKey();
}

// --- Checks

bool SyncService::isMounted(const Volumes& volumes, const QString& volumePath)
{
    // The root volume counts as mounted without asking `volumes`.
    if (volumePath == QStringLiteral("/"))
        return true;
    return volumes.isMounted(volumePath.toStdString());
}

bool SyncService::isTimedOut(const Error& error)
{
    // Walks the chain of causes, because the timeout may sit below an error that wraps it: a write
    // error caused by a PosixError with ETIMEDOUT counts as timed out.
    for (const Error* e = &error; e; e = e->cause()) {
        if (const auto* posix = e->as<PosixError>(); posix && posix->code == ETIMEDOUT)
            return true;
    }
    return false;
}

// Looks for the locked status in either error type, at any depth of the chain. Callers treat a
// locked keyring as a reason to wait and not as a failure to show.
bool SyncService::isKeychainClosed(const Error& error)
{
    for (const Error* e = &error; e; e = e->cause()) {
        if (const auto* key = e->as<VaultKeyError>();
            key && key->code == VaultKeyError::Code::keychain && key->status == KeychainStatus::locked)
            return true;
        if (const auto* keychain = e->as<KeychainError>(); keychain && keychain->status == KeychainStatus::locked)
            return true;
    }
    return false;
}

// --- Scheduling

void SyncService::start()
{
    // Without this guard a second call would connect the session signals again and start a second
    // chain of ticks.
    if (m_started)
        return;
    m_started = true;
    scheduleTick();
    connect(&m_sessionEvents, &SessionEvents::woke, this, &SyncService::syncNow);
    connect(&m_sessionEvents, &SessionEvents::sessionActive, this, &SyncService::syncNow);
    connect(&m_sessionEvents, &SessionEvents::screenUnlocked, this, &SyncService::syncNow);
}

void SyncService::scheduleTick()
{
    // Each post fires once and the callback posts the next, so m_tick always holds the pending one
    // for the destructor to cancel. The interval runs from the end of one tick to the next.
    m_tick = m_mainQueue.postAfter(MainQueue::Seconds(tickInterval), [this] {
        // Cancelled by the destructor, so `this` is alive here.
        tick();
        scheduleTick();
    });
}

void SyncService::tick()
{
    if (!m_record)
        return;
    // A locked drawer ends the session the cached engine was built for, so the engine is dropped.
    // Clearing m_revisionSeen makes the first revision read after unlocking a new baseline instead
    // of a change.
    if (!m_drawer.isUnlocked()) {
        m_engine.reset();
        m_lastRevision.reset();
        m_revisionSeen = false;
        return;
    }
    auto now = m_mainQueue.now();
    auto revision = m_drawer.revision();
    // A revision that cannot be read counts as a change.
    if (m_revisionSeen && (!revision || revision != m_lastRevision))
        m_changedAt = now;
    m_lastRevision = revision;
    m_revisionSeen = true;
    // Waits for edits to settle. If ticks see a new revision at 10 s and again at 11 s,
    // m_changedAt moves to 11 and the round starts at 13 s. While edits keep coming, the 60 s
    // check below still starts rounds.
    if (m_changedAt && (now - *m_changedAt).count() >= quietAfterChange) {
        m_changedAt.reset();
        syncNow();
        return;
    }
    // syncNow sets m_lastRoundAt only when a round really starts. When none could start, for
    // instance because the volume is unplugged, the next tick tries again a second later.
    if (!m_lastRoundAt || (now - *m_lastRoundAt).count() >= roundInterval)
        syncNow();
}

void SyncService::syncNow()
{
    if (!m_record || !m_drawer.isUnlocked() || m_closing || m_restoringAll)
        return;
    // However many requests arrive during a round, they add up to one more round, which finish
    // starts.
    if (m_running) {
        m_again = true;
        return;
    }
    auto current = currentEngine();
    if (!current)
        return;
    auto admission = m_drawer.admit();
    if (!admission)
        return;
    m_running = true;
    setState(State::of(State::Kind::syncing));
    m_lastRoundAt = m_mainQueue.now();
    std::weak_ptr<Stop> alive = m_stopRound; // gone with the service
    // The job holds its own references to the engine, the cancellation and the flag. A tick that
    // drops m_engine when the drawer locks therefore cannot destroy an engine in the middle of its
    // round.
    m_work.async([this, alive, admission, engine = current->engine, cancellation = current->cancellation,
                  stop = m_stopRound, generation = current->generation]() mutable {
        // Two things can stop a round: the drawer session's own cancellation, which may be null,
        // and the flag that onWork and the destructor set.
        auto isCancelled = [cancellation, stop] {
            return (cancellation && cancellation->isCancelled()) || stop->get();
        };
        Outcome outcome{engine->round(isCancelled), false};
        // Asked again: a round its test stopped returns what it had so far.
        outcome.stopped = isCancelled();
        // The round's own survey serves; only a round that ended before it
        // surveyed leaves the devices to be read here.
        std::map<Uuid, SyncDeviceInfo> names;
        // A stopped round leaves the names empty, and finish does not read them in that case.
        if (!outcome.stopped) {
            if (outcome.result && outcome.result->devices)
                names = *outcome.result->devices;
            else
                names = engine->deviceInfos(isCancelled);
        }
        m_mainQueue.post([this, alive, outcome = std::move(outcome), names = std::move(names), generation]() mutable {
            if (alive.lock())
                finish(std::move(outcome), names, generation);
        });
        // Released only after the result is posted, so finish is already queued on the main thread
        // by then.
        admission->release();
    });
}

std::optional<SyncService::Current> SyncService::currentEngine()
{
    if (!m_record)
        return std::nullopt;
    auto source = m_drawer.syncSource();
    if (!source)
        return std::nullopt;
    // Resolved on each call, even when an engine is cached, so an unplugged volume or a vanished
    // folder is noticed before a round starts. resolve has already set the state when it answers
    // nothing.
    auto folder = resolve(*m_record);
    if (!folder)
        return std::nullopt;
    // An engine is reused only within the same drawer session and for the same folder. It was
    // built from that session's database and blobs, so a new generation needs a new one.
    if (m_engine && m_engine->generation == source->generation && m_engine->folder == *folder)
        return Current{m_engine->engine, source->generation, source->cancellation};
    auto key = storedKey(m_record->groupId);
    // A locked keyring leaves the state and the log alone, and a later tick tries again.
    if (!key && isKeychainClosed(key.error()))
        return std::nullopt;
    if (!key || !*key) {
        m_events.note(QStringLiteral("sync key missing from the keyring"));
        setState(State::failed("syncKeyMissing"));
        return std::nullopt;
    }
    auto made = buildEngine(*folder, m_record->groupId, std::move(**key), *source);
    if (!made) {
        m_events.note(QStringLiteral("engine: ") + SyncDiagnostics::error(made.error()));
        setState(failure(made.error()));
        return std::nullopt;
    }
    std::shared_ptr<SyncEngine> engine = *made;
    // Cached only once it was built, so a failed build is tried afresh on the next call.
    m_engine = CachedEngine{engine, source->generation, *folder};
    return Current{engine, source->generation, source->cancellation};
}

Result<std::shared_ptr<SyncEngine>> SyncService::buildEngine(const std::filesystem::path& folder, const Uuid& group,
                                                             SecretBytes key, const SyncDrawer::Source& source) const
{
    SyncEngine::Parts parts;
    parts.folder = folder;
    parts.groupId = group;
    parts.syncKey = std::move(key);
    parts.database = source.database;
    parts.blobs = source.blobs;
    parts.wrapping = source.wrapping;
    parts.writer = std::make_shared<SyncKeychainWriter>(keys(".sync-writer"));
    parts.deviceName = m_deviceName;
    // m_clock and m_reads are references, so these are the addresses of the caller's objects,
    // which must outlive the engine.
    parts.clock = &m_clock;
    parts.scratch = ProcessScratch(m_scratch);
    parts.reads = &m_reads;
    parts.timings = m_timings;
    parts.checkpoint = m_callbacks.engineCheckpoint;
    PELK_TRY_ASSIGN(std::unique_ptr<SyncEngine> made, SyncEngine::make(std::move(parts)));
    std::shared_ptr<SyncEngine> engine = std::move(made);
    // Carries an approval the user already gave into a newly built engine. Otherwise it would be
    // lost whenever the cache is replaced.
    engine->setApprovedRestore(m_approvedRestore);
    return engine;
}

std::optional<std::filesystem::path> SyncService::resolve(const Record& record)
{
    auto bookmark = FolderBookmark::decode(record.bookmark.toStdString());
    auto resolved = bookmark ? bookmark->resolve() : std::nullopt;
    if (!resolved) {
        // The bookmark fails both when the drive is unplugged and when the folder is gone. The
        // mount test tells them apart: the first shows as disconnected, the second as a failure.
        bool mounted = isMounted(m_volumes, record.volumePath);
        m_events.note(mounted ? QStringLiteral("folder: bookmark does not resolve")
                              : QStringLiteral("folder: volume not mounted"));
        setState(mounted ? State::failed("syncFolderMissing") : State::of(State::Kind::disconnected));
        return std::nullopt;
    }
    // Needed even though the bookmark resolved: a plain directory left at the mount point of an
    // absent volume would pass the directory test below.
    if (!isMounted(m_volumes, record.volumePath)) {
        m_events.note(QStringLiteral("folder: volume not mounted"));
        setState(State::of(State::Kind::disconnected));
        return std::nullopt;
    }
    std::error_code error;
    // This overload does not throw. An error while looking answers false and counts as a missing
    // folder.
    if (!std::filesystem::is_directory(resolved->path, error)) {
        m_events.note(QStringLiteral("folder: gone from where the bookmark points"));
        setState(State::failed("syncFolderMissing"));
        return std::nullopt;
    }
    if (resolved->standing == FolderBookmark::Standing::stale) {
        if (auto fresh = FolderBookmark::make(resolved->path)) {
            // Called from currentEngine, `record` is m_record itself, so save changes what it
            // refers to. The copy keeps the group id, which the return below still reads. If no
            // fresh bookmark can be made, the old one stays and the round goes ahead.
            Record refreshed = record;
            refreshed.bookmark = QByteArray::fromStdString(fresh->encoded());
            refreshed.path = QString::fromStdString(resolved->path.string());
            save(refreshed);
        }
    }
    return SyncEngine::groupFolder(resolved->path, record.groupId);
}

// Makes the same tests as resolve but does not renew a stale bookmark, and answers the chosen
// folder itself instead of the group's folder inside it.
std::optional<std::filesystem::path> SyncService::resolveQuietly(const Record& record) const
{
    auto bookmark = FolderBookmark::decode(record.bookmark.toStdString());
    auto resolved = bookmark ? bookmark->resolve() : std::nullopt;
    if (!resolved || !isMounted(m_volumes, record.volumePath))
        return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_directory(resolved->path, error))
        return std::nullopt;
    return resolved->path;
}

void SyncService::finish(Outcome outcome, const std::map<Uuid, SyncDeviceInfo>& names, std::int64_t generation)
{
    // Cleared ahead of every return, or no later round could start.
    m_running = false;
    // The result belongs to a session that has ended, so none of it is published. An open drawer
    // is still reloaded, since the round may have written before the session changed.
    if (!m_record || !m_drawer.isUnlocked() || m_drawer.generation() != generation) {
        if (m_record && m_drawer.isUnlocked())
            m_drawer.reloadAfterSync();
        return;
    }
    auto& result = outcome.result;
    if (outcome.stopped) {
        // What a stopped round read is partial: apply only its writes.
        if (result
            && (result->changed || result->downloaded > 0 || !result->removedAttachments.empty()
                || result->overwritten > 0))
            m_drawer.reloadAfterSync();
        else if (!result)
            m_drawer.reloadAfterSync();
        m_events.note(QStringLiteral("round stopped early"));
        setState(State::of(State::Kind::idle));
    } else if (!result) {
        const Error& error = result.error();
        bool keychainClosed = isKeychainClosed(error);
        m_events.note(keychainClosed ? QStringLiteral("round: keyring locked")
                                     : QStringLiteral("round failed: ") + SyncDiagnostics::error(error));
        // A failed round carries no report of what it wrote before failing, so the drawer reloads
        // in any case. The tests below go from specific causes to the general failure text.
        m_drawer.reloadAfterSync();
        if (keychainClosed)
            setState(State::of(State::Kind::idle));
        else if (error.is<SyncEngineError>(SyncEngineError::Code::folderUnavailable))
            setState(State::failed("syncFolderMissing"));
        else if (isTimedOut(error))
            setState(State::failed("syncFolderTimedOut"));
        else if (error.is<SyncWriteError>(SyncWriteError::Code::linkInFolder))
            setState(State::failed("syncLinkInFolder"));
        else
            setState(failure(error));
    } else {
        const SyncRoundReport& report = *result;
        m_events.note(SyncDiagnostics::round(report));
        if (report.changed || report.downloaded > 0 || !report.removedAttachments.empty() || report.overwritten > 0)
            m_drawer.reloadAfterSync();
        if (m_problems != report.problems) {
            m_problems = report.problems;
            Q_EMIT problemsChanged();
        }
        // A round that ended before sending because files of another device
        // are still unread has not synced: it waits on at least one file,
        // and the last synced time stays where it was.
        const bool heldBack = report.incomplete && !report.sendRan;
        // A file that arrived damaged is named among the problems with the
        // end of its wait, not counted as one still arriving.
        const bool waitNamed = std::any_of(report.problems.begin(), report.problems.end(), [](const SyncProblem& p) {
            return p.kind == SyncProblem::Kind::waitingOnDamaged;
        });
        std::int64_t pending = report.downloadsPending;
        if (heldBack && !waitNamed)
            pending = std::max<std::int64_t>(pending, 1);
        // Compares with the previous count, so this must run before m_pendingDownloads is updated.
        // Going from 5 to 5 or from 3 to 5 keeps the old start time, 5 to 3 restarts it at now,
        // and 0 clears it.
        if (pending == 0 || pending < m_pendingDownloads)
            m_pendingSince.reset();
        if (pending >= 1 && !m_pendingSince)
            m_pendingSince = m_mainQueue.now();
        if (m_pendingDownloads != pending) {
            m_pendingDownloads = pending;
            Q_EMIT pendingDownloadsChanged();
        }
        if (report.restored) {
            // The approval is spent once the restore has happened, so engines built later do not
            // carry it.
            m_approvedRestore.reset();
            if (m_restoreStatus) {
                m_restoreStatus.reset();
                Q_EMIT restoreStatusChanged();
            }
            RestoreNotice notice;
            // A device missing from the names leaves the notice without a device, which
            // encodeNotice then omits.
            if (auto named = names.find(report.restored->epoch.device); named != names.end())
                notice.device = QString::fromStdString(named->second.name);
            notice.backupCreated = report.restored->backupCreated;
            setRestoreNotice(notice);
            // Comes after setRestoreNotice, which has by then written the notice to the defaults.
            if (auto source = m_drawer.syncSource())
                (void)source->database->clearRestoredNotice();
        }
        if (report.restoreWaiting)
            backUp(report.restoreWaiting->epoch);
        std::map<Uuid, QString> deviceNames;
        std::int64_t count = 0;
        for (const auto& [device, info] : names) {
            deviceNames[device] = QString::fromStdString(info.name);
            // A device whose `left` is unset counts as present: with true, false and unset among
            // three devices the count is 2. Those that left still keep their entry in the names.
            if (!info.left.value_or(false))
                ++count;
        }
        if (m_deviceNames != deviceNames) {
            m_deviceNames = std::move(deviceNames);
            Q_EMIT deviceNamesChanged();
        }
        if (m_deviceCount != count) {
            m_deviceCount = count;
            Q_EMIT deviceCountChanged();
        }
        if (heldBack) {
            m_events.note(waitNamed && report.downloadsPending == 0
                              ? QStringLiteral("changes held back: a damaged file of another computer is waited for")
                              : QStringLiteral("changes held back: files of another computer are still unread"));
        } else {
            m_lastSyncedAt = m_clock.now();
            Q_EMIT lastSyncedAtChanged();
        }
        if (m_heldBack != heldBack) {
            m_heldBack = heldBack;
            Q_EMIT heldBackChanged();
        }
        setState(State::of(State::Kind::idle));
    }
    // The round may itself have changed the drawer. Taking the revision now as the baseline keeps
    // tick from seeing those writes as a new edit and starting another round.
    m_lastRevision = m_drawer.isUnlocked() ? m_drawer.revision() : std::nullopt;
    m_revisionSeen = m_drawer.isUnlocked();
    // The new baseline would also hide edits the user made during the round. They show as more
    // unsent changes than the round left behind: 0 after sending but 2 now sets m_changedAt, and a
    // round follows after the quiet time.
    if (result && !outcome.stopped) {
        if (auto source = m_drawer.syncSource()) {
            if (auto unsent = source->database->unsentCount(); unsent && *unsent > result->unsentAfterSend)
                m_changedAt = m_mainQueue.now();
        }
    }
    if (m_again) {
        // Cleared before the call, so a request made during the next round is not mixed up with
        // this one.
        m_again = false;
        syncNow();
    }
}

void SyncService::withOpenDrawer(std::function<void()> work)
{
    if (m_drawer.isUnlocked()) {
        work();
        return;
    }
    // When the user does not unlock, `work` is dropped without a call. The callback holds nothing
    // but `work`, which must itself cope with the service having gone in the meantime.
    m_drawer.unlock([work = std::move(work)](bool opened) {
        if (opened)
            work();
    });
}

} // namespace pelk
