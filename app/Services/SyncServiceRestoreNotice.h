#pragma once

#include "core/Platform/Time.h"

#include <QString>

#include <optional>

namespace pelk {

// The notice the sync service keeps after the drawer was restored through
// the sync group: the device it came from and, when the restore came from a
// backup, when that backup was made.
struct SyncServiceRestoreNotice {
    std::optional<QString> device;
    std::optional<Date> backupCreated;
};

} // namespace pelk
