/*
 * Works out which writer folders a chosen path means from the subfolders it finds, then reads each
 * snapshot's manifest and collects a listing sorted by time. The lookup from a snapshot back to
 * its writer folder runs the same listing, so it accepts only files that a listing would offer. A
 * file or folder that fails on the way is dropped, and only an empty outcome becomes an error.
 */
#include "core/Backup/BackupFolderReader.h"

#include "core/Model/BackupError.h"
#include "core/Platform/FileTree.h"

#include <algorithm>
#include <system_error>

namespace pelk::BackupFolderReader {

namespace {

// A file or a folder of that name counts.
bool contains(const std::filesystem::path& folder, const char* name)
{
    std::error_code error;
    // The overload with an error code returns false on failure instead of throwing.
    return std::filesystem::exists(folder / name, error);
}

std::vector<std::filesystem::path> writerFolders(const std::filesystem::path& folder)
{
    // The name alone is not enough: without a "blobs" beside it, the path goes on to the tests
    // below.
    if (folder.filename() == "snapshots" && contains(folder.parent_path(), "blobs"))
        return {folder.parent_path()};
    if (contains(folder, "snapshots"))
        return {folder};
    // Choosing "/disk" searches "/disk/pelk Backups"; choosing that folder itself adds nothing.
    const std::filesystem::path root =
        folder.filename() == BackupFolder::rootName ? folder : folder / BackupFolder::rootName;
    Result<std::vector<std::string>> names = FileTree::listNames(root);
    std::vector<std::filesystem::path> writers;
    if (!names)
        return writers;
    for (const std::string& name : *names) {
        // Stray entries of the root have no "snapshots" inside and drop out here.
        if (contains(root / name, "snapshots"))
            writers.push_back(root / name);
    }
    return writers;
}

} // namespace

Result<std::vector<BackupSnapshotListing>> snapshots(const std::filesystem::path& folder)
{
    // "pelk Backups/" names the same folder as "pelk Backups".
    const std::filesystem::path chosen = FileTree::standardized(folder);
    std::vector<BackupSnapshotListing> found;
    for (const std::filesystem::path& writer : writerFolders(chosen)) {
        const std::string writerName = writer.filename().string();
        for (const std::filesystem::path& url : BackupFolder::atWriterDirectory(writer).snapshotFiles()) {
            // Only regular files are opened, without blocking, so a FIFO
            // named like a snapshot cannot stall the listing.
            Result<VaultArchive::Manifest> manifest = VaultArchive::inspect(url);
            if (!manifest)
                continue;
            std::optional<VaultArchive::SnapshotIdentity> identity = manifest->snapshot();
            // The identity is dereferenced below, so a manifest without one must stop here.
            if (!manifest->isSnapshot() || !identity)
                continue;
            std::optional<VaultArchive::SnapshotReason> reason;
            // A snapshot without a reason is still listed, with `reason` left empty.
            if (identity->reason)
                reason = VaultArchive::snapshotReason(*identity->reason);
            found.push_back({url, manifest->created(), manifest->keyGeneration.value_or(0), identity->revision,
                             writerName, reason});
        }
    }
    // The error carries the path as the caller gave it, not the standardized one.
    if (found.empty())
        return BackupError::notABackupFolder(folder);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.created > b.created; });
    return found;
}

std::optional<BackupFolder> folder(const std::filesystem::path& snapshot)
{
    const std::filesystem::path file = FileTree::standardized(snapshot);
    // Two levels up: "W/snapshots/a.pelksnap" gives "W".
    const std::filesystem::path writer = file.parent_path().parent_path();
    Result<std::vector<BackupSnapshotListing>> listed = snapshots(writer);
    if (!listed)
        return std::nullopt;
    for (const BackupSnapshotListing& listing : *listed) {
        // Both sides are standardized, so different spellings of one path still match.
        if (FileTree::standardized(listing.url) == file)
            return BackupFolder::atWriterDirectory(writer);
    }
    return std::nullopt;
}

} // namespace pelk::BackupFolderReader
