/*
 * Runs the pending schema steps one at a time and, on a database that already has a schema, makes
 * a full copy before each. run() checks the plan and the version; then, for each step, makeCopy
 * writes, flushes and records the copy as not yet succeeded, the step runs, and the record is
 * marked as succeeded. Afterwards the version is read back and has to equal the plan's. A failure
 * of the copy, the step or the record is wrapped with the copy's path and the stage reached.
 */
#include "core/Vault/VaultMigration.h"

#include "core/Database/DatabaseQueue.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/PreMigration.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

VaultMigrationError::VaultMigrationError(std::filesystem::path backupCopy, Error underlyingError, Stage s,
                                         bool previous, std::optional<std::filesystem::path> preserved,
                                         bool hadOriginal)
    : backup(std::move(backupCopy))
    , underlying(std::move(underlyingError))
    , stage(s)
    , previousStepsCompleted(previous)
    , preservedRestore(std::move(preserved))
    , hadOriginalDrawer(hadOriginal)
{
}

std::string VaultMigrationError::description() const
{
    return "the drawer upgrade failed: " + underlying.description() + ". Pre-upgrade database copy: " + backup.string()
           + ". The drawer was not opened.";
}

namespace VaultMigration {

namespace {

namespace fs = std::filesystem;

// The underlying error goes in twice: as the field that description() prints and as the cause of
// the returned Error.
Error migrationError(const fs::path& copy, const Error& underlying, VaultMigrationError::Stage stage, bool previous)
{
    return Error(VaultMigrationError(copy, underlying, stage, previous), underlying);
}

Status passCheckpoint(const Options& options, std::string_view name)
{
    // An empty std::function throws when called, so an unset checkpoint simply passes.
    return options.checkpoint ? options.checkpoint(name) : success();
}

bool isPlainDatabaseFile(const fs::path& path)
{
    const FileIO::Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return false;
    char header[16] = {};
    const ssize_t n = ::pread(fd.get(), header, sizeof header, 0);
    // The literal has 15 characters, and its terminating zero is the 16th byte of the SQLite
    // header, so all 16 are compared. A shorter file gives n below 16 and counts as not plain.
    return n == static_cast<ssize_t>(sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0;
}

// The engine writes the copy through the drawer's own connection, keyed with
// the drawer's passphrase. A copy of an encrypted drawer that nevertheless
// comes out as a plain SQLite file would put the cards on disk in the clear:
// it is removed and the copy fails.
Status refusePlaintextCopy(const fs::path& source, const fs::path& copy)
{
    if (isPlainDatabaseFile(copy) && !isPlainDatabaseFile(source)) {
        ::unlink(copy.c_str());
        return GenericError("the pre-upgrade copy of the database was not encrypted");
    }
    return success();
}

// The order matters: the folder must be there for VACUUM INTO, the mode is narrowed and the
// encryption checked before the flush, and the file is flushed before the folder that names it.
// The record comes last, so it does not speak of a copy that has yet to reach the disk.
Status makeCopy(DatabaseQueue& queue, const fs::path& directory, const fs::path& copy, const Options& options)
{
    PELK_TRY(VaultRetention::prepareMigrationDirectory(directory));
    PELK_TRY(passCheckpoint(options, "copy.beforeWrite"));
    // SQLite refuses VACUUM inside a transaction, so this call must stay outside one.
    PELK_TRY(queue.inDatabase([&](Database& db) { return db.execute("VACUUM INTO ?", copy.string()); }));
    if (::chmod(copy.c_str(), 0600) != 0)
        return posixError("chmod", copy.string());
    PELK_TRY(refusePlaintextCopy(queue.path(), copy));
    PELK_TRY(passCheckpoint(options, "copy.beforeSync"));
    PELK_TRY(DurableFile::synchronizeFile(copy));
    PELK_TRY(DurableFile::synchronizeDirectory(directory));
    PELK_TRY(passCheckpoint(options, "copy.synced"));
    return VaultRetention::recordMigration(copy, options.now, false);
}

std::string copyName(std::int64_t version, Date now)
{
    // Whole seconds only: 1700000000.9 becomes 1700000000. The copies of one run share this value,
    // so the version and the random UUID keep their names apart.
    const auto seconds = static_cast<std::int64_t>(std::trunc(now.secondsSince1970));
    return "schema" + std::to_string(version) + "-" + std::to_string(seconds) + "-" + Uuid::random().upper()
           + std::string(VaultRetention::migrationCopyExtension);
}

} // namespace

Result<std::optional<std::filesystem::path>> run(DatabaseQueue& queue, const VaultSchema::Plan& plan,
                                                 const Options& options)
{
    PELK_TRY(plan.validate());
    PELK_TRY_ASSIGN(const std::optional<std::int64_t> start,
                    VaultSchema::checkCompatibility(queue, true, plan.currentVersion));
    PELK_TRY_ASSIGN(const std::vector<std::string> pending,
                    queue.read([&](Database& db) { return plan.migrator.pendingIdentifiers(db); }));

    std::optional<fs::path> result;
    // Tells a later failure whether an earlier step of this run has already taken effect.
    bool completed = false;
    const fs::path directory = queue.path().parent_path() / VaultRetention::migrationDirectoryName;

    for (const std::string& step : pending) {
        // An empty database gets its schema without a copy: there is nothing
        // to lose yet.
        if (start) {
            PELK_TRY_ASSIGN(const std::optional<std::int64_t> current,
                            VaultSchema::checkCompatibility(queue, true, plan.currentVersion));
            // The version is read again for each step because the step before may have raised it;
            // the name shows which schema the copy holds.
            const fs::path copy = directory / copyName(current.value_or(*start), options.now);
            result = copy;
            Status copied = makeCopy(queue, directory, copy, options);
            if (!copied)
                return migrationError(copy, copied.error(), VaultMigrationError::Stage::copyFailed, completed);
        }
        Status migrated = plan.migrator.migrate(queue, step);
        if (!migrated) {
            // Without a copy there is no backup path to report, so the step's own error goes out
            // unchanged.
            if (result)
                return migrationError(*result, migrated.error(), VaultMigrationError::Stage::stepRolledBack, completed);
            return std::move(migrated).error();
        }
        if (result) {
            // The step has already completed here, so a failure to mark the record passes true for
            // completed steps, even on the first one.
            Status recorded = VaultRetention::recordMigration(*result, options.now, true);
            if (!recorded)
                return migrationError(*result, recorded.error(), VaultMigrationError::Stage::receiptFailed, true);
        }
        completed = true;
    }

    const auto notStamped = [&] {
        return VaultSchemaError::unreadableVersion("migration did not stamp schema "
                                                   + std::to_string(plan.currentVersion));
    };
    auto end = VaultSchema::checkCompatibility(queue, false, plan.currentVersion);
    // Steps that ran but left no marker did not stamp the version: said as
    // such rather than as a database without a format marker.
    if (!end && end.error().is<VaultSchemaError>(VaultSchemaError::Code::missingVersion))
        return notStamped();
    if (!end)
        return std::move(end).error();
    // Catches steps that all ran but left another version than the plan's, or none.
    if (!end.value() || *end.value() != plan.currentVersion)
        return notStamped();
    return result;
}

} // namespace VaultMigration

} // namespace pelk
