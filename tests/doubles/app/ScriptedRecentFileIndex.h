#pragma once

#include "app/Platform/RecentFileIndex.h"

#include "core/Platform/SerialQueue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pelk::test {

// A recent-file index whose results the test hands in. Every search it made
// is recorded; the latest one delivers what `gather` and `update` give it,
// on the searcher's queue as the real index does.
class ScriptedRecentFileIndex final : public RecentFileIndex {
public:
    struct Record {
        Search search;
        bool started = false;
        bool stopped = false;
    };

    std::unique_ptr<RecentFileQuery> query(Search search, SerialQueue& queue, Callbacks callbacks) override;

    // The latest search's results become `items`, then its finished-gathering
    // (or update) callback runs, both as one job of its queue.
    void gather(std::vector<RecentFileItem> items) { deliver(std::move(items), false); }
    void update(std::vector<RecentFileItem> items) { deliver(std::move(items), true); }
    // Waits until the latest search's queue has run what was given to it.
    void drain();

    // Searches cannot start.
    void setStartFails(bool fails) { m_startFails = fails; }
    // Runs on the queue before each result is read, with its index.
    void setOnRead(std::function<void(std::size_t)> onRead);

    std::size_t queryCount() const;
    // The latest search, as it stands now.
    std::optional<Record> latest() const;
    std::size_t readCount() const;

private:
    struct State;
    class Query;
    void deliver(std::vector<RecentFileItem> items, bool update);

    bool m_startFails = false;
    std::shared_ptr<State> m_latest;
    std::vector<std::shared_ptr<State>> m_all;
    std::function<void(std::size_t)> m_onRead;
};

} // namespace pelk::test
