/*
 * Owns one SQLite connection: opens and keys it, compiles and runs SQL on it, and handles
 * transactions, commit observers and copying to another database. SQL text becomes a statement
 * handle that points back to the connection's private state, which also holds the statement cache,
 * the observers and the read-only flag. SQLite's hooks merely mark that a commit is under way; the
 * observers are called later, once the statement has ended and no transaction is open. Opening
 * must set the key before the setup statements run.
 */
#include "core/Database/DatabasePrivate.h"

#include <algorithm>
#include <cctype>

namespace pelk {

namespace {

// Strips blanks at both ends and semicolons at the end, so " SELECT 1 ; " is reported in errors as
// "SELECT 1". The casts matter because isspace is undefined for negative characters.
std::string trimmedStatement(const char* begin, const char* end)
{
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && (std::isspace(static_cast<unsigned char>(end[-1])) || end[-1] == ';'))
        --end;
    return std::string(begin, end);
}

bool onlyBlanks(const char* begin, const char* end)
{
    return std::all_of(begin, end, [](char c) { return c == ';' || std::isspace(static_cast<unsigned char>(c)); });
}

// SQLite forbids using the connection inside this hook, and the commit is not yet complete when it
// runs, so it only leaves a mark for afterStatement().
int onCommit(void* p)
{
    static_cast<Database::Private*>(p)->commitPending = true;
    return 0; // never veto
}

// A commit can still fail after onCommit() has run; dropping the mark keeps observers from being
// told of changes that were undone.
void onRollback(void* p) { static_cast<Database::Private*>(p)->commitPending = false; }

// The engine's memory statistics take a process-wide lock on every
// allocation and free (a large sort makes one per row); nothing here reads
// them. The setting only takes before the engine's first use; later it is
// refused and the engine simply keeps counting.
void configureEngineOnce()
{
    // A static local is initialised once even when several threads open databases together.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
}

} // namespace

// Must be called before anything else uses the connection, or the message may belong to another
// call.
Error databaseError(sqlite3* db, int resultCode, std::string sql)
{
    // The connection's message belongs to its latest failure; fall back on
    // the code's generic text when there is no connection.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    return DatabaseError(resultCode, std::move(message), std::move(sql));
}

Error closedDatabaseError(std::string sql)
{
    return DatabaseError(DatabaseError::Code::misuse, SQLITE_MISUSE, "the database connection is closed",
                         std::move(sql));
}

void Database::Private::afterStatement()
{
    // Autocommit is off while a transaction is open, so observers wait until it has really ended.
    if (!commitPending || !db || !sqlite3_get_autocommit(db))
        return;
    // Cleared before the calls: an observer that runs a statement comes back into this function
    // and would otherwise notify everyone again without end.
    commitPending = false;
    // A copy, so an observer may add or remove observers.
    const auto current = observers;
    for (const auto& entry : current)
        entry.second();
}

DatabaseConfiguration DatabaseConfiguration::drawer(SecretBytes passphrase)
{
    DatabaseConfiguration c;
    c.passphrase = std::move(passphrase);
    c.busyTimeout = std::chrono::milliseconds(5000);
    // Run in this order by open(). Foreign keys are a per-connection setting in SQLite, so they
    // have to be switched on at each open and not just when the file is created.
    c.setupStatements = {
        "PRAGMA journal_mode = WAL", "PRAGMA foreign_keys = ON",         "PRAGMA synchronous = FULL",
        "PRAGMA fullfsync = ON",     "PRAGMA checkpoint_fullfsync = ON",
    };
    return c;
}

Database::Database(std::unique_ptr<Private> p) : d(std::move(p)) { }

Database::~Database()
{
    if (d && d->db) {
        // Cached statements are let go while the connection handle still exists.
        d->kept.clear();
        // close_v2 so a statement still alive cannot keep the handle from
        // being released: the engine frees it once the last one goes. It
        // may then roll back an open read, after `d` is gone: the hooks
        // that point into `d` must not outlive it.
        sqlite3_commit_hook(d->db, nullptr, nullptr);
        sqlite3_rollback_hook(d->db, nullptr, nullptr);
        sqlite3_close_v2(d->db);
        d->db = nullptr;
    }
}

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& path, DatabaseConfiguration configuration)
{
    configureEngineOnce();
    auto p = std::make_unique<Private>();
    p->path = path;
    int flags = configuration.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Without the connection mutex SQLite does no locking of its own here, so the caller must keep
    // two threads from using the connection at once.
    flags |= configuration.connectionMutex ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &p->db, flags | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a handle. It carries the message, which is copied
        // before the handle is closed.
        std::string message = p->db ? sqlite3_errmsg(p->db) : sqlite3_errstr(rc);
        if (p->db)
            sqlite3_close_v2(p->db);
        return DatabaseError(rc, message + ": " + path.string());
    }
    sqlite3_extended_result_codes(p->db, 1);
    // From here the Database owns the handle, so each early return below also closes it.
    std::unique_ptr<Database> db(new Database(std::move(p)));
    sqlite3* handle = db->d->db;

    if (configuration.passphrase) {
        const SecretBytes& key = *configuration.passphrase;
        // The key goes in before the setup statements, since the first of them to read the file
        // needs it to decrypt the pages.
        const int keyed = sqlite3_key(handle, key.data(), static_cast<int>(key.size()));
        if (keyed != SQLITE_OK)
            return databaseError(handle, keyed, "sqlite3_key");
    }
    // Set before the setup statements so that they too wait for another connection's lock instead
    // of failing at once.
    sqlite3_busy_timeout(handle, static_cast<int>(configuration.busyTimeout.count()));
    // The hooks hold the address of the private state, not of the Database; the destructor takes
    // them off before that state goes.
    sqlite3_commit_hook(handle, onCommit, db->d.get());
    sqlite3_rollback_hook(handle, onRollback, db->d.get());
    for (const std::string& statement : configuration.setupStatements)
        PELK_TRY(db->executeWith(statement, {}));
    return db;
}

const std::filesystem::path& Database::path() const { return d->path; }
bool Database::isOpen() const { return d->db != nullptr; }

Status Database::close()
{
    if (!d->db)
        return success();
    // Cached statements would keep the connection busy. Pointers handed out by kept() dangle from
    // here on, even if closing then fails.
    d->kept.clear();
    // Unlike the destructor's close, this one refuses while a statement is alive. The handle is
    // then kept, so the database stays open and close() can be called again.
    const int rc = sqlite3_close(d->db);
    if (rc != SQLITE_OK)
        return databaseError(d->db, rc, {});
    d->db = nullptr;
    return success();
}

Result<Statement> Database::prepare(std::string_view sql)
{
    if (!d->db)
        return closedDatabaseError(std::string(sql));
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const char* end = sql.data() + sql.size();
    const int rc = sqlite3_prepare_v2(d->db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        return databaseError(d->db, rc, std::string(sql));
    auto handle = std::make_unique<StatementHandle>(stmt, d.get(), std::string(sql));
    // SQLite reports success with no statement when the text is empty or holds only comments.
    if (!stmt)
        return DatabaseError(DatabaseError::Code::misuse, SQLITE_MISUSE, "no statement to prepare", std::string(sql));
    if (tail && !onlyBlanks(tail, end)) {
        // Only comments may follow; anything else is a second statement.
        sqlite3_stmt* next = nullptr;
        // Compiled but never run, just to see whether anything is there: "SELECT 1; -- note"
        // passes, "SELECT 1; SELECT 2" is refused.
        const int rc2 = sqlite3_prepare_v2(d->db, tail, static_cast<int>(end - tail), &next, nullptr);
        if (next)
            sqlite3_finalize(next);
        if (rc2 != SQLITE_OK || next)
            return DatabaseError(DatabaseError::Code::misuse, SQLITE_MISUSE, "expected a single statement",
                                 std::string(sql));
    }
    return Statement(std::move(handle));
}

// Returns a cached statement for exactly this SQL text, owned by the connection. A second one is
// made when the first is still in the middle of its rows, as when a row handler runs the same
// query again. The pointer stays valid as the cache grows, because each statement has its own
// allocation.
Result<Statement*> Database::kept(std::string_view sql)
{
    if (!d->db)
        return closedDatabaseError(std::string(sql));
    auto& statements = d->kept[std::string(sql)];
    for (const auto& statement : statements) {
        // Busy means stepped but not finished or reset. A statement handed out and not yet stepped
        // is not busy, so asking twice in a row gives the same one.
        if (!sqlite3_stmt_busy(statement->m_handle->stmt))
            return statement.get();
    }
    PELK_TRY_ASSIGN(Statement statement, prepare(sql));
    statements.push_back(std::make_unique<Statement>(std::move(statement)));
    return statements.back().get();
}

// Runs any number of statements that share one argument list, each taking the next arguments: with
// two parameters in the first and one in the second, they get arguments 0 and 1, then 2. Without a
// surrounding transaction, statements that ran before a failure keep their effect.
Status Database::executeWith(std::string_view sql, const Arguments& arguments)
{
    if (!d->db)
        return closedDatabaseError(std::string(sql));
    const char* cursor = sql.data();
    const char* end = sql.data() + sql.size();
    std::size_t used = 0;
    while (cursor < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        // Each statement is compiled after the one before it has run, so it can use a table that
        // one created.
        const int rc = sqlite3_prepare_v2(d->db, cursor, static_cast<int>(end - cursor), &stmt, &next);
        if (rc != SQLITE_OK)
            return databaseError(d->db, rc, trimmedStatement(cursor, end));
        if (!stmt)
            break; // only blanks or comments remain
        StatementHandle handle(stmt, d.get(), trimmedStatement(cursor, next));
        const auto count = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt));
        // Checked before binding, which would otherwise read past the end of the arguments.
        if (used + count > arguments.size())
            return DatabaseError(DatabaseError::Code::range, SQLITE_RANGE, "not enough statement arguments",
                                 handle.sql);
        PELK_TRY(handle.bind(arguments.data() + used, static_cast<int>(count)));
        PELK_TRY(handle.run(nullptr));
        used += count;
        cursor = next;
    }
    // Surplus arguments show only at the end, when the statements have already run.
    if (used != arguments.size())
        return DatabaseError(DatabaseError::Code::range, SQLITE_RANGE, "too many statement arguments",
                             std::string(sql));
    return success();
}

Status Database::queryWith(std::string_view sql, const Arguments& arguments, const RowHandler& body)
{
    PELK_TRY_ASSIGN(Statement statement, prepare(sql));
    return statement.queryWith(arguments, body);
}

Result<DatabaseValue> Database::scalarWith(std::string_view sql, const Arguments& arguments)
{
    PELK_TRY_ASSIGN(Statement statement, prepare(sql));
    PELK_TRY(statement.bind(arguments));
    PELK_TRY_ASSIGN(const bool hasRow, statement.step());
    // No row reads the same as a NULL in the first column.
    if (!hasRow)
        return DatabaseValue();
    // Read before the reset, which ends the row. Further rows are ignored.
    DatabaseValue value = statement.row().value(0);
    statement.reset();
    return value;
}

bool Database::isInsideTransaction() const { return d->db && !sqlite3_get_autocommit(d->db); }
std::int64_t Database::lastInsertRowId() const { return d->db ? sqlite3_last_insert_rowid(d->db) : 0; }
std::int64_t Database::changes() const { return d->db ? sqlite3_changes64(d->db) : 0; }
std::int64_t Database::totalChanges() const { return d->db ? sqlite3_total_changes64(d->db) : 0; }

// The result says whether this is nested in an open transaction, and has to be passed on to the
// commit or rollback. When nested, the requested kind has no effect, as the outer transaction's
// locking already applies.
Result<bool> Database::beginTransaction(TransactionKind kind)
{
    if (isInsideTransaction()) {
        // Deeper levels reuse the name; SQLite resolves it to the most recent savepoint, so each
        // level ends its own.
        PELK_TRY(executeWith("SAVEPOINT pelk_nested", {}));
        return true;
    }
    switch (kind) {
    case TransactionKind::deferred:
        PELK_TRY(executeWith("BEGIN DEFERRED TRANSACTION", {}));
        break;
    case TransactionKind::immediate:
        PELK_TRY(executeWith("BEGIN IMMEDIATE TRANSACTION", {}));
        break;
    case TransactionKind::exclusive:
        PELK_TRY(executeWith("BEGIN EXCLUSIVE TRANSACTION", {}));
        break;
    }
    return false;
}

// Releasing a nested level saves nothing by itself: its changes last only if the outer transaction
// commits.
Status Database::commitTransaction(bool nested)
{
    return executeWith(nested ? "RELEASE SAVEPOINT pelk_nested" : "COMMIT TRANSACTION", {});
}

void Database::rollbackTransaction(bool nested)
{
    // Some failures (a full disk, an I/O error) have already rolled the
    // whole transaction back; there is then nothing left to undo.
    if (!isInsideTransaction())
        return;
    // Rolling back to a savepoint undoes its changes but leaves it open, so it must be released as
    // well.
    if (nested) {
        (void)executeWith("ROLLBACK TRANSACTION TO SAVEPOINT pelk_nested", {});
        (void)executeWith("RELEASE SAVEPOINT pelk_nested", {});
    } else {
        (void)executeWith("ROLLBACK TRANSACTION", {});
    }
}

// True means a transaction was started and endRead() must follow. False means one was already
// open; calling endRead() then would commit it.
Result<bool> Database::beginRead()
{
    if (!d->db)
        return closedDatabaseError({});
    if (isInsideTransaction())
        return false;
    PELK_TRY(executeWith("BEGIN DEFERRED TRANSACTION", {}));
    // From now on StatementHandle::step() refuses statements that write.
    d->readingOnly = true;
    return true;
}

void Database::endRead()
{
    d->readingOnly = false;
    // If the commit fails, the rollback keeps the connection from staying inside the read
    // transaction.
    if (isInsideTransaction() && !executeWith("COMMIT TRANSACTION", {}))
        (void)executeWith("ROLLBACK TRANSACTION", {});
}

std::uint64_t Database::addCommitObserver(CommitObserver observer)
{
    // The counter only goes up, so a removed observer's token does not come to mean a later one.
    const std::uint64_t token = d->nextObserver++;
    d->observers.emplace_back(token, std::move(observer));
    return token;
}

void Database::removeCommitObserver(std::uint64_t token)
{
    std::erase_if(d->observers, [token](const auto& entry) { return entry.first == token; });
}

Status Database::rekey(const SecretBytes& passphrase)
{
    if (!d->db)
        return closedDatabaseError("sqlite3_rekey");
    const int rc = sqlite3_rekey(d->db, passphrase.data(), static_cast<int>(passphrase.size()));
    if (rc != SQLITE_OK)
        return databaseError(d->db, rc, "sqlite3_rekey");
    return success();
}

// Copies page by page, so other work can go on between steps. The callback is told of each step,
// including those that found a lock, and can stop the copy by returning an error.
Status Database::backup(Database& source, Database& destination, int pagesPerStep, const BackupStep& afterStep)
{
    if (!source.d->db || !destination.d->db)
        return closedDatabaseError("backup");
    sqlite3_backup* b = sqlite3_backup_init(destination.d->db, "main", source.d->db, "main");
    // SQLite leaves the reason for a failed start on the destination connection.
    if (!b)
        return databaseError(destination.d->db, sqlite3_extended_errcode(destination.d->db), "backup");
    Status result = success();
    // A lock that stays taken fails the copy like the connections' own busy
    // time-out would, instead of retrying for ever.
    constexpr int retryPauseMs = 5;
    constexpr auto busyLimit = std::chrono::seconds(5);
    std::optional<std::chrono::steady_clock::time_point> busySince;
    for (;;) {
        const int rc = sqlite3_backup_step(b, pagesPerStep);
        const bool done = rc == SQLITE_DONE;
        const bool retry = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        const auto now = std::chrono::steady_clock::now();
        // A step that gets through clears the clock, so the limit applies to one unbroken wait:
        // busy for four seconds, one good step, then busy again starts a new five seconds.
        if (!retry)
            busySince.reset();
        else if (!busySince)
            busySince = now;
        if ((rc != SQLITE_OK && !done && !retry) || (busySince && now - *busySince > busyLimit)) {
            result = DatabaseError(rc, sqlite3_errstr(rc), "backup");
            break;
        }
        if (afterStep) {
            Status s = afterStep(sqlite3_backup_remaining(b), sqlite3_backup_pagecount(b), done);
            if (!s) {
                result = std::move(s);
                break;
            }
        }
        if (done)
            break;
        if (retry)
            sqlite3_sleep(retryPauseMs);
    }
    // Reached on each way out of the loop, since it frees the backup and rolls back a copy left
    // incomplete.
    const int finished = sqlite3_backup_finish(b);
    // An error from the loop is kept in preference, as it says what stopped the copy.
    if (result.ok() && finished != SQLITE_OK)
        return databaseError(destination.d->db, finished, "backup");
    return result;
}

} // namespace pelk
