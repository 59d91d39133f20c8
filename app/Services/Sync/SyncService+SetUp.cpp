/*
 * Turns sync on for a folder the user picks, by founding a group there or joining one. Control
 * runs through a chain of callbacks: setUp() checks the folder, survey() looks for groups, and
 * then either createGroup() or the join methods gather password, key and consent. Both ways end in
 * turnOn(), which writes the keys, the database state and the record, or undoes its work. Folder
 * reads go through readFolder() and other slow work through onWork(). A Busy token travels along
 * in the callbacks.
 */
#include "app/Services/Sync/SyncService.h"

#include "app/Design/Strings.h"
#include "app/Model/UntouchedSamples.h"
#include "app/Services/Backup/OffsiteBackup.h"
#include "app/Services/Sync/SyncDiagnostics.h"
#include "core/Sync/SyncKeychainWriter.h"

#include "core/Platform/Crypto.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FolderBookmark.h"
#include "core/Platform/SystemError.h"
#include "core/Sync/SyncFile.h"
#include "core/Vault/ProcessScratch.h"
#include "core/Vault/VaultError.h"

#include <QDateTime>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {
namespace {

// A directory listing; empty when it cannot be read.
std::vector<std::string> listedNames(const std::filesystem::path& folder)
{
    auto listed = SyncEngine::list(folder);
    return listed ? *listed : std::vector<std::string>();
}

} // namespace

// Carries a result of any type through callbacks that know only Status: the job puts its value
// into a shared slot, and the completion takes it out for `then`.
template <class T>
void SyncService::readFolder(const std::filesystem::path& folder, std::function<Result<T>()> job,
                             std::function<void(Result<T>)> then)
{
    auto slot = std::make_shared<std::optional<T>>();
    std::function<Status()> filling = [slot, job = std::move(job)]() -> Status {
        PELK_TRY_ASSIGN(T value, job());
        slot->emplace(std::move(value));
        return Status();
    };
    std::weak_ptr<Stop> alive = m_stopRound;
    std::function<void(Status)> filled = [slot, alive, then = std::move(then)](Status done) {
        // Once the Stop that was current at the start has been released, the answer is dropped.
        // The callbacks passed as `then` use `this`, so they must not run for a service that is
        // gone.
        if (!alive.lock())
            return;
        // The slot is empty after a failure, so the error has to be answered before the slot is
        // read.
        if (!done)
            return then(done.error());
        then(std::move(**slot));
    };
    // A `reading` callback, when set, takes over the running of both halves and so decides when
    // and where they run.
    if (m_callbacks.reading)
        m_callbacks.reading(folder, std::move(filling), std::move(filled));
    else
        OffMain<void>::start(m_mainQueue, {}, {}, std::move(filling), std::move(filled));
}

void SyncService::told(const QString& message)
{
    // Logged before the dialog opens, so the event is kept with the time it arose and even when no
    // `tell` callback is set.
    note(QStringLiteral("told: ") + message);
    if (m_callbacks.tell)
        m_callbacks.tell(m_strings.say("syncSection"), message);
}

void SyncService::setWaitingForBackup(bool waiting)
{
    if (m_waitingForBackup == waiting)
        return;
    m_waitingForBackup = waiting;
    Q_EMIT waitingForBackupChanged();
}

void SyncService::enableInteractively()
{
    // A set-up waiting for its backup no longer holds the busy token, so both flags must be tested
    // to keep a second set-up from starting.
    if (m_waitingForBackup || m_busy)
        return;
    // The token is taken inside the callback, so the service is not marked busy by a request whose
    // drawer does not open.
    withOpenDrawer([this] { setUp(hold(&SyncService::m_busy)); });
}

// Tests for write access by doing it: makes the sync directory, writes a probe file into it and
// takes away again what it made. Places in `forbidden` are refused before anything is written.
Status SyncService::checkFolder(const Strings& strings, const std::filesystem::path& chosen,
                                const std::vector<std::filesystem::path>& forbidden)
{
    if (OffsiteBackup::isInside(chosen, forbidden))
        return SyncLocationError(SyncLocationError::Code::forbidden, strings);
    auto refusal = [&strings](const Error& error) -> Error {
        if (OffsiteBackup::isDenied(error))
            return SyncLocationError(SyncLocationError::Code::notWritable, strings);
        return error;
    };
    std::filesystem::path directory = chosen / SyncEngine::directoryName;
    bool created = false;
    // An existing directory is fine, but it may hold groups; `created` records whether this call
    // may remove it at the end.
    if (::mkdir(directory.c_str(), 0755) == 0)
        created = true;
    else if (errno != EEXIST)
        return refusal(posixError(errno, "mkdir", directory.string()));
    Status result;
    // The random part keeps devices that test the same shared folder at once from colliding on an
    // exclusively created file.
    std::filesystem::path probe = directory / (".write-test-" + Uuid::random().upper());
    if (auto file = FileIO::createExclusive(probe, 0600, FileIO::ExactMode::bestEffort); !file) {
        result = refusal(file.error());
    } else {
        const std::uint8_t bytes[] = {'p', 'e', 'l', 'k'};
        // Creating a file can succeed on a full volume where writing to it fails, so a few bytes
        // are written too.
        Status written = FileIO::writeAll(file->get(), ByteView(bytes, sizeof bytes), probe);
        if (!written)
            result = refusal(written.error());
        ::unlink(probe.c_str());
    }
    // rmdir() removes only an empty directory, so anything another device has put there meanwhile
    // stays.
    if (created)
        ::rmdir(directory.c_str());
    return result;
}

// Looks for the newest restore marked by file names in the group's device folders, and answers its
// time if this drawer has not reached it. With markers at 100 and 300, an epoch at 200 gives 300,
// while an epoch at 300 gives nothing. A drawer with no lineage, or with that of another group,
// has nothing to compare.
std::optional<Date> SyncService::restoredSince(const std::optional<SyncDatabase::Lineage>& lineage, const Uuid& group,
                                               const std::filesystem::path& chosen)
{
    if (!lineage || lineage->group != group)
        return std::nullopt;
    std::filesystem::path groupFolder = SyncEngine::groupFolder(chosen, group);
    std::optional<SyncStamp> newest;
    for (const std::string& name : listedNames(groupFolder)) {
        // Entries whose names are not ids are not device folders and are passed over.
        auto device = Uuid::parse(name);
        if (!device)
            continue;
        for (const std::string& file : listedNames(groupFolder / name)) {
            if (auto clock = SyncFile::restoreClock(file)) {
                SyncStamp stamp{*clock, *device};
                if (!newest || *newest < stamp)
                    newest = stamp;
            }
        }
    }
    // A lineage without an epoch counts as older than whatever restore was found.
    if (!newest || (lineage->epoch && !(*lineage->epoch < *newest)))
        return std::nullopt;
    // The clock counts milliseconds and Date takes seconds: 1500 becomes 1.5.
    return Date{static_cast<double>(newest->hlc.milliseconds()) / 1000.0};
}

void SyncService::setUp(Busy busy)
{
    // Sync leans on the backup's password in both createGroup() and joinWork(), so set-up does not
    // begin without a working backup.
    if (!backupReady()) {
        told(m_strings.say("syncNeedsBackup"));
        return;
    }
    auto chosen = m_callbacks.selectFolder ? m_callbacks.selectFolder() : std::nullopt;
    if (!chosen)
        return;
    std::vector<std::filesystem::path> forbidden{m_container, m_drawer.directory()};
    for (auto& place : m_backup.forbiddenPlaces())
        forbidden.push_back(place);

    // By value: a job called off runs on to its end after we return.
    readFolder<bool>(
        *chosen,
        [&strings = m_strings, folder = *chosen, forbidden]() -> Result<bool> {
            PELK_TRY(checkFolder(strings, folder, forbidden));
            return true;
        },
        [this, busy = std::move(busy), chosen = *chosen](Result<bool> checked) {
            if (!checked) {
                const Error& error = checked.error();
                // A job that was called off ends without a message.
                if (isCancellation(error))
                    return;
                // checkFolder() reports its own refusals as SyncLocationError, which get a plain
                // sentence; other errors go to fail() with their details.
                if (const auto* location = error.as<SyncLocationError>()) {
                    told(location->code == SyncLocationError::Code::forbidden ? m_strings.say("offsiteForbidden")
                                                                              : m_strings.say("syncFolderNotWritable"));
                    return;
                }
                fail(m_strings.say("syncSection"), error);
                return;
            }
            survey(chosen, busy);
        });
}

void SyncService::survey(const std::filesystem::path& chosen, Busy busy)
{
    Date now = m_clock.now();
    readFolder<SyncEngine::GroupSurvey>(
        chosen,
        [this, folder = chosen, now] {
            return Result<SyncEngine::GroupSurvey>(SyncEngine::survey(m_reads, folder, now, m_timings.readTimeout));
        },
        [this, busy, chosen](Result<SyncEngine::GroupSurvey> found) {
            if (!found)
                return failUnlessCancelled(found.error());
            if (auto refusal = surveyRefusal(m_strings, *found)) {
                told(*refusal);
                return;
            }
            // surveyRefusal() has already turned away damaged, missing and unresolved groups when
            // none is readable, so a new group is made only where the survey found no sign of an
            // old one.
            if (found->groups.empty())
                createGroup(chosen, busy);
            else
                joinGroup(chosen, found->groups.front(), joinMessage(m_strings, *found), busy);
        });
}

// An empty answer lets set-up go on. The order matters: an unresolved file refuses even beside a
// readable group, whereas damaged or missing ones refuse only when no group can be read.
std::optional<QString> SyncService::surveyRefusal(const Strings& strings, const SyncEngine::GroupSurvey& survey)
{
    // A file still arriving may name a newer group than those read.
    if (survey.unresolved)
        return strings.say("syncFolderNotReady");
    if (!survey.groups.empty())
        return std::nullopt;
    // A group whose file cannot be read is never replaced here by a new one
    // beside it: its members may still sync, or its file still arrive.
    if (!survey.damaged.empty())
        return strings.say("syncGroupFileDamaged");
    if (!survey.missing.empty())
        return strings.say("syncGroupFileMissing");
    return std::nullopt;
}

// One readable group beside two damaged ones gives the join text and a second paragraph with the
// count 2.
QString SyncService::joinMessage(const Strings& strings, const SyncEngine::GroupSurvey& survey)
{
    QStringList parts{strings.say("syncJoinMessage")};
    if (!survey.damaged.empty())
        parts << strings.say("syncJoinBesideDamaged", Strings::Count{std::int64_t(survey.damaged.size())});
    if (!survey.missing.empty())
        parts << strings.say("syncJoinBesideMissing", Strings::Count{std::int64_t(survey.missing.size())});
    return parts.join(QStringLiteral("\n\n"));
}

void SyncService::createGroup(const std::filesystem::path& chosen, Busy busy)
{
    auto password = m_callbacks.askPassword
                        ? m_callbacks.askPassword(m_strings.say("syncCreateTitle"), m_strings.say("syncCreateMessage"))
                        : std::nullopt;
    if (!password)
        return;
    // The new group is wrapped with the password the backup already uses, so a different one is
    // refused before anything is created.
    if (!m_backup.isCurrentPassword(*password)) {
        told(m_strings.say("syncNotBackupPassword"));
        return;
    }
    // The group key is random and does not depend on the password, which comes in later through
    // `wrap`.
    auto made = Crypto::randomKey(32);
    if (!made)
        return failUnlessCancelled(made.error());
    SecretBytes key = std::move(*made);
    Date now = m_clock.now();
    onWork<Uuid>(
        true, [chosen, key, now] { return SyncEngine::create(chosen, key, now); },
        [this, busy, chosen, key, password = *password](Result<Uuid> group) {
            if (!group)
                return failUnlessCancelled(group.error());
            // A founder sets the group's password with changePassword(); a joining device uses
            // adoptPassword() instead.
            auto wrap = [password](SyncEngine& engine) { return engine.changePassword(password); };
            turnOn(chosen, *group, key, true, {}, wrap, [this, busy, chosen, group = *group](Status started) {
                if (started)
                    return;
                // The new group's folder goes; the failure is told once it has.
                onWork<void>(
                    false,
                    [folder = SyncEngine::groupFolder(chosen, group)] {
                        // A failed removal is ignored, so the user is told the error that stopped
                        // set-up and not one from the clean-up.
                        std::error_code ignored;
                        std::filesystem::remove_all(folder, ignored);
                        return Status();
                    },
                    [this, busy, error = started.error()](Status) { failUnlessCancelled(error); });
            });
        });
}

void SyncService::joinGroup(const std::filesystem::path& chosen, const Uuid& group, const QString& message, Busy busy)
{
    auto password =
        m_callbacks.askPassword ? m_callbacks.askPassword(m_strings.say("syncJoinTitle"), message) : std::nullopt;
    if (!password)
        return;
    Date now = m_clock.now();
    readFolder<SecretBytes>(
        chosen,
        [this, chosen, group, password = *password, now] {
            return SyncEngine::join(m_reads, SyncEngine::groupFolder(chosen, group), password, now,
                                    m_timings.readTimeout);
        },
        [this, busy, chosen, group, password = *password](Result<SecretBytes> key) {
            if (!key) {
                const Error& error = key.error();
                if (isCancellation(error))
                    return;
                // The specific causes must be tested first, because the last branch tells whatever
                // is left as a wrong password.
                if (error.is<SyncEngineError>(SyncEngineError::Code::newerFormat))
                    told(m_strings.say("syncNewerFormat", m_strings.say("syncNewerFormat.anotherDevice")));
                else if (auto folder = folderText(m_strings, error))
                    told(*folder);
                else if (error.is<SyncEngineError>(SyncEngineError::Code::oldPassword))
                    told(m_strings.say("syncOldPassword"));
                else
                    told(m_strings.say("syncWrongPassword"));
                return;
            }
            joinWithKey(chosen, group, *key, password, busy);
        });
}

void SyncService::joinWithKey(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& key,
                              const std::string& password, Busy busy)
{
    // If the passwords differ, the backup takes on the group's after joining. Checking now that
    // this change is possible ends the attempt before anything is written.
    if (!m_backup.isCurrentPassword(password)) {
        if (Status check = m_backup.checkPasswordChange(); !check) {
            fail(m_strings.say("syncSection"), check.error());
            return;
        }
    }
    auto source = m_drawer.syncSource();
    onWork<std::optional<SyncDatabase::Lineage>>(
        false,
        [database = source ? source->database : nullptr]() -> Result<std::optional<SyncDatabase::Lineage>> {
            // With no source the lineage is empty and joining goes on as for a new drawer;
            // turnOn() asks for the source again and fails if there is still none.
            if (!database)
                return std::optional<SyncDatabase::Lineage>();
            return database->lineage();
        },
        [this, busy, chosen, group, key, password](Result<std::optional<SyncDatabase::Lineage>> lineage) {
            if (!lineage)
                return failUnlessCancelled(lineage.error());
            joinFromLineage(chosen, group, key, password, *lineage, busy);
        });
}

void SyncService::joinFromLineage(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& groupKey,
                                  const std::string& password, const std::optional<SyncDatabase::Lineage>& lineage,
                                  Busy busy)
{
    // restoredSince() lists many directories in the chosen folder, so it runs as a folder job with
    // copies of its arguments.
    readFolder<std::optional<Date>>(
        chosen, [lineage, group, chosen] { return Result<std::optional<Date>>(restoredSince(lineage, group, chosen)); },
        [this, chosen, group, groupKey, password, busy](Result<std::optional<Date>> restored) {
            if (!restored)
                return failUnlessCancelled(restored.error());
            joinSince(chosen, group, groupKey, password, *restored, busy);
        });
}

void SyncService::joinSince(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& groupKey,
                            const std::string& password, const std::optional<Date>& restored, Busy busy)
{
    auto [sampleCards, sampleFiles] = m_callbacks.samples();
    std::unordered_set<Uuid> files(sampleFiles.begin(), sampleFiles.end());
    auto untouched = m_drawer.untouchedSamples(sampleCards, files);
    std::set<Uuid> samples(untouched.begin(), untouched.end());
    // Stays true when there was no restore and each card is an untouched sample, or there are no
    // cards. Three untouched samples join silently; editing one of them brings up the question and
    // the backup.
    bool quiet = !restored;
    for (const Uuid& id : m_drawer.cardIds()) {
        if (!samples.count(id))
            quiet = false;
    }
    if (quiet) {
        joinWork(chosen, group, groupKey, password, [this, busy](Status joined) {
            if (!joined)
                failUnlessCancelled(joined.error());
        });
        return;
    }
    QString message = restored
                          ? m_strings.say("syncRejoinAfterRestore",
                                          QDateTime::fromSecsSinceEpoch(static_cast<qint64>(restored->secondsSince1970))
                                              .toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                          : m_strings.say("syncMergeWarning");
    if (!m_callbacks.confirm
        || !m_callbacks.confirm(m_strings.say("syncJoinTitle"), message, m_strings.say("syncJoinButton")))
        return;
    // The callback below does not capture `busy`, so from here this flag is what keeps
    // enableInteractively() from starting another set-up.
    setWaitingForBackup(true);
    std::weak_ptr<Stop> alive = m_stopRound;
    backUpBeforeMerging(VaultArchive::SnapshotReason::beforeJoin,
                        [this, alive, chosen, group, groupKey, password](bool made) {
                            // Clearing the flag elsewhere during the backup calls the join off, as
                            // does the release of the Stop.
                            if (!alive.lock() || !m_waitingForBackup)
                                return;
                            setWaitingForBackup(false);
                            // Without a finished backup the merge needs a second consent, and a
                            // missing `confirm` callback counts as a refusal.
                            if (!made
                                && !(m_callbacks.confirm
                                     && m_callbacks.confirm(m_strings.say("syncBackupUnfinishedTitle"),
                                                            m_strings.say("syncBackupUnfinishedMessage"),
                                                            m_strings.say("syncMergeAnyway"))))
                                return;
                            // The drawer may have been locked while the backup ran, so it has to
                            // be open again before joining.
                            withOpenDrawer([this, chosen, group, groupKey, password] {
                                joinWork(chosen, group, groupKey, password, [this](Status joined) {
                                    if (!joined)
                                        fail(m_strings.say("syncSection"), joined.error());
                                });
                            });
                        });
}

void SyncService::joinWork(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& key,
                           const std::string& password, std::function<void(Status)> done)
{
    // Repeats the earlier check, as time may have passed over dialogs and a backup.
    if (!backupReady()) {
        told(m_strings.say("syncNeedsBackup"));
        // The user has just been told, so `done` gets a success; an error would bring up a second
        // message.
        return done(Status());
    }
    bool samePassword = m_backup.isCurrentPassword(password);
    if (!samePassword) {
        if (Status checked = m_backup.checkPasswordChange(); !checked)
            return done(checked);
    }
    auto [sampleCards, sampleFiles] = m_callbacks.samples();
    std::unordered_set<Uuid> files(sampleFiles.begin(), sampleFiles.end());
    // The choice of cards to discard is made from those handed in at adoption, not from the list
    // joinSince() built. The renaming capture copies `sampleCards`, a structured binding, into the
    // lambda.
    SyncDatabase::Discarding discarding = [sampleCards = sampleCards, files](const std::vector<StashCard>& cards) {
        return UntouchedSamples::find(sampleCards, files, cards);
    };
    turnOn(
        chosen, group, key, false, discarding,
        [password](SyncEngine& engine) { return engine.adoptPassword(password); },
        [this, samePassword, password, done = std::move(done)](Status on) {
            if (!on)
                return done(on);
            // The backup's password changes only after sync is on, so a join that fails earlier
            // leaves it as it was.
            if (!samePassword) {
                if (Status changed = m_backup.changePassword(password); !changed)
                    return done(changed);
            }
            if (m_callbacks.onJoined)
                m_callbacks.onJoined();
            done(Status());
        });
}

// The last stretch for founding and joining alike: builds an engine, wraps the key with `wrap`,
// stores the key, lets the database adopt the group, and then saves the record and starts a round.
// `done` hears the outcome in each case, after the undoing if there was one.
void SyncService::turnOn(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& key, bool founding,
                         SyncDatabase::Discarding discarding, std::function<Status(SyncEngine&)> wrap,
                         std::function<void(Status)> done)
{
    auto bookmark = FolderBookmark::make(chosen);
    if (!bookmark)
        return done(bookmark.error());
    QString volumePath = QString::fromStdString(m_volumes.volume(chosen).mountPoint.string());
    // With no mount point known, the folder is taken to live on the root volume.
    if (volumePath.isEmpty())
        volumePath = QStringLiteral("/");
    auto source = m_drawer.syncSource();
    if (!source)
        return done(VaultError::notOpen());
    (void)keys(".sync-writer").deleteRootKey();
    // Must be read between the deletion above and buildEngine(): a record still present then is
    // not from this set-up, so undo must leave its device folder alone. When founding,
    // createGroup() removes the whole group folder itself.
    bool leaveDevices = founding || readWriter().has_value();
    std::filesystem::path groupFolder = SyncEngine::groupFolder(chosen, group);

    auto built = buildEngine(groupFolder, group, key, *source);
    if (!built)
        return done(built.error());
    std::shared_ptr<SyncEngine> engine = std::move(*built);

    // Undoes what set-up wrote when a step fails, then answers the failure.
    auto undo = [this, leaveDevices, groupFolder, done](const Error& error) {
        auto forgetKeys = [this, done, error] {
            (void)keys(".sync-writer").deleteRootKey();
            (void)keys(".sync-key").deleteRootKey();
            done(error);
        };
        // The writer record names the device folder to remove, so it is read before forgetKeys()
        // deletes it.
        auto writer = leaveDevices ? std::nullopt : readWriter();
        if (!writer)
            return forgetKeys();
        onWork<void>(
            false,
            [folder = SyncEngine::deviceFolder(groupFolder, writer->deviceId)] {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
                // Reports success whatever the removal did, since the keys must be forgotten
                // either way and `done` gets the original error.
                return Status();
            },
            [forgetKeys](Status) { forgetKeys(); });
    };
    onWork<void>(
        true, [engine, wrap] { return wrap(*engine); },
        [this, undo, done, engine, chosen, group, key, founding, discarding, source = *source, groupFolder,
         bookmark = std::move(*bookmark), volumePath](Status wrapped) {
            // Gathers the wrapping result and the later steps into one Status, so each failure
            // leaves through the single call to undo below.
            auto steps = [&]() -> Status {
                PELK_TRY(wrapped);
                if (m_callbacks.whileWriting)
                    m_callbacks.whileWriting();
                PELK_TRY(storeKey(key, group));
                // Adoption stays last among the steps that can fail, because undo removes the keys
                // and the device folder but does not reverse a change to the database.
                PELK_TRY(source.database->adopt(group, founding, discarding));
                return Status();
            };
            if (Status stepped = steps(); !stepped)
                return undo(stepped.error());
            // Adoption with a `discarding` choice may have dropped cards, so the drawer has to
            // read them again. Founding passes none.
            if (discarding)
                m_drawer.reloadAfterSync();
            QString path = QString::fromStdString(chosen.string());
            // The record is saved only after the steps succeeded, so a failed set-up leaves no
            // record pointing at a group without a key.
            save(Record{group, QByteArray::fromStdString(bookmark.encoded()), path, volumePath});
            auto writer = readWriter();
            note(QString::fromLatin1(founding ? "started" : "joined") + QStringLiteral(" group ")
                 + SyncDiagnostics::shortId(group) + QStringLiteral(" as ")
                 + (writer ? SyncDiagnostics::shortId(writer->deviceId) : QStringLiteral("?")) + QStringLiteral(", ")
                 + SyncDiagnostics::place(path, volumePath, m_volumes));
            // The engine was built from a source lent for one generation, so that number is kept
            // beside it.
            m_engine = CachedEngine{engine, source.generation, groupFolder};
            setState(State::of(State::Kind::idle));
            syncNow();
            done(Status());
        });
}

// An unreadable keyring, an absent item and data that does not decode all give none; callers
// cannot tell them apart.
std::optional<SyncWriterRecord> SyncService::readWriter() const
{
    auto data = keys(".sync-writer").storedData();
    if (!data || !*data)
        return std::nullopt;
    auto record =
        SyncWriterRecord::decode(std::string_view(reinterpret_cast<const char*>((*data)->data()), (*data)->size()));
    if (!record)
        return std::nullopt;
    return *record;
}

} // namespace pelk
