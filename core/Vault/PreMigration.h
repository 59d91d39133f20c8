#pragma once

#include "core/Platform/BookkeepingFile.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace pelk {

// The bookkeeping of the database copies taken before each schema migration
// step: their folder "pre-migration" inside the drawer, the small JSON record
// beside each copy, and the sweep that removes a copy 14 days after its
// migration succeeded.
namespace VaultRetention {

inline constexpr double migrationRetention = 1209600; // seconds: 14 days
inline constexpr std::int64_t minimumRecordBytes = BookkeepingFile::smallestBytes;
inline constexpr std::int64_t maximumRecordBytes = BookkeepingFile::largestBytes;
inline constexpr std::string_view migrationDirectoryName = "pre-migration";
inline constexpr std::string_view migrationCopyExtension = ".sqlite";

// Makes sure `directory` exists as a directory of the current user: created
// with mode 0700 (its parent flushed) when missing. Something else in its
// place fails with `fileWriteNoPermission` and is left alone.
Status prepareMigrationDirectory(const std::filesystem::path& directory);

// Writes the copy's record (`name`, `created`, `succeeded`) durably to the
// copy's path with ".json" appended.
Status recordMigration(const std::filesystem::path& copy, Date created, bool succeeded);

// Removes the copies in the drawer's "pre-migration" folder whose migration
// succeeded at least 14 days before `now`, each with its record; spares
// `excluding`, copies without a readable record and everything while a
// restore journal lies beside the drawer. Never fails: what it cannot do is
// left for the next sweep.
void sweepMigrations(const std::filesystem::path& vault, Date now,
                     const std::optional<std::filesystem::path>& excluding = std::nullopt);

// Whether a file name has the form of a pre-migration copy:
// "schema<digits>-<digits>-<36 of hex digits and hyphens>.sqlite".
bool isMigrationCopyName(std::string_view name);

} // namespace VaultRetention

} // namespace pelk
