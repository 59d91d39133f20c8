/*
 * Runs a recent-file query as a scan on a serial queue and repeats it when a watched folder or the
 * recently-used list changes. start() gathers the first results; each gather() then posts the
 * folders to the main thread, where watch() adjusts the file watcher. A change there leads to
 * scheduleRescan(), which waits out the spacing and sends the next gather() to the queue, followed
 * by the updated callback. Results have no lock, so start() and the result accessors belong on the
 * queue.
 */
#include "app/Platform/Linux/RecentFolderScanIndex.h"

#include "core/Platform/SerialQueue.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <optional>

namespace fs = std::filesystem;

namespace pelk {

namespace {

QStringList pathList(const std::vector<fs::path>& paths)
{
    QStringList list;
    for (const fs::path& path : paths)
        list.append(QString::fromStdString(path.string()));
    return list;
}

// What the queue's jobs and the main thread's watcher share. The results
// belong to the queue; the watcher and the rescan timing to the main thread.
struct ScanState : std::enable_shared_from_this<ScanState> {
    ScanState(MainQueue& main_, SerialQueue& queue_, RecentFileIndex::Search search_,
              RecentFileIndex::Callbacks callbacks_, fs::path recentlyUsed_, RecentFileScan scan_)
        : main(main_)
        , queue(queue_)
        , search(std::move(search_))
        , callbacks(std::move(callbacks_))
        , recentlyUsed(std::move(recentlyUsed_))
        , scan(scan_)
    {
    }

    MainQueue& main;
    SerialQueue& queue;
    const RecentFileIndex::Search search;
    const RecentFileIndex::Callbacks callbacks;
    const fs::path recentlyUsed;
    const RecentFileScan scan;
    // Set once by stop() and read on both threads. It does not interrupt a running scan, but keeps
    // its end from calling back or setting up a watcher.
    std::atomic<bool> stopped{false};

    // On the queue.
    std::vector<RecentFileItem> results;

    // On the main thread.
    std::unique_ptr<QFileSystemWatcher> watcher;
    MainQueue::Pending pendingRescan;
    // When the last rescan was handed to the queue, not when it finished. Empty until the first
    // one, which therefore runs without delay.
    std::optional<MainQueue::Seconds> lastRescan;

    // On the queue: scans and hands the folders to watch to the main thread.
    void gather()
    {
        results = scan.run(search.scopes, search.since, RecentlyUsedList::read(recentlyUsed));
        std::vector<fs::path> watched = search.scopes;
        const auto inner = RecentFileScan::firstLevelFolders(search.scopes);
        watched.insert(watched.end(), inner.begin(), inner.end());
        // Holds the state weakly, so a post still waiting does not keep an abandoned query alive.
        main.post([weak = weak_from_this(), watched = std::move(watched)] {
            if (auto self = weak.lock())
                self->watch(watched);
        });
    }

    // On the main thread.
    void watch(const std::vector<fs::path>& folders)
    {
        // A gather() running while the query stops can post this after tearDown(); without the
        // test a new watcher would be created that nothing resets.
        if (stopped)
            return;
        // Created here and not in the constructor, so that the watcher belongs to the main thread.
        if (!watcher) {
            watcher = std::make_unique<QFileSystemWatcher>();
            auto changed = [weak = weak_from_this()] {
                if (auto self = weak.lock())
                    self->scheduleRescan();
            };
            QObject::connect(watcher.get(), &QFileSystemWatcher::directoryChanged, watcher.get(), changed);
            QObject::connect(watcher.get(), &QFileSystemWatcher::fileChanged, watcher.get(), changed);
        }
        QStringList wanted = pathList(folders);
        const QStringList current = watcher->directories();
        QStringList gone;
        // Only the differences are applied, so folders that stay are watched without a gap.
        for (const QString& path : current)
            if (!wanted.contains(path))
                gone.append(path);
        if (!gone.isEmpty())
            watcher->removePaths(gone);
        QStringList added;
        for (const QString& path : wanted)
            if (!current.contains(path) && QFileInfo::exists(path))
                added.append(path);
        // The list is replaced by renaming a new file over it, which ends
        // the watch on the old one: watch it again after every scan.
        const QString list = QString::fromStdString(recentlyUsed.string());
        if (!watcher->files().contains(list) && QFileInfo::exists(list))
            added.append(list);
        if (!added.isEmpty())
            watcher->addPaths(added);
    }

    // On the main thread: one rescan at a time, spaced by rescanSpacing.
    void scheduleRescan()
    {
        // A cancelled handle doubles as "nothing is waiting". A burst of changes thus leads to one
        // rescan, since the first change has already set the handle.
        if (stopped || !pendingRescan.isCancelled())
            return;
        const MainQueue::Seconds now = main.now();
        MainQueue::Seconds delay{0};
        // With a spacing of 2 s and the last rescan at 10.0, a change at 10.5 waits 1.5 s; one at
        // 13.0 would give -1 and is raised to 0.
        if (lastRescan)
            delay = std::max(MainQueue::Seconds{0}, *lastRescan + RecentFolderScanIndex::rescanSpacing - now);
        pendingRescan = main.postAfter(delay, [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self)
                return;
            // Cleared before the scan is queued, so a change noticed during the scan can schedule
            // the next one and is not lost.
            self->pendingRescan = {};
            self->lastRescan = self->main.now();
            // A strong reference this time: the scan uses the state throughout, even if the query
            // is destroyed meanwhile.
            self->queue.async([self] {
                if (self->stopped)
                    return;
                self->gather();
                if (!self->stopped && self->callbacks.updated)
                    self->callbacks.updated();
            });
        });
    }

    // On the main thread.
    void tearDown()
    {
        pendingRescan.cancel();
        watcher.reset();
    }
};

class ScanQuery final : public RecentFileQuery {
public:
    explicit ScanQuery(std::shared_ptr<ScanState> state) : m_state(std::move(state)) { }
    ~ScanQuery() override { stop(); }

    bool start() override
    {
        if (m_state->stopped)
            return false;
        // Scans in the calling thread, so the results are in place when start() returns. The
        // gathered callback still comes as a job of its own on the queue, not from inside this
        // call.
        m_state->gather();
        m_state->queue.async([weak = std::weak_ptr<ScanState>(m_state)] {
            auto self = weak.lock();
            if (self && !self->stopped && self->callbacks.gathered)
                self->callbacks.gathered();
        });
        return true;
    }

    void stop() override
    {
        // The exchange lets only the first call through, so the destructor may follow an explicit
        // stop() without tearing down twice.
        if (m_state->stopped.exchange(true))
            return;
        // The watcher is a QObject of the main thread: it goes there.
        m_state->main.post([state = m_state] { state->tearDown(); });
    }

    std::size_t resultCount() const override { return m_state->results.size(); }
    // An index past the end throws std::out_of_range. A rescan replaces the whole vector, so an
    // index has no meaning beyond the current job.
    RecentFileItem result(std::size_t index) const override { return m_state->results.at(index); }

private:
    std::shared_ptr<ScanState> m_state;
};

} // namespace

RecentFolderScanIndex::RecentFolderScanIndex(MainQueue& main, fs::path recentlyUsed, RecentFileScan scan)
    : m_main(main), m_recentlyUsed(std::move(recentlyUsed)), m_scan(scan)
{
}

std::unique_ptr<RecentFileQuery> RecentFolderScanIndex::query(Search search, SerialQueue& queue, Callbacks callbacks)
{
    return std::make_unique<ScanQuery>(
        std::make_shared<ScanState>(m_main, queue, std::move(search), std::move(callbacks), m_recentlyUsed, m_scan));
}

} // namespace pelk
