/*
 * Carries out what the user asks of backups: turning automatic backup on, changing its password,
 * picking or removing the offsite folder, exporting and restoring. Requests that need the drawer's
 * contents pass through withOpenDrawer, which unlocks it first. Slow steps answer through
 * callbacks, and a weak copy of m_self tells those that come back late whether the service still
 * exists. A restore the user asks for waits until the scheduler is idle, lets RestoreFlow stage a
 * snapshot, and at its commit makes a backup before the lock replaces the drawer; with sync on,
 * the sync partner makes that backup and marks the restore for every computer.
 */
#include "app/Services/Backup/BackupService.h"

#include "app/Services/Backup/BackupFailureText.h"

#include "app/Design/Strings.h"
#include "app/Model/VaultSession.h"
#include "app/Services/Backup/AutomaticBackup.h"
#include "app/Services/Backup/OffsiteBackup.h"
#include "app/Services/Backup/ProgressWait.h"

#include "core/Backup/DatabaseCopyError.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/BackupError.h"
#include "core/Portable/PortableAttachmentFailure.h"
#include "core/Sync/SyncDatabase.h"
#include "core/Model/SecurityScopedAccess.h"

#include <QFile>
#include <QPointer>

#include <pwd.h>
#include <unistd.h>

namespace pelk {

namespace {

// Tells a cancellation from a real failure, so that the offsite check and the export can end
// quietly instead of showing an alert. A cancellation can arrive under two error types, depending
// on which layer stopped, and both have to be tested.
bool isCalledOff(const Error& error)
{
    return error.is<BackupError>(BackupError::Code::cancelled)
           || error.is<DatabaseCopyError>(DatabaseCopyError::Code::cancelled);
}

// The path holds the file system's bytes; decodeName turns them into text the dialogs can show.
QString fileName(const std::filesystem::path& path) { return QFile::decodeName(path.filename().c_str()); }

} // namespace

// The sentence is looked up when the error is made and kept as a plain string, so description()
// needs no Strings and the wording stays in the language of that moment.
RestoreAllRefused::RestoreAllRefused(const Strings& strings, const char* key)
    : m_sentence(strings.say(key).toStdString())
{
}

std::string RestoreAllRefused::description() const { return m_sentence; }

// The closures keep references to both arguments, so the strings and the dialogs must outlive the
// Questions returned here.
BackupService::Questions BackupService::dialogQuestions(const Strings& strings, BackupDialogs& dialogs)
{
    Questions questions;
    questions.askBackupPassword = [&dialogs](const QString& title, const QString& message, bool confirming) {
        return dialogs.askPassword(title, message, confirming);
    };
    questions.confirm = [&dialogs, &strings](const QString& title, const QString& message,
                                             const QString& confirmTitle) {
        BackupDialogs::Alert alert;
        alert.title = title;
        alert.message = message;
        alert.buttons << confirmTitle << strings.say("cancelButton");
        dialogs.activate();
        // Buttons are numbered in the order they were added: 0 is the confirming one, and any
        // other result counts as a no.
        return dialogs.alert(alert).button == 0;
    };
    // Starts the work and waits for its answer without blocking. `then` gets true or false from
    // the work itself, or nullopt when the user cancels. Cancel ends the waiting alone: the work
    // is not told, and its later answer is dropped.
    questions.waitForBackup = [&dialogs, &strings](bool allComputers, const Start& start,
                                                   std::function<void(std::optional<bool>)> then) {
        // Shared by both ways of answering. The sheet's cancel handler holds this struct and the
        // struct holds the sheet, a cycle that lasts until an answer takes the sheet out and
        // clears the handler.
        struct Wait {
            std::function<void(std::optional<bool>)> then;
            std::shared_ptr<BackupDialogs::Sheet> sheet;
        };
        auto wait = std::make_shared<Wait>();
        wait->then = std::move(then);
        // Only the first answer counts: the backup's, or Cancel's.
        auto answer = [wait](std::optional<bool> backedUp) {
            if (!wait->then)
                return;
            // Taken out and emptied before anything else runs, so that an answer arriving from
            // inside dismiss() or the call itself finds nothing left to do. The explicit null is
            // needed because a moved-from std::function has no guaranteed state.
            auto call = std::move(wait->then);
            wait->then = nullptr;
            if (auto sheet = std::move(wait->sheet)) {
                sheet->setOnCancel({});
                sheet->dismiss();
            }
            call(backedUp);
        };
        // May answer before it returns, when no sheet exists yet; the answer then skips the sheet,
        // and the check below keeps one from being made.
        start([answer](bool backedUp) { answer(backedUp); });
        // The backup answered at once: nothing to wait for.
        if (!wait->then)
            return;
        dialogs.activate();
        wait->sheet = dialogs.makeSheet(
            strings.say("restoreAllBackingUpTitle"),
            strings.say(allComputers ? "restoreAllBackingUpMessage" : "restoreBackingUpMessage"), true);
        wait->sheet->setOnCancel([answer] { answer(std::nullopt); });
        wait->sheet->showAfter(ProgressWait::showDelay);
    };
    // Lets the user pick a folder, not a file. If the user record can't be read, the panel keeps
    // its default starting place.
    questions.selectOffsiteFolder = [&dialogs, &strings] {
        BackupDialogs::OpenPanel panel;
        panel.message = strings.say("offsitePanelMessage");
        panel.files = false;
        panel.directories = true;
        // The real home folder, whatever $HOME says.
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
            panel.startIn = std::filesystem::path(user->pw_dir);
        dialogs.activate();
        return dialogs.open(panel);
    };
    return questions;
}

// m_self goes away with the service, which is what makes the weak copies held by callbacks expire.
BackupService::BackupService(Services services, AutomaticBackup& automatic)
    : m_services(std::move(services)), m_automatic(automatic), m_self(std::make_shared<BackupService*>(this))
{
}

// Built anew for each run, so that a restore gets the session the lock holds at that moment.
RestoreFlow::Context BackupService::context() const
{
    return RestoreFlow::Context{.strings = m_services.strings,
                                .dialogs = m_services.dialogs,
                                .progressWait = m_services.progressWait,
                                .main = m_services.mainQueue,
                                .session = m_services.lock.session(),
                                .stageSnapshot = m_services.stageSnapshot,
                                .terminate = m_services.terminate};
}

// Runs `body` at once when the drawer is open, otherwise after a successful unlock. A failed
// unlock calls `refused` if there is one. If the service is gone by the time the unlock answers,
// neither runs, which is why bodies passed here may capture `this` directly.
void BackupService::withOpenDrawer(std::function<void()> body, std::function<void()> refused)
{
    if (!m_services.lock.isLocked()) {
        body();
        return;
    }
    std::weak_ptr<BackupService*> weak = m_self;
    m_services.lock.unlock([weak, body = std::move(body), refused = std::move(refused)](bool opened) {
        if (weak.expired())
            return;
        if (opened)
            body();
        else if (refused)
            refused();
    });
}

// `completion` hears true in one case, when enable() has succeeded. Turning off, a refused unlock,
// a cancelled password question and an error all report false, so a switch bound to it falls back
// to off.
void BackupService::setAutomaticBackup(bool on, std::function<void(bool)> completion)
{
    // Makes an empty completion harmless and can be copied into both the body and the refusal.
    auto done = [completion = std::move(completion)](bool state) {
        if (completion)
            completion(state);
    };
    if (!on) {
        m_automatic.disable();
        return done(false);
    }
    withOpenDrawer(
        [this, done] {
            auto stored = m_automatic.keychain().load();
            if (!stored) {
                RestoreFlow::fail(m_services.strings, m_services.dialogs, stored.error(), false);
                return done(false);
            }
            // Stays empty when the keychain already holds something: enable() is then called
            // without a password and the user is not asked. With an empty keychain the user must
            // give one, and cancelling leaves automatic backup as it was.
            std::optional<std::string> password;
            if (stored->empty()) {
                password =
                    m_services.questions.askBackupPassword(m_services.strings.say("backupPasswordTitle"),
                                                           m_services.strings.say("backupPasswordMessage"), true);
                if (!password)
                    return done(false);
            }
            if (auto enabled = m_automatic.enable(password); !enabled) {
                RestoreFlow::fail(m_services.strings, m_services.dialogs, enabled.error(), false);
                return done(false);
            }
            done(true);
        },
        [done] { done(false); });
}

// The order matters. The change is prepared first, so a failure there ends before sync has heard
// of the new password; sync takes it next; the prepared change is applied last, once sync has
// succeeded.
void BackupService::changeBackupPasswordInteractively()
{
    withOpenDrawer([this] {
        auto& dialogs = m_services.dialogs;
        // A pending offsite folder blocks the change. The alert offers to remove it, but the
        // password change does not resume afterwards: the user has to ask for it again.
        if (const auto pending = m_automatic.pendingOffsiteName()) {
            BackupDialogs::Alert alert;
            alert.titleKey = "offsiteChangeBlocked";
            alert.title = m_services.strings.say("offsiteChangeBlocked", *pending);
            alert.buttons << m_services.strings.say("offsiteRemove") << m_services.strings.say("cancelButton");
            dialogs.activate();
            if (dialogs.alert(alert).button == 0)
                removeOffsiteInteractively();
            return;
        }
        // Asked before the password question, so that nobody types a new password that sync cannot
        // take at the moment.
        if (!m_services.sync.canTakeNewPassword()) {
            m_services.sync.tell(m_services.strings.say("changeBackupPasswordTitle").toStdString(),
                                 m_services.strings.say("syncPasswordNeedsFolder").toStdString());
            return;
        }
        const auto password = dialogs.askPassword(m_services.strings.say("changeBackupPasswordTitle"),
                                                  m_services.strings.say("changeBackupPasswordMessage"), true);
        if (!password)
            return;
        auto prepared = m_automatic.preparePasswordChange(*password);
        if (!prepared)
            return RestoreFlow::fail(m_services.strings, dialogs, prepared.error(), false);
        std::weak_ptr<BackupService*> weak = m_self;
        // The prepared change travels by value, since the answer may come long after this function
        // has returned. The flag in the result decides who speaks: with true, the outcome is told
        // through sync; with false, success stays silent and a failure goes to the ordinary
        // failure dialog.
        m_services.sync.takeNewPassword(*password, [this, weak, prepared = *prepared](Result<bool> rewrapped) {
            if (weak.expired())
                return;
            auto& shown = m_services.dialogs;
            if (!rewrapped)
                return RestoreFlow::fail(m_services.strings, shown, rewrapped.error(), false);
            // Sync has accepted the new password by now, so a failure here leaves the automatic
            // backup behind it. With the flag true the user is told exactly that, in place of the
            // error's own text.
            if (auto changed = m_automatic.changePassword(prepared); !changed) {
                if (*rewrapped)
                    m_services.sync.tell(m_services.strings.say("changeBackupPasswordTitle").toStdString(),
                                         m_services.strings.say("syncBackupPasswordBehind").toStdString());
                else
                    RestoreFlow::fail(m_services.strings, shown, changed.error(), false);
                return;
            }
            if (*rewrapped)
                m_services.sync.tell(m_services.strings.say("syncSection").toStdString(),
                                     m_services.strings.say("syncPasswordChangedNote").toStdString());
        });
    });
}

// Reached directly and from the blocked password change. Without a recorded folder it does
// nothing, and any button but the first keeps the folder.
void BackupService::removeOffsiteInteractively()
{
    OffsiteBackup& offsite = m_automatic.offsite();
    if (!offsite.record())
        return;
    const auto& record = *offsite.record();
    BackupDialogs::Alert alert;
    alert.title = QString::fromStdString(OffsiteBackup::displayName(record.path, record.volumePath));
    alert.messageKey = "offsiteRemoveMessage";
    alert.message = m_services.strings.say("offsiteRemoveMessage");
    alert.buttons << m_services.strings.say("offsiteRemove") << m_services.strings.say("cancelButton");
    m_services.dialogs.activate();
    if (m_services.dialogs.alert(alert).button != 0)
        return;
    // The removal comes first, so that retiring old key generations and the refresh both find the
    // folder already gone. The outcome of the retirement is not waited for.
    offsite.remove();
    m_automatic.retireOldGenerations([](bool) {});
    m_automatic.refresh();
}

// Needs automatic backup to be on and the offsite feature to be available, and after unlocking
// also the backup keys; if one is missing, no panel opens.
void BackupService::chooseOffsiteInteractively()
{
    if (!m_automatic.isEnabled() || !m_automatic.offsite().isAvailable())
        return;
    withOpenDrawer([this] {
        if (!m_automatic.keys())
            return;
        // Taken before the panel: a lock while it is open ends the check.
        const auto generation = m_services.lock.session().generation();
        checkOffsiteFolder(m_services.questions.selectOffsiteFolder(), generation);
    });
}

// One round of choosing: probe the folder, let tookOffsiteFolder judge it, and on a refusal open
// the panel again and start over. Cancelling the panel gives no folder and ends the rounds. The
// generation is passed on unchanged, so a lock during any round also ends the later ones.
void BackupService::checkOffsiteFolder(std::optional<std::filesystem::path> folder, std::int64_t generation)
{
    if (!folder)
        return;
    OffsiteBackup* offsite = &m_automatic.offsite();
    const auto chosen = *folder;
    // Keeps access to the chosen folder open through the probe and through adding it. It is shared
    // so that the callback holding it can be copied.
    std::shared_ptr<const SecurityScopedAccess> access = m_services.securityScopes.start(chosen);
    std::weak_ptr<BackupService*> weak = m_self;
    // Turns null when the session is destroyed, which the test below treats like a changed
    // generation.
    QPointer<VaultSession> session(&m_services.lock.session());
    // The first closure says when the check has lost its purpose, the second undoes a probe that
    // comes too late to be used, the third does the probing and the last takes the result. A probe
    // may have made things in the folder, so a result that nobody takes has to be undone.
    m_services.progressWait.begin<OffsiteBackup::Probe>(
        m_services.mainQueue, m_services.dialogs, m_services.strings.say("folderCheckTitle"),
        m_services.strings.say("folderCheckDetail"), chosen,
        [session, generation] { return !session || session->generation() != generation; },
        [](OffsiteBackup::Probe late) { late.undo(); },
        [offsite, chosen] { return offsite->probe(chosen, OffsiteBackup::appContainer()); },
        [this, weak, offsite, chosen, generation, access](Result<OffsiteBackup::Probe> probed) mutable {
            if (weak.expired()) {
                // Nobody takes the folder any more: what its check made goes.
                if (probed)
                    probed->undo();
                return;
            }
            if (!tookOffsiteFolder(*offsite, chosen, std::move(probed)))
                return;
            // Lets go of the refused folder before the panel opens, otherwise this access would
            // last for as long as the user browses.
            access.reset();
            checkOffsiteFolder(m_services.questions.selectOffsiteFolder(), generation);
        });
}

// Returns whether to ask for another folder: true after a refusal was shown or the user chose to
// change, false once the folder was added or the check was cancelled.
bool BackupService::tookOffsiteFolder(OffsiteBackup& offsite, const std::filesystem::path& chosen,
                                      Result<OffsiteBackup::Probe> probed)
{
    auto& dialogs = m_services.dialogs;
    Status accepted = success();
    if (probed) {
        // Handed over before any question is asked, so that discardValidation() knows what the
        // probe made whichever way the folder is turned down.
        offsite.validationDirectories = probed->made;
        bool swap = false;
        if (probed->warnsSameVolume) {
            auto alert = BackupDialogs::Alert::keyed(m_services.strings, BackupDialogs::Style::informational,
                                                     "offsiteSameVolume");
            alert.buttons << m_services.strings.say("offsiteUseAnyway") << m_services.strings.say("offsiteChange");
            dialogs.activate();
            swap = dialogs.alert(alert).button != 0;
        }
        // When the user prefers another folder, `accepted` is still success: the rejection alert
        // below is skipped and the function returns true, which opens the panel again.
        if (swap) {
            offsite.discardValidation();
        } else {
            accepted = offsite.add(chosen);
            if (accepted) {
                // Asks for a backup straight away, so that the new folder does not stay empty
                // until one falls due.
                m_automatic.backUpNow();
                return false;
            }
        }
    } else {
        accepted = std::move(probed).error();
    }
    // A failed probe and a failed add meet here. What the check made is discarded in both cases; a
    // cancellation then ends without an alert or another panel, while a real error is shown and
    // leads to another choice.
    if (!accepted) {
        offsite.discardValidation();
        if (isCalledOff(accepted.error()))
            return false;
        auto alert =
            BackupDialogs::Alert::keyed(m_services.strings, BackupDialogs::Style::warning, "offsiteRejectedTitle");
        alert.message = backupFailureText(m_services.strings, accepted.error());
        alert.buttons << m_services.strings.say("okButton");
        dialogs.activate();
        dialogs.alert(alert);
    }
    return true;
}

// Called in the middle of an export with the attachments that could not be included. The export
// goes on if the first button is chosen; any other answer refuses the losses.
bool BackupService::approveLosses(const std::vector<PortableAttachmentFailure>& failures)
{
    auto alert = BackupDialogs::Alert::keyed(m_services.strings, BackupDialogs::Style::warning, "portableLossTitle");
    alert.message = m_services.strings.portableLossMessage(failures);
    alert.buttons << m_services.strings.say("portableLossContinue") << m_services.strings.say("cancelButton");
    alert.sensitiveTo = &m_services.lock.session();
    m_services.dialogs.activate();
    return m_services.dialogs.alert(alert).button == 0;
}

// m_isExporting allows one export at a time. It is tested again once the drawer is open, because a
// second request may have started while the unlock was waiting. From the moment it is set, each
// way out has to clear it, or exporting stays blocked for as long as the service lives.
void BackupService::exportInteractively()
{
    if (m_isExporting)
        return;
    std::weak_ptr<BackupService*> weak = m_self;
    withOpenDrawer([this, weak] {
        if (weak.expired() || m_isExporting)
            return;
        m_isExporting = true;
        auto& dialogs = m_services.dialogs;
        BackupDialogs::SavePanel panel;
        panel.proposedName = QStringLiteral("pelk-backup-") + RestoreFlow::day(m_services.clock.now());
        // The length is passed along because the characters need not end in a null.
        panel.suffix = QString::fromLatin1(VaultArchive::fileExtension.data(), VaultArchive::fileExtension.size());
        dialogs.activate();
        const auto destination = dialogs.save(panel);
        if (!destination) {
            m_isExporting = false;
            return;
        }
        const auto password =
            dialogs.askPassword(m_services.strings.say("exportTitle"), m_services.strings.say("exportMessage"), true);
        if (!password) {
            m_isExporting = false;
            return;
        }
        // Shared by the cancel test, the progress reporter and the final callback, so it lives
        // until the export has let go of all three.
        std::shared_ptr<BackupDialogs::Sheet> sheet =
            dialogs.makeSheet(m_services.strings.say("exportProgressTitle"), fileName(*destination), true);
        sheet->showAfter(ProgressWait::showDelay);
        m_services.lock.session().exportTo(
            m_services.mainQueue, *destination, *password, sheet->cancelledTest(),
            [this, weak](const std::vector<PortableAttachmentFailure>& failures) {
                // With the service gone there is nobody to ask, and losses count as not approved.
                return !weak.expired() && approveLosses(failures);
            },
            BackupDialogs::Sheet::reporter(sheet),
            [this, weak, sheet, destination = *destination](Result<std::int64_t> exported) {
                // Comes before the check for the service, so that the sheet does not stay on
                // screen when the service has gone.
                sheet->dismiss();
                if (weak.expired())
                    return;
                if (!exported) {
                    if (!isCalledOff(exported.error()))
                        RestoreFlow::fail(m_services.strings, m_services.dialogs, exported.error(), true);
                } else {
                    QString message = m_services.strings.say("exportDoneMessage", fileName(destination));
                    // The export's result is the number of attachments missing from the file. With
                    // 0 the message just names the file; with 3 a blank line and a sentence
                    // counting 3 follow.
                    if (*exported >= 1)
                        message += QStringLiteral("\n\n")
                                   + m_services.strings.say("portableMissingExport", Strings::Count{*exported});
                    RestoreFlow::report(m_services.strings, m_services.dialogs,
                                        m_services.strings.say("exportDoneTitle"), message);
                }
                // Cleared after the result has been reported, on success, failure and cancellation
                // alike.
                m_isExporting = false;
            });
    });
}

void BackupService::importInteractively()
{
    restoreInteractively([](const RestoreFlow::Context& context, bool allComputers, RestoreFlow::Commit commit) {
        RestoreFlow::run(context, allComputers, std::move(commit), [](bool) {});
    });
}

// The places are collected when the run begins, after any running job has ended, so the list
// reflects the folders as that job left them.
void BackupService::restoreFromAutomaticInteractively()
{
    restoreInteractively([this](const RestoreFlow::Context& context, bool allComputers, RestoreFlow::Commit commit) {
        std::vector<RestoreFlow::Place> places;
        for (const auto& place : m_automatic.restorePlaces())
            places.push_back({place.name, place.folder});
        RestoreFlow::run(context, places, allComputers, std::move(commit), [](bool) {});
    });
}

// Goes straight to the restore flow: it asks for no unlock, makes no backup first and leaves sync
// out, even when sync is on. The commit captures the lock alone, which must outlive the flow.
void BackupService::recoverDrawer(RestoreFlow::Done then)
{
    Lock& lock = m_services.lock;
    RestoreFlow::run(
        context(), false,
        [&lock](const std::shared_ptr<StagedRestore>& staged, RestoreFlow::Committed committed) {
            lock.restore(staged, {}, std::move(committed));
        },
        std::move(then));
}

// Brings `run` to the point where it may list snapshots and gives it a commit that backs up before
// restoring. Whether all computers are meant is settled here, at the request; if sync is turned
// off later, restoreMayGoOn refuses instead of quietly restoring this computer alone.
void BackupService::restoreInteractively(RunRestore run)
{
    const bool allComputers = m_services.sync.isEnabled();
    std::weak_ptr<BackupService*> weak = m_self;
    withOpenDrawer([this, weak, allComputers, run = std::move(run)] {
        // The restore starts after the event that asked for it is handled.
        m_services.mainQueue.post([this, weak, allComputers, run] {
            if (weak.expired())
                return;
            // Kept as a closure because it runs either at once or after the wait for a running
            // job, and the service may be gone by then.
            auto begin = [this, weak, allComputers, run] {
                if (weak.expired())
                    return;
                // A postponed commit that is tried again backs up only once.
                auto prepared = std::make_shared<bool>(false);
                auto& lock = m_services.lock;
                if (!allComputers) {
                    run(context(), false,
                        [this, weak, prepared, &lock](const std::shared_ptr<StagedRestore>& staged,
                                                      RestoreFlow::Committed committed) {
                            if (weak.expired())
                                return;
                            // Restores directly when an earlier attempt has already backed up, or
                            // when automatic backup is off and there is no backup of its own to
                            // make first.
                            if (*prepared || !m_automatic.isEnabled()) {
                                *prepared = true;
                                return lock.restore(staged, {}, std::move(committed));
                            }
                            backUpFirst(
                                false, m_services.questions.confirm,
                                [this](std::function<void(bool)> then) { backUpBeforeRestoring(std::move(then)); },
                                [prepared, &lock, staged, committed](Status backedUp) {
                                    // An error leaves `prepared` false, so another attempt makes
                                    // the backup again; once it is true, later attempts skip it.
                                    if (!backedUp)
                                        return committed(std::move(backedUp).error());
                                    *prepared = true;
                                    lock.restore(staged, {}, committed);
                                });
                        });
                    return;
                }
                // Checked before anything is staged, so that the user is not led through choosing
                // a snapshot that could not be restored everywhere.
                if (!m_services.sync.canRestoreAll()) {
                    m_services.sync.tell(m_services.strings.say("restoreAllTitle").toStdString(),
                                         m_services.strings.say("restoreAllNeedsFolder").toStdString());
                    return;
                }
                run(context(), true,
                    [this, weak, prepared](const std::shared_ptr<StagedRestore>& staged,
                                           RestoreFlow::Committed committed) {
                        if (weak.expired())
                            return;
                        if (*prepared)
                            return restoreEveryComputer(staged, std::move(committed));
                        auto* partner = &m_services.sync;
                        // Here both the backup and the question about an unfinished one go through
                        // the sync partner, not through the automatic backup and its dialogs.
                        backUpFirst(
                            true,
                            [partner](const QString& title, const QString& message, const QString& confirmTitle) {
                                return partner->confirm(title.toStdString(), message.toStdString(),
                                                        confirmTitle.toStdString());
                            },
                            [partner](std::function<void(bool)> then) {
                                partner->backUpBeforeRestoring(std::move(then));
                            },
                            [this, weak, prepared, staged, committed](Status backedUp) {
                                if (weak.expired())
                                    return;
                                if (!backedUp)
                                    return committed(std::move(backedUp).error());
                                *prepared = true;
                                restoreEveryComputer(staged, committed);
                            });
                    });
            };
            // A backup under way writes the folders the restore lists and
            // reads, and thins them at its end: a snapshot listed now may be
            // gone when it is read. The restore begins once it has ended.
            if (!m_automatic.scheduler().isWorking())
                return begin();
            // whenIdle carries no result, so the wait always reports true; the test below asks
            // whether there was an answer at all. Cancel gives none, and then the restore never
            // begins.
            m_services.questions.waitForBackup(
                allComputers,
                [this](std::function<void(bool)> ended) { m_automatic.scheduler().whenIdle([ended] { ended(true); }); },
                [begin](std::optional<bool> ended) {
                    if (ended)
                        begin();
                });
        });
    });
}

// Gets a stamp from sync, restores with a step that writes the stamp into the database, then tells
// sync that it has ended. Without a stamp nothing is restored and the caller gets the general
// refusal in place of sync's own error.
void BackupService::restoreEveryComputer(const std::shared_ptr<StagedRestore>& staged, RestoreFlow::Committed committed)
{
    auto& lock = m_services.lock;
    m_services.sync.beginRestoreAll([this, staged, &lock, committed = std::move(committed)](Result<SyncStamp> epoch) {
        if (!epoch)
            return committed(RestoreAllRefused(m_services.strings));
        const SyncStamp stamp = *epoch;
        const Date created = staged->created();
        // The middle argument is the difference from a restore of this computer alone, which
        // passes an empty one. The stamp and the snapshot's creation date are captured as values,
        // so the step does not depend on this call's variables.
        lock.restore(
            staged,
            [stamp, created](DatabaseQueue& queue) -> Status {
                return queue.write([&](Database& db) { return SyncDatabase::markRestore(db, stamp, created); });
            },
            [this, committed](Result<RestoreReport> restored) {
                // Sync is told before the result is passed on, after a failed restore as well as a
                // successful one.
                m_services.sync.restoreAllEnded();
                committed(std::move(restored));
            });
    });
}

// Answers `then` with success when the restore may go on, otherwise with the reason it may not.
// Cancelling the wait calls it off; a finished backup leads on without a question; a failed or
// overdue one leaves the decision to the user through `ask`.
void BackupService::backUpFirst(bool allComputers, Ask ask, const Start& start, std::function<void(Status)> then)
{
    std::weak_ptr<BackupService*> weak = m_self;
    // Taken before the backup starts, so that a lock at any time during it is noticed.
    const std::int64_t generation = m_services.lock.session().generation();
    m_services.questions.waitForBackup(allComputers, start,
                                       [this, weak, allComputers, generation, ask = std::move(ask),
                                        then = std::move(then)](std::optional<bool> backedUp) {
                                           if (weak.expired())
                                               return;
                                           if (!backedUp)
                                               return then(RestoreCalledOff());
                                           // The drawer and sync went on while the backup ran: the restore
                                           // goes on only if what it stands on still holds.
                                           if (Status holds = restoreMayGoOn(allComputers, generation); !holds)
                                               return then(std::move(holds));
                                           if (!*backedUp
                                               && !ask(m_services.strings.say("syncBackupUnfinishedTitle"),
                                                       m_services.strings.say("restoreAllBackupUnfinished"),
                                                       m_services.strings.say("syncRestoreAnyway")))
                                               return then(RestoreCalledOff());
                                           // Checked a second time because the question may have
                                           // stood open for a while, and the drawer could have
                                           // been locked or sync turned off meanwhile.
                                           then(restoreMayGoOn(allComputers, generation));
                                       });
}

// Being unlocked is not enough: a drawer locked and opened again during the backup is a new
// stretch. If the backup began in generation 4 and the session is now at 5, the restore is called
// off. Sync matters just to a restore of all computers.
Status BackupService::restoreMayGoOn(bool allComputers, std::int64_t generation) const
{
    if (m_services.lock.isLocked() || m_services.lock.session().generation() != generation)
        return RestoreCalledOff();
    if (allComputers && !m_services.sync.isEnabled())
        return RestoreAllRefused(m_services.strings, "restoreAllSyncOff");
    return success();
}

// Reports whether the backup succeeded within the time limit. Without keys none can be made, so it
// answers false at once, and backUpFirst then asks the user whether to restore anyway.
void BackupService::backUpBeforeRestoring(std::function<void(bool)> then)
{
    if (!m_automatic.keys()) {
        then(false);
        return;
    }
    // Only the first answer counts: the backup's, or the time limit's.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(then));
    auto answer = [once](bool backedUp) {
        if (!*once)
            return;
        auto call = std::move(*once);
        *once = nullptr;
        call(backedUp);
    };
    // Uses its own snapshot reason, which marks the backup as the one made ahead of a restore.
    m_automatic.scheduler().backUpNow(VaultArchive::SnapshotReason::beforeRestore, answer);
    m_automatic.refresh();
    // The limit ends the waiting, not the backup: the job may still finish, but its answer then
    // finds `once` empty and is ignored. The timer holds nothing of the service, so it may fire
    // after the service is gone.
    m_services.mainQueue.postAfter(MainQueue::Seconds(backupBeforeRestoreLimit), [answer] { answer(false); });
}

} // namespace pelk
