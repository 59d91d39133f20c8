#pragma once

#include "core/Archive/VaultArchive.h"
#include "core/Backup/BackupDestination.h"
#include "core/Platform/Error.h"
#include "core/Restore/StagedRestore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace pelk {

class Vault;

// Turns one snapshot of a backup folder into a staged drawer beside the
// current one, with every blob copied back and proved, ready for the drawer's
// commit. Never touches the current drawer. When the folder has a registered
// destination (in `destinations`, which may be null), staging waits its turn
// on that folder's queue.
namespace SnapshotStaging {

using IsCancelled = std::function<bool()>;
// Bytes done and bytes in all, once before each blob.
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
// Unseals the snapshot into the directory.
using Unpack = std::function<Result<VaultArchive::Restored>(const std::filesystem::path& snapshot,
                                                            const std::filesystem::path& directory)>;

[[nodiscard]] Result<std::shared_ptr<StagedRestore>>
prepareRestoreFromSnapshot(const Vault& vault, const BackupDestination::Registry* destinations,
                           const std::filesystem::path& snapshot, std::string_view password,
                           const IsCancelled& isCancelled = {}, const Progress& progress = {});
[[nodiscard]] Result<std::shared_ptr<StagedRestore>>
prepareRestoreFromSnapshot(const Vault& vault, const BackupDestination::Registry* destinations,
                           const std::filesystem::path& snapshot, const VaultArchive::BackupKey& backupKey,
                           const IsCancelled& isCancelled = {}, const Progress& progress = {});

// The step both share, for tests that bring their own unsealing.
[[nodiscard]] Result<std::shared_ptr<StagedRestore>>
prepareRestoreFromSnapshot(const Vault& vault, const BackupDestination::Registry* destinations,
                           const std::filesystem::path& snapshot, const IsCancelled& isCancelled,
                           const Progress& progress, const Unpack& unpack);

} // namespace SnapshotStaging

} // namespace pelk
