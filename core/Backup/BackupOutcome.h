#pragma once

#include "core/Archive/VaultArchive.h"
#include "core/Backup/SnapshotRefs.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <filesystem>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// What one clean-up of a backup folder did. Nothing is deleted unless every
// snapshot could be read: `unreadable` then says which could not.
struct CleanupReport {
    std::map<std::string, std::string> unreadable; // file name to failure text
    std::vector<std::string> deletedSnapshots;     // ascending
    std::vector<Uuid> deletedBlobs;                // ascending by upper-case text
    bool skipped() const { return !unreadable.empty(); }
};

// One snapshot read completely: its manifest as the archive reader returned
// it and its references.
struct ScannedSnapshot {
    std::filesystem::path url;
    VaultArchive::Manifest manifest;
    SnapshotRefs refs;
};

// What a successful backup made and found.
struct BackupOutcome {
    std::filesystem::path snapshot;
    VaultArchive::SnapshotIdentity identity;
    std::vector<Uuid> copied;   // newly copied into "blobs"
    std::vector<Uuid> repaired; // in "blobs" but altered, copied again
    std::vector<Uuid> reread;   // in "blobs", read back in full, sound
    std::vector<Uuid> missing;  // no usable blob anywhere
    std::vector<Uuid> damaged;  // the drawer's blob failed its proof
    std::optional<CleanupReport> cleanup;
    std::optional<Error> cleanupError;

    bool isDegraded() const { return !missing.empty() || !damaged.empty(); }
};

// What one verification run read, repaired and could not repair.
struct VerificationReport {
    std::vector<Uuid> hashed; // in the order read
    std::vector<Uuid> repaired;
    std::vector<Uuid> unrepairable;
    std::vector<std::string> snapshotsRead;
    std::vector<std::string> unreadable;
    std::int64_t remainingBytes = 0; // 0 when the cycle was completed
    bool completedRound = false;
};

} // namespace pelk
