#include "app/Model/Store.h"

#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace pelk {

// Shared by the store and the worker, so either may go first. The worker
// holds the list it reads until the store takes the index: a list held
// twice is never changed in place (`StoreLists::replace`).
struct Store::IndexAhead {
    enum class Turn { queued, building, built, given_up };

    std::mutex mutex;
    std::condition_variable built;
    Turn turn = Turn::queued;
    CardList cards;
    std::uint64_t generation = 0;
    std::optional<CardSearch::Index> index;
};

void Store::buildSearchIndexAhead()
{
    if (m_searchIndex || m_indexAhead || m_liveCards->empty())
        return;
    auto ahead = std::make_shared<IndexAhead>();
    ahead->cards = m_liveCards;
    ahead->generation = m_liveGeneration;
    m_indexAhead = ahead;
    QThreadPool::globalInstance()->start([ahead] {
        CardList cards;
        {
            std::lock_guard lock(ahead->mutex);
            if (ahead->turn == IndexAhead::Turn::given_up)
                return;
            ahead->turn = IndexAhead::Turn::building;
            cards = ahead->cards;
        }
        CardSearch::Index index(std::move(cards));
        {
            std::lock_guard lock(ahead->mutex);
            ahead->index.emplace(std::move(index));
            ahead->turn = IndexAhead::Turn::built;
        }
        ahead->built.notify_all();
    });
}

void Store::letIndexAheadGo()
{
    const std::shared_ptr<IndexAhead> ahead = std::exchange(m_indexAhead, nullptr);
    if (!ahead)
        return;
    std::lock_guard lock(ahead->mutex);
    if (ahead->turn == IndexAhead::Turn::queued)
        ahead->turn = IndexAhead::Turn::given_up;
    ahead->cards.reset();
}

const CardSearch::Index& Store::searchIndex() const
{
    if (!m_searchIndex && m_indexAhead) {
        // A worker that has begun is waited for, since it is ahead of a
        // build here; one still queued behind other jobs is given up.
        const std::shared_ptr<IndexAhead> ahead = std::exchange(m_indexAhead, nullptr);
        std::unique_lock lock(ahead->mutex);
        if (ahead->turn == IndexAhead::Turn::queued) {
            ahead->turn = IndexAhead::Turn::given_up;
        } else {
            ahead->built.wait(lock, [&ahead] { return ahead->turn == IndexAhead::Turn::built; });
            m_searchIndex = std::move(ahead->index);
            m_searchIndexCurrent = ahead->generation == m_liveGeneration;
        }
        ahead->cards.reset();
    }
    // The index shares the published list (its cards are immutable) and
    // follows each new list by the cards that changed, so a change costs
    // the next search about what changed, not the whole drawer.
    if (!m_searchIndex)
        m_searchIndex.emplace(m_liveCards);
    else if (!m_searchIndexCurrent)
        m_searchIndex = m_searchIndex->updatedTo(m_liveCards);
    m_searchIndexCurrent = true;
    return *m_searchIndex;
}

} // namespace pelk
