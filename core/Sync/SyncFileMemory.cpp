#include "core/Sync/SyncFileMemory.h"

#include <sys/stat.h>

namespace pelk {

std::optional<SyncFileMemory::Identity> SyncFileMemory::identify(const std::filesystem::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return Identity{static_cast<std::uint64_t>(status.st_dev),
                    static_cast<std::uint64_t>(status.st_ino),
                    static_cast<std::int64_t>(status.st_size),
                    static_cast<std::int64_t>(status.st_mtim.tv_sec),
                    static_cast<std::int64_t>(status.st_mtim.tv_nsec),
                    static_cast<std::int64_t>(status.st_ctim.tv_sec),
                    static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

const SyncFileMemory::Entry* SyncFileMemory::find(const std::filesystem::path& path, const Identity& identity) const
{
    auto it = m_entries.find(path);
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
    auto it = m_entries.find(path);
    if (it == m_entries.end() && m_entries.size() >= maximumEntries)
        m_entries.clear();
    Entry& entry = m_entries[path];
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
