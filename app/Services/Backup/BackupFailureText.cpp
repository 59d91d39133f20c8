#include "app/Services/Backup/BackupFailureText.h"

#include "app/Design/Strings.h"

#include "core/Model/BackupError.h"
#include "core/Platform/SystemError.h"

#include <cerrno>

namespace pelk {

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
    if (const auto problem = strings.fileProblem(error))
        return *problem;
    return QString::fromStdString(error.description());
}

} // namespace pelk
