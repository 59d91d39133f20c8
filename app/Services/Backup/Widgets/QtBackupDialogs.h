#pragma once

#include <functional>
#include <memory>

#ifndef Q_MOC_RUN
#include "app/Services/Backup/BackupDialogs.h"
#include "core/Platform/MainQueue.h"
#endif

namespace pelk {

class Strings;

// The backup flows' dialogs as Qt shows them: alerts are QMessageBoxes
// (a pop-up list or a busy bar as accessory), panels are Qt's own file
// dialogs, the password question is `BackupPasswordPrompt` and the sheet is
// `ExportProgressSheet`. Main thread only.
class QtBackupDialogs final : public BackupDialogs {
public:
    struct Shell {
        // Brings the application to the front (the shell's activation).
        std::function<void()> activate;
        // Re-decides the application's presence after a free window hides.
        std::function<void()> presenceRefresh;
    };

    // `strings` outlive the dialogs.
    QtBackupDialogs(MainQueue& mainQueue, const Strings& strings, Shell shell);

    Answer alert(const Alert& alert) override;
    std::optional<std::string> askPassword(const QString& title, const QString& message, bool confirming) override;
    std::optional<std::filesystem::path> open(const OpenPanel& panel) override;
    std::optional<std::filesystem::path> save(const SavePanel& panel) override;
    std::shared_ptr<Sheet> makeSheet(const QString& title, const QString& detail, bool cancellable) override;
    void activate() override;
    // Not modal: an application-modal box would hold every other window of
    // pelk's, the panel included, which the hot key then shows deaf to keys
    // and Escape until the box is closed.
    void report(const Strings& strings, const QString& title, const QString& message) override;

    static constexpr int popUpWidth = 320;
    static constexpr int popUpHeight = 26;

private:
    MainQueue& m_mainQueue;
    const Strings& m_strings;
    Shell m_shell;
};

} // namespace pelk
