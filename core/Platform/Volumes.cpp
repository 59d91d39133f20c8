/*
 * Works out from the mount table which file system holds a path, and whether a remembered folder
 * is still where it was. Table text is split into lines, fields and MountEntry values; Volumes
 * searches these, while SystemVolumes supplies the table, mount ids and UUIDs from the system.
 * Volumes::record takes down a folder's real path, mount point and identity, and Volumes::standing
 * later checks that record against a new reading. No table is kept between calls, so each answer
 * reflects the mounts at the time of asking.
 */
#include "core/Platform/Volumes.h"

#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <system_error>

namespace pelk {

namespace {

// mountinfo writes space, tab, newline and backslash as three octal digits.
std::string unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash; a shorter or non-octal sequence is copied as
        // it stands. The first digit stops at 3 because \377 is 255, the largest value of a byte.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits[0] >= '0' && digits[0] <= '3' && digits[1] >= '0' && digits[1] <= '7' && digits[2] >= '0'
                && digits[2] <= '7') {
                // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
                out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// Splits at runs of spaces, so no field is empty. The views point into the line's text and must
// not outlive it.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole text must be one number in range: "12x" and an empty text both fail. After a failure
// `out` may already have been written, so callers drop it.
template <class T> bool number(std::string_view text, T& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<MountEntry> parseLine(std::string_view line)
{
    const std::vector<std::string_view> f = fields(line);
    // id parent major:minor root point options [optional...] - type source super
    if (f.size() < 10)
        return std::nullopt;
    MountEntry entry;
    if (!number(f[0], entry.id) || !number(f[1], entry.parentId))
        return std::nullopt;
    // "8:17" gives major 8 and minor 17.
    const std::size_t colon = f[2].find(':');
    if (colon == std::string_view::npos || !number(f[2].substr(0, colon), entry.major)
        || !number(f[2].substr(colon + 1), entry.minor))
        return std::nullopt;
    // Unescaping waits until the line is split: a mount point holding an escaped space would
    // otherwise break into two fields and shift the ones after it.
    entry.root = unescape(f[3]);
    entry.mountPoint = unescape(f[4]);
    // The number of optional fields varies, so the lone "-" is searched for from the seventh field
    // on. With none, it is f[6], and type and source are f[7] and f[8].
    std::size_t separator = 6;
    while (separator < f.size() && f[separator] != "-")
        ++separator;
    // Also catches a line without a dash, where the search ends at f.size().
    if (separator + 2 >= f.size())
        return std::nullopt;
    entry.fsType = unescape(f[separator + 1]);
    entry.source = unescape(f[separator + 2]);
    return entry;
}

// True when `path` is `prefix` or lies below it, by whole components.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& prefix)
{
    // With the prefix /mnt/a, /mnt/a/b matches but /mnt/ab does not, as "ab" and "a" differ as
    // components.
    auto p = path.begin();
    for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
        if (q->empty())
            continue; // a trailing separator
        if (p == path.end() || *p != *q)
            return false;
    }
    return true;
}

// Links are resolved in the part of the path that exists and the rest is kept, so a path not made
// yet still works. On an error the path is used as given.
std::filesystem::path realPath(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    return FileTree::standardized(error ? path : real);
}

// Where a link leads, resolved as far as the path exists: the links of
// /dev/disk/by-uuid are relative ("../../sdb1").
std::filesystem::path linkTarget(const std::filesystem::path& link)
{
    std::error_code error;
    std::filesystem::path target = std::filesystem::read_symlink(link, error);
    if (error)
        return realPath(link);
    // A relative target counts from the link's own folder, not from the working directory.
    if (target.is_relative())
        target = link.parent_path() / target;
    return realPath(target);
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    std::vector<MountEntry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; it then runs to the end of the text.
        if (end == std::string_view::npos)
            end = text.size();
        if (std::optional<MountEntry> entry = parseLine(text.substr(start, end - start)))
            entries.push_back(std::move(*entry));
        start = end + 1;
    }
    return entries;
}

bool VolumeIdentity::isSameVolume(const VolumeIdentity& other) const
{
    // A UUID known on one side only makes the volumes differ, even when type and source agree.
    if (!uuid.empty() || !other.uuid.empty())
        return uuid == other.uuid;
    return fsType == other.fsType && source == other.source;
}

VolumeIdentity Volumes::identity(const MountEntry& entry) const
{
    return {filesystemUuid(entry).value_or(std::string()), entry.fsType, entry.source};
}

// `point` must already be standardized, since only the table's side is standardized here.
std::optional<MountEntry> Volumes::mountAt(const std::vector<MountEntry>& table,
                                           const std::filesystem::path& point) const
{
    // The last mount at a point is the one on top.
    std::optional<MountEntry> found;
    for (const MountEntry& entry : table) {
        if (FileTree::standardized(entry.mountPoint) == point)
            found = entry;
    }
    return found;
}

Volume Volumes::volume(const std::filesystem::path& path) const
{
    const std::filesystem::path real = realPath(path);
    const std::vector<MountEntry> table = mountTable();
    // The nearest folder that exists answers for a path not made yet.
    std::optional<std::uint64_t> id;
    // If /mnt/usb exists but /mnt/usb/new does not, a query for /mnt/usb/new/file asks for the
    // mount id of /mnt/usb.
    for (std::filesystem::path p = real; !p.empty(); p = p.parent_path()) {
        if (FileTree::existsNoFollow(p)) {
            id = mountId(p);
            break;
        }
        // The root is its own parent, so without this the loop would not end.
        if (p == p.parent_path())
            break;
    }
    const MountEntry* chosen = nullptr;
    if (id) {
        for (const MountEntry& entry : table) {
            if (entry.id == *id)
                chosen = &entry;
        }
    }
    // Reached when no id was had or the table has no entry with it.
    if (!chosen) {
        std::size_t longest = 0;
        for (const MountEntry& entry : table) {
            const std::filesystem::path point = FileTree::standardized(entry.mountPoint);
            const std::size_t length = point.native().size();
            // A longer mount point wins, /mnt/usb over "/". On equal length the later entry wins,
            // which agrees with mountAt.
            if (isWithin(real, point) && (!chosen || length >= longest)) {
                chosen = &entry;
                longest = length;
            }
        }
    }
    if (!chosen)
        return {"/", {}};
    return {FileTree::standardized(chosen->mountPoint), identity(*chosen)};
}

bool Volumes::isMounted(const std::filesystem::path& mountPoint) const
{
    const std::filesystem::path point = FileTree::standardized(mountPoint);
    // Answered before the table is read, so it holds even when the table cannot be.
    if (point == "/")
        return true;
    return mountAt(mountTable(), point).has_value();
}

Result<VolumeFolder> Volumes::record(const std::filesystem::path& folder) const
{
    std::error_code error;
    // Unlike realPath, this fails when the folder does not exist.
    const std::filesystem::path real = std::filesystem::canonical(folder, error);
    if (error)
        return posixError(error.value(), "realpath", folder.string());
    struct stat status { };
    if (::lstat(real.c_str(), &status) != 0)
        return posixError("lstat", real.string());
    if (!S_ISDIR(status.st_mode))
        return posixError(ENOTDIR, "lstat", real.string());
    const Volume volume = this->volume(real);
    return VolumeFolder{real, volume.mountPoint, volume.identity, static_cast<std::uint64_t>(status.st_ino)};
}

VolumeStanding Volumes::standing(const VolumeFolder& folder) const
{
    const std::filesystem::path point = FileTree::standardized(folder.volumePath);
    // A mount that is gone or replaced is settled here, before the folder is touched. "/" needs no
    // such lookup; its identity is compared below.
    if (point != "/") {
        const std::optional<MountEntry> top = mountAt(mountTable(), point);
        if (!top || !identity(*top).isSameVolume(folder.identity))
            return VolumeStanding::disconnected;
    }
    // The folder itself must lie on that volume, not on the bare mount point
    // or on something mounted above it since.
    const Volume now = volume(folder.path);
    if (now.mountPoint != point || !now.identity.isSameVolume(folder.identity))
        return VolumeStanding::disconnected;
    struct stat status { };
    // These two errors mean the volume answered and the folder is not there. Another error says
    // nothing about the folder, so the volume counts as disconnected.
    if (::lstat(folder.path.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? VolumeStanding::invalid : VolumeStanding::disconnected;
    return S_ISDIR(status.st_mode) ? VolumeStanding::connected : VolumeStanding::invalid;
}

SystemVolumes::SystemVolumes(std::filesystem::path mountInfo, std::filesystem::path uuidLinks)
    : m_mountInfo(std::move(mountInfo)), m_uuidLinks(std::move(uuidLinks))
{
}

std::vector<MountEntry> SystemVolumes::mountTable() const
{
    // A failed read gives an empty table, which leaves volume with "/" and an empty identity.
    Result<Bytes> text = FileIO::readRegularFile(m_mountInfo, 16 * 1024 * 1024, FileIO::Links::follow);
    if (!text)
        return {};
    return parseMountInfo(asText(*text));
}

std::optional<std::uint64_t> SystemVolumes::mountId(const std::filesystem::path& path) const
{
    struct statx status { };
    // The call can succeed without supplying a mount id, so the mask is checked before the field
    // is read.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &status) != 0 || !(status.stx_mask & STATX_MNT_ID))
        return std::nullopt;
    return status.stx_mnt_id;
}

std::optional<std::string> SystemVolumes::filesystemUuid(const MountEntry& entry) const
{
    // Each link is named after a UUID and leads to its device, so the name of the matching link is
    // the answer.
    Result<std::vector<std::string>> names = FileTree::listNames(m_uuidLinks);
    if (!names)
        return std::nullopt;
    const dev_t device = makedev(entry.major, entry.minor);
    const std::filesystem::path source = realPath(entry.source);
    for (const std::string& name : *names) {
        const std::filesystem::path link = m_uuidLinks / name;
        struct stat status { };
        // stat follows the link, so st_rdev is the number of the device itself.
        if (::stat(link.c_str(), &status) == 0 && S_ISBLK(status.st_mode) && status.st_rdev == device)
            return name;
        // Btrfs and device mappers mount an anonymous device number: the
        // source names the device instead.
        if (entry.source.starts_with("/") && linkTarget(link) == source)
            return name;
    }
    return std::nullopt;
}

} // namespace pelk
