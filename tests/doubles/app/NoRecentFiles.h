#pragma once

#include "app/Services/RecentFileList.h"

#include "core/Model/SecurityScopedAccess.h"

#include <utility>
#include <vector>

namespace pelk::test {

// Recent files that never change: those given, or none for a panel whose
// tests show none. Nothing starts, nothing is published, no access is held.
class FixedRecentFiles final : public RecentFileList {
public:
    explicit FixedRecentFiles(std::vector<RecentFile> files = {}) : m_files(std::move(files)) { }
    void start() override { }
    void stop() override { }
    void warmUp() override { }
    const std::vector<RecentFile>& files() const override { return m_files; }
    QImage icon(const RecentFile&) const override { return {}; }
    std::shared_ptr<const SecurityScopedAccess> access(const std::filesystem::path&) const override { return {}; }

private:
    std::vector<RecentFile> m_files;
};

using NoRecentFiles = FixedRecentFiles;

} // namespace pelk::test
