/*
 * Builds the paths of one writer folder and creates, sweeps, measures and lists what lies there.
 * The only state is the directory path, so every listing reads the disk afresh. Two pairs must
 * change together: `partialURL` makes the hidden names that `removePartials` recognises, and
 * `snapshotName` makes the names that `checkedSnapshotFiles` filters and sorts. The plain listings
 * wrap the checked ones and turn a failure into an empty result.
 */
#include "core/Backup/BackupFolder.h"

#include "core/Archive/VaultArchive.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/TransferSpace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace pelk {

namespace {

// `substr` clamps its count, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix)
{
    // The length test comes first: for a shorter text the unsigned subtraction would wrap and
    // `substr` would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isLeftover(std::string_view name)
{
    // A partial needs both marks: ".A1.partial" is swept, while a visible "A1.partial" stays.
    return (startsWith(name, ".") && endsWith(name, BackupFolder::partialSuffix))
           || startsWith(name, BackupFolder::replacementPrefix);
}

// Removes the entry `name` of the folder open at `directoryFd`, working from
// the descriptor so that a link is removed as a link and never entered.
void removeEntryAt(int directoryFd, const std::string& name, const std::filesystem::path& shown)
{
    struct stat status { };
    // An entry that has vanished since the listing, or whose status cannot be read, is passed
    // over.
    if (::fstatat(directoryFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    // With AT_SYMLINK_NOFOLLOW a link to a folder is not S_ISDIR, so it takes this branch and its
    // target stays.
    if (!S_ISDIR(status.st_mode)) {
        ::unlinkat(directoryFd, name.c_str(), 0);
        return;
    }
    Result<FileIO::Descriptor> inner = FileTree::openDirectoryAt(directoryFd, name, shown / name);
    // AT_REMOVEDIR removes only an empty folder, so the contents go first; if that fails, the
    // folder stays for a later sweep.
    if (!inner || !FileTree::removeContents(inner->get(), shown / name))
        return;
    ::unlinkat(directoryFd, name.c_str(), AT_REMOVEDIR);
}

} // namespace

BackupFolder::BackupFolder(const std::filesystem::path& destination, const Uuid& writerID)
    : m_directory(destination / rootName / writerID.upper())
{
}

BackupFolder BackupFolder::atWriterDirectory(std::filesystem::path writerDirectory)
{
    return BackupFolder(std::move(writerDirectory));
}

Status BackupFolder::prepare() const
{
    for (const std::filesystem::path& folder : {m_directory, snapshots(), blobs()})
        PELK_TRY(VaultArchive::createDirectories(folder));
    return success();
}

void BackupFolder::removePartials() const
{
    for (const std::filesystem::path& folder : {snapshots(), blobs()}) {
        // Opened without following a link, so a planted link never leads the
        // sweep into another folder.
        Result<FileIO::Descriptor> fd = FileTree::openDirectory(folder);
        // One folder that cannot be opened does not keep the other from being swept.
        if (!fd)
            continue;
        Result<std::vector<std::string>> names = FileTree::listNames(fd->get(), folder);
        if (!names)
            continue;
        for (const std::string& name : *names) {
            if (isLeftover(name))
                removeEntryAt(fd->get(), name, folder);
        }
    }
}

std::filesystem::path BackupFolder::partialURL(const std::filesystem::path& final)
{
    // For "blobs/A1" this gives "blobs/.A1.partial". Staying in the same folder lets a finished
    // file be renamed into place within one file system.
    return final.parent_path() / ("." + final.filename().string() + std::string(partialSuffix));
}

std::int64_t BackupFolder::totalSize() const { return TransferSpace::allocatedCopyBytes(m_directory); }

std::map<Uuid, std::filesystem::path> BackupFolder::blobFiles() const
{
    Result<std::map<Uuid, std::filesystem::path>> files = checkedBlobFiles();
    return files ? std::move(files).value() : std::map<Uuid, std::filesystem::path>{};
}

Result<std::map<Uuid, std::filesystem::path>> BackupFolder::checkedBlobFiles() const
{
    std::map<Uuid, std::filesystem::path> files;
    const std::filesystem::path folder = blobs();
    PELK_TRY_ASSIGN(const std::vector<std::string> names, FileTree::listNames(folder));
    for (const std::string& name : names) {
        // Names that do not parse as a UUID are passed over. If two names parse to the same id,
        // the one listed later wins.
        if (std::optional<Uuid> id = Uuid::parse(name))
            files[*id] = folder / name;
    }
    return files;
}

std::vector<std::filesystem::path> BackupFolder::snapshotFiles() const
{
    Result<std::vector<std::filesystem::path>> files = checkedSnapshotFiles();
    return files ? std::move(files).value() : std::vector<std::filesystem::path>{};
}

Result<std::vector<std::filesystem::path>> BackupFolder::checkedSnapshotFiles() const
{
    const std::filesystem::path folder = snapshots();
    PELK_TRY_ASSIGN(std::vector<std::string> names, FileTree::listNames(folder));
    const std::string extension = "." + std::string(VaultArchive::snapshotExtension);
    std::vector<std::string> kept;
    for (std::string& name : names) {
        if (!startsWith(name, ".") && endsWith(name, extension))
            kept.push_back(std::move(name));
    }
    // Byte order: the fixed-width time stamp first makes it creation order.
    std::stable_sort(kept.begin(), kept.end());
    std::vector<std::filesystem::path> files;
    files.reserve(kept.size());
    for (const std::string& name : kept)
        files.push_back(folder / name);
    return files;
}

std::string BackupFolder::snapshotName(Date created, const Uuid& id)
{
    // `floor` goes down before 1970 too, where a bare cast would go towards zero: -0.5 becomes -1,
    // the last second of 1969.
    const auto seconds = static_cast<std::time_t>(std::floor(created.secondsSince1970));
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    // Six ints of at most 11 characters, "T", "Z" and the terminator need 69 bytes, so no field
    // value is cut off.
    char stamp[96];
    // `tm_year` counts from 1900 and `tm_mon` from 0: 124 and 2 print as "202403". The zero
    // padding is what lets byte order stand for time order.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return std::string(stamp) + "-" + id.upper() + "." + std::string(VaultArchive::snapshotExtension);
}

} // namespace pelk
