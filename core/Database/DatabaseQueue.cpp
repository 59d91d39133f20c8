#include "core/Database/DatabaseQueue.h"

namespace pelk {

DatabaseQueue::DatabaseQueue(std::filesystem::path path, std::string label)
    : m_path(std::move(path)), m_queue(std::move(label))
{
}

DatabaseQueue::~DatabaseQueue()
{
    // The connection is released on its own queue, like every other use.
    m_queue.sync([this] { m_db.reset(); });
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
    return m_queue.sync([&] { return m_db->addCommitObserver(std::move(observer)); });
}

void DatabaseQueue::removeCommitObserver(std::uint64_t token)
{
    m_queue.sync([&] { m_db->removeCommitObserver(token); });
}

Status DatabaseQueue::close()
{
    return m_queue.sync([&] { return m_db->close(); });
}

bool DatabaseQueue::isOpen()
{
    return m_queue.sync([&] { return m_db->isOpen(); });
}

} // namespace pelk
