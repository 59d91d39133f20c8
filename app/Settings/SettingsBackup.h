#pragma once

#include <QString>

#include <optional>
#include <string>

namespace pelk {

class AppLock;
class AutomaticBackup;
class Error;

// What the settings window asks of the interactive backup service: export,
// import, the backup password and the automatic backup's folders. The
// service shows its own dialogs and failures; each call returns once the
// dialogs it opened have been answered or handed on.
class SettingsBackup {
public:
    virtual ~SettingsBackup() = default;

    virtual AppLock& lock() = 0;
    virtual bool isExporting() const = 0;
    // None when automatic backup is not part of this application.
    virtual AutomaticBackup* automatic() = 0;

    // The export body: the caller has checked it is not exporting and that
    // the drawer is open.
    virtual void exportInteractively() = 0;
    virtual void importInteractively() = 0;
    virtual void changeBackupPasswordInteractively() = 0;
    virtual void chooseOffsiteInteractively() = 0;
    virtual void removeOffsiteInteractively() = 0;
    virtual void restoreFromAutomaticInteractively() = 0;

    // The typed password (twice when `confirming`), or none when cancelled.
    virtual std::optional<std::string> askBackupPassword(const QString& title, const QString& message,
                                                         bool confirming) = 0;
    // The failure alert of a backup operation that was not an export.
    virtual void fail(const Error& error) = 0;
};

} // namespace pelk
