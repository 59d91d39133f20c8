#include "app/Services/Backup/BackupFailureText.h"

#include "app/Design/Strings.h"

#include "core/Model/BackupError.h"
#include "core/Platform/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace pelk::backupFailureTextTest {
namespace {

const Uuid attachment = Uuid::random();

// A backup folder on a full disk (or over its quota) says so in the
// language in force, never in the error's English nor with an attachment's
// internal identifier; every backup folder failure has words of its own,
// and one that could not be written is never said to be unreadable.
TEST(BackupFailureTextTest, AFullDiskIsNamedAndNoFailureShowsAnIdentifier)
{
    const struct {
        const char* name;
        Error error;
        const char* key;
    } cases[] = {
        {"full", Error(BackupError::blobUnavailable(attachment), posixError(ENOSPC, "write", "/backups/a.partial")),
         "fileProblem.full"},
        {"quota", Error(BackupError::blobUnavailable(attachment), posixError(EDQUOT, "write")), "fileProblem.full"},
        {"snapshot on a full disk", posixError(ENOSPC, "fsync"), "fileProblem.full"},
        {"damaged attachment", BackupError::blobUnavailable(attachment), "backupError.blobUnavailable"},
        {"older generation", BackupError::olderGeneration(2, 3), "backupError.olderGeneration"},
        {"damaged index", BackupError::damagedIndex("/backups/backup.json"), "backupError.damagedIndex"},
        {"inconsistent", BackupError::inconsistentSnapshot("blob list"), "backupError.inconsistentSnapshot"},
        {"not a folder", BackupError::notABackupFolder("/tmp"), "backupError.notABackupFolder"},
        {"cancelled", BackupError::cancelled(), "backupError.cancelled"},
        {"changing", BackupError::attachmentsKeptChanging(), "backupError.attachmentsKeptChanging"},
        {"gone", posixError(ENOENT, "open", "/backups/x.pelksnap"), "fileProblem.missing"},
        {"a file holds the folder's name", posixError(ENOTDIR, "mkdir", "/backups/pelk Backups"),
         "backupError.cannotWrite"},
        {"not allowed to write", posixError(EACCES, "rename", "/backups/x.partial"), "backupError.cannotWrite"},
        {"copy not made", FileError(FileError::Code::fileWriteUnknown, "/backups/blobs/x"), "backupError.cannotWrite"},
        {"read-only disk", posixError(EROFS, "mkdir", "/backups/pelk Backups"), "fileProblem.readOnly"},
        {"the drawer's file unreadable", posixError(EIO, "read", "/drawer/blobs/x"), "fileProblem.disk"},
    };
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::traditionalChinese, AppLanguage::japanese}) {
        const Strings strings(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(rawValue(language).toStdString() + " " + c.name);
            const QString text = backupFailureText(strings, c.error);
            EXPECT_EQ(text, strings.say(c.key));
            // Kept as a kind, it reads the same when shown later.
            EXPECT_EQ(backupFailureText(strings, backupFailureKind(c.error)), text);
            EXPECT_FALSE(text.contains(QString::fromStdString(attachment.upper()), Qt::CaseInsensitive));
            EXPECT_NE(text.toStdString(), c.error.description());
        }
    }
}

// What is kept of a failure names no sentence: the kind is the same in
// every language, and a failure with no words of its own, or a kind a
// later version wrote, is shown in its description.
TEST(BackupFailureTextTest, AKeptFailureIsAKindWordedWhenShown)
{
    const Error full = posixError(ENOSPC, "write", "/backups/a.partial");
    EXPECT_EQ(backupFailureKind(full).kind, "diskFull");
    EXPECT_EQ(backupFailureKind(full).detail, full.description());
    EXPECT_EQ(backupFailureKind(posixError(EROFS, "mkdir", "/b")).kind, "fileReadOnly");
    EXPECT_EQ(backupFailureKind(BackupError::cancelled()).kind, "cancelled");

    struct Unworded final : ErrorInfo {
        std::string description() const override { return "the moon was in the way"; }
    };
    const Strings strings(AppLanguage::japanese);
    const BackupFailureKind other = backupFailureKind(Error(Unworded{}));
    EXPECT_EQ(other.kind, "other");
    EXPECT_EQ(backupFailureText(strings, other), QStringLiteral("the moon was in the way"));
    EXPECT_EQ(backupFailureText(strings, BackupFailureKind{"fromLater", "later words"}), QStringLiteral("later words"));
}

} // namespace
} // namespace pelk::backupFailureTextTest
