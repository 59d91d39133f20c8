#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncRoundValues.h"

#include <QString>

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

} // namespace SyncDiagnostics
} // namespace pelk
