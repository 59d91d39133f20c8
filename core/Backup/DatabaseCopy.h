#pragma once

#include "core/Backup/DatabaseCopyError.h"
#include "core/Database/SourceConnections.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

namespace pelk {

// An online copy of a drawer database, made while the drawer stays open and
// encrypted under the drawer's own database passphrase. Backups and portable
// exports build their snapshots from it; the file belongs to the caller.
struct DatabaseCopy {
    std::filesystem::path url;
    // The revision counter stored in the copy: exactly the copied state.
    std::int64_t revision = 0;
    // Every attachment row of the copy with its recorded blob digest.
    std::unordered_map<Uuid, std::optional<Bytes>> attachments;
    int steps = 0;    // backup steps taken
    int restarts = 0; // times the online backup started over

    // More restarts than this fail the copy with keptRestarting.
    static constexpr int restartLimit = 20;
    // The step size every caller uses.
    static constexpr std::int32_t defaultPagesPerStep = 256;
};

using CopyCancellationTest = std::function<bool()>;

// The rule applied after every backup step: counts steps, counts a restart
// whenever more pages remain than after the step before, fails with
// keptRestarting past the restart limit and, unless the copy is done, with
// cancelled when the caller cancels.
class DatabaseCopyProgress {
public:
    explicit DatabaseCopyProgress(CopyCancellationTest isCancelled) : m_isCancelled(std::move(isCancelled)) { }

    Status afterStep(int remaining, bool done);
    int steps() const { return m_steps; }
    int restarts() const { return m_restarts; }

private:
    CopyCancellationTest m_isCancelled;
    int m_steps = 0;
    int m_restarts = 0;
    int m_lastRemaining = std::numeric_limits<int>::max();
};

// Copies "vault.sqlite" of the drawer folder `vault` to `destination` through
// SQLite's online backup, `pagesPerStep` pages per step, from one read
// snapshot of a read-only connection, into a file keyed with the same
// `passphrase`. Holds an admission of the drawer folder (from `connections`)
// for the copy, so a
// restore cannot swap the drawer underneath. Without an admission fails with
// DatabaseCopyError::restoring and touches nothing; on any other failure
// nothing is left at the destination. `isCancelled` is polled after each
// step that did not finish the copy.
Result<DatabaseCopy> copyDatabase(const SourceConnections::Registry& connections, const std::filesystem::path& vault,
                                  const SecretBytes& passphrase, const std::filesystem::path& destination,
                                  std::int32_t pagesPerStep = DatabaseCopy::defaultPagesPerStep,
                                  const CopyCancellationTest& isCancelled = {});

// Removes a database file with its "-wal", "-shm" and "-journal" siblings,
// ignoring every failure. Links are removed, never followed.
void removeDatabase(const std::filesystem::path& database);

} // namespace pelk
