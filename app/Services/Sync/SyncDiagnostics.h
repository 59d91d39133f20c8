#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncRoundValues.h"
#include "core/Sync/SyncWriterRecord.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <vector>

#include <optional>

namespace pelk {

class Volumes;

// The plain-English one-line texts of sync that the event log keeps and the
// diagnostics report shows; not localised.
namespace SyncDiagnostics {

// The first 8 characters of the id's lower-case text.
QString shortId(const Uuid& id);
// ISO 8601 in UTC without fractions of a second.
QString isoDate(Date date);
QString clockDate(std::int64_t milliseconds);

// Where the sync folder lives. `volumes` answers the mount's file-system
// type; a network file system says so.
QString place(const QString& path, const QString& volumePath, const Volumes& volumes);
QString problem(const SyncProblem& problem);
QString round(const SyncRoundReport& report);
QString error(const Error& error);

// --- The report

// What the drawer's sync tables say.
struct Drawer {
    std::optional<std::int64_t> unsent;
    std::optional<bool> seeded;
    std::map<Uuid, std::int64_t> cursors;
    std::map<Uuid, std::int64_t> snapshotsRead;
    std::optional<SyncStamp> epoch;
    std::optional<SyncHLC> clock;
};

// The four header lines; `now` and the zone's offset from UTC in seconds.
QStringList header(Date now, int utcOffsetSeconds);
QStringList record(const std::optional<SyncWriterRecord>& record);
QStringList drawer(const Drawer& drawer);
// The listing of the chosen folder's sync directory: only names and sizes.
QStringList folder(const std::filesystem::path& chosen, const Uuid& group, const std::optional<Uuid>& thisDevice,
                   const std::map<Uuid, QString>& names);
// 1, 2, 3, 5, 7, 8 as "1–3, 5, 7–8".
QString ranges(std::vector<std::int64_t> numbers);
// At most five names of at most 60 characters, and how many more.
QString otherNames(const QStringList& names);
QString numbered(const std::filesystem::path& folder);
QString blobs(const std::filesystem::path& folder);
QString byteSize(std::int64_t bytes);

} // namespace SyncDiagnostics
} // namespace pelk
