#pragma once

#include "core/Platform/Error.h"
#include "core/Sync/SyncStamp.h"

#include <functional>
#include <string>

namespace pelk {

// What the backup flows ask of sync: the sync group's key follows a new
// backup password, and a restore can be carried to every device in the group.
// The backup service is handed one at construction; a drawer that never set
// up sync has one that answers it has no group (isEnabled false,
// takeNewPassword false). `BackupService::SyncPartner` names this type.
class BackupSyncPartner {
public:
    virtual ~BackupSyncPartner() = default;

    // True while a sync group record is stored.
    virtual bool isEnabled() const = 0;

    // True when sync is off, or when the group's key can follow a new
    // backup password.
    virtual bool canTakeNewPassword() = 0;
    // Re-wraps the group key under `password` and tells `then`, on the main
    // thread, false when sync has no group, true when re-wrapped; an error
    // when the folder cannot be reached or the re-wrap fails.
    virtual void takeNewPassword(const std::string& password, std::function<void(Result<bool>)> then) = 0;

    // True when a restore of every device can begin.
    virtual bool canRestoreAll() = 0;
    // Backs up before a restore of every device when automatic backup is on
    // and has a key; `then` is told whether a backup was made.
    virtual void backUpBeforeRestoring(std::function<void(bool)> then) = 0;
    // Begins a restore of every device; `then` gets its epoch stamp on the
    // main queue.
    virtual void beginRestoreAll(std::function<void(Result<SyncStamp>)> then) = 0;
    // The restore of this drawer has ended, successfully or not: clears the
    // restoring mark and syncs now.
    virtual void restoreAllEnded() = 0;

    // The sync side's own alerts, so a sync service in tests can script them.
    virtual void tell(const std::string& title, const std::string& message) = 0;
    virtual bool confirm(const std::string& title, const std::string& message, const std::string& confirmTitle) = 0;
};

} // namespace pelk
