#pragma once

#include "core/Platform/Volumes.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pelk::test {

// A mount table the test writes: mount and unmount by hand, give a source a
// file-system UUID, and pin the mount id a path answers (by default none, so
// the longest mount point above the path decides).
class FakeVolumes final : public Volumes {
public:
    FakeVolumes();

    // Adds a mount on top of the table and returns its id.
    std::uint64_t mount(const std::filesystem::path& mountPoint, std::string fsType, std::string source,
                        std::optional<std::string> uuid = std::nullopt);
    // Removes the topmost mount at the point; false when there is none.
    bool unmount(const std::filesystem::path& mountPoint);
    void setMountId(const std::filesystem::path& path, std::optional<std::uint64_t> id);

    std::vector<MountEntry> mountTable() const override;
    std::optional<std::uint64_t> mountId(const std::filesystem::path& path) const override;
    std::optional<std::string> filesystemUuid(const MountEntry& entry) const override;

private:
    mutable std::mutex m_mutex;
    std::vector<MountEntry> m_table;
    std::map<std::uint64_t, std::string> m_uuids;
    std::map<std::filesystem::path, std::uint64_t> m_ids;
    std::uint64_t m_next = 100;
};

} // namespace pelk::test
