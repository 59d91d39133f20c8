#pragma once

#include "core/Database/Database.h"
#include "core/Platform/SerialQueue.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace pelk {

// The one connection of a drawer database behind its own serial queue: every
// access runs on that queue, one at a time, in the order asked. Accesses
// made from the queue itself (a helper called inside a write) run inline.
//
// `body` takes `Database&` and returns a `Status` or `Result<T>`; what it
// returns is returned. The last reference may be dropped on any thread, a
// job of the queue's own included: every job holds the connection, which
// closes on the queue after the last job that uses it.
//
// The connection is opened without the engine's own lock (the queue is the
// lock), so neither the `Database&` nor a `Statement` or `Row` from it may be
// kept past the body or handed to another thread.
class DatabaseQueue {
public:
    static Result<std::shared_ptr<DatabaseQueue>> open(const std::filesystem::path& path,
                                                       DatabaseConfiguration configuration = {});
    ~DatabaseQueue();
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // A deferred transaction with writes refused: one consistent state.
    template <class F> auto read(F&& body) -> std::invoke_result_t<F&, Database&>
    {
        return m_queue.sync([&, db = m_db]() -> std::invoke_result_t<F&, Database&> { return db->readOnly(body); });
    }
    // BEGIN IMMEDIATE, the body, COMMIT; rolled back on any failure.
    template <class F> auto write(F&& body) -> std::invoke_result_t<F&, Database&>
    {
        return m_queue.sync([&, db = m_db]() -> std::invoke_result_t<F&, Database&> {
            return db->transaction(body, TransactionKind::immediate);
        });
    }
    // The connection as it is, outside any transaction this layer opens: for
    // statements that refuse to run in one ("VACUUM INTO", some pragmas).
    template <class F> auto inDatabase(F&& body) -> std::invoke_result_t<F&, Database&>
    {
        return m_queue.sync([&, db = m_db]() -> std::invoke_result_t<F&, Database&> { return body(*db); });
    }

    // Observers run on the queue after every commit that wrote.
    std::uint64_t addCommitObserver(Database::CommitObserver observer);
    void removeCommitObserver(std::uint64_t token);

    // Closes the connection; afterwards every access fails with a `misuse`
    // database error. A failed close leaves the connection open.
    Status close();
    bool isOpen();
    bool isCurrent() const { return m_queue.isCurrent(); }

    // Keeps `resource` until the queue is destroyed: for what counts a
    // connection that could not be closed (an admission, say).
    void retainUntilDestroyed(std::shared_ptr<void> resource);

private:
    DatabaseQueue(std::filesystem::path path, std::string label);

    std::filesystem::path m_path;
    // Declared before the queue, so they go after it has closed the
    // connection.
    std::mutex m_retainedLock;
    std::vector<std::shared_ptr<void>> m_retained;
    SerialQueue m_queue;
    // Shared with every job, so a job still running or queued when the queue
    // object goes keeps the connection alive until it ends.
    std::shared_ptr<Database> m_db;
};

} // namespace pelk
