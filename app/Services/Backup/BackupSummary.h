#pragma once

#include "app/Services/Backup/BackupFailureText.h"
#include "app/Services/Backup/BackupScheduler.h"
#include "app/Services/Backup/OffsiteBackup.h"
#include "core/Platform/Time.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pelk {

// One destination as automatic backup shows it: read by backup attention
// and the settings window.
struct BackupSummary {
    std::optional<BackupScheduler::Status> status;
    // The last backup's failure, worded when shown.
    std::optional<BackupFailureKind> backupFailure;
    bool needsPassword = false;
    std::optional<Date> lastBackupAt;
    std::optional<std::int64_t> totalSize;
    int missing = 0;
    int damaged = 0;
    int unrepairable = 0;
    int unreadableSnapshots = 0;
    std::optional<Date> lastFullVerification;
    std::optional<std::int64_t> unverifiedBytes;
    bool changingPassword = false;
    // The path of the destination's verification ledger.
    std::string id = "default";
    // The offsite folder's display name; none for this computer's backups.
    std::optional<std::string> name;
    std::optional<std::filesystem::path> folder;
    OffsiteBackup::Connection connection = OffsiteBackup::Connection::connected;
    std::optional<Date> addedAt;
    int cloudOnlyFiles = 0;
    int cloudDownloadFailures = 0;
    std::int64_t copiedBytes = 0;
    bool firstBackup = false;

    friend bool operator==(const BackupSummary&, const BackupSummary&) = default;
};

} // namespace pelk
