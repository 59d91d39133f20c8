#pragma once

#include "app/Model/DelayedProgress.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

class Strings;
class VaultSession;

// The one way the backup and restore flows talk to the user: alerts, the
// open and save panels, the progress sheet and bringing the application to
// the front. The application passes the Qt dialogs (QtBackupDialogs); tests
// pass a scripted double that records every alert and answers it, so the
// flows run without a display. Main thread only.
class BackupDialogs {
public:
    enum class Style { informational, warning, critical };

    struct Alert {
        Style style = Style::informational;
        // The localisation keys behind the two texts (empty for a text that
        // is not one key), kept so that a script can tell alerts apart.
        std::string titleKey;
        std::string messageKey;
        QString title;
        QString message;
        QStringList buttons;
        int defaultButton = 0;
        // The button drawn as destructive, if any.
        int destructiveButton = -1;
        // Accessory: a pop-up list with its selected row.
        std::optional<QStringList> popUp;
        int popUpSelected = 0;
        // The alert shows drawer content: it is registered with this
        // session while it runs, so that a lock closes it.
        VaultSession* sensitiveTo = nullptr;

        // An alert of `style` titled by the text of `titleKey`.
        static Alert keyed(const Strings& strings, Style style, const char* titleKey);
    };

    struct Answer {
        // The button pressed, counted from 0; -1 when the alert was closed
        // otherwise (a lock, Escape).
        int button = -1;
        int popUpRow = -1;
    };

    struct OpenPanel {
        QString message;
        std::optional<std::filesystem::path> startIn;
        bool files = true;
        bool directories = false;
        // Extensions shown, without the dot; empty: any file.
        QStringList extensions;
    };

    struct SavePanel {
        QString proposedName;
        QString suffix;
    };

    // A small window that shows a long job's progress; it appears only when
    // `showAfter`'s delay passes before `dismiss`.
    class Sheet : public DelayedProgress {
    public:
        // The user pressed Cancel (cancellable sheets only). Any thread.
        virtual bool isCancelled() const = 0;
        // The flag that `isCancelled` reads, for jobs that outlive the sheet.
        virtual std::function<bool()> cancelledTest() const = 0;
        // Any thread; carried to the main thread.
        virtual void progress(std::int64_t done, std::int64_t total) = 0;
        // Runs after the flag is set by Cancel.
        virtual void setOnCancel(std::function<void()> handler) = 0;

        // What a job reports its progress through: it reaches the sheet while
        // the sheet is still held, and nothing afterwards.
        static std::function<void(std::int64_t, std::int64_t)> reporter(const std::shared_ptr<Sheet>& sheet)
        {
            return [weak = std::weak_ptr<Sheet>(sheet)](std::int64_t done, std::int64_t total) {
                if (auto shown = weak.lock())
                    shown->progress(done, total);
            };
        }
    };

    virtual ~BackupDialogs() = default;

    virtual Answer alert(const Alert& alert) = 0;
    // Modal password entry; none when cancelled. `confirming` asks twice.
    virtual std::optional<std::string> askPassword(const QString& title, const QString& message, bool confirming) = 0;
    virtual std::optional<std::filesystem::path> open(const OpenPanel& panel) = 0;
    virtual std::optional<std::filesystem::path> save(const SavePanel& panel) = 0;
    // The sheet hangs from the application's active window, or stands alone.
    // Shared: a job that outlives its wait may still report progress.
    virtual std::shared_ptr<Sheet> makeSheet(const QString& title, const QString& detail, bool cancellable) = 0;
    // Brings the application to the front.
    virtual void activate() = 0;

    // A plain alert with one "okButton", which asks nothing: the desktop's
    // may show it without holding the application (the panel stays usable
    // under a "Restore Complete" box). Here, an `alert`.
    virtual void report(const Strings& strings, const QString& title, const QString& message);
};

} // namespace pelk
