#pragma once

#include "core/Archive/VaultArchive.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// One computer's writer folder inside a backup destination:
// <destination>/"pelk Backups"/<writer id>/{backup.json, snapshots/, blobs/}.
// A value: making one touches no disk, and no call keeps state.
class BackupFolder {
public:
    static constexpr std::string_view rootName = "pelk Backups";
    static constexpr std::string_view indexName = "backup.json";
    static constexpr std::string_view partialSuffix = ".partial";
    // The archive writer's hidden folder of files waiting to be renamed into
    // place; a crashed writer leaves it behind.
    static constexpr std::string_view replacementPrefix = VaultArchive::replacementPrefix;

    BackupFolder(const std::filesystem::path& destination, const Uuid& writerID);
    // A writer folder found on disk (the snapshot listing makes these).
    static BackupFolder atWriterDirectory(std::filesystem::path writerDirectory);

    const std::filesystem::path& directory() const { return m_directory; }
    std::filesystem::path index() const { return m_directory / indexName; }
    std::filesystem::path snapshots() const { return m_directory / "snapshots"; }
    std::filesystem::path blobs() const { return m_directory / "blobs"; }

    // Makes the writer folder, "snapshots" and "blobs" (mode 0700, parents
    // included); the first failure is returned, folders made before it stay.
    [[nodiscard]] Status prepare() const;
    // Removes what interrupted writes left in "snapshots" and "blobs": hidden
    // ".<name>.partial" files and the archive writer's replacement folders.
    // Never follows a link out of the folder; never fails.
    void removePartials() const;

    std::filesystem::path blobURL(const Uuid& id) const { return blobs() / id.upper(); }
    static std::filesystem::path partialURL(const std::filesystem::path& final);

    // Bytes of every regular file under the writer folder, links not
    // followed; 0 when nothing can be read.
    std::int64_t totalSize() const;
    // Blob files by attachment id (names of either case); empty when
    // "blobs" cannot be listed.
    std::map<Uuid, std::filesystem::path> blobFiles() const;
    // The same, but a folder that cannot be listed is its listing error.
    [[nodiscard]] Result<std::map<Uuid, std::filesystem::path>> checkedBlobFiles() const;
    // Snapshot files in ascending name order (so ascending creation time);
    // empty when "snapshots" cannot be listed.
    std::vector<std::filesystem::path> snapshotFiles() const;
    // The same, but a folder that cannot be listed is its listing error, for
    // callers that must not take an unreadable folder for an empty one.
    [[nodiscard]] Result<std::vector<std::filesystem::path>> checkedSnapshotFiles() const;

    // "yyyyMMdd'T'HHmmss'Z'-<ID>.pelksnap", the time in UTC whatever the
    // process's time zone, fractions of a second dropped.
    static std::string snapshotName(Date created, const Uuid& id);

    friend bool operator==(const BackupFolder&, const BackupFolder&) = default;

private:
    explicit BackupFolder(std::filesystem::path directory) : m_directory(std::move(directory)) { }
    std::filesystem::path m_directory;
};

} // namespace pelk
