/*
 * Polls for a system tray through the main queue and logs only a change in what is known. start()
 * notes the time and calls look(), which either ends the chain or posts itself again.
 */
#include "app/App/StatusIconPresence.h"

#include <utility>

namespace pelk {

StatusIconPresence::StatusIconPresence(MainQueue& queue, std::function<bool()> trayAvailable,
                                       std::function<void(const std::string&)> log)
    : m_queue(queue), m_trayAvailable(std::move(trayAvailable)), m_log(std::move(log))
{
}

// The posted look holds a bare `this`, so it must not outlive the watcher.
StatusIconPresence::~StatusIconPresence() { m_next.cancel(); }

const std::string& StatusIconPresence::noneText()
{
    static const std::string text = "no system tray on this desktop; pelk stays reachable by launching it again, and "
                                    "by its hot key while one is registered";
    return text;
}

const std::string& StatusIconPresence::appearedText()
{
    static const std::string text = "a system tray appeared; pelk's icon is in it";
    return text;
}

void StatusIconPresence::start()
{
    // A repeated start drops the waiting look, so two chains never run side by side.
    m_next.cancel();
    m_started = m_queue.now();
    look();
}

void StatusIconPresence::look()
{
    if (m_trayAvailable()) {
        // A tray found before noneText() was logged passes without a line.
        if (std::exchange(m_saidNone, false))
            m_log(appearedText());
        return;
    }
    const bool graceOver = m_queue.now() - m_started >= grace;
    if (graceOver && !m_saidNone) {
        m_saidNone = true;
        m_log(noneText());
    }
    m_next = m_queue.postAfter(graceOver ? laterLook : soonLook, [this] { look(); });
}

} // namespace pelk
