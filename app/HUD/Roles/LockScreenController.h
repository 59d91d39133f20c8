#pragma once

#include "app/HUD/State/LockActions.h"

#include <QObject>

#include <functional>

namespace pelk {

class AppLock;
class HUDState;
class OnboardingController;
class PanelActions;
class RecentFileList;
class Strings;

// The lock screen as the panel runs it: locking by hand (or saying why it
// cannot), the unlock begun from the panel and what the panel shows after
// it, and the panel following the app lock when it locks or unlocks on its
// own. The panel is asked through PanelActions and Panel; the lessons hear
// of an unlock on an open panel. Main thread only.
class LockScreenController final : public QObject, public LockActions {
public:
    // What the lock screen asks of the panel beyond PanelActions.
    class Panel {
    public:
        virtual ~Panel() = default;
        virtual bool isShown() const = 0;
        virtual void showSearch(bool automatic) = 0;
        // What the panel shows when it opens: the lock screen while locked,
        // else where it was closed a moment ago, else the search.
        virtual void configureForOpening() = 0;
        virtual void showLocked() = 0;
        virtual void claimKeyboardFocus() = 0;
        // Takes the keyboard back from a password window that has just
        // closed, and keeps it through the desktop's own hand-over, which
        // may come after.
        virtual void reclaimKeyboardFromPrompt() = 0;
        // Flashes the texts queued for the footer while the panel was shut.
        virtual void announceIntakeFailures() = 0;
    };

    // Everything outlives the controller.
    LockScreenController(AppLock& lock, HUDState& state, RecentFileList& recentFiles, const Strings& strings,
                         PanelActions& panel, Panel& host, OnboardingController& lessons, QObject* parent = nullptr);

    // The app lock locked or unlocked: the panel follows.
    void lockChanged(bool locked);

    // Restores a backup over a drawer that would not open, then answers
    // whether the drawer was replaced (from the main queue, once the flow
    // ends). Unset, the lock screen offers recovery in vain.
    using Recovery = std::function<void(std::function<void(bool replaced)>)>;
    void setRecovery(Recovery recover) { m_recover = std::move(recover); }

    // --- LockActions
    bool isLocked() const override;
    void lockNow() override;
    void beginUnlock() override;
    void recoverFromLockScreen() override;

private:
    AppLock& m_lock;
    HUDState& m_state;
    RecentFileList& m_recentFiles;
    PanelActions& m_panel;
    Panel& m_host;
    OnboardingController& m_lessons;
    const Strings& m_strings;
    Recovery m_recover;
};

} // namespace pelk
