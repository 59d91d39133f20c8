#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#ifndef Q_MOC_RUN
#include "app/Model/SessionCancellation.h"
#include "app/Services/Backup/BackupDialogs.h"
#include "core/Platform/MainQueue.h"
#endif

class QDialog;
class QProgressBar;
class QPushButton;
class QWidget;

namespace pelk {

class Strings;

// The small window that shows a long job's progress: title, detail, a bar
// and, when the job can be called off, Cancel (Escape). A detail too wide
// for one line (a sentence) wraps over up to three, the window growing with
// it; one that does not fit even so (a long file name) is cut in its middle. It appears only
// when the job still runs after `showAfter`'s delay. No sheets on X11: over
// a visible parent it is a window-modal dialog, otherwise a centred
// application-modal window, and hiding that one refreshes the shell's
// presence. Main thread, apart from `progress` and `isCancelled`; it may be
// released on any thread (the window goes on the main thread).
class ExportProgressSheet final : public BackupDialogs::Sheet {
public:
    static constexpr int width = 360;
    static constexpr int cancellableHeight = 124;
    static constexpr int plainHeight = 92;
    static constexpr int detailLines = 3;

    // `strings` name the Cancel button.
    ExportProgressSheet(const QString& detail, QWidget* over, const QString& title, bool cancellable,
                        MainQueue& mainQueue, const Strings& strings, std::function<void()> presenceRefresh = {});
    ~ExportProgressSheet() override;

    void showAfter(double seconds) override;
    void dismiss() override;
    bool isCancelled() const override;
    std::function<bool()> cancelledTest() const override;
    void progress(std::int64_t done, std::int64_t total) override;
    void setOnCancel(std::function<void()> handler) override;

    // The cancel button's action.
    void cancel();

    // For tests: the window, whether it is on screen, the button and bar.
    QDialog* window() const;
    bool isShown() const;
    QPushButton* cancelButton() const;
    QProgressBar* bar() const;

    struct State;

private:
    static void present(State& state);
    static void cancelState(State& state);

    std::shared_ptr<State> m_state;
    MainQueue& m_mainQueue;
    MainQueue::Pending m_timer;
};

} // namespace pelk
