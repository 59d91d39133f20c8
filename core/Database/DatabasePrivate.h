#pragma once

// Internal to the database access layer: the only place besides its sources
// that sees the engine's header. Never include this from a public header.

#include "core/Database/Database.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The current row's value of a column as sqlite3_column_value gives it,
// without the connection lock each column call takes: for reading a row on
// the thread that stepped its statement, the index checked first
// (third_party/sqlcipher/SqlCipher.c).
extern "C" sqlite3_value* pelk_sqlite3_row_value(sqlite3_stmt* statement, int column);

namespace pelk {

// A database error from a result code and the connection's message.
Error databaseError(sqlite3* db, int resultCode, std::string sql);
Error closedDatabaseError(std::string sql);

class Database::Private {
public:
    sqlite3* db = nullptr;
    // Statements of `Database::kept`, by their text; finalised before the
    // connection closes.
    std::unordered_map<std::string, std::vector<std::unique_ptr<Statement>>> kept;
    std::filesystem::path path;
    bool commitPending = false;
    // Inside `Database::readOnly`: a statement that would write is refused
    // before it runs. Kept here rather than as SQLite's query_only pragma,
    // which expires every prepared statement each time it is set, so every
    // read made the kept statements be compiled again.
    bool readingOnly = false;
    std::uint64_t nextObserver = 1;
    std::vector<std::pair<std::uint64_t, CommitObserver>> observers;

    // Tells the commit observers when the statement that just finished ended
    // a transaction with a commit.
    void afterStatement();
};

struct StatementHandle {
    sqlite3_stmt* stmt = nullptr;
    Database::Private* owner = nullptr;
    std::string sql;
    // A column a row handler asked for that the result does not have.
    std::optional<std::string> missingColumn;
    // The result's column count, asked again after each step (which may
    // prepare the statement anew after a schema change) rather than on every
    // column read.
    int columns = 0;

    StatementHandle(sqlite3_stmt* s, Database::Private* o, std::string text)
        : stmt(s), owner(o), sql(std::move(text)), columns(sqlite3_column_count(s))
    {
    }
    ~StatementHandle()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;

    Status bind(const DatabaseValue* values, int count);
    Result<bool> step();
    Status run(const RowHandler* body); // steps to the end, rows to `body` when given
};

} // namespace pelk
