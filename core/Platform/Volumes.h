#pragma once

#include "core/Platform/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// One line of /proc/self/mountinfo, escapes ("\040" and the like) undone.
struct MountEntry {
    std::uint64_t id = 0;
    std::uint64_t parentId = 0;
    unsigned major = 0;
    unsigned minor = 0;
    std::string root; // the mounted folder of the source: "/" unless a bind mount
    std::filesystem::path mountPoint;
    std::string fsType; // "ext4", "fuse.rclone", ...
    std::string source; // "/dev/sdb1", "remote:", ...
    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

// The lines that parse, in table order; a malformed line is skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// Which file system a volume is: its file-system UUID when one is known,
// else its type and source.
struct VolumeIdentity {
    std::string uuid; // empty when none is known
    std::string fsType;
    std::string source;
    // The same file system: by UUID when either side knows one (a disk
    // plugged in again may come back under another device name), else by
    // type and source.
    bool isSameVolume(const VolumeIdentity& other) const;
    friend bool operator==(const VolumeIdentity&, const VolumeIdentity&) = default;
};

struct Volume {
    std::filesystem::path mountPoint; // the volume path
    VolumeIdentity identity;
};

// The volume half of a remembered folder: where its volume was mounted,
// which volume that was, and the folder's inode there.
struct VolumeFolder {
    std::filesystem::path path; // links resolved
    std::filesystem::path volumePath;
    VolumeIdentity identity;
    std::uint64_t inode = 0;
    friend bool operator==(const VolumeFolder&, const VolumeFolder&) = default;
};

enum class VolumeStanding {
    connected,    // the volume is mounted where it was and the folder is a real directory there
    disconnected, // no such mount, another file system there (a bare mount point), or the disk fails (EIO)
    invalid,      // the volume is there but the folder is missing or not a directory
};

// Mounted volumes as the system reports them. The queries are the system's
// (or a test's); the judgements on top are shared.
class Volumes {
public:
    virtual ~Volumes() = default;

    // The mount table now, in table order.
    virtual std::vector<MountEntry> mountTable() const = 0;
    // The mount id of what is at `path` (links followed); none when it
    // cannot be asked.
    virtual std::optional<std::uint64_t> mountId(const std::filesystem::path& path) const = 0;
    // The file-system UUID of a mount's source, when there is one.
    virtual std::optional<std::string> filesystemUuid(const MountEntry& entry) const = 0;

    // The volume of `path`: the mount whose id is that of the path (or of
    // its nearest existing folder), else the longest mount point above its
    // real path. "/" when nothing else answers.
    Volume volume(const std::filesystem::path& path) const;
    // Whether something is mounted at `mountPoint`; "/" always is.
    bool isMounted(const std::filesystem::path& mountPoint) const;
    VolumeIdentity identity(const MountEntry& entry) const;
    // The record of the existing folder at `folder` (links resolved); a
    // path that is not a folder is a PosixError.
    [[nodiscard]] Result<VolumeFolder> record(const std::filesystem::path& folder) const;
    VolumeStanding standing(const VolumeFolder& folder) const;
    // The availability test of a folder on a volume that can go away: the
    // identity is compared, since a bare mount point is a directory too.
    bool isAvailable(const VolumeFolder& folder) const { return standing(folder) == VolumeStanding::connected; }

private:
    std::optional<MountEntry> mountAt(const std::vector<MountEntry>& table, const std::filesystem::path& point) const;
};

// The running system's volumes: /proc/self/mountinfo, statx's mount id and
// /dev/disk/by-uuid. Other files may stand in for the two tables.
class SystemVolumes final : public Volumes {
public:
    explicit SystemVolumes(std::filesystem::path mountInfo = "/proc/self/mountinfo",
                           std::filesystem::path uuidLinks = "/dev/disk/by-uuid");

    std::vector<MountEntry> mountTable() const override;
    std::optional<std::uint64_t> mountId(const std::filesystem::path& path) const override;
    std::optional<std::string> filesystemUuid(const MountEntry& entry) const override;

private:
    std::filesystem::path m_mountInfo;
    std::filesystem::path m_uuidLinks;
};

} // namespace pelk
