#pragma once

#include "app/Services/SyncServiceRestoreNotice.h"

#include <QString>

#include <optional>

namespace pelk {

// The objects that plug into the shell later, each behind the calls the
// shell makes of it. Until one is built its slot stays empty and the menu
// rows and quit steps that need it do nothing.

class ShellScratchpad {
public:
    virtual ~ShellScratchpad() = default;
    virtual void show() = 0;
    // False when saving failed.
    virtual bool saveNow() = 0;
};

class ShellAutomaticBackup {
public:
    virtual ~ShellAutomaticBackup() = default;
    // The sentence of what needs the user, if anything.
    virtual std::optional<QString> attentionMessage() const = 0;
    virtual void drawerWasRestored() = 0;
    // Lets running jobs finish within the quit budget.
    virtual void finishBeforeQuit() = 0;
};

class ShellSync {
public:
    virtual ~ShellSync() = default;
    virtual bool passwordChangedElsewhere() const = 0;
    virtual std::optional<SyncServiceRestoreNotice> restoreNotice() const = 0;
    virtual void adoptPasswordInteractively() = 0;
    virtual void showRestoreNotice() = 0;
};

} // namespace pelk
