#pragma once

#include "core/Platform/Error.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

class Database;

// Sync's state inside the drawer database: the register, cursor and
// overwritten-value tables, the drawer clock in meta "syncHLC", and the
// "sync_" triggers that turn every local change of the card tables into an
// unsent register. The triggers stay silent until "syncEnabled" exists, and
// while "syncApplying" exists.
namespace SyncSchema {

inline constexpr std::string_view enabledKey = "syncEnabled";
inline constexpr std::string_view applyingKey = "syncApplying";
inline constexpr std::string_view clockKey = "syncHLC";
inline constexpr std::string_view seededKey = "syncSeeded";
inline constexpr std::string_view erasedKey = "syncErased";
inline constexpr std::string_view groupKey = "syncGroup";
inline constexpr std::string_view foundingKey = "syncFounding";
inline constexpr std::string_view epochKey = "syncEpoch";
inline constexpr std::string_view epochSnapshotKey = "syncEpochSnapshot";
inline constexpr std::string_view lineageKey = "syncLineage";
inline constexpr std::string_view joinLocalKey = "syncJoinLocal";
inline constexpr std::string_view unreadableKey = "syncUnreadable";
inline constexpr std::string_view restoreEpochKey = "syncRestoreEpoch";
inline constexpr std::string_view restoreBackupKey = "syncRestoreBackup";
inline constexpr std::string_view restoredKey = "syncRestored";
inline constexpr std::string_view sentClocksKey = "syncSentClocks";
// What the sync engine keeps for its next start: where its reading of
// the folder stood, and the text of the last good group file.
inline constexpr std::string_view readMarkKey = "syncReadMark";
inline constexpr std::string_view groupFileKey = "syncGroupFile";

// How a captured column becomes the JSON text of its register value.
enum class Kind { plain, reference, flag, number };

// Creates the tables, the unsent index, meta "syncHLC" and the 29 triggers,
// inside the caller's transaction (the drawer's baseline migration). Not
// idempotent: the tables are created without IF NOT EXISTS.
Status migrate(Database& db);

// The value expression of a kind applied to a column expression.
std::string json(Kind kind, std::string_view column);

// Shared SQL: advance the clock; read it; the condition under which the
// triggers capture; count one erasure.
const std::string& tick();
const std::string& clockRead();
const std::string& activeCondition();
const std::string& countErasure();

// Register names whose values the register store computes when it sends.
const std::set<std::string>& derived();
// The 29 trigger names: per card, field and attachment its insert, delete
// and column triggers, then the order and alias triggers.
const std::vector<std::string>& triggerNames();

// Turns capture on: "syncEnabled" = "1" unless present.
Status enable(Database& db);
Result<bool> isEnabled(Database& db);
// First publication of every existing row as unsent registers, marking the
// drawer seeded. The registers carry `clock` when given, else the freshly
// ticked clock for a founding drawer, else 0 so that a joining drawer loses
// every key the group already knows. Registers that exist stay as they are.
Status seed(Database& db, std::optional<std::uint64_t> clock);
// "syncLineage" = group "/" epoch, when both exist.
Status recordLineage(Database& db);
// Sync off: the group state, registers, cursors, overwritten history and
// what the engine kept for its next start go;
// the lineage, the restore mark, "syncUnreadable" and the clock key (at "0")
// stay.
Status clear(Database& db);

} // namespace SyncSchema

} // namespace pelk
