/*
 * Brings a database's schema up to a chosen step by running the registered steps it has not
 * recorded yet. `migrate` finds the target, enters the queue, reads the record table once and
 * hands each pending step to `apply`. That runs the step's body and records its identifier in one
 * transaction, so a failure stops the run with earlier steps committed, and a later run resumes at
 * the failed one.
 */
#include "core/Database/DatabaseMigrator.h"

#include "core/Database/DatabaseQueue.h"

#include <algorithm>

namespace pelk {

namespace {

const std::string& recordTableName()
{
    static const std::string name(DatabaseMigrator::recordTable);
    return name;
}

} // namespace

void DatabaseMigrator::registerMigration(std::string identifier, Body body, ForeignKeyChecks checks)
{
    m_migrations.push_back(Migration{std::move(identifier), std::move(body), checks});
}

std::vector<std::string> DatabaseMigrator::identifiers() const
{
    std::vector<std::string> out;
    out.reserve(m_migrations.size());
    for (const Migration& m : m_migrations)
        out.push_back(m.identifier);
    return out;
}

Result<std::set<std::string>> DatabaseMigrator::appliedIdentifiers(Database& db)
{
    std::set<std::string> applied;
    PELK_TRY_ASSIGN(auto exists, db.scalarInt64("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                                                recordTableName()));
    // A database no step has touched lacks the table, and selecting from it would fail, so that
    // case yields an empty set.
    if (exists.value_or(0) == 0)
        return applied;
    PELK_TRY(db.query("SELECT identifier FROM " + recordTableName(), [&](Row& row) { applied.insert(row.text(0)); }));
    return applied;
}

Result<std::vector<std::string>> DatabaseMigrator::pendingIdentifiers(Database& db) const
{
    PELK_TRY_ASSIGN(auto applied, appliedIdentifiers(db));
    std::vector<std::string> pending;
    for (const Migration& m : m_migrations) {
        if (!applied.contains(m.identifier))
            pending.push_back(m.identifier);
    }
    return pending;
}

Status DatabaseMigrator::apply(Database& db, const Migration& migration)
{
    bool relaxForeignKeys = false;
    if (migration.foreignKeyChecks == ForeignKeyChecks::deferred) {
        // The pragma is a no-op inside a transaction, so it is switched
        // before the step's transaction begins and back after it ends.
        PELK_TRY_ASSIGN(auto enforced, db.scalarInt64("PRAGMA foreign_keys"));
        // Stays false when the connection was not enforcing foreign keys to begin with; then the
        // check below is skipped and enforcement is not switched on afterwards.
        relaxForeignKeys = enforced.value_or(0) != 0;
        if (relaxForeignKeys)
            PELK_TRY(db.execute("PRAGMA foreign_keys = OFF"));
    }
    Status result = db.transaction([&](Database& tx) -> Status {
        PELK_TRY(
            tx.execute("CREATE TABLE IF NOT EXISTS " + recordTableName() + " (identifier TEXT NOT NULL PRIMARY KEY)"));
        PELK_TRY(migration.body(tx));
        if (relaxForeignKeys) {
            bool violated = false;
            PELK_TRY(tx.query("PRAGMA foreign_key_check", [&](Row&) { violated = true; }));
            if (violated)
                return DatabaseError(DatabaseError::Code::constraint, DatabaseError::constraintForeignKey,
                                     "FOREIGN KEY constraint failed", "PRAGMA foreign_key_check");
        }
        // Written in the step's own transaction, so the schema change and its record are kept or
        // lost together.
        return tx.execute("INSERT INTO " + recordTableName() + " (identifier) VALUES (?)", migration.identifier);
    });
    // Runs after a failed step too, or the connection would go on without enforcement; the step's
    // own error takes precedence over a failure here.
    if (relaxForeignKeys) {
        Status restored = db.execute("PRAGMA foreign_keys = ON");
        if (result.ok() && !restored.ok())
            return restored;
    }
    return result;
}

Status DatabaseMigrator::migrate(DatabaseQueue& queue) const
{
    if (m_migrations.empty())
        return success();
    return migrate(queue, m_migrations.back().identifier);
}

Status DatabaseMigrator::migrate(DatabaseQueue& queue, std::string_view upTo) const
{
    auto last = std::find_if(m_migrations.begin(), m_migrations.end(),
                             [&](const Migration& m) { return m.identifier == upTo; });
    if (last == m_migrations.end())
        return GenericError("no migration named " + std::string(upTo) + " is registered");
    return queue.inDatabase([&](Database& db) -> Status {
        if (db.isInsideTransaction())
            return DatabaseError(DatabaseError::Code::misuse, 21, "migrations cannot run inside a transaction");
        PELK_TRY_ASSIGN(auto applied, appliedIdentifiers(db));
        // `std::next(last)` makes the target itself part of the run.
        for (auto it = m_migrations.begin(); it != std::next(last); ++it) {
            if (applied.contains(it->identifier))
                continue;
            PELK_TRY(apply(db, *it));
            applied.insert(it->identifier);
        }
        return success();
    });
}

} // namespace pelk
