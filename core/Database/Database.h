#pragma once

#include "core/Database/DatabaseError.h"
#include "core/Database/DatabaseValue.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelk {

class Database;
class ReadSnapshot;
struct StatementHandle; // private to the access layer

// How a connection is opened. The passphrase is handed to SQLCipher's keying
// call before anything reads the file; SQLCipher runs it through its own key
// derivation, so the bytes are a passphrase, never a raw key.
struct DatabaseConfiguration {
    std::optional<SecretBytes> passphrase;
    bool readOnly = false;
    std::chrono::milliseconds busyTimeout{5000};
    // Run in order right after keying; the first failure fails the opening.
    std::vector<std::string> setupStatements;
    // Whether the engine locks the connection on each call. Off
    // (SQLITE_OPEN_NOMUTEX) only for a connection that one thread at a time
    // uses, as behind a `DatabaseQueue`: it saves two lock operations per
    // column read.
    bool connectionMutex = true;

    // A drawer connection: keyed, write-ahead log, foreign keys, full
    // synchronous writes with full flushes, 5 s busy timeout.
    static DatabaseConfiguration drawer(SecretBytes passphrase);
};

// The current result row of a statement. Valid only inside the row callback
// (or until the statement steps again). Reads follow SQLite's conversions: a
// NULL reads as 0, "" or an empty blob; use the optional forms for nullable
// columns. Naming a column the result does not have fails the query that
// delivered the row with a `range` database error rather than crashing.
class Row {
public:
    explicit Row(StatementHandle& handle) : m_handle(&handle) { }

    int columnCount() const;
    std::string columnName(int index) const;
    // The index of the first column with that name (ASCII case-insensitive, as
    // SQL names are), or nullopt.
    std::optional<int> columnIndex(std::string_view name) const;
    bool hasColumn(std::string_view name) const { return columnIndex(name).has_value(); }

    DatabaseValue value(int index) const;
    bool isNull(int index) const;
    std::int64_t int64(int index) const;
    double real(int index) const;
    bool boolean(int index) const { return int64(index) != 0; }
    std::string text(int index) const;
    Bytes blob(int index) const;
    std::optional<std::int64_t> optionalInt64(int index) const;
    std::optional<double> optionalReal(int index) const;
    std::optional<std::string> optionalText(int index) const;
    std::optional<Bytes> optionalBlob(int index) const;
    // The value when the column holds an integer as stored, without the
    // conversions `int64` applies: none for NULL, a real, a text or a blob.
    std::optional<std::int64_t> storedInteger(int index) const;
    // The text without a copy: valid until the statement steps, is reset or
    // the same column is read in another type. For building the final
    // string once, or parsing in place.
    std::string_view textView(int index) const;
    std::optional<std::string_view> optionalTextView(int index) const;

    DatabaseValue value(std::string_view name) const;
    bool isNull(std::string_view name) const;
    std::int64_t int64(std::string_view name) const;
    double real(std::string_view name) const;
    bool boolean(std::string_view name) const { return int64(name) != 0; }
    std::string text(std::string_view name) const;
    Bytes blob(std::string_view name) const;
    std::optional<std::int64_t> optionalInt64(std::string_view name) const;
    std::optional<double> optionalReal(std::string_view name) const;
    std::optional<std::string> optionalText(std::string_view name) const;
    std::optional<Bytes> optionalBlob(std::string_view name) const;

private:
    int checkedIndex(int index) const; // -1 (and the miss recorded) when out of range
    int checkedIndex(std::string_view name) const;

    StatementHandle* m_handle;
};

using RowHandler = std::function<Status(Row&)>;

namespace detail {

template <class F> RowHandler makeRowHandler(F& body)
{
    return [&body](Row& row) -> Status {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, Row&>>) {
            body(row);
            return success();
        } else {
            return body(row);
        }
    };
}

// Splits `args..., body` into the arguments and the trailing row handler.
template <class... T> std::pair<Arguments, RowHandler> splitQuery(T&... items)
{
    static_assert(sizeof...(T) >= 1, "query needs a row handler as its last argument");
    auto tuple = std::forward_as_tuple(items...);
    constexpr std::size_t n = sizeof...(T) - 1;
    Arguments args = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return makeArguments(std::get<I>(tuple)...);
    }(std::make_index_sequence<n>{});
    return {std::move(args), makeRowHandler(std::get<n>(tuple))};
}

} // namespace detail

// One prepared statement of a connection. Move-only; finalised when dropped.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    const std::string& sql() const;
    int parameterCount() const;

    // Resets the statement and binds exactly `parameterCount()` values.
    Status bind(const Arguments& arguments);
    // Steps once: true when a row is ready (read it with `row()`), false when
    // the statement is done.
    Result<bool> step();
    Row row();
    void reset();

    template <class... A> Status execute(A&&... args)
    {
        return executeWith(detail::makeArguments(std::forward<A>(args)...));
    }
    template <class... T> Status query(T&&... argsThenBody)
    {
        auto [args, body] = detail::splitQuery(argsThenBody...);
        return queryWith(args, body);
    }
    Status executeWith(const Arguments& arguments);
    Status queryWith(const Arguments& arguments, const RowHandler& body);

private:
    friend class Database;
    explicit Statement(std::unique_ptr<StatementHandle> handle);
    std::unique_ptr<StatementHandle> m_handle;
};

enum class TransactionKind { deferred, immediate, exclusive };

// One SQLCipher connection. Not safe for use from two threads at once: a
// drawer's connection is reached through its `DatabaseQueue`.
class Database {
public:
    static Result<std::unique_ptr<Database>> open(const std::filesystem::path& path,
                                                  DatabaseConfiguration configuration = {});
    ~Database(); // closes, ignoring a failure
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& path() const;
    bool isOpen() const;
    // Closes the connection. On failure (for example a statement still alive)
    // the connection stays open and usable.
    Status close();

    // Runs every statement in `sql`, each consuming as many of the arguments
    // as it has parameters; all arguments must be used.
    template <class... A> Status execute(std::string_view sql, A&&... args)
    {
        return executeWith(sql, detail::makeArguments(std::forward<A>(args)...));
    }
    // `db.query(sql, a, b, [&](Row& row) { ... })`: one statement, the row
    // handler last; it may return void or a Status, a failure stops the query.
    template <class... T> Status query(std::string_view sql, T&&... argsThenBody)
    {
        auto [args, body] = detail::splitQuery(argsThenBody...);
        return queryWith(sql, args, body);
    }
    // The first column of the first row; nullopt when there is no row or the
    // value is NULL.
    template <class... A> Result<std::optional<std::int64_t>> scalarInt64(std::string_view sql, A&&... args)
    {
        PELK_TRY_ASSIGN(auto v, scalarWith(sql, detail::makeArguments(std::forward<A>(args)...)));
        if (v.isNull())
            return std::optional<std::int64_t>();
        return std::optional<std::int64_t>(v.int64());
    }
    template <class... A> Result<std::optional<std::string>> scalarText(std::string_view sql, A&&... args)
    {
        PELK_TRY_ASSIGN(auto v, scalarWith(sql, detail::makeArguments(std::forward<A>(args)...)));
        if (v.isNull())
            return std::optional<std::string>();
        return std::optional<std::string>(v.text());
    }
    template <class... A> Result<DatabaseValue> scalar(std::string_view sql, A&&... args)
    {
        return scalarWith(sql, detail::makeArguments(std::forward<A>(args)...));
    }

    Status executeWith(std::string_view sql, const Arguments& arguments);
    Status queryWith(std::string_view sql, const Arguments& arguments, const RowHandler& body);
    Result<DatabaseValue> scalarWith(std::string_view sql, const Arguments& arguments);
    // Exactly one statement.
    Result<Statement> prepare(std::string_view sql);
    // Exactly one statement, kept prepared on the connection for the next
    // call with the same text: for the statements of every save, whose
    // preparation (the programs of the triggers they fire included) costs
    // more than running them. Owned by the connection and valid until it
    // closes; a kept statement still stepping is never handed out twice.
    Result<Statement*> kept(std::string_view sql);

    // Runs `body(db)` in a transaction: committed when it succeeds, rolled
    // back on any failure (the body's or the commit's). Inside a transaction
    // already, it becomes a savepoint of the outer one.
    template <class F>
    auto transaction(F&& body, TransactionKind kind = TransactionKind::immediate) -> std::invoke_result_t<F&, Database&>
    {
        PELK_TRY_ASSIGN(const bool nested, beginTransaction(kind));
        auto result = body(*this);
        if (!result) {
            rollbackTransaction(nested);
            return result;
        }
        Status committed = commitTransaction(nested);
        if (!committed) {
            rollbackTransaction(nested);
            return std::move(committed).error();
        }
        return result;
    }
    // Runs `body(db)` in a deferred transaction with writes refused, so it
    // reads one consistent state. Inside a transaction already, runs as is.
    template <class F> auto readOnly(F&& body) -> std::invoke_result_t<F&, Database&>
    {
        PELK_TRY_ASSIGN(const bool started, beginRead());
        auto result = body(*this);
        if (started)
            endRead();
        return result;
    }

    bool isInsideTransaction() const;
    std::int64_t lastInsertRowId() const;
    std::int64_t changes() const;
    // Every row changed through this connection since it opened, by
    // triggers too, rolled back or not.
    std::int64_t totalChanges() const;

    // Called on the connection's thread after each commit of a transaction
    // that wrote (an implicit one included), never for a rollback.
    using CommitObserver = std::function<void()>;
    std::uint64_t addCommitObserver(CommitObserver observer);
    void removeCommitObserver(std::uint64_t token);

    // The state this connection's read transaction sees, for connections on
    // other threads to read beside it (core/Database/ReadSnapshot.h). Inside
    // a transaction that has not written; starts the read when nothing has
    // read yet. The transaction must stay open while readers are opened.
    Result<std::unique_ptr<ReadSnapshot>> readSnapshot();

    // Re-encrypts the database under a new passphrase (SQLCipher's rekey).
    Status rekey(const SecretBytes& passphrase);

    // SQLite's online backup of `source`'s main database into `destination`'s,
    // `pagesPerStep` pages per step. After each step `afterStep(remaining,
    // total, done)` runs; its failure aborts the backup.
    using BackupStep = std::function<Status(int remaining, int total, bool done)>;
    static Status backup(Database& source, Database& destination, int pagesPerStep, const BackupStep& afterStep = {});

    class Private;

private:
    friend class ReadSnapshot;
    explicit Database(std::unique_ptr<Private> d);
    Result<bool> beginTransaction(TransactionKind kind);
    Status commitTransaction(bool nested);
    void rollbackTransaction(bool nested);
    Result<bool> beginRead();
    void endRead();

    std::unique_ptr<Private> d;
};

} // namespace pelk
