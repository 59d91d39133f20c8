/*
 * Turns sync errors and problems into text for the user, and runs the flows that change this
 * computer's membership: turning sync off, changing or adopting a password, and backing up before
 * a restore is merged. Engine calls are handed to onWork or m_work, and the continuation given to
 * onWork receives the result, updates the members and often asks for another round with syncNow.
 * Flows that need the engine first ask currentEngine and have an answer for when there is none.
 * Members with a matching change signal emit it only when their value really changes. Callbacks to
 * the interface may be unset, so each is tested before it is called.
 */
#include "app/Services/Sync/SyncService.h"

#include "app/Design/FileProblemKey.h"
#include "app/Design/Strings.h"
#include "app/Services/Sync/SyncDiagnostics.h"

#include <QDateTime>
#include <QLocale>

namespace pelk {

// Sets the flag and returns a handle that clears it. The handle holds a null pointer with a
// deleter, and the deleter runs when the last copy goes, so copying the handle into each
// continuation keeps the flag set through a chain of asynchronous steps without a reset on every
// exit.
SyncService::Busy SyncService::hold(bool SyncService::*flag)
{
    this->*flag = true;
    // The handle can outlive the service inside a queued continuation. If the Stop object held now
    // is gone when the last copy is dropped, the deleter must not touch this.
    std::weak_ptr<Stop> alive = m_stopRound;
    return Busy(nullptr, [this, alive, flag](void*) {
        if (alive.lock())
            this->*flag = false;
    });
}

// Returns null when no set-up is being shown, when there is no callback, or when the callback
// gives no sheet, so callers have to accept null.
std::shared_ptr<DelayedProgress> SyncService::showSetUpSheet(bool showingSetUp)
{
    if (!showingSetUp || !m_callbacks.setUpSheet)
        return nullptr;
    std::shared_ptr<DelayedProgress> sheet =
        m_callbacks.setUpSheet(m_strings.say("syncSetupTitle"), m_strings.say("folderCheckDetail"));
    if (sheet)
        sheet->showAfter(0.4);
    return sheet;
}

// Records the full diagnostic first, then tells the user in the most specific words available: a
// folder problem, then a newer format, then the error's own description. The note is written even
// when no tell callback is set.
void SyncService::fail(const QString& title, const Error& error)
{
    note(QStringLiteral("told: sync could not continue: ") + SyncDiagnostics::error(error));
    QString message;
    if (auto folder = folderText(m_strings, error))
        message = *folder;
    else if (error.is<SyncEngineError>(SyncEngineError::Code::newerFormat))
        message = m_strings.say("syncNewerFormat", m_strings.say("syncNewerFormat.anotherDevice"));
    else
        message = m_strings.say("syncFailed", QString::fromStdString(error.description()));
    if (m_callbacks.tell)
        m_callbacks.tell(title, message);
}

// Gives the text for the three engine errors worded the same way in every flow. Empty means the
// error is not one of these, and fail and adoptFailed then go on to their own choices.
std::optional<QString> SyncService::folderText(const Strings& strings, const Error& error)
{
    const auto* engine = error.as<SyncEngineError>();
    if (!engine)
        return std::nullopt;
    switch (engine->code) {
    case SyncEngineError::Code::notReady:
        return strings.say("syncFolderNotReady");
    case SyncEngineError::Code::groupDamaged:
        return strings.say("syncGroupFileDamaged");
    case SyncEngineError::Code::heldByDamage:
        // The description that names the computer is the file that is damaged.
        return strings.say("syncJoinHeldByDamage", strings.say("syncDamaged.anotherDevice"), shownTime(engine->until));
    default:
        return std::nullopt;
    }
}

// Uses local time in a fixed order that ignores the user's locale: 13:05 on 2 March 2024 is shown
// as 2024-03-02 13:05.
QString SyncService::shownTime(Date date)
{
    return QDateTime::fromMSecsSinceEpoch(date.toMillis()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A cancelled operation is not a failure to report, so it ends here without a note or a message.
void SyncService::failUnlessCancelled(const Error& error)
{
    if (!isCancellation(error))
        fail(m_strings.say("syncSection"), error);
}

// --- Messages

QStringList SyncService::messages(const Strings& strings, const std::optional<QString>& restoreStatus,
                                  const std::vector<SyncProblem>& problems, const std::map<Uuid, QString>& deviceNames)
{
    using Kind = SyncProblem::Kind;
    QStringList lines;
    if (restoreStatus)
        lines << *restoreStatus;
    // An empty result means the device has no known name. It is passed on as empty, so that each
    // message can choose its own wording for an unnamed device.
    auto name = [&deviceNames](const Uuid& device) -> std::optional<QString> {
        auto found = deviceNames.find(device);
        if (found == deviceNames.end())
            return std::nullopt;
        return found->second;
    };
    // Lines follow the order of the problems, after the restore status if there is one. The switch
    // has no default, so a kind added without a case would silently produce no line.
    for (const SyncProblem& p : problems) {
        switch (p.kind) {
        case Kind::newerGroupFormat:
            lines << strings.say("syncNewerFormat", strings.say("syncNewerFormat.anotherDevice"));
            break;
        case Kind::ownFilesMissing:
            lines << strings.say("syncOwnFilesMissing");
            break;
        case Kind::identityForked:
            lines << strings.say("syncIdentityForked");
            break;
        case Kind::newerFormat:
            lines << strings.syncNewerFormat(name(p.device));
            break;
        case Kind::damaged:
            lines << strings.syncDamaged(name(p.device));
            break;
        case Kind::clockAhead:
            lines << strings.syncClock(name(p.device));
            break;
        case Kind::clockRefused:
            // Its stamps may have come from a third computer, or this clock
            // may be the one behind: what is known is what waits, and until
            // when.
            lines << strings.syncClockHeld(name(p.device), shownTime(p.until()));
            break;
        case Kind::clockSlowHere:
            lines << strings.say("syncClockHere", strings.syncClockAmount(p.number));
            break;
        case Kind::clockDiffers:
            lines << strings.syncClockDiffers(name(p.device), p.number);
            break;
        case Kind::clockRefusedElsewhere:
            lines << strings.say("syncClockRefusedHere", shownTime(p.until()));
            break;
        // One line covers all the devices. With one device known as Desk and one without a name,
        // the list is Desk, the separator, then the text for an unknown device; no device is left
        // out for want of a name.
        case Kind::oldPasswordStillOpens: {
            QStringList names;
            for (const Uuid& device : p.devices)
                names << name(device).value_or(strings.say("syncUnknownDevice"));
            lines << strings.say("syncOldPasswordStillOpens", names.join(strings.say("listSeparator")));
            break;
        }
        case Kind::newerGroup:
            lines << (p.flag ? strings.say("syncNewerGroupUpdate") : strings.say("syncNewerGroup"));
            break;
        case Kind::descriptionDamaged:
            lines << strings.syncDescriptionDamaged(name(p.device));
            break;
        case Kind::groupMissing:
            lines << strings.say("syncGroupMissing");
            break;
        case Kind::groupDamaged:
            lines << strings.say("syncGroupDamaged");
            break;
        case Kind::wrongGroup:
            lines << strings.say("syncWrongGroup");
            break;
        // Adds no line on purpose: the kind stays in the problem list, where adoptOpened removes
        // it, but it has no text here.
        case Kind::passwordChangedElsewhere:
            break;
        case Kind::restoreUnverified:
            lines << strings.say("syncRestoreUnverified");
            break;
        case Kind::restoreConflict:
            lines << strings.say("syncRestoreConflict");
            break;
        case Kind::waitingOnDamaged:
            lines << strings.say("syncWaitingOnDamaged",
                                 name(p.device).value_or(strings.say("syncDamaged.anotherDevice")),
                                 shownTime(p.until()));
            break;
        }
    }
    return lines;
}

// The state keeps either a string key or a finished description, and failureText turns whichever
// is set into words. Keeping the key lets the text be looked up when it is shown.
SyncService::State SyncService::failure(const Error& error)
{
    // A full disk, a folder refused or a failing disk in the words the
    // application uses for each; anything else in the error's own words,
    // which the diagnostics keep too.
    const std::optional<const char*> key = fileProblemKey(error);
    // Compared through string_view because comparing two const char pointers would compare
    // addresses, not text. The catch-all key counts as no key, since the error's own description
    // says more.
    if (key && std::string_view(*key) != "fileProblem.other")
        return State::failed(*key);
    return State::failedDescribed(QString::fromStdString(error.description()));
}

QString SyncService::State::failureText(const Strings& strings) const
{
    return reason.empty() ? description : strings.say(reason.c_str());
}

// True for a failed state or for one of the listed kinds. The clock, format and password kinds
// fall to the default, and so would a new kind until it is added here.
bool SyncService::needsSupport(const State& state, const std::vector<SyncProblem>& problems)
{
    using Kind = SyncProblem::Kind;
    if (state.kind == State::Kind::failed)
        return true;
    for (const SyncProblem& p : problems) {
        switch (p.kind) {
        case Kind::ownFilesMissing:
        case Kind::damaged:
        case Kind::groupMissing:
        case Kind::groupDamaged:
        case Kind::wrongGroup:
        case Kind::restoreUnverified:
        case Kind::restoreConflict:
            return true;
        default:
            break;
        }
    }
    return false;
}

// --- Turning off

void SyncService::disableInteractively()
{
    // Without a confirm callback nobody can agree, so nothing is turned off.
    if (!m_callbacks.confirm
        || !m_callbacks.confirm(m_strings.say("syncTurnOffTitle"), m_strings.say("syncTurnOffMessage"),
                                m_strings.say("syncTurnOffButton")))
        return;
    withOpenDrawer([this] { (void)turnOff(); });
}

// Sends an empty job through onWork and goes on in turnOffDrained only from its continuation. If
// that job fails, done gets false before the database or the membership has been touched. The
// closing handle is copied into every later step, which keeps m_closing set until the last one is
// over.
void SyncService::turnOff(std::function<void(bool)> done)
{
    m_again = false;
    // No round starts until the last step is over.
    Busy closing = hold(&SyncService::m_closing);
    onWork<void>(
        false, [] { return Status(); },
        [this, closing, done = std::move(done)](Status drained) {
            if (!drained) {
                fail(m_strings.say("syncSection"), drained.error());
                if (done)
                    done(false);
                return;
            }
            turnOffDrained(closing, done);
        });
}

// Disables sync in the database first and forgets the membership only after that has worked. A
// refusal leaves keys, record and engine as they were, so sync can be turned off again later.
void SyncService::turnOffDrained(const Busy& closing, const std::function<void(bool)>& done)
{
    // The engine is fetched before anything is torn down, because markLeft below still needs it.
    auto current = currentEngine();
    auto source = m_drawer.syncSource();
    auto refuse = [this] {
        QString message = m_strings.say("syncTurnOffFailed");
        note(QStringLiteral("told: ") + message);
        if (m_callbacks.tell)
            m_callbacks.tell(m_strings.say("syncSection"), message);
        return false;
    };
    if (!source || !source->database->disable()) {
        if (done)
            done(refuse());
        return;
    }
    // With no engine there is nothing to mark as left, so the local membership is simply
    // forgotten.
    if (!current) {
        forgetMembership();
        if (done)
            done(true);
        return;
    }
    // The result of markLeft is ignored: the database is already disabled, so failing to leave a
    // mark must not keep this computer half joined. The job holds its own reference to the engine.
    onWork<void>(
        false, [engine = current->engine] { return engine->markLeft(); },
        [this, closing, done](Status) {
            forgetMembership();
            if (done)
                done(true);
        });
}

// Brings the service back to the state of never having joined. Failures to delete a key are
// ignored so that the rest is still cleared. The state changes to off last, so a listener to that
// change finds the other members already reset.
void SyncService::forgetMembership()
{
    (void)keys(".sync-key").deleteRootKey();
    (void)keys(".sync-writer").deleteRootKey();
    m_engine.reset();
    save(std::nullopt);
    m_approvedRestore.reset();

    setRestoreStatus(std::nullopt);
    if (!m_problems.empty()) {
        m_problems.clear();
        Q_EMIT problemsChanged();
    }
    if (!m_deviceNames.empty()) {
        m_deviceNames.clear();
        Q_EMIT deviceNamesChanged();
    }
    if (m_deviceCount != 0) {
        m_deviceCount = 0;
        Q_EMIT deviceCountChanged();
    }
    if (m_pendingDownloads != 0) {
        m_pendingDownloads = 0;
        Q_EMIT pendingDownloadsChanged();
    }
    m_pendingSince.reset();
    if (m_lastSyncedAt) {
        m_lastSyncedAt.reset();
        Q_EMIT lastSyncedAtChanged();
    }
    if (m_heldBack) {
        m_heldBack = false;
        Q_EMIT heldBackChanged();
    }
    setState(State::of(State::Kind::off));
    note(QStringLiteral("turned off"));
}

// --- Passwords

void SyncService::rewrap(const std::shared_ptr<SyncEngine>& engine, const std::string& password,
                         std::function<void(Result<bool>)> then)
{
    onWork<bool>(
        false,
        [engine, password]() -> Result<bool> {
            PELK_TRY_ASSIGN(bool opens, engine->opens(password));
            if (opens)
                return false;
            PELK_TRY(engine->changePassword(password));
            return true;
        },
        std::move(then));
}

// Mirrors the early exits of takeNewPassword: without a record there is nothing to rewrap, so any
// password is fine; with a record an engine is needed.
bool SyncService::canTakeNewPassword()
{
    if (!m_record)
        return true;
    return currentEngine().has_value();
}

// May call then before returning, when there is no record or no engine; otherwise it is called
// when the work is over. Callers must cope with both.
void SyncService::takeNewPassword(const std::string& password, std::function<void(Result<bool>)> then)
{
    if (!m_record) {
        then(false);
        return;
    }
    auto current = currentEngine();
    if (!current) {
        then(SyncEngineError::folderUnavailable());
        return;
    }
    rewrap(current->engine, password, [this, then = std::move(then)](Result<bool> changed) {
        // The first test asks whether the work succeeded, the second whether the password really
        // changed. A successful false needs no round.
        if (changed && *changed) {
            note(QStringLiteral("password changed here"));
            syncNow();
        }
        then(std::move(changed));
    });
}

// Unlike takeNewPassword there is no caller waiting for an answer, so a missing record or engine
// ends quietly, and failures go to the user directly.
void SyncService::backupPasswordChanged(const std::string& password)
{
    if (!m_record)
        return;
    auto current = currentEngine();
    if (!current)
        return;
    rewrap(current->engine, password, [this](Result<bool> changed) {
        if (!changed) {
            fail(m_strings.say("syncSection"), changed.error());
            return;
        }
        if (!*changed)
            return;
        QString message = m_strings.say("syncPasswordChangedNote");
        note(QStringLiteral("told: ") + message);
        if (m_callbacks.tell)
            m_callbacks.tell(m_strings.say("syncSection"), message);
        syncNow();
    });
}

// Checks the typed password against the group before adoptOpened changes anything, so a mistyped
// one leaves both the backups and the engine untouched.
void SyncService::adoptPasswordInteractively()
{
    withOpenDrawer([this] {
        if (!m_callbacks.askPassword)
            return;
        auto password = m_callbacks.askPassword(m_strings.say("syncAdoptTitle"), m_strings.say("syncAdoptMessage"));
        if (!password)
            return;
        // Fetched after the prompt, since the engine may have gone while the user was typing.
        auto current = currentEngine();
        if (!current)
            return;
        onWork<bool>(
            false, [engine = current->engine, password = *password] { return engine->opens(password); },
            [this, engine = current->engine, password = *password](Result<bool> opens) {
                if (!opens)
                    return adoptFailed(opens.error());
                if (!*opens)
                    return adoptFailed(SyncEngineError::wrongPassword());
                adoptOpened(engine, password);
            });
    });
}

void SyncService::adoptOpened(const std::shared_ptr<SyncEngine>& engine, const std::string& password)
{
    // The backups follow the group's password from now on.
    if (!m_backup.isCurrentPassword(password)) {
        if (Status checked = m_backup.checkPasswordChange(); !checked)
            return adoptFailed(checked.error());
        if (Status changed = m_backup.changePassword(password); !changed)
            return adoptFailed(changed.error());
    }
    onWork<void>(
        false, [engine, password] { return engine->adoptPassword(password); },
        [this](Status adopted) {
            if (!adopted)
                return adoptFailed(adopted.error());
            note(QStringLiteral("password changed on another computer adopted here"));
            // Works on a copy so that the signal is sent only if a problem was really removed.
            auto kept = m_problems;
            std::erase_if(kept,
                          [](const SyncProblem& p) { return p.kind == SyncProblem::Kind::passwordChangedElsewhere; });
            if (kept != m_problems) {
                m_problems = std::move(kept);
                Q_EMIT problemsChanged();
            }
            syncNow();
        });
}

// Wrong password, folder and newer format errors get their own text under the adoption title.
// Anything else goes to fail, which also records the error's details.
void SyncService::adoptFailed(const Error& error)
{
    std::optional<QString> message;
    if (error.is<SyncEngineError>(SyncEngineError::Code::wrongPassword))
        message = m_strings.say("syncWrongPassword");
    else if (auto folder = folderText(m_strings, error))
        message = *folder;
    else if (error.is<SyncEngineError>(SyncEngineError::Code::newerFormat))
        message = m_strings.say("syncNewerFormat", m_strings.say("syncNewerFormat.anotherDevice"));
    if (!message) {
        fail(m_strings.say("syncAdoptTitle"), error);
        return;
    }
    note(QStringLiteral("told: ") + *message);
    if (m_callbacks.tell)
        m_callbacks.tell(m_strings.say("syncAdoptTitle"), *message);
}

// --- Restores of every device

bool SyncService::canRestoreAll()
{
    if (!m_record)
        return false;
    return currentEngine().has_value();
}

// Reports true or false to then exactly as the backup ends, or false once the limit passes. A
// backUpFirst callback, when set, takes the place of the built-in backup, and the reason is then
// not passed on.
void SyncService::backUpBeforeMerging(VaultArchive::SnapshotReason reason, std::function<void(bool)> then)
{
    // Called once: by the backup, or by the 600 s limit.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(then));
    auto limit = m_mainQueue.postAfter(MainQueue::Seconds(600), [once] {
        if (auto call = std::exchange(*once, {}))
            call(false);
    });
    auto done = [once, limit](bool made) {
        limit.cancel();
        if (auto call = std::exchange(*once, {}))
            call(made);
    };
    if (m_callbacks.backUpFirst)
        m_callbacks.backUpFirst(done);
    else
        m_backup.backUpNow(reason, done);
}

// When no backup is ready to be made, then gets false at once, without waiting for the limit.
void SyncService::backUpBeforeRestoring(std::function<void(bool)> then)
{
    if (backupReady())
        backUpBeforeMerging(VaultArchive::SnapshotReason::beforeRestore, std::move(then));
    else
        then(false);
}

// On success m_restoringAll stays set until restoreAllEnded is called, so a caller that receives
// an epoch must end the restore with that call. On failure the flag is cleared here.
void SyncService::beginRestoreAll(std::function<void(Result<SyncStamp>)> then)
{
    auto current = currentEngine();
    if (!current) {
        // Posted instead of called directly, so that then does not run before this method has
        // returned.
        m_mainQueue.post([then = std::move(then)] { then(SyncEngineError::folderUnavailable()); });
        return;
    }
    m_restoringAll = true;
    onWork<SyncStamp>(
        false, [engine = current->engine] { return engine->beginRestore(); },
        [this, then = std::move(then)](Result<SyncStamp> epoch) {
            if (!epoch) {
                m_restoringAll = false;
                note(QStringLiteral("restore of every computer not begun: ") + SyncDiagnostics::error(epoch.error()));
                return then(std::move(epoch).error());
            }
            note(QStringLiteral("restore of every computer begun here, generation ")
                 + SyncDiagnostics::clockDate(epoch->hlc.milliseconds()));
            then(*epoch);
        });
}

void SyncService::restoreAllEnded()
{
    m_restoringAll = false;
    syncNow();
}

void SyncService::setRestoreStatus(std::optional<QString> status)
{
    if (m_restoreStatus == status)
        return;
    m_restoreStatus = std::move(status);
    Q_EMIT restoreStatusChanged();
}

// Gets the drawer backed up before another computer's restore, identified by its epoch, is
// approved. Calls can repeat: one for an epoch already being backed up does nothing, and a locked
// drawer or an unreadable revision ends the call without a change of state.
void SyncService::backUp(const SyncStamp& epoch)
{
    if (m_backingUpFor == epoch)
        return;
    if (!m_drawer.isUnlocked())
        return;
    auto revision = m_drawer.revision();
    if (!revision)
        return;
    // An approval holds for one epoch and one revision. If it was given at revision 7 and the
    // drawer is now at 8, the backup lacks the newest changes, so the approval is dropped below
    // and a new backup is made.
    if (m_approvedRestore && m_approvedRestore->epoch == epoch && m_approvedRestore->revision == *revision) {
        hand(*m_approvedRestore);
        syncNow();
        return;
    }
    m_approvedRestore.reset();
    if (!backupReady()) {
        setRestoreStatus(m_strings.say("syncRestoreNeedsBackup"));
        return;
    }
    m_backingUpFor = epoch;
    note(QStringLiteral("restore by ") + SyncDiagnostics::shortId(epoch.device) + " found: backing up first");
    setRestoreStatus(m_strings.say("syncRestoreBackingUp"));
    std::weak_ptr<Stop> alive = m_stopRound;
    // The revision is the one read before the backup began. Changes made while it runs give the
    // drawer another revision, so this approval will not match on a later call and those changes
    // get a backup of their own.
    backUpBeforeMerging(VaultArchive::SnapshotReason::beforeOtherRestore,
                        [this, alive, epoch, revision = *revision](bool made) {
                            // The answer may come after the service is gone, or after a backup for
                            // another epoch has replaced this one. Liveness is tested first
                            // because the second test reads a member.
                            if (!alive.lock() || m_backingUpFor != epoch)
                                return;
                            // Cleared on success and failure alike; if it stayed set after a
                            // failure, every later call for this epoch would return at the top and
                            // never try again.
                            m_backingUpFor.reset();
                            if (made) {
                                m_approvedRestore = SyncRestoreApproval{epoch, revision};
                                // Handed over before the round is asked for, so the approval is
                                // already queued on m_work by then.
                                hand(*m_approvedRestore);
                                syncNow();
                                return;
                            }
                            note(QStringLiteral("restore by ") + SyncDiagnostics::shortId(epoch.device)
                                 + ": the backup first did not finish");
                            setRestoreStatus(m_strings.say("syncRestoreBackupFailed"));
                        });
}

// The engine is given the approval on the work queue, with its own reference, so the job stays
// valid even if forgetMembership resets m_engine meanwhile. Without an engine the approval just
// remains in m_approvedRestore.
void SyncService::hand(const SyncRestoreApproval& approval)
{
    if (!m_engine)
        return;
    m_work.async([engine = m_engine->engine, approval] { engine->setApprovedRestore(approval); });
}

// Shows a pending notice once: it is cleared at the end even if no tell callback was there to show
// it.
void SyncService::showRestoreNotice()
{
    if (!m_restoreNotice)
        return;
    // Stays empty when the time of the backup is not known, and the title is then built without
    // it.
    std::optional<QString> moment;
    if (m_restoreNotice->backupCreated)
        moment = QLocale().toString(
            QDateTime::fromSecsSinceEpoch(static_cast<qint64>(m_restoreNotice->backupCreated->secondsSince1970)),
            QLocale::ShortFormat);
    QString title = m_strings.syncRestoredTitle(m_restoreNotice->device, moment);
    QString message = m_strings.say("syncRestoredMessage");
    note(QStringLiteral("told: ") + message);
    if (m_callbacks.tell)
        m_callbacks.tell(title, message);
    setRestoreNotice(std::nullopt);
}

// --- The backup flows' alerts

void SyncService::tell(const std::string& title, const std::string& message)
{
    if (m_callbacks.tell)
        m_callbacks.tell(QString::fromStdString(title), QString::fromStdString(message));
}

// A missing callback counts as a refusal, so nothing goes ahead without a real yes.
bool SyncService::confirm(const std::string& title, const std::string& message, const std::string& confirmTitle)
{
    return m_callbacks.confirm
           && m_callbacks.confirm(QString::fromStdString(title), QString::fromStdString(message),
                                  QString::fromStdString(confirmTitle));
}

} // namespace pelk
