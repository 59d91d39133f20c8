#pragma once

#include "core/Backup/BackupFolder.h"
#include "core/Platform/Uuid.h"

#include "tests/core/Archive/ArchiveTestSupport.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pelk::test {

inline const Uuid writerA = *Uuid::parse("AAAAAAAA-0000-4000-8000-000000000001");
inline const Uuid writerB = *Uuid::parse("BBBBBBBB-0000-4000-8000-000000000002");

// A snapshot file as far as listing and inspecting read it: header and
// manifest, by the given writer's folder, time and password generation.
inline std::filesystem::path writeSnapshot(const BackupFolder& folder, std::int64_t createdAt, std::int64_t generation,
                                           std::optional<std::string> reason = std::nullopt)
{
    VaultArchive::Manifest m = archive::snapshotManifest();
    m.createdAt = createdAt;
    m.keyGeneration = generation;
    m.snapshotID = Uuid::random();
    m.reason = std::move(reason);
    const std::filesystem::path url = folder.snapshots() / BackupFolder::snapshotName(m.created(), *m.snapshotID);
    archive::writeBytes(url, archive::header(VaultArchive::snapshotFormat, asBytes(m.encoded())));
    return url;
}

} // namespace pelk::test
