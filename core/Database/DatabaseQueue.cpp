#include "core/Database/DatabaseQueue.h"

namespace pelk {

DatabaseQueue::DatabaseQueue(std::filesystem::path path, std::string label)
    : m_path(std::move(path)), m_queue(std::move(label))
{
}

DatabaseQueue::~DatabaseQueue()
{
    // The connection is released on its own queue, like every other use, and
    // only after the job that may be running there (one that dropped the last
    // reference, say) has let go of it. The queue runs what is queued before
    // it ends, whichever thread destroys it.
    m_queue.async([db = std::move(m_db)]() mutable { db.reset(); });
}

Result<std::shared_ptr<DatabaseQueue>> DatabaseQueue::open(const std::filesystem::path& path,
                                                           DatabaseConfiguration configuration)
{
    std::shared_ptr<DatabaseQueue> queue(new DatabaseQueue(path, "pelk.database"));
    // Only the queue's thread ever touches the connection (opening, every
    // access, the commit observers, closing), so the engine's own lock on it
    // is pure cost.
    configuration.connectionMutex = false;
    auto opened = queue->m_queue.sync([&] { return Database::open(path, std::move(configuration)); });
    if (!opened)
        return std::move(opened).error();
    queue->m_db = std::move(opened).value();
    return queue;
}

std::uint64_t DatabaseQueue::addCommitObserver(Database::CommitObserver observer)
{
    return m_queue.sync([&, db = m_db] { return db->addCommitObserver(std::move(observer)); });
}

void DatabaseQueue::removeCommitObserver(std::uint64_t token)
{
    m_queue.sync([&, db = m_db] { db->removeCommitObserver(token); });
}

Status DatabaseQueue::close()
{
    return m_queue.sync([&, db = m_db] { return db->close(); });
}

void DatabaseQueue::retainUntilDestroyed(std::shared_ptr<void> resource)
{
    std::lock_guard lock(m_retainedLock);
    m_retained.push_back(std::move(resource));
}

bool DatabaseQueue::isOpen()
{
    return m_queue.sync([&, db = m_db] { return db->isOpen(); });
}

} // namespace pelk
