/*
 * Copies a live database through SQLite's online backup and reads back what the copy contains. The
 * drawer folder's admission is taken first, then the destination is cleared, filled, closed and
 * reopened to collect its revision and attachments. The backup polls a progress object after each
 * step, which can stop it. The destination is returned only once no write-ahead log with content
 * remains beside it; failures after admission remove it.
 */
#include "core/Backup/DatabaseCopy.h"

#include "core/Database/Database.h"
#include "core/Database/SourceConnections.h"
#include "core/Model/DrawerFiles.h"
#include "core/Repository/CardRepository.h"
#include "core/Repository/VaultDataError.h"

#include <chrono>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace {

namespace fs = std::filesystem;

// Appends to the file name itself; the `/` operator would instead name a child of the database
// path.
fs::path sibling(const fs::path& database, std::string_view suffix)
{
    fs::path path = database;
    path += suffix;
    return path;
}

// Copies the source snapshot into the destination; closes both connections
// whatever happens and says whether the source closed.
struct CopyOutcome {
    Status status;
    bool sourceClosed = false;
};

CopyOutcome runBackup(const fs::path& sourcePath, const fs::path& destination, const SecretBytes& passphrase,
                      std::int32_t pagesPerStep, DatabaseCopyProgress& progress)
{
    DatabaseConfiguration sourceConfiguration;
    sourceConfiguration.passphrase = passphrase;
    sourceConfiguration.readOnly = true;
    // Lets the source wait up to five seconds for a lock held by the drawer's own connections
    // instead of failing at once.
    sourceConfiguration.busyTimeout = std::chrono::milliseconds(5000);
    auto source = Database::open(sourcePath, sourceConfiguration);
    if (!source)
        return {std::move(source).error(), true}; // nothing was left open

    DatabaseConfiguration destinationConfiguration;
    destinationConfiguration.passphrase = passphrase;
    auto target = Database::open(destination, destinationConfiguration);

    Status status = success();
    if (!target) {
        status = std::move(target).error();
    } else {
        // One read transaction for the whole copy: every step reads the same
        // committed state while the drawer's own writes go on.
        status = [&]() -> Status {
            PELK_TRY((*source)->execute("BEGIN DEFERRED"));
            // A deferred transaction in SQLite takes its snapshot at the first read, not at BEGIN.
            // This query, whose result is unused, fixes the state before the first backup step.
            PELK_TRY((*source)->scalarInt64("SELECT count(*) FROM sqlite_master"));
            return Database::backup(**source, **target, pagesPerStep,
                                    [&](int remaining, int, bool done) { return progress.afterStep(remaining, done); });
        }();
        (void)(*source)->execute("COMMIT");
        (void)(*target)->close();
    }
    // Runs after a failed copy too. The result is kept apart from `status`, so a finished copy
    // still succeeds when the source does not close.
    const bool sourceClosed = (*source)->close().ok();
    return {std::move(status), sourceClosed};
}

// Takes the revision and the attachments from the copy rather than the live drawer, which may have
// moved on since. Opening it with the passphrase also shows that the file can be read.
Result<DatabaseCopy> readCopy(const fs::path& destination, const SecretBytes& passphrase)
{
    DatabaseConfiguration configuration;
    configuration.passphrase = passphrase;
    PELK_TRY_ASSIGN(auto db, Database::open(destination, configuration));
    DatabaseCopy copy;
    Status read = db->readOnly([&](Database& d) -> Status {
        PELK_TRY(d.query("SELECT id, blobDigest FROM attachment", [&](Row& row) -> Status {
            const std::string text = row.text(0);
            const std::optional<Uuid> id = Uuid::parse(text);
            // An id that does not parse fails the whole copy; skipping the row would hide an
            // attachment from the caller.
            if (!id)
                return VaultDataError::malformedUUID("attachment", "id", text);
            copy.attachments[*id] = row.optionalBlob(1);
            return success();
        }));
        PELK_TRY_ASSIGN(copy.revision, CardRepository::revision(d));
        return success();
    });
    if (!read) {
        (void)db->close();
        // The read error is the one reported, whatever the close before it returned.
        return std::move(read).error();
    }
    PELK_TRY(db->close());
    return copy;
}

} // namespace

// The last count starts at the largest int, so the first step never looks like a restart. With
// 500, 244, 700 and 444 pages remaining, one restart is counted, at 700.
Status DatabaseCopyProgress::afterStep(int remaining, bool done)
{
    ++m_steps;
    // More pages left than before: the source changed under the backup and
    // SQLite started it over.
    if (m_lastRemaining < remaining)
        ++m_restarts;
    m_lastRemaining = remaining;
    // The twentieth restart is still accepted and the twenty-first fails, even on the step that
    // finishes the copy.
    if (m_restarts > DatabaseCopy::restartLimit)
        return DatabaseCopyError::keptRestarting();
    if (!done && m_isCancelled && m_isCancelled())
        return DatabaseCopyError::cancelled();
    return success();
}

void removeDatabase(const fs::path& database)
{
    for (const std::string_view suffix : {std::string_view(), DrawerFiles::writeAheadLogSuffix,
                                          DrawerFiles::sharedMemorySuffix, DrawerFiles::rollbackJournalSuffix})
        ::unlink(sibling(database, suffix).c_str());
}

Result<DatabaseCopy> copyDatabase(const SourceConnections::Registry& connections, const fs::path& vault,
                                  const SecretBytes& passphrase, const fs::path& destination, std::int32_t pagesPerStep,
                                  const CopyCancellationTest& isCancelled)
{
    std::shared_ptr<SourceConnections::Admission> admission = connections.forFolder(vault)->admit();
    if (!admission)
        return DatabaseCopyError::restoring();
    // Side files have to go as well: SQLite could apply a log or journal left by an earlier file
    // to the new database.
    removeDatabase(destination);

    DatabaseCopyProgress progress(isCancelled);
    CopyOutcome backup = runBackup(vault / DrawerFiles::database, destination, passphrase, pagesPerStep, progress);
    // A source connection that would not close still reads the drawer: its
    // admission stays counted so a restore does not swap the drawer away.
    if (backup.sourceClosed)
        admission->release();
    if (!backup.status) {
        removeDatabase(destination);
        return std::move(backup.status).error();
    }

    auto copy = readCopy(destination, passphrase);
    if (!copy) {
        removeDatabase(destination);
        return std::move(copy).error();
    }
    struct stat st { };
    // A log with content may hold pages that are not yet in the main file, and the caller receives
    // only the main file. An absent or empty log passes.
    if (::stat(sibling(destination, DrawerFiles::writeAheadLogSuffix).c_str(), &st) == 0 && st.st_size >= 1) {
        removeDatabase(destination);
        return DatabaseCopyError::leftAWriteAheadLog();
    }
    ::unlink(sibling(destination, DrawerFiles::writeAheadLogSuffix).c_str());
    ::unlink(sibling(destination, DrawerFiles::sharedMemorySuffix).c_str());

    copy->url = destination;
    copy->steps = progress.steps();
    copy->restarts = progress.restarts();
    return std::move(copy).value();
}

} // namespace pelk
