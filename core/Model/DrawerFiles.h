#pragma once

#include <string_view>

namespace pelk {

// The names inside a drawer folder that more than one layer reads or writes
// (the archive stores them by these names too).
namespace DrawerFiles {

inline constexpr std::string_view database = "vault.sqlite";
inline constexpr std::string_view attachments = "attachments";

// SQLite's companions of a database file: its name with these appended.
inline constexpr std::string_view writeAheadLogSuffix = "-wal";
inline constexpr std::string_view sharedMemorySuffix = "-shm";
inline constexpr std::string_view rollbackJournalSuffix = "-journal";

} // namespace DrawerFiles

} // namespace pelk
