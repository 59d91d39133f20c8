#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace pelk {

class ShellAutomaticBackup;
class ShellHUD;
class ShellScratchpad;
class Strings;

// Why the application is asked to quit: by the user, or because the system
// shuts down, restarts or logs out (with or without asking).
enum class QuitReason { none, shutDown, restart, logOut, logOutQuietly };

// The drawer as quitting sees it.
class QuitSession {
public:
    virtual ~QuitSession() = default;
    virtual void stashWork(bool trackingPowerOff) = 0;
    virtual void cancelPowerOffStash() = 0;
    // Keeps the power-off copies in the drawer for the next run.
    virtual void forgetPowerOffFiles() = 0;
    // Files still being taken in.
    virtual std::int64_t filesBeingTakenIn() const = 0;
    // Stops watching, closes the drawer for quitting and waits until its
    // database is shut.
    virtual void closeForQuit() = 0;
};

// Whether pelk may quit, and the clean-up when it does: a quit for a
// power-off stashes unsaved work at the announcement and asks nothing; any
// other quit withdraws that stash, saves the scratchpad and asks when work
// would be lost. Each collaborator may be missing (the launch stopped
// early); the alert is replaceable so that tests answer it.
class QuitFlow {
public:
    // Shows a question with the buttons "quit" and "cancel"; true for quit.
    using Ask = std::function<bool(const QString& title, const QString& text)>;

    // `strings` write the questions and outlive the flow.
    QuitFlow(QuitSession* session, const Strings& strings, Ask ask);

    void setHUD(ShellHUD* hud) { m_hud = hud; }
    void setScratchpad(ShellScratchpad* scratchpad) { m_scratchpad = scratchpad; }
    void setAutomaticBackup(ShellAutomaticBackup* backup) { m_backup = backup; }

    // The system announced a power-off: the unsaved work goes into the
    // drawer at once. The session replaces an earlier power-off stash only
    // once the new one is written.
    void powerOffAnnounced();
    // The session withdrew the power-off stash.
    void powerOffCancelled() { m_poweringOff = false; }
    bool poweringOff() const { return m_poweringOff; }

    // True to quit now, false to keep running.
    bool shouldTerminate(QuitReason reason);
    // The last clean-up; runs once, later calls do nothing.
    void willTerminate();

    static bool isSystemReason(QuitReason reason) { return reason != QuitReason::none; }

private:
    QuitSession* m_session;
    const Strings& m_strings;
    Ask m_ask;
    ShellHUD* m_hud = nullptr;
    ShellScratchpad* m_scratchpad = nullptr;
    ShellAutomaticBackup* m_backup = nullptr;
    bool m_poweringOff = false;
    bool m_terminated = false;
};

} // namespace pelk
