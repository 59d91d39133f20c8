/*
 * Turns an error into a stored kind plus its English description, and a kind back into words in
 * the current language. Classification runs from the most specific cause to the least: full disk,
 * backup error, failed write, other file problem, then "other". The table `kindTexts` links both
 * directions, so a kind chosen here finds its catalogue key again when shown, perhaps after a
 * restart.
 */
#include "app/Services/Backup/BackupFailureText.h"

#include "app/Design/FileProblemKey.h"
#include "app/Design/Strings.h"

#include "core/Model/BackupError.h"
#include "core/Platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace pelk {

namespace {

// Whether the failure was a write, which a backup makes almost all into its
// folder: "couldn't read the file" would send the user the wrong way.
bool isWrite(const Error& error)
{
    // Compared exactly with the operation name a PosixError carries. A call under a name not
    // listed here is judged by its file problem instead.
    static constexpr std::string_view writes[] = {"mkdir",     "write",     "rename",         "link",  "chmod",
                                                  "fchmod",    "unlink",    "unlinkat",       "rmdir", "fsync",
                                                  "fdatasync", "ftruncate", "copy_file_range"};
    using Code = FileError::Code;
    // Looks at the whole cause chain, since the write may lie under a wrapping error: a failure
    // whose cause is a PosixError from "rename" counts as a write.
    for (const Error* e = &error; e; e = e->cause()) {
        if (const auto* posix = e->as<PosixError>();
            posix && std::find(std::begin(writes), std::end(writes), posix->operation) != std::end(writes))
            return true;
        if (const auto* file = e->as<FileError>();
            file
            && (file->code == Code::fileWriteUnknown || file->code == Code::fileWriteNoPermission
                || file->code == Code::fileWriteInvalidFileName || file->code == Code::fileWriteFileExists))
            return true;
    }
    return false;
}

// Each kind and its words. The kinds are stored: never rename one.
struct KindText {
    std::string_view kind;
    const char* key;
};
constexpr KindText kindTexts[] = {
    {"diskFull", "fileProblem.full"},
    {"blobUnavailable", "backupError.blobUnavailable"},
    {"olderGeneration", "backupError.olderGeneration"},
    {"damagedIndex", "backupError.damagedIndex"},
    {"inconsistentSnapshot", "backupError.inconsistentSnapshot"},
    {"notABackupFolder", "backupError.notABackupFolder"},
    {"cancelled", "backupError.cancelled"},
    {"attachmentsKeptChanging", "backupError.attachmentsKeptChanging"},
    {"cannotWrite", "backupError.cannotWrite"},
    {"fileMissing", "fileProblem.missing"},
    {"fileDenied", "fileProblem.denied"},
    {"fileReadOnly", "fileProblem.readOnly"},
    {"fileDisk", "fileProblem.disk"},
    {"fileOther", "fileProblem.other"},
};

// Reads the table backwards, from catalogue key to kind. A key with no row, the empty one
// included, gives "other".
std::string kindOfKey(std::string_view key)
{
    for (const KindText& entry : kindTexts)
        if (key == entry.key)
            return std::string(entry.kind);
    return "other";
}

const char* backupErrorKey(BackupError::Code code)
{
    switch (code) {
    case BackupError::Code::blobUnavailable:
        return "backupError.blobUnavailable";
    case BackupError::Code::olderGeneration:
        return "backupError.olderGeneration";
    case BackupError::Code::damagedIndex:
        return "backupError.damagedIndex";
    case BackupError::Code::inconsistentSnapshot:
        return "backupError.inconsistentSnapshot";
    case BackupError::Code::notABackupFolder:
        return "backupError.notABackupFolder";
    case BackupError::Code::cancelled:
        return "backupError.cancelled";
    case BackupError::Code::attachmentsKeptChanging:
        return "backupError.attachmentsKeptChanging";
    }
    return "";
}

} // namespace

BackupFailureKind backupFailureKind(const Error& error)
{
    const std::string detail = error.description();
    // Whatever the copy or the write was, the disk it went to is what the
    // user can act on.
    if (const int posix = posixCode(error); posix == ENOSPC || posix == EDQUOT)
        return {"diskFull", detail};
    // Goes through the catalogue key, so a new error code needs a case in `backupErrorKey` and a
    // row in `kindTexts`; lacking either, it is stored as "other".
    if (const auto* backup = error.as<BackupError>())
        return {kindOfKey(backupErrorKey(backup->code)), detail};
    // A read-only disk and a failing one have words of their own.
    if (const int posix = posixCode(error);
        isWrite(error) && posix != EROFS && posix != EIO && posix != ENXIO && posix != ENODEV)
        return {"cannotWrite", detail};
    if (const auto key = fileProblemKey(error))
        return {kindOfKey(*key), detail};
    return {"other", detail};
}

QString backupFailureText(const Strings& strings, const BackupFailureKind& failure)
{
    // "other" has no row, so it leaves the loop unmatched and is shown by its detail, as an
    // unknown kind is.
    for (const KindText& entry : kindTexts)
        if (failure.kind == entry.kind)
            return strings.say(entry.key);
    return QString::fromStdString(failure.detail);
}

QString backupFailureText(const Strings& strings, const Error& error)
{
    return backupFailureText(strings, backupFailureKind(error));
}

} // namespace pelk
