/*
 * Copies the rows of a statement into batches on the calling thread and feeds them to that
 * statement's handler, on a worker thread if one could be started, otherwise at each hand-over.
 * Batches circulate: the reading side fills one, the worker empties it through the handler and
 * puts it back among the spare ones. One mutex and one condition variable cover the queue and the
 * spare list, while a handler's failure reaches the reading side through an atomic flag. The
 * stored errors are read only once the worker has been joined.
 */
#include "core/Repository/RowPipe.h"

#include "core/Database/DatabaseError.h"
#include "core/Repository/CardRepositoryRows.h"

#include <exception>

namespace pelk::CardRepositoryRows {

namespace {

// Small enough that the builder starts soon after the engine, large enough
// that a hand-over is rare next to the rows it carries.
constexpr std::size_t rowsPerBatch = 256;
// What the engine may run ahead of the builder, so a slow builder bounds
// the memory of the copies.
constexpr std::size_t batchLimit = 16;

} // namespace

// Cells lie row after row, so row r starts at r * columns. The texts share one string: "ab"
// followed by "cde" gives the slices (0, 2) and (2, 3). The handler is borrowed from the pipe's
// m_handlers.
struct RowPipe::Batch {
    const CopiedRowHandler* handler = nullptr;
    std::size_t columns = 0;
    std::size_t rows = 0;
    std::vector<CopiedRow::Cell> cells;
    std::string text;

    void clear()
    {
        handler = nullptr;
        rows = 0;
        // A vector keeps its capacity through clear, so a reused batch need not allocate its cells
        // again.
        cells.clear();
        text.clear();
    }
};

RowPipe::RowPipe(bool threaded)
{
    if (!threaded)
        return;
    try {
        // Started in the constructor's body, when the members the worker uses already exist.
        m_worker = std::thread([this] { work(); });
    } catch (...) {
        // No thread to be had: the handlers run on the caller's.
    }
}

// Destroying a thread that is still joinable ends the process, so the join in finish has to happen
// here at the latest.
RowPipe::~RowPipe() { (void)finish(); }

void RowPipe::query(Database& db, const char* sql, const Arguments& arguments, std::initializer_list<PipedColumn> columns,
                    CopiedRowHandler handler)
{
    if (m_statementError || m_handlerFailed.load(std::memory_order_acquire))
        return;
    // Batches hold the handler's plain address; the separate allocation keeps it fixed while the
    // vector grows with later statements.
    m_handlers.push_back(std::make_unique<CopiedRowHandler>(std::move(handler)));
    const CopiedRowHandler* current = m_handlers.back().get();
    const std::vector<PipedColumn> wanted(columns);
    std::vector<int> indexes;
    std::unique_ptr<Batch> batch;
    bool stopped = false;

    const Status read = keptQueryWith(db, sql, arguments, [&](Row& row) -> Status {
        if (m_handlerFailed.load(std::memory_order_acquire)) {
            stopped = true;
            return GenericError("stopped for an earlier row");
        }
        // Names are resolved once, on the first row, so a statement that yields no rows never
        // reports a missing column.
        if (indexes.empty()) {
            for (const PipedColumn& column : wanted) {
                const auto index = row.columnIndex(column.name);
                if (!index)
                    return DatabaseError(DatabaseError::Code::range, static_cast<int>(DatabaseError::Code::range),
                                         "no such column: " + std::string(column.name), sql);
                indexes.push_back(*index);
            }
        }
        if (!batch) {
            batch = freshBatch();
            batch->handler = current;
            batch->columns = wanted.size();
        }
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const int index = indexes[i];
            CopiedRow::Cell cell;
            switch (wanted[i].kind) {
            case ColumnKind::optionalText:
            case ColumnKind::optionalInteger:
                cell.null = row.isNull(index);
                break;
            case ColumnKind::text:
            case ColumnKind::integer:
                break;
            }
            if (!cell.null) {
                if (wanted[i].kind == ColumnKind::text || wanted[i].kind == ColumnKind::optionalText) {
                    const std::string_view text = row.textView(index);
                    // Taken before the append, and kept as an offset because the string may move
                    // its buffer as it grows.
                    cell.offset = static_cast<std::uint32_t>(batch->text.size());
                    cell.length = static_cast<std::uint32_t>(text.size());
                    batch->text.append(text);
                } else {
                    cell.integer = row.int64(index);
                }
            }
            batch->cells.push_back(cell);
        }
        // The move leaves the pointer null, so the next row fetches a new batch: 600 rows travel
        // as 256, 256 and, after the statement, 88.
        if (++batch->rows == rowsPerBatch)
            handOver(std::move(batch));
        return success();
    });
    // The rows before a failing one count, as they would row by row.
    if (batch)
        handOver(std::move(batch));
    // When stopped is set, the error is the callback's own way out; the cause is the handler's
    // error, which finish returns.
    if (!read && !stopped)
        m_statementError = read.error();
}

Status RowPipe::finish()
{
    if (m_worker.joinable()) {
        {
            // Set under the lock so that the worker cannot miss the change between testing its
            // condition and going to sleep.
            std::lock_guard guard(m_lock);
            m_closing = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }
    // Handlers only see rows read before the statement failed, so their error is the earlier one.
    if (m_handlerError)
        return *m_handlerError;
    if (m_statementError)
        return *m_statementError;
    return success();
}

std::unique_ptr<RowPipe::Batch> RowPipe::freshBatch()
{
    std::unique_lock guard(m_lock);
    if (m_worker.joinable())
        m_changed.wait(guard, [&] { return !m_spare.empty() || m_batches < batchLimit; });
    // Counts batches ever made, not those in use, so with a worker at most 16 * 256 = 4096 copied
    // rows exist at once.
    if (!m_spare.empty()) {
        auto batch = std::move(m_spare.back());
        m_spare.pop_back();
        return batch;
    }
    ++m_batches;
    auto batch = std::make_unique<Batch>();
    batch->cells.reserve(rowsPerBatch * 8);
    return batch;
}

void RowPipe::handOver(std::unique_ptr<Batch> batch)
{
    if (!m_worker.joinable()) {
        if (!m_handlerFailed.load(std::memory_order_relaxed))
            run(*batch);
        batch->clear();
        m_spare.push_back(std::move(batch));
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_queued.push_back(std::move(batch));
    }
    m_changed.notify_all();
}

void RowPipe::run(Batch& batch)
{
    CopiedRow row;
    row.m_text = batch.text.data();
    Status handled = success();
    // A handler that throws (memory ran out) fails the read rather than the
    // process, on whichever thread it ran.
    try {
        for (std::size_t r = 0; r < batch.rows && handled; ++r) {
            row.m_cells = batch.cells.data() + r * batch.columns;
            handled = (*batch.handler)(row);
        }
    } catch (const std::exception& e) {
        handled = GenericError(std::string("reading the cards failed: ") + e.what());
    }
    if (!handled) {
        // The error is written before the flag is released. No batch is run after a failure, so
        // the first error is never overwritten.
        m_handlerError = std::move(handled).error();
        m_handlerFailed.store(true, std::memory_order_release);
    }
}

void RowPipe::work()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [&] { return !m_queued.empty() || m_closing; });
        // Empty here means closing, so batches still queued at that moment are handled before the
        // thread ends.
        if (m_queued.empty())
            return;
        std::unique_ptr<Batch> batch = std::move(m_queued.front());
        m_queued.pop_front();
        // The handlers run unlocked, which lets the reading side queue further batches meanwhile.
        guard.unlock();
        // After a failure batches are still emptied and returned, or a reader waiting for a spare
        // one would never wake.
        if (!m_handlerFailed.load(std::memory_order_relaxed))
            run(*batch);
        batch->clear();
        guard.lock();
        m_spare.push_back(std::move(batch));
        m_changed.notify_all();
    }
}

} // namespace pelk::CardRepositoryRows
