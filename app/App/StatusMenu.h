#pragma once

#include "app/Design/Strings.h"
#include "app/Services/SyncServiceRestoreNotice.h"

#include <QString>

#include <optional>
#include <vector>

namespace pelk {

// What the tray's menu calls.
enum class StatusAction {
    none,
    openBackupSettings,
    adoptSyncPassword,
    showSyncRestore,
    showOverwritten,
    checkForUpdates,
    openHUD,
    openScratchpad,
    lockNow,
    openKeymap,
    openSettings,
    quit,
};

// The five things that put a dot on the tray icon and a row at the top of
// its menu, read afresh each time the menu is built.
struct StatusAttention {
    std::optional<QString> backupMessage;
    bool syncPasswordChangedElsewhere = false;
    std::optional<SyncServiceRestoreNotice> restoreNotice;
    bool overwrittenValues = false;
    std::optional<QString> pendingVersion;

    bool any() const
    {
        return backupMessage || syncPasswordChangedElsewhere || restoreNotice || overwrittenValues || pendingVersion;
    }
};

// One row of the tray menu as the menu draws it.
struct StatusMenuRow {
    enum class Kind { action, separator, subtitle };
    Kind kind = Kind::action;
    QString text;
    StatusAction action = StatusAction::none;
    // A freedesktop icon name; empty for none. No row names a key: the
    // Ctrl keys of the rows work only inside pelk's own windows, and the
    // open rows name their global chords in their titles.
    QString icon;

    friend bool operator==(const StatusMenuRow&, const StatusMenuRow&) = default;
};

// The tray menu's rows, and the titles completed when it opens.
namespace StatusMenu {

// The attention rows first (each its text and "…"), a separator after them
// when there is one, then the fixed rows; the open row is followed by its
// subtitle row, empty until the menu opens. The update check only with an
// updater.
std::vector<StatusMenuRow> rows(const Strings& strings, const StatusAttention& attention, bool hasUpdater);

// A title with its shortcut in brackets, or alone when the shortcut text is
// empty; a shortcut that is not registered is named as not available.
QString titled(const Strings& strings, const QString& title, const ShortcutText& shortcut);

// "yyyy-MM-dd HH:mm" in local time, as the restore notice names a backup.
QString moment(Date date);

} // namespace StatusMenu

} // namespace pelk
