#pragma once

#include "app/Services/RecentFileList.h"

#include "core/Model/SecurityScopedAccess.h"

namespace pelk::test {

// Recent files for a panel whose tests show none: nothing starts, nothing is
// published, no access is held.
class NoRecentFiles final : public RecentFileList {
public:
    void start() override { }
    void stop() override { }
    void warmUp() override { }
    const std::vector<RecentFile>& files() const override { return m_files; }
    QImage icon(const RecentFile&) const override { return {}; }
    std::shared_ptr<const SecurityScopedAccess> access(const std::filesystem::path&) const override { return {}; }

private:
    std::vector<RecentFile> m_files;
};

} // namespace pelk::test
