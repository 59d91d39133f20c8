#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Vault/VaultSchema.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace pelk {

class DatabaseQueue;

// A schema upgrade that failed after (or while) a pre-upgrade copy was made.
// The description says where that copy lies.
struct VaultMigrationError final : ErrorInfo {
    enum class Stage {
        copyFailed,     // the copy could not be made, flushed or recorded; the step did not run
        stepRolledBack, // the step failed and its transaction was rolled back
        receiptFailed,  // the step completed but its record could not be marked as succeeded
    };

    std::filesystem::path backup; // the copy the failure is about
    Error underlying;
    Stage stage = Stage::stepRolledBack;
    bool previousStepsCompleted = false;
    std::optional<std::filesystem::path> preservedRestore; // set by the restore path only
    bool hadOriginalDrawer = true;                         // set by the restore path only

    VaultMigrationError(std::filesystem::path backupCopy, Error underlyingError, Stage s = Stage::stepRolledBack,
                        bool previous = false, std::optional<std::filesystem::path> preserved = std::nullopt,
                        bool hadOriginal = true);

    std::string description() const override;
};

// Brings an opened drawer database to this build's schema, copying the whole
// database into the drawer's "pre-migration" folder before every pending
// step of a drawer that already has a schema.
namespace VaultMigration {

// Receives a checkpoint name ("copy.beforeWrite", "copy.beforeSync",
// "copy.synced"); a failure stops the run there as an interruption would.
using Checkpoint = std::function<Status(std::string_view)>;

struct Options {
    Date now; // names and records every copy of the run
    Checkpoint checkpoint;
};

// Returns the last copy made, or nullopt when no step needed one. Failures
// of the plan or of a compatibility check pass unchanged; failures around a
// copy come as `VaultMigrationError` (the underlying error is also its
// cause).
Result<std::optional<std::filesystem::path>> run(DatabaseQueue& queue, const VaultSchema::Plan& plan,
                                                 const Options& options);

} // namespace VaultMigration

} // namespace pelk
