#pragma once

#include "core/Database/Database.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

class DatabaseQueue;

// Named schema steps applied in registration order, each in a transaction of
// its own, recorded in the table `recordTable` so a step runs once per
// database.
class DatabaseMigrator {
public:
    // Deferred: foreign keys are off while the step runs and every table is
    // checked once before its transaction commits, so a step may rebuild
    // tables in any order. Immediate: enforced statement by statement.
    enum class ForeignKeyChecks { deferred, immediate };
    using Body = std::function<Status(Database&)>;

    struct Migration {
        std::string identifier;
        Body body;
        ForeignKeyChecks foreignKeyChecks = ForeignKeyChecks::deferred;
    };

    // The record of applied steps: one TEXT NOT NULL PRIMARY KEY column
    // `identifier`, created by the first step.
    static constexpr std::string_view recordTable = "pelk_migrations";

    void registerMigration(std::string identifier, Body body, ForeignKeyChecks checks = ForeignKeyChecks::deferred);

    const std::vector<Migration>& migrations() const { return m_migrations; }
    std::vector<std::string> identifiers() const;

    // Identifiers recorded as applied (none when the record table is missing).
    static Result<std::set<std::string>> appliedIdentifiers(Database& db);
    // Registered identifiers not yet applied, in registration order.
    Result<std::vector<std::string>> pendingIdentifiers(Database& db) const;

    // Applies every pending step, or those up to and including `upTo`.
    Status migrate(DatabaseQueue& queue) const;
    Status migrate(DatabaseQueue& queue, std::string_view upTo) const;

private:
    static Status apply(Database& db, const Migration& migration);

    std::vector<Migration> m_migrations;
};

} // namespace pelk
