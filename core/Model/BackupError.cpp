/*
 * Builds backup errors and words them in English. Each factory here sets a code and then the
 * fields that `description` reads for that code; the other fields keep their defaults, so a code's
 * factory and its case must change together.
 */
#include "core/Model/BackupError.h"

namespace pelk {

BackupError BackupError::blobUnavailable(Uuid id)
{
    BackupError e(Code::blobUnavailable);
    e.attachmentId = id;
    return e;
}

// Both arguments are 64-bit integers, so a swapped call still compiles. With 2 and 5 the text says
// that backup password generation 2 is older than this folder's 5.
BackupError BackupError::olderGeneration(std::int64_t generation, std::int64_t current)
{
    BackupError e(Code::olderGeneration);
    e.generation = generation;
    e.current = current;
    return e;
}

BackupError BackupError::damagedIndex(std::filesystem::path url)
{
    BackupError e(Code::damagedIndex);
    e.url = std::move(url);
    return e;
}

BackupError BackupError::inconsistentSnapshot(std::string detail)
{
    BackupError e(Code::inconsistentSnapshot);
    e.detail = std::move(detail);
    return e;
}

BackupError BackupError::notABackupFolder(std::filesystem::path url)
{
    BackupError e(Code::notABackupFolder);
    e.url = std::move(url);
    return e;
}

std::string BackupError::description() const
{
    switch (code) {
    case Code::blobUnavailable:
        return "attachment " + attachmentId.upper() + " could not be copied to the backup intact";
    case Code::olderGeneration:
        return "backup password generation " + std::to_string(generation) + " is older than this folder's "
               + std::to_string(current);
    case Code::damagedIndex:
        return "the backup index at " + url.string() + " cannot be read";
    case Code::inconsistentSnapshot:
        return "this snapshot does not agree with itself (" + detail + "); choose another one";
    case Code::notABackupFolder:
        return "there are no pelk snapshots in " + url.string();
    case Code::cancelled:
        return "the backup was cancelled";
    case Code::attachmentsKeptChanging:
        return "attachments kept changing while the backup was being made";
    }
    // Reached just when `code` holds a value outside the enumeration; without a `default`,
    // compilers can warn of an enumerator that has no case.
    return "backup error";
}

} // namespace pelk
