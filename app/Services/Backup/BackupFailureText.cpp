#include "app/Services/Backup/BackupFailureText.h"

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
    static constexpr std::string_view writes[] = {"mkdir",     "write",     "rename",         "link",  "chmod",
                                                  "fchmod",    "unlink",    "unlinkat",       "rmdir", "fsync",
                                                  "fdatasync", "ftruncate", "copy_file_range"};
    using Code = FileError::Code;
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

} // namespace

QString backupFailureText(const Strings& strings, const Error& error)
{
    // Whatever the copy or the write was, the disk it went to is what the
    // user can act on.
    if (const int posix = posixCode(error); posix == ENOSPC || posix == EDQUOT)
        return strings.say("fileProblem.full");
    if (const auto* backup = error.as<BackupError>()) {
        switch (backup->code) {
        case BackupError::Code::blobUnavailable:
            return strings.say("backupError.blobUnavailable");
        case BackupError::Code::olderGeneration:
            return strings.say("backupError.olderGeneration");
        case BackupError::Code::damagedIndex:
            return strings.say("backupError.damagedIndex");
        case BackupError::Code::inconsistentSnapshot:
            return strings.say("backupError.inconsistentSnapshot");
        case BackupError::Code::notABackupFolder:
            return strings.say("backupError.notABackupFolder");
        case BackupError::Code::cancelled:
            return strings.say("backupError.cancelled");
        case BackupError::Code::attachmentsKeptChanging:
            return strings.say("backupError.attachmentsKeptChanging");
        }
    }
    // A read-only disk and a failing one have words of their own.
    if (const int posix = posixCode(error);
        isWrite(error) && posix != EROFS && posix != EIO && posix != ENXIO && posix != ENODEV)
        return strings.say("backupError.cannotWrite");
    if (const auto problem = strings.fileProblem(error))
        return *problem;
    return QString::fromStdString(error.description());
}

} // namespace pelk
