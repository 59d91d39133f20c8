/*
 * Turns a refusal into one line of text, adding the format or the reason only for the codes that
 * carry one.
 */
#include "core/Sync/SyncFileError.h"

namespace pelk {

std::string SyncFileError::description() const
{
    switch (code) {
    case Code::newerFormat:
        return "written by a newer pelk (sync format " + std::to_string(format) + ")";
    case Code::undecodable:
        return "sync file opened but was not understood (sync format " + std::to_string(format) + ")";
    case Code::misplaced:
        return "sync file is not where it belongs: " + reason;
    case Code::notSyncFile:
        return "not a pelk sync file";
    case Code::malformedHeader:
        return "sync file header is malformed";
    case Code::unreadable:
        return "sync file could not be decrypted";
    }
    // Each code returns above; this covers a value outside the enum.
    return "sync file error";
}

} // namespace pelk
