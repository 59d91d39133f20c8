#pragma once

#include "core/Database/Database.h"
#include "core/Platform/SerialQueue.h"

#include <filesystem>
#include <memory>

namespace pelk {

// The one connection of a drawer database behind its own serial queue: every
// access runs on that queue, one at a time, in the order asked. Accesses
// made from the queue itself (a helper called inside a write) run inline.
//
// `body` takes `Database&` and returns a `Status` or `Result<T>`; what it
// returns is returned. Drop the last reference from outside the queue.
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
        return m_queue.sync([&]() -> std::invoke_result_t<F&, Database&> { return m_db->readOnly(body); });
    }
    // BEGIN IMMEDIATE, the body, COMMIT; rolled back on any failure.
    template <class F> auto write(F&& body) -> std::invoke_result_t<F&, Database&>
    {
        return m_queue.sync([&]() -> std::invoke_result_t<F&, Database&> {
            return m_db->transaction(body, TransactionKind::immediate);
        });
    }
    // The connection as it is, outside any transaction this layer opens: for
    // statements that refuse to run in one ("VACUUM INTO", some pragmas).
    template <class F> auto inDatabase(F&& body) -> std::invoke_result_t<F&, Database&>
    {
        return m_queue.sync([&]() -> std::invoke_result_t<F&, Database&> { return body(*m_db); });
    }

    // Observers run on the queue after every commit that wrote.
    std::uint64_t addCommitObserver(Database::CommitObserver observer);
    void removeCommitObserver(std::uint64_t token);

    // Closes the connection; afterwards every access fails with a `misuse`
    // database error. A failed close leaves the connection open.
    Status close();
    bool isOpen();
    bool isCurrent() const { return m_queue.isCurrent(); }

private:
    DatabaseQueue(std::filesystem::path path, std::string label);

    std::filesystem::path m_path;
    SerialQueue m_queue;
    std::unique_ptr<Database> m_db;
};

} // namespace pelk
