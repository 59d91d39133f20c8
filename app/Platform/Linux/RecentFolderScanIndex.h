#pragma once

#include "app/Platform/Linux/RecentFileScan.h"
#include "app/Platform/RecentFileIndex.h"

#ifndef Q_MOC_RUN
#include "core/Platform/MainQueue.h"
#endif

#include <filesystem>

namespace pelk {

// The recent-file index of a Linux desktop, which keeps none of its own: a
// bounded scan of the scopes, dated by the recently-used list, and watched
// for changes. The scopes, the folders directly inside them and the list
// are watched; a change starts a rescan, at most one per `rescanSpacing`.
class RecentFolderScanIndex final : public RecentFileIndex {
public:
    static constexpr MainQueue::Seconds rescanSpacing{2.0};

    // `main` (where the watcher lives) must outlive every query.
    RecentFolderScanIndex(MainQueue& main, std::filesystem::path recentlyUsed, RecentFileScan scan = {});

    std::unique_ptr<RecentFileQuery> query(Search search, SerialQueue& queue, Callbacks callbacks) override;

private:
    MainQueue& m_main;
    std::filesystem::path m_recentlyUsed;
    RecentFileScan m_scan;
};

} // namespace pelk
