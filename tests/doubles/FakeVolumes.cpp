/*
 * Keeps a mount table in memory, with UUIDs by mount id and pinned ids by path, under one mutex.
 * The constructor lays down the root mount first, so later mounts find a parent. Paths are
 * standardized both when stored and when looked up, so that spellings which standardize alike
 * meet.
 */
#include "tests/doubles/FakeVolumes.h"

#include "core/Platform/FileTree.h"

namespace pelk::test {

FakeVolumes::FakeVolumes() { mount("/", "ext4", "/dev/root"); }

std::uint64_t FakeVolumes::mount(const std::filesystem::path& mountPoint, std::string fsType, std::string source,
                                 std::optional<std::string> uuid)
{
    std::lock_guard lock(m_mutex);
    MountEntry entry;
    entry.id = m_next++;
    // The first mount is its own parent (100). Later ones take the table's front entry, so /a/b
    // mounted over /a also names 100, not the id of /a.
    entry.parentId = m_table.empty() ? entry.id : m_table.front().id;
    entry.major = 8;
    entry.minor = static_cast<unsigned>(entry.id);
    entry.root = std::string(1, '/');
    entry.mountPoint = FileTree::standardized(mountPoint);
    entry.fsType = std::move(fsType);
    entry.source = std::move(source);
    if (uuid)
        m_uuids[entry.id] = *uuid;
    m_table.push_back(entry);
    return entry.id;
}

bool FakeVolumes::unmount(const std::filesystem::path& mountPoint)
{
    std::lock_guard lock(m_mutex);
    const std::filesystem::path point = FileTree::standardized(mountPoint);
    for (auto it = m_table.rbegin(); it != m_table.rend(); ++it) {
        if (it->mountPoint == point) {
            // Goes before the table's erase, which ends the entry the id is read from.
            m_uuids.erase(it->id);
            // base() points one past a reverse iterator's element, hence the step: for the last of
            // three, next(it).base() is index 2.
            m_table.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

void FakeVolumes::setMountId(const std::filesystem::path& path, std::optional<std::uint64_t> id)
{
    std::lock_guard lock(m_mutex);
    if (id)
        m_ids[FileTree::standardized(path)] = *id;
    else
        m_ids.erase(FileTree::standardized(path));
}

std::vector<MountEntry> FakeVolumes::mountTable() const
{
    std::lock_guard lock(m_mutex);
    return m_table;
}

std::optional<std::uint64_t> FakeVolumes::mountId(const std::filesystem::path& path) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_ids.find(FileTree::standardized(path));
    return found == m_ids.end() ? std::nullopt : std::optional<std::uint64_t>(found->second);
}

std::optional<std::string> FakeVolumes::filesystemUuid(const MountEntry& entry) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_uuids.find(entry.id);
    return found == m_uuids.end() ? std::nullopt : std::optional<std::string>(found->second);
}

} // namespace pelk::test
