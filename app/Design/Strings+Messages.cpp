// The texts composed of several keys.
#include "app/Design/Strings.h"

#include "app/Design/FileProblemKey.h"
#include "app/Platform/FolderProblem.h"

#include "core/Attachments/AttachmentKeyring.h"
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Model/StashCard.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/Log.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/TransferSpace.h"
#include "core/Portable/PortableAttachmentFailure.h"
#include "core/Vault/VaultMigration.h"

#include <algorithm>
#include <cerrno>

namespace pelk {

namespace {

// Builds messages out of several catalogue texts, mostly by collecting finished lines or
// paragraphs in a list and joining them with the separators below. Errors are sorted by type and
// code: attachmentError tries the cases it knows, then asks fileProblem, which looks up the key
// that fileProblemKey finds along the error's causes. Nested texts are looked up first and passed
// on as arguments, so word order stays with the catalogue. Apart from the language in force no
// state is shared, and the calls need no order among themselves.
const QString partSeparator = QStringLiteral(" \u00B7 ");
const QString reasonSeparator = QStringLiteral(" \u2014 ");
const QString bullet = QStringLiteral("\u2022 ");
const QString paragraphBreak = QStringLiteral("\n\n");

// Lists name at most this many entries; the rest are counted.
constexpr std::size_t listedEntries = 8;

QString unavailableReason(const Strings& strings, UnavailableAttachment::Reason reason)
{
    switch (reason) {
    case UnavailableAttachment::Reason::missing:
        return strings.say("unavailableReason.missing");
    case UnavailableAttachment::Reason::damaged:
        return strings.say("unavailableReason.damaged");
    case UnavailableAttachment::Reason::missingWhenBackedUp:
        return strings.say("unavailableReason.missingWhenBackedUp");
    case UnavailableAttachment::Reason::damagedWhenBackedUp:
        return strings.say("unavailableReason.damagedWhenBackedUp");
    }
    // Reached only by a value outside the enumerators; the missing text then stands in.
    return strings.say("unavailableReason.missing");
}

QString migrationStage(const Strings& strings, VaultMigrationError::Stage stage)
{
    switch (stage) {
    case VaultMigrationError::Stage::copyFailed:
        return strings.say("vaultMigrationError.copyFailed");
    case VaultMigrationError::Stage::stepRolledBack:
        return strings.say("vaultMigrationError.stepRolledBack");
    case VaultMigrationError::Stage::receiptFailed:
        return strings.say("vaultMigrationError.receiptFailed");
    }
    return strings.say("vaultMigrationError.stepRolledBack");
}

} // namespace

QString countsText(const Strings& strings, const StashCard& card)
{
    // The fields are counted even when there are none, so the line is never empty, while images
    // and files are left out at zero. The cast is needed because braces refuse the narrowing from
    // an unsigned size.
    QStringList parts{strings.say("fields", Strings::Count{std::int64_t(card.fields.size())})};
    const auto images = std::count_if(card.attachments.begin(), card.attachments.end(),
                                      [](const StashAttachment& a) { return a.isImage(); });
    // Whatever is not an image is a file here, so each attachment is counted exactly once.
    const auto others = std::int64_t(card.attachments.size()) - images;
    if (images > 0)
        parts.append(strings.say("images", Strings::Count{images}));
    if (others > 0)
        parts.append(strings.say("files", Strings::Count{others}));
    return parts.join(partSeparator);
}

QString Strings::vaultMigrationError(const VaultMigrationError& error) const
{
    const QString backup = pathText(error.backup);
    // If the copy itself failed, the sentence about the backup has to differ; both branches below
    // choose it by this flag.
    const bool copyFailed = error.stage == VaultMigrationError::Stage::copyFailed;
    QStringList paragraphs;
    // With a preserved restore the message is complete in itself: it names neither the stage nor
    // the earlier steps, and it always ends with the support line.
    if (error.preservedRestore) {
        paragraphs.append(error.hadOriginalDrawer ? say("vaultMigrationError") : say("vaultMigrationError.2"));
        // This sentence is no paragraph of its own but an argument of the next one, after the path
        // of the preserved restore.
        const QString copy = copyFailed ? say("vaultMigrationError.3", backup) : say("vaultMigrationError.4", backup);
        paragraphs.append(say("vaultMigrationError.5", pathText(*error.preservedRestore), copy));
        paragraphs.append(say("supportLine", supportAddress()));
        return paragraphs.join(paragraphBreak);
    }
    paragraphs.append(migrationStage(*this, error.stage));
    paragraphs.append(error.previousStepsCompleted ? say("vaultMigrationError.6") : say("vaultMigrationError.7"));
    paragraphs.append(copyFailed ? say("vaultMigrationError.8", backup) : say("vaultMigrationError.9", backup));
    // The support line is added when earlier steps went through or the receipt failed. A failed
    // copy or a rolled back step with no earlier step completed ends without it.
    if (error.previousStepsCompleted || error.stage == VaultMigrationError::Stage::receiptFailed)
        paragraphs.append(say("supportLine", supportAddress()));
    return paragraphs.join(paragraphBreak);
}

QString Strings::restoreUnavailable(const std::vector<UnavailableAttachment>& attachments) const
{
    QStringList lines;
    // With 10 attachments this lists the first 8, and the line after the loop counts the other 2.
    for (std::size_t i = 0; i < std::min(attachments.size(), listedEntries); ++i) {
        const UnavailableAttachment& attachment = attachments[i];
        const QString name =
            attachment.fileName.empty() ? say("restoreUnavailable") : QString::fromStdString(attachment.fileName);
        lines.append(bullet + name + reasonSeparator + unavailableReason(*this, attachment.reason));
    }
    if (attachments.size() > listedEntries)
        lines.append(say("restoreUnavailable.2", attachments.size() - listedEntries));
    // The heading counts every attachment, including those not listed.
    return say("restoreUnavailable.3", attachments.size()) + u'\n' + lines.join(u'\n');
}

QString Strings::portableLossMessage(const std::vector<PortableAttachmentFailure>& failures) const
{
    QStringList lines;
    for (std::size_t i = 0; i < std::min(failures.size(), listedEntries); ++i)
        lines.append(bullet + QString::fromStdString(failures[i].fileName));
    // No line counts the entries left out, as restoreUnavailable has; the total in the heading is
    // what shows that there are more than the 8 names.
    return say("portableLossMessage", failures.size()) + u'\n' + lines.join(u'\n');
}

QString Strings::quitUnsavedMessage(bool draft, bool capture, std::int64_t files) const
{
    QStringList lines;
    if (draft)
        lines.append(say("quitUnsavedMessage"));
    if (capture)
        lines.append(say("quitUnsavedMessage.2"));
    if (files > 0)
        lines.append(say("quitUnsavedMessage.3", files));
    // Added whatever the flags say, so the message is never empty.
    lines.append(say("quitUnsavedMessage.4"));
    return lines.join(u'\n');
}

QString Strings::interruptedIntake(const QStringList& fileNames) const
{
    // All names are listed here; the limit of listedEntries does not apply.
    return say("interruptedIntake", fileNames.size()) + u' ' + fileNames.join(QStringLiteral(", "));
}

QString Strings::savedFiles(std::int64_t saved, std::int64_t total, const QString& destination) const
{
    if (saved == total) {
        // The inner text picks the plural, as the outer ones are given no Count. A single file has
        // a wording without a number.
        const QString what = saved == 1 ? say("savedFiles") : say("savedFiles.2", say("files", Count{saved}));
        return say("savedFiles.3", what, destination);
    }
    // The plural follows the total, not the number saved: 1 of 3 uses the form for 3.
    return say("savedFiles.4", saved, say("files", Count{total}), destination);
}

QString Strings::cardFooterOnSensitiveField(std::optional<std::int64_t> clearingAfter) const
{
    // Without a delay the text is still filled in, with 0, because the clauses can only be
    // separated in the finished text. The one holding that 0 is removed below.
    const QString footer = say("cardFooterOnSensitiveField", clearingAfter.value_or(0));
    if (clearingAfter)
        return footer;
    // Nothing clears: the clause that says when is dropped.
    QStringList clauses = hintClauses(footer);
    // The clause is found by its position, so the catalogue text has to begin with it in every
    // language. The test guards removeFirst, which must not be called on an empty list.
    if (!clauses.isEmpty())
        clauses.removeFirst();
    return clauses.join(partSeparator);
}

QString Strings::attachmentError(const Error& error) const
{
    // The cases with a text of their own return before the log call, so a cancelled or oversized
    // attachment leaves no entry there.
    if (const auto* space = error.as<TransferSpaceError>())
        return say("attachmentError.insufficient", byteCount(space->required), byteCount(space->available));
    if (error.is<ChunkedBlobError>(ChunkedBlobError::Code::tooLarge))
        return say("attachmentTooLarge");
    if (error.is<ChunkedBlobError>(ChunkedBlobError::Code::invalid))
        return say("attachmentError.invalid");
    if (error.is<AttachmentStoreError>(AttachmentStoreError::Code::closed))
        return say("attachmentError.closed");
    if (error.is<AttachmentStoreError>(AttachmentStoreError::Code::sourceGrew))
        return say("attachmentError.sourceGrew");
    if (error.is<BackupError>(BackupError::Code::cancelled))
        return say("attachmentError.cancelled");
    if (error.is<PortableError>(PortableError::Code::invalid))
        return say("attachmentError");
    logFailure("attachment work failed", error);
    // A file or POSIX error gets its translated explanation; for anything else the error's own
    // description is all there is to show.
    return say("attachmentError.2", fileProblem(error).value_or(QString::fromStdString(error.description())));
}

std::optional<QString> Strings::fileProblem(const Error& error) const
{
    const auto key = fileProblemKey(error);
    if (!key)
        return std::nullopt;
    return say(*key);
}

// The keys are string literals, so the returned pointer stays valid for the whole run.
std::optional<const char*> fileProblemKey(const Error& error)
{
    if (isNoSuchFile(error))
        return "fileProblem.missing";
    using Code = FileError::Code;
    const auto* file = error.find<FileError>();
    // The default matches none of the codes compared below, so without a FileError the POSIX code
    // alone decides.
    const Code fileCode = file ? file->code : Code::fileReadUnknown;
    const int posix = posixCode(error);
    // Neither kind of error was found, so this is no file problem, and the caller has to find
    // other words. That differs from "fileProblem.other" at the end, for a file or POSIX error
    // that fits no case.
    if (!file && posix == 0)
        return std::nullopt;
    // Either code is enough, and the first match wins: EACCES together with an out-of-space file
    // code is reported as denied.
    if (posix == EACCES || posix == EPERM || fileCode == Code::fileReadNoPermission
        || fileCode == Code::fileWriteNoPermission)
        return "fileProblem.denied";
    if (posix == EROFS || fileCode == Code::fileWriteVolumeReadOnly)
        return "fileProblem.readOnly";
    // A used-up quota counts as a full disk.
    if (posix == ENOSPC || posix == EDQUOT || fileCode == Code::fileWriteOutOfSpace)
        return "fileProblem.full";
    if (posix == EIO || posix == ENXIO || posix == ENODEV)
        return "fileProblem.disk";
    return "fileProblem.other";
}

QString Strings::folderProblem(const FolderProblem& problem, FolderNext next) const
{
    const QString folder = QString::fromStdString(problem.folder.string());
    QString text;
    switch (problem.kind) {
    case FolderProblem::Kind::cannotWrite:
        text = say("folderCannotWrite", folder);
        break;
    case FolderProblem::Kind::cannotCreate:
        // The only case with a second path, the holder; the others name just the folder.
        text = say("folderCannotCreate", folder, QString::fromStdString(problem.holder.string()));
        break;
    case FolderProblem::Kind::readOnlyDisk:
        text = say("folderReadOnlyDisk", folder);
        break;
    case FolderProblem::Kind::diskFull:
        text = say("folderDiskFull", folder);
        break;
    case FolderProblem::Kind::notAFolder:
        text = say("folderNotAFolder", folder);
        break;
    case FolderProblem::Kind::link:
        text = say("folderIsLink", folder);
        break;
    case FolderProblem::Kind::otherOwner:
        text = say("folderOtherOwner", folder);
        break;
    case FolderProblem::Kind::openToOthers:
        text = say("folderOpenToOthers", folder);
        break;
    case FolderProblem::Kind::unknown:
        text = say("folderUnknown", folder);
        break;
    }
    // The problem and the next step are both finished texts here, and "folderAndNext" decides how
    // they are joined.
    return say("folderAndNext", text, say(next == FolderNext::startAgain ? "folderStartAgain" : "folderTryAgain"));
}

} // namespace pelk
