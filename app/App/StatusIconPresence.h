#pragma once

#include "core/Platform/MainQueue.h"

#include <functional>
#include <string>

namespace pelk {

// Whether this desktop has a system tray to hold pelk's icon, said in the
// log only once it is known. A tray (or the panel that hosts one) often
// starts with the session, a moment after pelk: the first look is no
// answer. It looks again each second for a grace period before it says
// there is none, then now and then, and says so when a tray appears after
// all (Qt puts the icon in it by itself). Once a tray is there it stops.
class StatusIconPresence {
public:
    using Seconds = MainQueue::Seconds;
    static constexpr Seconds grace{5};
    // How often it looks during the grace period, and after it.
    static constexpr Seconds soonLook{1};
    static constexpr Seconds laterLook{5};

    // `trayAvailable` asks the desktop; `log` writes a line. Everything
    // outlives the watcher.
    StatusIconPresence(MainQueue& queue, std::function<bool()> trayAvailable,
                       std::function<void(const std::string&)> log);
    ~StatusIconPresence();
    StatusIconPresence(const StatusIconPresence&) = delete;
    StatusIconPresence& operator=(const StatusIconPresence&) = delete;

    // Looks now, and goes on looking until a tray is there.
    void start();
    // Whether the log has said there is no tray (and no tray came since).
    bool saidNone() const { return m_saidNone; }

    static const std::string& noneText();
    static const std::string& appearedText();

private:
    void look();

    MainQueue& m_queue;
    std::function<bool()> m_trayAvailable;
    std::function<void(const std::string&)> m_log;
    MainQueue::Pending m_next;
    Seconds m_started{};
    bool m_saidNone = false;
};

} // namespace pelk
