/*
 * Stands in for a recent-file search that the test answers by hand. `query` creates a State shared
 * by the returned Query and the index, so the test can still inspect a search after its Query is
 * gone. `deliver` queues a job that swaps in the results and then calls back, and the searcher
 * reads them through the Query. The State's lock guards its record, results and read count; the
 * index's own members have no lock, so `query` must not overlap with the test's calls.
 */
#include "tests/doubles/app/ScriptedRecentFileIndex.h"

namespace pelk::test {

struct ScriptedRecentFileIndex::State {
    // Borrowed from the searcher, so it must outlive later calls to `deliver` and `drain`.
    SerialQueue* queue = nullptr;
    Callbacks callbacks;
    std::function<void(std::size_t)> onRead;
    bool startFails = false;
    mutable std::mutex lock;
    Record record;
    std::vector<RecentFileItem> results;
    std::size_t reads = 0;
};

class ScriptedRecentFileIndex::Query final : public RecentFileQuery {
public:
    explicit Query(std::shared_ptr<State> state) : m_state(std::move(state)) { }

    bool start() override
    {
        std::lock_guard hold(m_state->lock);
        m_state->record.started = !m_state->startFails;
        return m_state->record.started;
    }
    void stop() override
    {
        std::lock_guard hold(m_state->lock);
        m_state->record.stopped = true;
    }
    std::size_t resultCount() const override
    {
        std::lock_guard hold(m_state->lock);
        return m_state->results.size();
    }
    RecentFileItem result(std::size_t index) const override
    {
        // Called before the lock is taken, so the hook may itself use `latest` or `readCount`,
        // which lock the same mutex. On the first read it still sees a count of 0.
        if (m_state->onRead)
            m_state->onRead(index);
        std::lock_guard hold(m_state->lock);
        ++m_state->reads;
        return m_state->results.at(index);
    }

private:
    std::shared_ptr<State> m_state;
};

std::unique_ptr<RecentFileQuery> ScriptedRecentFileIndex::query(Search search, SerialQueue& queue, Callbacks callbacks)
{
    auto state = std::make_shared<State>();
    state->queue = &queue;
    state->callbacks = std::move(callbacks);
    // The hook and the start setting are copied here; changing them later affects new searches,
    // not this one.
    state->onRead = m_onRead;
    state->startFails = m_startFails;
    state->record.search = std::move(search);
    m_latest = state;
    m_all.push_back(state);
    return std::make_unique<Query>(state);
}

void ScriptedRecentFileIndex::deliver(std::vector<RecentFileItem> items, bool update)
{
    auto state = m_latest;
    if (!state)
        return;
    state->queue->async([state, items = std::move(items), update]() mutable {
        {
            std::lock_guard hold(state->lock);
            // Checked when the job runs, not when it is queued, so a stop in between drops both
            // the results and the callback.
            if (state->record.stopped)
                return;
            state->results = std::move(items);
        }
        // The lock is released by now, because a callback that asks for `resultCount` or `result`
        // takes it again.
        const auto& callback = update ? state->callbacks.updated : state->callbacks.gathered;
        if (callback)
            callback();
    });
}

void ScriptedRecentFileIndex::drain()
{
    if (m_latest)
        m_latest->queue->sync([] {});
}

void ScriptedRecentFileIndex::setOnRead(std::function<void(std::size_t)> onRead) { m_onRead = std::move(onRead); }

std::size_t ScriptedRecentFileIndex::queryCount() const { return m_all.size(); }

std::optional<ScriptedRecentFileIndex::Record> ScriptedRecentFileIndex::latest() const
{
    if (!m_latest)
        return std::nullopt;
    std::lock_guard hold(m_latest->lock);
    return m_latest->record;
}

std::size_t ScriptedRecentFileIndex::readCount() const
{
    if (!m_latest)
        return 0;
    std::lock_guard hold(m_latest->lock);
    return m_latest->reads;
}

} // namespace pelk::test
