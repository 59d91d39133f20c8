#pragma once

#include "core/Archive/VaultArchive.h"
#include "core/Backup/BackupFolder.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// One snapshot offered for restore, from its plaintext manifest alone.
struct BackupSnapshotListing {
    std::filesystem::path url;
    Date created;
    std::int64_t generation = 0;
    std::int64_t revision = 0;
    std::string writer; // the writer folder's name
    std::optional<VaultArchive::SnapshotReason> reason;
};

// Finds the snapshots of a folder the user points at, without any key.
namespace BackupFolderReader {

// Accepts the chosen backup folder, its "pelk Backups", one writer folder,
// or a writer's "snapshots". Newest first; equal times keep the order found
// (writer folders as listed, files by name). Unreadable, damaged, hidden and
// non-snapshot archives are skipped; none at all is
// BackupError::notABackupFolder naming `folder`.
[[nodiscard]] Result<std::vector<BackupSnapshotListing>> snapshots(const std::filesystem::path& folder);

// The writer folder that holds the snapshot file `snapshot`, or none.
std::optional<BackupFolder> folder(const std::filesystem::path& snapshot);

} // namespace BackupFolderReader

} // namespace pelk
