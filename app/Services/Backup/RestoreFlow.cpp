#include "app/Services/Backup/RestoreFlow.h"

#include "app/Design/Strings.h"
#include "app/Model/RestoreError.h"
#include "app/Services/Backup/ProgressWait.h"
#include "app/Services/Backup/Recovery.h"

#include "core/Archive/VaultArchive.h"
#include "core/Archive/VaultArchiveError.h"
#include "core/Backup/BackupFolder.h"
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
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

QString pathText(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

QString formatted(Date date, const char* format)
{
    const auto ms = date.toMillis();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::systemTimeZone());
    return QLocale::c().toString(local, QString::fromLatin1(format));
}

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
    if (error.is<VaultMigrationError>())
        return Recovery::sentence(strings, error);
    if (error.is<VaultArchiveError>(VaultArchiveError::Code::wrongPassword))
        return strings.say("wrongBackupPassword");
    if (const auto* archive = error.as<VaultArchiveError>();
        archive && archive->code == VaultArchiveError::Code::unsupportedKDF)
        return strings.say("unsupportedBackupKDF", QString::number(archive->rounds));
    if (const auto* schema = error.as<VaultSchemaError>())
        return strings.vaultSchemaError(*schema);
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
    return QString::fromStdString(error.description());
}

void RestoreFlow::fail(const Strings& strings, BackupDialogs& dialogs, const Error& error, bool exporting)
{
    BackupDialogs::Alert alert;
    alert.style = BackupDialogs::Style::warning;
    alert.titleKey = "backupFailedTitle";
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
    alert.buttons << strings.say("retryButton") << strings.say("quit");
    return alert;
}

bool RestoreFlow::isUnderOlderPassword(const BackupSnapshotListing& snapshot,
                                       const std::vector<BackupSnapshotListing>& among)
{
    std::int64_t newest = snapshot.generation;
    for (const auto& other : among)
        if (other.writer == snapshot.writer)
            newest = std::max(newest, other.generation);
    return snapshot.generation < newest;
}

QStringList RestoreFlow::rowTitles(const Strings& strings, const std::vector<Row>& rows)
{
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
        if (writers.size() >= 2)
            title += dot + strings.say("snapshotWriter", QString::fromStdString(row.listing.writer.substr(0, 8)));
        titles << title;
    }
    return titles;
}

template <class T> Result<T> RestoreFlow::reading(const Context& context, std::function<Result<T>()> job)
{
    return context.session.lookingIntoBackup<T>([&](const VaultSession::IsCancelled& locked) {
        return context.progressWait.waiting<T>(context.dialogs, context.strings.say("restoreListingTitle"),
                                               context.strings.say("backupCloudDetail"), std::nullopt, locked, {}, job);
    });
}

bool RestoreFlow::run(const Context& context, bool allComputers, const Commit& commit)
{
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
    if (std::filesystem::is_directory(parent / BackupFolder::rootName, ec))
        panel.startIn = parent;
    dialogs.activate();
    const auto chosen = dialogs.open(panel);
    if (!chosen)
        return false;

    if (std::filesystem::is_directory(*chosen, ec))
        return restoreFromFolder(context, *chosen, std::nullopt, allComputers, commit);

    struct Inspected {
        bool isSnapshot = false;
        std::optional<std::filesystem::path> folder;
    };
    const auto file = *chosen;
    auto inspected = reading<Inspected>(context, [file]() -> Result<Inspected> {
        PELK_TRY_ASSIGN(auto manifest, VaultArchive::inspect(file));
        Inspected found{.isSnapshot = manifest.isSnapshot(), .folder = std::nullopt};
        if (found.isSnapshot)
            if (auto folder = BackupFolderReader::folder(file))
                found.folder = folder->directory();
        return found;
    });
    if (!inspected) {
        if (!isCancelled(inspected.error()))
            fail(context.strings, dialogs, inspected.error(), false);
        return false;
    }
    if (inspected->isSnapshot) {
        if (inspected->folder)
            return restoreFromFolder(context, *inspected->folder, file, allComputers, commit);
        fail(context.strings, dialogs, VaultArchiveError::isSnapshot(), false);
        return false;
    }

    const auto password =
        dialogs.askPassword(context.strings.say("importTitle"), context.strings.say("importMessage"), false);
    if (!password)
        return false;
    auto sheet = dialogs.makeSheet(context.strings.say("importProgressTitle"), pathText(file.filename()), true);
    sheet->showAfter(ProgressWait::showDelay);
    auto staged =
        context.session.prepareRestore(file, *password, sheet->cancelledTest(), BackupDialogs::Sheet::reporter(sheet));
    sheet->dismiss();
    if (!staged) {
        if (!isCancelled(staged.error()))
            fail(context.strings, dialogs, staged.error(), false);
        return false;
    }
    const auto restore = std::move(*staged);
    const bool confirmed = confirmReplace(context, day(restore->created()), *restore, allComputers);
    const bool replaced = confirmed && take(context, restore, commit);
    restore->discard();
    return replaced;
}

bool RestoreFlow::run(const Context& context, const std::vector<Place>& places, bool allComputers, const Commit& commit)
{
    auto rows = reading<std::vector<Row>>(context, [places]() -> Result<std::vector<Row>> {
        std::vector<Row> joined;
        for (const auto& place : places) {
            auto listed = BackupFolderReader::snapshots(place.folder);
            if (!listed)
                continue;
            for (auto& listing : *listed)
                joined.push_back(Row{std::move(listing), places.size() > 1 ? std::optional(place.name) : std::nullopt});
        }
        std::stable_sort(joined.begin(), joined.end(), [](const Row& a, const Row& b) {
            return a.listing.created.secondsSince1970 > b.listing.created.secondsSince1970;
        });
        return joined;
    });
    if (!rows)
        return false;
    if (rows->empty()) {
        report(context.strings, context.dialogs, context.strings.say("pickSnapshotTitle"),
               context.strings.say("noAutomaticSnapshots"));
        return false;
    }
    const QString message =
        context.strings.say("pickAutomaticSnapshotMessage", Strings::Count{std::int64_t(rows->size())});
    return snapshotLoop(context, *rows, message, std::nullopt, allComputers, commit);
}

bool RestoreFlow::restoreFromFolder(const Context& context, const std::filesystem::path& folder,
                                    const std::optional<std::filesystem::path>& choosing, bool allComputers,
                                    const Commit& commit)
{
    auto listed = reading<std::vector<BackupSnapshotListing>>(
        context, [folder] { return BackupFolderReader::snapshots(folder); });
    if (!listed) {
        if (!isCancelled(listed.error()))
            fail(context.strings, context.dialogs, listed.error(), false);
        return false;
    }
    std::vector<Row> rows;
    for (auto& listing : *listed)
        rows.push_back(Row{std::move(listing), std::nullopt});
    const QString message = context.strings.say("pickSnapshotMessage", Strings::Count{std::int64_t(rows.size())});
    return snapshotLoop(context, rows, message, choosing, allComputers, commit);
}

bool RestoreFlow::snapshotLoop(const Context& context, const std::vector<Row>& rows, const QString& message,
                               std::optional<std::filesystem::path> selected, bool allComputers, const Commit& commit)
{
    std::vector<BackupSnapshotListing> among;
    for (const auto& row : rows)
        among.push_back(row.listing);
    for (;;) {
        const auto picked = pickSnapshot(context, rows, message, selected);
        if (!picked)
            return false;
        selected = picked->url;
        auto staging = stage(context, *picked, isUnderOlderPassword(*picked, among));
        if (const auto* outcome = std::get_if<Staging>(&staging)) {
            if (*outcome == Staging::pickAgain)
                continue;
            return false;
        }
        const auto restore = std::get<std::shared_ptr<StagedRestore>>(staging);
        const bool confirmed = confirmReplace(context, moment(picked->created), *restore, allComputers);
        const bool replaced = confirmed && take(context, restore, commit);
        restore->discard();
        return replaced;
    }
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
    if (answer.button != 0 || answer.popUpRow < 0 || answer.popUpRow >= static_cast<int>(rows.size()))
        return std::nullopt;
    return rows[static_cast<std::size_t>(answer.popUpRow)].listing;
}

std::variant<RestoreFlow::Staging, std::shared_ptr<StagedRestore>>
RestoreFlow::stage(const Context& context, const BackupSnapshotListing& listing, bool olderPassword)
{
    auto& dialogs = context.dialogs;
    for (;;) {
        const auto password = dialogs.askPassword(
            context.strings.say("snapshotPasswordTitle"),
            context.strings.say(olderPassword ? "snapshotOlderPasswordMessage" : "snapshotPasswordMessage"), false);
        if (!password)
            return Staging::stop;
        auto sheet = dialogs.makeSheet(context.strings.say("restoreReadingTitle"),
                                       context.strings.say("backupCloudDetail"), true);
        sheet->showAfter(ProgressWait::showDelay);
        auto staged =
            context.session.prepareRestoreFromSnapshot(listing.url, *password, sheet->cancelledTest(),
                                                       BackupDialogs::Sheet::reporter(sheet), context.stageSnapshot);
        sheet->dismiss();
        if (staged)
            return std::move(*staged);
        const Error& error = staged.error();
        if (isCancelled(error))
            return sheet->isCancelled() ? Staging::pickAgain : Staging::stop;
        fail(context.strings, dialogs, error, false);
        if (error.is<VaultArchiveError>(VaultArchiveError::Code::wrongPassword))
            continue;
        return Staging::pickAgain;
    }
}

QString RestoreFlow::confirmationText(const Strings& strings, const VaultSession& session, const QString& backup,
                                      const StagedRestore& staged, bool allComputers)
{
    const QString cards = QString::number(staged.cardCount());
    QString text;
    if (allComputers)
        text = strings.say("restoreAllMessage", backup, cards);
    else
        text = strings.say(session.isUnlocked() ? "replaceMessage" : "recoveryKeptDrawer", backup, cards);
    const QString paragraph = QStringLiteral("\n\n");
    if (const auto& unsaved = session.hasUnsavedWork(); unsaved && unsaved())
        text += paragraph + strings.say("unsavedRestoreWarning");
    const auto& unavailable = staged.unavailable();
    if (!unavailable.empty()) {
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
    alert.buttons << strings.say("retryButton") << strings.say("cancelRestoreButton");
    dialogs.activate();
    return dialogs.alert(alert).button == 0;
}

bool RestoreFlow::take(const Context& context, const std::shared_ptr<StagedRestore>& staged, const Commit& commit)
{
    auto& dialogs = context.dialogs;
    for (;;) {
        auto committed = commit(staged);
        if (!committed) {
            const Error& error = committed.error();
            if (error.is<VaultError>(VaultError::Code::restorePostponed)) {
                if (askToRetry(context.strings, dialogs))
                    continue;
                return false;
            }
            if (const auto* vault = error.as<VaultError>();
                vault && vault->code == VaultError::Code::restoreInterrupted) {
                dialogs.activate();
                if (dialogs.alert(interruptedAlert(context.strings, vault->url)).button == 0)
                    continue;
                if (context.terminate)
                    context.terminate();
                return false;
            }
            if (error.is<RestoreCalledOff>())
                return false;
            fail(context.strings, dialogs, error, false);
            return false;
        }
        const auto& report = *committed;
        QString message = context.strings.say("importDoneMessage", Strings::Count{report.cardCount});
        if (report.replaced) {
            const QString name = pathText(report.replaced->filename());
            message += u' ';
            if (report.replacedPreserved)
                message += context.strings.say("importDoneMessage.2", name);
            else if (report.replacedKeyKept)
                message += context.strings.say("importDoneMessage.4");
            else
                message += context.strings.say("importDoneMessage.3", name);
        }
        if (report.cleanupPending)
            message += QStringLiteral("\n\n") + context.strings.say("restoreCleanupPending");
        if (!staged->unavailable().empty())
            message +=
                QStringLiteral("\n\n")
                + context.strings.say("restoredWithout", Strings::Count{std::int64_t(staged->unavailable().size())});
        RestoreFlow::report(context.strings, dialogs, context.strings.say("importDoneTitle"), message);
        return true;
    }
}

} // namespace pelk
