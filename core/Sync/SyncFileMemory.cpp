/*
 * Remembers file bytes and digests by path and gives them back only while the file's identity
 * (device, inode, size and times) is the same. The identity comes from identify and is passed to
 * both the lookups and the keep calls, so a changed file is a miss. agedBefore tells whether the
 * times are old enough for an equal identity to mean equal contents. The map is used without a
 * lock.
 */
#include "core/Sync/SyncFileMemory.h"

#include <ctime>

#include <sys/stat.h>

namespace pelk {

namespace {

std::int64_t nanoseconds(const struct timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(time.tv_nsec);
}

} // namespace

std::optional<SyncFileMemory::Identity> SyncFileMemory::identify(const std::filesystem::path& path)
{
    return identityOf(path, S_IFREG);
}

std::optional<SyncFileMemory::Identity> SyncFileMemory::identifyFolder(const std::filesystem::path& path)
{
    return identityOf(path, S_IFDIR);
}

std::optional<SyncFileMemory::Identity> SyncFileMemory::identityOf(const std::filesystem::path& path, unsigned type)
{
    struct stat status { };
    // lstat does not follow links, so a symbolic link is neither file nor folder here and gives
    // nullopt, as a missing path does.
    if (::lstat(path.c_str(), &status) != 0 || (status.st_mode & S_IFMT) != type)
        return std::nullopt;
    return Identity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                    static_cast<std::int64_t>(status.st_size), nanoseconds(status.st_mtim),
                    nanoseconds(status.st_ctim)};
}

std::int64_t SyncFileMemory::fileClock()
{
    struct timespec now { };
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

bool SyncFileMemory::agedBefore(const Identity& identity, std::int64_t readAt)
{
    constexpr std::int64_t second = 1'000'000'000;
    const bool wholeSeconds = identity.modified % second == 0 && identity.changed % second == 0;
    // A write within the same clock tick can leave the times unchanged. Two whole-second times
    // suggest coarse stamps and need 2 s: changed at 10 s, a read at 11.5 s is too early and one
    // at 12.5 s is fine. Finer stamps need 0.1 s.
    const std::int64_t margin = wholeSeconds ? 2 * second : second / 10;
    return identity.modified < readAt - margin && identity.changed < readAt - margin;
}

const SyncFileMemory::Entry* SyncFileMemory::find(const std::filesystem::path& path, const Identity& identity) const
{
    auto it = m_entries.find(path);
    // An outdated entry counts as a miss but stays in the map until place overwrites it or it is
    // erased.
    return it != m_entries.end() && it->second.identity == identity ? &it->second : nullptr;
}

std::shared_ptr<const Bytes> SyncFileMemory::bytes(const std::filesystem::path& path, const Identity& identity) const
{
    const Entry* entry = find(path, identity);
    return entry ? entry->bytes : nullptr;
}

std::optional<Bytes> SyncFileMemory::digest(const std::filesystem::path& path, const Identity& identity) const
{
    const Entry* entry = find(path, identity);
    return entry ? entry->digest : std::nullopt;
}

SyncFileMemory::Entry& SyncFileMemory::place(const std::filesystem::path& path, const Identity& identity)
{
    // A new path that finds the map full empties it entirely, which bounds its size without
    // tracking use. Pointers from find do not survive that.
    auto it = m_entries.find(path);
    if (it == m_entries.end() && m_entries.size() >= maximumEntries)
        m_entries.clear();
    Entry& entry = m_entries[path];
    // A new identity drops both the bytes and the digest, so the two never describe different
    // versions of a file. With the same identity, keeping one leaves the other in place.
    if (entry.identity != identity)
        entry = Entry{identity, nullptr, std::nullopt};
    return entry;
}

void SyncFileMemory::keepBytes(const std::filesystem::path& path, const Identity& identity,
                               std::shared_ptr<const Bytes> bytes)
{
    place(path, identity).bytes = std::move(bytes);
}

void SyncFileMemory::keepDigest(const std::filesystem::path& path, const Identity& identity, Bytes digest)
{
    place(path, identity).digest = std::move(digest);
}

void SyncFileMemory::forget(const std::filesystem::path& path) { m_entries.erase(path); }

} // namespace pelk
