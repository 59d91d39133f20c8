#pragma once

#include "core/Database/DatabaseMigrator.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

class Database;
class DatabaseQueue;

// Why this build refuses a drawer database, or a schema plan.
struct VaultSchemaError final : ErrorInfo {
    enum class Code { tooOld, tooNew, unreadableVersion, invalidMigrationName, missingVersion };
    Code code;
    std::int64_t found = 0;     // tooOld, tooNew
    std::int64_t supported = 0; // tooOld, tooNew
    std::string text;           // unreadableVersion: the stored text; invalidMigrationName: name or reason

    explicit VaultSchemaError(Code c) : code(c) { }
    static VaultSchemaError tooOld(std::int64_t found, std::int64_t supported);
    static VaultSchemaError tooNew(std::int64_t found, std::int64_t supported);
    static VaultSchemaError unreadableVersion(std::string text);
    static VaultSchemaError invalidMigrationName(std::string nameOrReason);
    static VaultSchemaError missingVersion() { return VaultSchemaError(Code::missingVersion); }

    std::string description() const override;
};

// The drawer database's layout: five content tables and `meta`, the
// "revision" counter kept by triggers, the "schema_version" marker, the
// migration plan and the check that decides whether this build may touch a
// database at all.
namespace VaultSchema {

inline constexpr std::int64_t version = 1;
inline constexpr std::int64_t minimumSupportedVersion = 1;
inline constexpr std::string_view baselineMigration = "schema1";

// Names used by pre-release formats; never to be used again.
const std::set<std::string>& developmentMigrationNames();
// The content tables, each with three revision triggers.
const std::vector<std::string>& revisionTables();
// The sync tables, which carry no revision trigger.
const std::vector<std::string>& bookkeepingTables();

struct Plan {
    std::int64_t currentVersion = version;
    DatabaseMigrator migrator;

    // This build's plan: version 1 and the single migration "schema1".
    // The clock gives the baseline its "created" time; the plan shares it, so
    // a copy of the plan never outlives its clock.
    static Plan current(std::shared_ptr<const Clock> clock);

    // Fails with `invalidMigrationName` when the migration names break the
    // naming rule: "schema1" first, then "schema<V>" with V rising, plain
    // decimal, at most `currentVersion`, ending at `currentVersion`.
    Status validate() const;
};

// The baseline, inside the migration's transaction; the version is stamped
// last, so a baseline that failed half-way never carries the marker.
Status createBaseline(Database& db, const Clock& clock);
Status stamp(Database& db, std::int64_t version);
std::string revisionTriggerName(std::string_view table, std::string_view operation);
// A migrator holding the single migration "schema1".
DatabaseMigrator migrator(std::shared_ptr<const Clock> clock);

// The stored schema version, or nullopt for an empty database when
// `allowEmpty`. Refuses a development, newer, unreadable or unmarked
// database with `VaultSchemaError`. Only reads.
Result<std::optional<std::int64_t>> checkCompatibility(DatabaseQueue& queue, bool allowEmpty = true,
                                                       std::int64_t currentVersion = version);

// A decimal signed 64-bit integer with an optional leading sign and nothing
// else, as meta values are stored; nullopt otherwise.
std::optional<std::int64_t> parseDecimal(std::string_view text);

} // namespace VaultSchema

} // namespace pelk
