#pragma once

#include "core/Platform/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace pelk {

// What timed reads of group folder files gave, each kept with the identity
// of the file it came from: device and inode, size, and the modification and
// change times to the nanosecond. A round reads the same descriptors and its
// own newest files every few seconds; while a file keeps its identity its
// bytes are the ones read before, and a look at its metadata replaces a read
// on a thread of its own. The change time cannot be set back from user
// space, so a file rewritten in place with its old size and modification
// time still shows as changed; a file replaced by a rename has a new inode.
//
// Only what was read while the file stood still is kept: the caller takes
// the identity before the read and again after it, and keeps the bytes only
// when both agree, the read was one it started itself and the file had aged
// past the file system's time granularity (`agedBefore`).
class SyncFileMemory {
public:
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified = 0; // nanoseconds since 1970
        std::int64_t changed = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    // A regular file's identity, links not followed; none for anything else.
    static std::optional<Identity> identify(const std::filesystem::path& path);
    // A folder's: its times move whenever a name in it comes or goes.
    static std::optional<Identity> identifyFolder(const std::filesystem::path& path);

    // The clock the kernel stamps files with, in nanoseconds since 1970:
    // not a date of this system, only what file times are compared with.
    static std::int64_t fileClock();
    // Whether a file with `identity`, about to be read at `readAt` (by
    // `fileClock`), last changed long enough before that a later change
    // gets other times. A file stamped within the file system's time
    // granularity of the read could change again under the same times, so
    // it is not kept until it has aged; a second for file systems that stamp
    // whole seconds.
    static bool agedBefore(const Identity& identity, std::int64_t readAt);

    // What was kept for `path` while it had `identity`; nothing otherwise.
    std::shared_ptr<const Bytes> bytes(const std::filesystem::path& path, const Identity& identity) const;
    std::optional<Bytes> digest(const std::filesystem::path& path, const Identity& identity) const;

    void keepBytes(const std::filesystem::path& path, const Identity& identity, std::shared_ptr<const Bytes> bytes);
    void keepDigest(const std::filesystem::path& path, const Identity& identity, Bytes digest);
    void forget(const std::filesystem::path& path);
    void clear() { m_entries.clear(); }
    std::size_t size() const { return m_entries.size(); }

    // Files of devices long gone would otherwise stay for the engine's life.
    static constexpr std::size_t maximumEntries = 1024;

private:
    static std::optional<Identity> identityOf(const std::filesystem::path& path, unsigned type);
    struct Entry {
        Identity identity;
        std::shared_ptr<const Bytes> bytes;
        std::optional<Bytes> digest;
    };
    const Entry* find(const std::filesystem::path& path, const Identity& identity) const;
    Entry& place(const std::filesystem::path& path, const Identity& identity);

    std::map<std::filesystem::path, Entry> m_entries;
};

} // namespace pelk
