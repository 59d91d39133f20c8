/*
 * Replaces the whole drawer from a backup, in steps that each end in a dialog or a wait. Both run
 * overloads put their state in one shared Flow, and the continuations hold it until finish reports
 * the outcome. An archive goes from password straight to staging, while a folder, snapshot or
 * automatic place first passes through snapshotLoop, where the user picks a row and stage unseals
 * it. Both roads meet in replaceWith, which confirms, lets take commit with its retries, and
 * discards the staging either way. Expected cancellations end quietly, and other failures get
 * their wording from failureMessage.
 */
#include "app/Services/Backup/RestoreFlow.h"

#include "app/Design/Strings.h"
#include "app/Model/RestoreError.h"
#include "app/Services/Backup/BackupFailureText.h"
#include "app/Services/Backup/ProgressWait.h"
#include "app/Services/Backup/Recovery.h"

#include "core/Archive/VaultArchive.h"
#include "core/Archive/VaultArchiveError.h"
#include "core/Backup/BackupFolder.h"
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/TransferSpace.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultMigration.h"
#include "core/Vault/VaultSchema.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <set>
#include <system_error>

namespace pelk {

namespace {

QString decodedPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

// The C locale keeps digits and separators the same whatever language the system uses; the time
// zone is still the user's own.
QString formatted(Date date, const char* format)
{
    const auto ms = date.toMillis();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::systemTimeZone());
    return QLocale::c().toString(local, QString::fromLatin1(format));
}

// Callers test this before fail, so that stopping a wait does not raise a failure alert.
bool isCancelled(const Error& error) { return error.is<BackupError>(BackupError::Code::cancelled); }

} // namespace

QString RestoreFlow::day(Date date) { return formatted(date, "yyyy-MM-dd"); }
QString RestoreFlow::moment(Date date) { return formatted(date, "yyyy-MM-dd HH:mm"); }

void RestoreFlow::report(const Strings& strings, BackupDialogs& dialogs, const QString& title, const QString& message)
{
    dialogs.report(strings, title, message);
}

QString RestoreFlow::failureMessage(const Strings& strings, const Error& error, bool exporting)
{
    // Specific error types are tried first, because each has its own sentence; whatever matches
    // none of them falls through to backupFailureText at the end.
    if (error.is<VaultMigrationError>())
        return Recovery::sentence(strings, error);
    if (error.is<VaultArchiveError>(VaultArchiveError::Code::wrongPassword))
        return strings.say("wrongBackupPassword");
    // This case needs the error object and not just its code, since the sentence includes the
    // round count the archive asked for.
    if (const auto* archive = error.as<VaultArchiveError>();
        archive && archive->code == VaultArchiveError::Code::unsupportedKDF)
        return strings.say("unsupportedBackupKDF", archive->rounds);
    if (const auto* schema = error.as<VaultSchemaError>())
        return strings.vaultSchemaError(*schema);
    // This is the one branch where exporting changes the text.
    if (const auto* space = error.as<TransferSpaceError>())
        return strings.transferSpaceError(*space, exporting);
    if (const auto* portable = error.as<PortableError>())
        return strings.portableError(*portable);
    // The model layer cannot reach the recovery sentence; the full text of
    // a restored drawer that did not open is put together here.
    if (const auto* restore = error.as<RestoreError>();
        restore && restore->code == RestoreError::Code::committedButNotOpened && restore->underlying)
        return strings.restoreCommittedNotOpened(restore->replaced) + u'\n'
               + Recovery::sentence(strings, *restore->underlying);
    // A RestoreError with another code, or without an underlying error, also ends up here.
    return backupFailureText(strings, error);
}

void RestoreFlow::fail(const Strings& strings, BackupDialogs& dialogs, const Error& error, bool exporting)
{
    BackupDialogs::Alert alert;
    alert.style = BackupDialogs::Style::warning;
    alert.titleKey = "backupFailedTitle";
    // A RestoreError tells the user which state the drawer is in. Any code other than rolledBack
    // gets the committed title, so a new code added to RestoreError would get it too.
    if (const auto* restore = error.as<RestoreError>())
        alert.titleKey =
            restore->code == RestoreError::Code::rolledBack ? "restoreRolledBack" : "restoreCommittedTitle";
    alert.title = strings.say(alert.titleKey.c_str());
    alert.message = failureMessage(strings, error, exporting);
    alert.buttons << strings.say("okButton");
    dialogs.activate();
    dialogs.alert(alert);
}

BackupDialogs::Alert RestoreFlow::interruptedAlert(const Strings& strings, const std::filesystem::path& setAside)
{
    auto alert = BackupDialogs::Alert::keyed(strings, BackupDialogs::Style::warning, "vaultFailureTitle");
    alert.message = strings.restoreInterruptedPaths(setAside);
    // Order matters: take reads button 0 as retry and any other answer as quit.
    alert.buttons << strings.say("retryButton") << strings.say("quit");
    return alert;
}

bool RestoreFlow::isUnderOlderPassword(const BackupSnapshotListing& snapshot,
                                       const std::vector<BackupSnapshotListing>& among)
{
    // Generations are compared within one writer, since another writer counts its own. With A at 1
    // and 3 and B at 5, only A's 1 is older: A's newest is 3, and B's 5 is its own newest.
    // Starting from the snapshot's own generation makes the answer false when the list is empty or
    // has no other entry of that writer.
    std::int64_t newest = snapshot.generation;
    for (const auto& other : among)
        if (other.writer == snapshot.writer)
            newest = std::max(newest, other.generation);
    return snapshot.generation < newest;
}

QStringList RestoreFlow::rowTitles(const Strings& strings, const std::vector<Row>& rows)
{
    // Both collections are filled before any title is built, because a title depends on the whole
    // list: how many writers there are, and which generation is each writer's newest.
    std::set<std::string> writers;
    std::vector<BackupSnapshotListing> listings;
    for (const auto& row : rows) {
        writers.insert(row.listing.writer);
        listings.push_back(row.listing);
    }
    const QString dot = QStringLiteral(" \u00B7 ");
    QStringList titles;
    for (const auto& row : rows) {
        QString title = moment(row.listing.created);
        if (row.place)
            title += dot + *row.place;
        // A snapshot without a reason gets no such part. The titles are matched to rows by index
        // in pickSnapshot, so one title must be made per row, in the same order.
        if (row.listing.reason) {
            switch (*row.listing.reason) {
            case VaultArchive::SnapshotReason::beforeRestore:
                title += dot + strings.say("snapshotReason.beforeRestore");
                break;
            case VaultArchive::SnapshotReason::beforeOtherRestore:
                title += dot + strings.say("snapshotReason.beforeOtherRestore");
                break;
            case VaultArchive::SnapshotReason::beforeJoin:
                title += dot + strings.say("snapshotReason.beforeJoin");
                break;
            }
        }
        if (isUnderOlderPassword(row.listing, listings))
            title += dot + strings.say("snapshotUnderOlderPassword");
        // With a single writer the name would tell the rows nothing apart. The first eight
        // characters stand for it, and a shorter name is shown whole.
        if (writers.size() >= 2)
            title += dot + strings.say("snapshotWriter", QString::fromStdString(row.listing.writer.substr(0, 8)));
        titles << title;
    }
    return titles;
}

void RestoreFlow::Flow::finish(bool replaced)
{
    // Taking the callback out leaves then empty, so a second finish does nothing. Posting it to
    // the main queue, not calling it here, keeps the promise that the caller hears back after run
    // has returned, even when the file panel is cancelled at once.
    if (auto call = std::exchange(then, {}))
        context.main.post([call = std::move(call), replaced] { call(replaced); });
}

RestoreFlow::Running RestoreFlow::begin(const Context& context, bool allComputers, Commit commit, Done then)
{
    // The Context is copied into the Flow, but its strings, dialogs, wait, queue and session are
    // references, so those objects must outlive the flow.
    return std::make_shared<Flow>(Flow{context, allComputers, std::move(commit), std::move(then)});
}

// Runs a job under the listing sheet on behalf of the session. The session supplies the
// cancellation test and the answer callback, and the result comes back to then through it. The
// context reference points into the Flow, so then must hold flow, as the callers' lambdas do; jobs
// capture by value because they must not depend on the caller's stack.
template <class T>
void RestoreFlow::reading(const Running& flow, std::function<Result<T>()> job, std::function<void(Result<T>)> then)
{
    const Context& context = flow->context;
    context.session.template lookingIntoBackup<T>(
        [&context, job = std::move(job)](const VaultSession::IsCancelled& locked,
                                         std::function<void(Result<T>)> answer) {
            context.progressWait.template begin<T>(context.main, context.dialogs,
                                                   context.strings.say("restoreListingTitle"), QString(), std::nullopt,
                                                   locked, {}, job, std::move(answer));
        },
        std::move(then));
}

void RestoreFlow::run(const Context& context, bool allComputers, Commit commit, Done then)
{
    auto flow = begin(context, allComputers, std::move(commit), std::move(then));
    auto& dialogs = context.dialogs;
    BackupDialogs::OpenPanel panel;
    panel.message = context.strings.say("restorePanelMessage");
    panel.files = true;
    panel.directories = true;
    panel.extensions << QString::fromLatin1(VaultArchive::fileExtension.data(), VaultArchive::fileExtension.size())
                     << QString::fromLatin1(VaultArchive::snapshotExtension.data(),
                                            VaultArchive::snapshotExtension.size());
    const auto parent = context.session.directory().parent_path();
    std::error_code ec;
    // The panel opens at the parent, where the backup folder is visible, only if that folder
    // exists. The error_code overload makes an unreadable path count as absent instead of
    // throwing.
    if (std::filesystem::is_directory(parent / BackupFolder::rootName, ec))
        panel.startIn = parent;
    dialogs.activate();
    const auto chosen = dialogs.open(panel);
    if (!chosen)
        return flow->finish(false);

    // A folder needs no inspection: its snapshots are listed with no row preselected.
    if (std::filesystem::is_directory(*chosen, ec))
        return restoreFromFolder(flow, *chosen, std::nullopt);

    // What the inspection hands back to the main flow. The folder is set only for a snapshot that
    // BackupFolderReader could place in a backup folder.
    struct Inspected {
        bool isSnapshot = false;
        std::optional<std::filesystem::path> folder;
    };
    const auto file = *chosen;
    reading<Inspected>(
        flow,
        [file]() -> Result<Inspected> {
            PELK_TRY_ASSIGN(auto manifest, VaultArchive::inspect(file));
            Inspected found{.isSnapshot = manifest.isSnapshot(), .folder = std::nullopt};
            if (found.isSnapshot)
                if (auto folder = BackupFolderReader::folder(file))
                    found.folder = folder->directory();
            return found;
        },
        [flow, file](Result<Inspected> inspected) {
            const Context& here = flow->context;
            auto& shown = here.dialogs;
            // Cancelling ends the flow without a message, while any other failure is shown first;
            // finish is reached both ways.
            if (!inspected) {
                if (!isCancelled(inspected.error()))
                    fail(here.strings, shown, inspected.error(), false);
                return flow->finish(false);
            }
            // A chosen snapshot opens the list of its whole folder with that file preselected, so
            // the user can still take another. A snapshot outside a backup folder cannot be
            // restored by this road and is reported as such.
            if (inspected->isSnapshot) {
                if (inspected->folder)
                    return restoreFromFolder(flow, *inspected->folder, file);
                fail(here.strings, shown, VaultArchiveError::isSnapshot(), false);
                return flow->finish(false);
            }

            const auto password =
                shown.askPassword(here.strings.say("importTitle"), here.strings.say("importMessage"), false);
            if (!password)
                return flow->finish(false);
            // The sheet is shared: the cancel test and the progress reporter are made from it, and
            // the continuation holds it so that it can dismiss it before any further dialog. It
            // waits for showDelay before it appears.
            auto sheet = shown.makeSheet(here.strings.say("importProgressTitle"), decodedPath(file.filename()), true);
            sheet->showAfter(ProgressWait::showDelay);
            here.session.prepareRestore(
                here.main, file, *password, sheet->cancelledTest(), BackupDialogs::Sheet::reporter(sheet),
                [flow, sheet](Result<std::shared_ptr<StagedRestore>> staged) {
                    sheet->dismiss();
                    if (!staged) {
                        if (!isCancelled(staged.error()))
                            fail(flow->context.strings, flow->context.dialogs, staged.error(), false);
                        return flow->finish(false);
                    }
                    // An archive is named by its day alone, whereas snapshotLoop names a snapshot
                    // with hour and minute, as several may come from one day.
                    replaceWith(flow, day((*staged)->created()), *staged);
                });
        });
}

void RestoreFlow::run(const Context& context, const std::vector<Place>& places, bool allComputers, Commit commit,
                      Done then)
{
    auto flow = begin(context, allComputers, std::move(commit), std::move(then));
    reading<std::vector<Row>>(
        flow,
        [places]() -> Result<std::vector<Row>> {
            std::vector<Row> joined;
            for (const auto& place : places) {
                auto listed = BackupFolderReader::snapshots(place.folder);
                // A place that cannot be listed is skipped, so one absent disk does not hide the
                // snapshots of the others. If no place can be listed, the result is an empty list,
                // not an error.
                if (!listed)
                    continue;
                // Place names are added when more than one place was passed in, even if just one
                // of them could be read.
                for (auto& listing : *listed)
                    joined.push_back(
                        Row{std::move(listing), places.size() > 1 ? std::optional(place.name) : std::nullopt});
            }
            // Newest first, so that the picker's default row is the latest snapshot. The stable
            // sort keeps snapshots of the same time in the order of the places.
            std::stable_sort(joined.begin(), joined.end(), [](const Row& a, const Row& b) {
                return a.listing.created.secondsSince1970 > b.listing.created.secondsSince1970;
            });
            return joined;
        },
        [flow](Result<std::vector<Row>> rows) {
            const Context& here = flow->context;
            // The job returns no error of its own, so a failure here comes from the session or the
            // wait, and the flow ends without a message.
            if (!rows)
                return flow->finish(false);
            if (rows->empty()) {
                report(here.strings, here.dialogs, here.strings.say("pickSnapshotTitle"),
                       here.strings.say("noAutomaticSnapshots"));
                return flow->finish(false);
            }
            const QString message =
                here.strings.say("pickAutomaticSnapshotMessage", Strings::Count{std::int64_t(rows->size())});
            snapshotLoop(flow, std::make_shared<const std::vector<Row>>(std::move(*rows)), message, std::nullopt);
        });
}

void RestoreFlow::restoreFromFolder(const Running& flow, const std::filesystem::path& folder,
                                    const std::optional<std::filesystem::path>& choosing)
{
    reading<std::vector<BackupSnapshotListing>>(
        flow, [folder] { return BackupFolderReader::snapshots(folder); },
        [flow, choosing](Result<std::vector<BackupSnapshotListing>> listed) {
            const Context& context = flow->context;
            // Here, unlike with the automatic places, a listing failure is shown, because the user
            // asked for this one folder.
            if (!listed) {
                if (!isCancelled(listed.error()))
                    fail(context.strings, context.dialogs, listed.error(), false);
                return flow->finish(false);
            }
            auto rows = std::make_shared<std::vector<Row>>();
            // The rows keep the reader's order; nothing is sorted here.
            for (auto& listing : *listed)
                rows->push_back(Row{std::move(listing), std::nullopt});
            const QString message =
                context.strings.say("pickSnapshotMessage", Strings::Count{std::int64_t(rows->size())});
            snapshotLoop(flow, std::move(rows), message, choosing);
        });
}

void RestoreFlow::snapshotLoop(const Running& flow, std::shared_ptr<const std::vector<Row>> rows,
                               const QString& message, std::optional<std::filesystem::path> selected)
{
    // The full list is needed to tell whether the picked snapshot is under an older password,
    // which decides the wording of the password question.
    std::vector<BackupSnapshotListing> among;
    for (const auto& row : *rows)
        among.push_back(row.listing);
    const auto picked = pickSnapshot(flow->context, *rows, message, selected);
    if (!picked)
        return flow->finish(false);
    // The continuation gets either a Staging value or a staged drawer. On pickAgain the loop calls
    // itself with the same shared rows, so the folder is not listed anew, and with the path just
    // picked, so the picker opens on that row. On stop the flow ends.
    stage(flow, *picked, isUnderOlderPassword(*picked, among), [flow, rows, message, picked](Staged staging) {
        if (const auto* outcome = std::get_if<Staging>(&staging)) {
            if (*outcome == Staging::pickAgain)
                return snapshotLoop(flow, rows, message, picked->url);
            return flow->finish(false);
        }
        replaceWith(flow, moment(picked->created), std::get<std::shared_ptr<StagedRestore>>(staging));
    });
}

std::optional<BackupSnapshotListing> RestoreFlow::pickSnapshot(const Context& context, const std::vector<Row>& rows,
                                                               const QString& message,
                                                               const std::optional<std::filesystem::path>& selected)
{
    auto alert = BackupDialogs::Alert::keyed(context.strings, BackupDialogs::Style::informational, "pickSnapshotTitle");
    alert.message = message;
    alert.buttons << context.strings.say("continueButton") << context.strings.say("cancelButton");
    alert.popUp = rowTitles(context.strings, rows);
    alert.popUpSelected = 0;
    if (selected) {
        // Both paths are made absolute and normalised before comparing, so "/b/./x" matches
        // "/b/y/../x". This is done on the text alone, without resolving symbolic links. If
        // nothing matches, row 0 stays selected.
        const auto wanted = std::filesystem::absolute(*selected).lexically_normal();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (std::filesystem::absolute(rows[i].listing.url).lexically_normal() == wanted) {
                alert.popUpSelected = static_cast<int>(i);
                break;
            }
        }
    }
    context.dialogs.activate();
    const auto answer = context.dialogs.alert(alert);
    // Button 0 is Continue, as added above. The range check must come before the cast, since a
    // negative row would turn into a huge index; it also covers an empty list.
    if (answer.button != 0 || answer.popUpRow < 0 || answer.popUpRow >= static_cast<int>(rows.size()))
        return std::nullopt;
    return rows[static_cast<std::size_t>(answer.popUpRow)].listing;
}

// Asks for the password and unseals one snapshot, then calls then with a staged drawer, pickAgain
// or stop. A wrong password does not reach then: the method calls itself for the same snapshot
// until the password fits or the user cancels.
void RestoreFlow::stage(const Running& flow, const BackupSnapshotListing& listing, bool olderPassword,
                        std::function<void(Staged)> then)
{
    const Context& context = flow->context;
    auto& dialogs = context.dialogs;
    const auto password = dialogs.askPassword(
        context.strings.say("snapshotPasswordTitle"),
        context.strings.say(olderPassword ? "snapshotOlderPasswordMessage" : "snapshotPasswordMessage"), false);
    // Cancelling the password ends the whole flow and does not lead back to the picker.
    if (!password)
        return then(Staging::stop);
    auto sheet = dialogs.makeSheet(context.strings.say("restoreReadingTitle"), QString(), true);
    sheet->showAfter(ProgressWait::showDelay);
    context.session.prepareRestoreFromSnapshot(
        context.main, listing.url, *password, sheet->cancelledTest(), BackupDialogs::Sheet::reporter(sheet),
        context.stageSnapshot,
        [flow, listing, olderPassword, sheet, then](Result<std::shared_ptr<StagedRestore>> staged) {
            sheet->dismiss();
            if (staged)
                return then(std::move(*staged));
            const Context& here = flow->context;
            const Error& error = staged.error();
            // The sheet tells who cancelled. If the user stopped it there, the picker comes back;
            // a cancellation from elsewhere ends the flow.
            if (isCancelled(error))
                return then(sheet->isCancelled() ? Staging::pickAgain : Staging::stop);
            // A snapshot (or a file it names) gone since the folder was
            // listed: another backup thinned the folder. The list is stale,
            // so the flow ends and says to choose again.
            if (isNoSuchFile(error)) {
                report(here.strings, here.dialogs, here.strings.say("backupFailedTitle"),
                       here.strings.say("restoreBackupGone"));
                return then(Staging::stop);
            }
            fail(here.strings, here.dialogs, error, false);
            if (error.is<VaultArchiveError>(VaultArchiveError::Code::wrongPassword))
                return stage(flow, listing, olderPassword, then);
            // Other failures may concern this snapshot alone, so the user may choose another from
            // the same list.
            then(Staging::pickAgain);
        });
}

QString RestoreFlow::confirmationText(const Strings& strings, const VaultSession& session, const QString& backup,
                                      const StagedRestore& staged, bool allComputers)
{
    const QString cards = strings.number(staged.cardCount());
    QString text;
    // Restoring for all computers takes precedence over the lock state, which only chooses between
    // the two remaining texts.
    if (allComputers)
        text = strings.say("restoreAllMessage", backup, cards);
    else
        text = strings.say(session.isUnlocked() ? "replaceMessage" : "recoveryKeptDrawer", backup, cards);
    const QString paragraph = QStringLiteral("\n\n");
    // hasUnsavedWork yields a callback that may be empty, so it is tested before it is called.
    if (const auto& unsaved = session.hasUnsavedWork(); unsaved && unsaved())
        text += paragraph + strings.say("unsavedRestoreWarning");
    const auto& unavailable = staged.unavailable();
    if (!unavailable.empty()) {
        // Staged content with portable bytes gets a count and a list of at most eight names: with
        // 11 files missing, the sentence says 11 and eight bullets follow. Otherwise
        // restoreUnavailable words the whole paragraph.
        if (staged.portableBytes()) {
            text += paragraph + strings.say("portableMissingExport", Strings::Count{std::int64_t(unavailable.size())});
            QStringList lines;
            for (std::size_t i = 0; i < unavailable.size() && i < 8; ++i)
                lines << QStringLiteral("\u2022 ") + QString::fromStdString(unavailable[i].fileName);
            text += u'\n' + lines.join(u'\n');
        } else {
            text += paragraph + strings.restoreUnavailable(unavailable);
        }
    }
    if (const auto bytes = staged.portableBytes())
        text += paragraph + strings.portableRestoreSummary(staged.trashCount(), staged.attachmentCount(), *bytes);
    text += paragraph + strings.say("stagingSpace", strings.byteCount(staged.stagingBytes()));
    return text;
}

bool RestoreFlow::confirmReplace(const Context& context, const QString& backup, const StagedRestore& staged,
                                 bool allComputers)
{
    BackupDialogs::Alert alert;
    alert.style = BackupDialogs::Style::warning;
    alert.titleKey = allComputers ? "restoreAllTitle" : "replaceTitle";
    alert.title = context.strings.say(alert.titleKey.c_str());
    alert.message = confirmationText(context.strings, context.session, backup, staged, allComputers);
    // The all-computers label wins even when files are missing; the partial label appears only for
    // a restore on this computer.
    const char* button = allComputers                    ? "restoreAllButton"
                         : !staged.unavailable().empty() ? "partialRestoreButton"
                                                         : "replaceButton";
    alert.buttons << context.strings.say(button) << context.strings.say("cancelButton");
    alert.sensitiveTo = &context.session;
    context.dialogs.activate();
    return context.dialogs.alert(alert).button == 0;
}

bool RestoreFlow::askToRetry(const Strings& strings, BackupDialogs& dialogs)
{
    BackupDialogs::Alert alert;
    alert.style = BackupDialogs::Style::warning;
    alert.titleKey = "restorePostponedTitle";
    alert.messageKey = "restorePostponedMessage";
    alert.title = strings.say("restorePostponedTitle");
    alert.message = strings.say("restorePostponedMessage");
    // Button 0 means retry; take treats any other answer as giving up.
    alert.buttons << strings.say("retryButton") << strings.say("cancelRestoreButton");
    dialogs.activate();
    return dialogs.alert(alert).button == 0;
}

void RestoreFlow::replaceWith(const Running& flow, const QString& backup, const std::shared_ptr<StagedRestore>& staged)
{
    // This is the last point at which declining costs nothing: commit has not been called, so
    // discarding the staging is enough.
    if (!confirmReplace(flow->context, backup, *staged, flow->allComputers)) {
        staged->discard();
        return flow->finish(false);
    }
    // The staging is discarded in the final continuation and not sooner, because take hands the
    // same staged drawer to every retry and reads its missing files for the closing message.
    take(flow, staged, [flow, staged](bool replaced) {
        staged->discard();
        flow->finish(replaced);
    });
}

// Calls the caller's commit step and deals with its outcome. Each retry calls take again with the
// same staged drawer and continuation, and each path that does not retry calls then once, which
// replaceWith relies on to discard and finish.
void RestoreFlow::take(const Running& flow, const std::shared_ptr<StagedRestore>& staged, Done then)
{
    flow->commit(staged, [flow, staged, then](Result<RestoreReport> committed) {
        const Context& context = flow->context;
        auto& dialogs = context.dialogs;
        if (!committed) {
            const Error& error = committed.error();
            if (error.is<VaultError>(VaultError::Code::restorePostponed)) {
                if (askToRetry(context.strings, dialogs))
                    return take(flow, staged, then);
                return then(false);
            }
            // The error object is needed here for its url, the path the alert shows.
            if (const auto* vault = error.as<VaultError>();
                vault && vault->code == VaultError::Code::restoreInterrupted) {
                dialogs.activate();
                if (dialogs.alert(interruptedAlert(context.strings, vault->url)).button == 0)
                    return take(flow, staged, then);
                // terminate may be empty. then(false) follows in either case, so the staging is
                // discarded and the flow finished even though the application is about to end.
                if (context.terminate)
                    context.terminate();
                return then(false);
            }
            // Calling off the commit step was the user's own choice, so it ends without an alert.
            if (!error.is<RestoreCalledOff>())
                fail(context.strings, dialogs, error, false);
            return then(false);
        }
        const auto& report = *committed;
        QString message = context.strings.say("importDoneMessage", Strings::Count{report.cardCount});
        if (report.replaced) {
            const QString name = decodedPath(report.replaced->filename());
            message += u' ';
            // Order matters: a preserved drawer is named first of all, then the case where its key
            // was kept, which takes no name, and the last text covers the rest.
            if (report.replacedPreserved)
                message += context.strings.say("importDoneMessage.2", name);
            else if (report.replacedKeyKept)
                message += context.strings.say("importDoneMessage.4");
            else
                message += context.strings.say("importDoneMessage.3", name);
        }
        // Pending cleanup and missing files do not make the restore a failure; they are added as
        // paragraphs to the success message.
        if (report.cleanupPending)
            message += QStringLiteral("\n\n") + context.strings.say("restoreCleanupPending");
        if (!staged->unavailable().empty())
            message +=
                QStringLiteral("\n\n")
                + context.strings.say("restoredWithout", Strings::Count{std::int64_t(staged->unavailable().size())});
        // The qualified name is required, since the local variable report hides the method. The
        // message is shown before then(true), so the staging is still held while its missing files
        // are counted above.
        RestoreFlow::report(context.strings, dialogs, context.strings.say("importDoneTitle"), message);
        then(true);
    });
}

} // namespace pelk
