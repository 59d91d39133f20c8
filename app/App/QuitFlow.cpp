/*
 * Decides whether a quit may go ahead and runs the last clean-up. An announced power-off sets a
 * flag that lets a later system quit through unasked and makes the clean-up keep the stashed
 * copies. Other quits pass the scratchpad check first, then the one for unsaved work in the
 * drawer.
 */
#include "app/App/QuitFlow.h"

#include "app/App/ShellHUD.h"
#include "app/App/ShellSlots.h"
#include "app/Design/Strings.h"

namespace pelk {

QuitFlow::QuitFlow(QuitSession* session, const Strings& strings, Ask ask)
    : m_session(session), m_strings(strings), m_ask(std::move(ask))
{
}

void QuitFlow::powerOffAnnounced()
{
    // No withdrawal first: the new stash replaces the old copies only once
    // it is written, so a failed write never loses the earlier one.
    if (m_session)
        m_session->stashWork(true);
    m_poweringOff = true;
}

bool QuitFlow::shouldTerminate(QuitReason reason)
{
    if (m_poweringOff && isSystemReason(reason))
        return true;
    if (m_session)
        m_session->cancelPowerOffStash();
    if (m_scratchpad && !m_scratchpad->saveNow()) {
        // With no way to ask, a failed save refuses the quit and brings the scratchpad up.
        if (!m_ask || !m_ask(m_strings.say("quitUnsavedTitle"), m_strings.say("quitScratchpadNotSaved"))) {
            m_scratchpad->show();
            return false;
        }
    }
    if (!m_hud || !m_session)
        return true;
    const std::int64_t files = m_session->filesBeingTakenIn();
    if (m_hud->hasUnsavedWork() || files > 0) {
        const QString text = m_strings.quitUnsavedMessage(m_hud->unsavedDraft(), m_hud->unsavedCapture(), files);
        return m_ask && m_ask(m_strings.say("quitUnsavedTitle"), text);
    }
    return true;
}

void QuitFlow::willTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_scratchpad)
        (void)m_scratchpad->saveNow();
    // This has to come before closeForQuit, which shuts the database the copies are kept in.
    if (m_poweringOff && m_session)
        m_session->forgetPowerOffFiles();
    if (m_backup)
        m_backup->finishBeforeQuit();
    if (m_session)
        m_session->closeForQuit();
}

} // namespace pelk
