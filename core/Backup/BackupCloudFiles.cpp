/*
 * Puts failure codes into words and answers the placeholder calls with constants, so a caller's
 * check finds nothing to fetch and its download request succeeds.
 */
#include "core/Backup/BackupCloudFiles.h"

namespace pelk::BackupCloudFiles {

std::string Failure::description() const
{
    switch (code) {
    case Code::disconnected:
        return "backup destination is disconnected";
    case Code::download:
        return "cloud file could not be downloaded";
    }
    return {};
}

bool isDataless(const std::filesystem::path&) { return false; }

Status download(const std::filesystem::path&) { return success(); }

} // namespace pelk::BackupCloudFiles
