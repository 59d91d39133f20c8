#pragma once

// Not part of the repository's interface: the full card read's hand-over
// of rows from the connection's thread to the thread that builds the cards.

#include "core/Database/Database.h"
#include "core/Platform/Error.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace pelk::CardRepositoryRows {

// How a column is read off the engine's row, as the readers read it.
enum class ColumnKind { text, optionalText, integer, optionalInteger };

struct PipedColumn {
    std::string_view name;
    ColumnKind kind;
};

// One row as copied off the engine: the asked-for columns in the asked-for
// order, read by position. Texts stay valid while the row's handler runs.
class CopiedRow {
public:
    std::string_view textView(int i) const { return cell(i).null ? std::string_view() : text(cell(i)); }
    std::optional<std::string_view> optionalTextView(int i) const
    {
        return cell(i).null ? std::nullopt : std::optional<std::string_view>(text(cell(i)));
    }
    bool isNull(int i) const { return cell(i).null; }
    std::int64_t int64(int i) const { return cell(i).null ? 0 : cell(i).integer; }
    std::optional<std::int64_t> optionalInt64(int i) const
    {
        return cell(i).null ? std::nullopt : std::optional<std::int64_t>(cell(i).integer);
    }
    bool boolean(int i) const { return int64(i) != 0; }

    // A value as the pipe keeps it: a text as a slice of its batch's text.
    struct Cell {
        std::int64_t integer = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        bool null = false;
    };

private:
    friend class RowPipe;
    const Cell& cell(int i) const { return m_cells[static_cast<std::size_t>(i)]; }
    std::string_view text(const Cell& c) const { return std::string_view(m_text + c.offset, c.length); }

    const Cell* m_cells = nullptr;
    const char* m_text = nullptr;
};

using CopiedRowHandler = std::function<Status(const CopiedRow&)>;

// Runs statements on the connection's thread and their row handlers, in
// row order, on a thread of its own: the engine's stepping and page
// decryption and the building of the values overlap. Rows are copied in
// batches, so neither side waits on the other row by row. Without a thread
// of its own the handlers run on the caller's, batch by batch.
//
// The first failure ends the read, whichever side it comes from: a
// handler's failure stops the statement at the next row, and `finish`
// returns the failure of the earliest row, as a read row by row would.
class RowPipe {
public:
    explicit RowPipe(bool threaded);
    ~RowPipe(); // finishes
    RowPipe(const RowPipe&) = delete;
    RowPipe& operator=(const RowPipe&) = delete;

    // Runs one statement; `handler` gets each row with `columns` in order
    // and must outlive `finish`. A failure of the statement itself (no
    // such column, the engine's error) is held for `finish` too.
    void query(Database& db, const char* sql, const Arguments& arguments, std::initializer_list<PipedColumn> columns,
               CopiedRowHandler handler);
    // Waits for every handed-over row's handler; the first failure or success.
    Status finish();

private:
    struct Batch;
    void handOver(std::unique_ptr<Batch> batch);
    void run(Batch& batch);
    std::unique_ptr<Batch> freshBatch();
    void work();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<CopiedRowHandler>> m_handlers; // one per statement, kept for the worker
    std::deque<std::unique_ptr<Batch>> m_queued;               // oldest first
    std::vector<std::unique_ptr<Batch>> m_spare;
    std::size_t m_batches = 0;
    bool m_closing = false;
    std::atomic<bool> m_handlerFailed{false};
    std::optional<Error> m_handlerError; // the worker's, read after it ended
    std::optional<Error> m_statementError;
    std::thread m_worker;
};

} // namespace pelk::CardRepositoryRows
