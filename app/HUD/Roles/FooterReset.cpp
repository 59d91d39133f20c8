/*
 * Clears a flashed footer message after a delay and works out how long a message needs to be read.
 * Starting again replaces the pending reset, so at most one is waiting.
 */
#include "app/HUD/Roles/FooterReset.h"

#include "app/HUD/State/HUDActions.h"

#include <QPointer>
#include <QString>

namespace pelk {

FooterReset::FooterReset(MainQueue& queue) : m_queue(queue) { }

FooterReset::~FooterReset() { cancel(); }

void FooterReset::start(const HUDActions& actions, double seconds) { start(actions.panel, actions.lifetime, seconds); }

void FooterReset::start(PanelActions& panel, QObject& lifetime, double seconds)
{
    cancel();
    // The bare `panel` pointer is used while `alive` holds, so `lifetime` must not outlive the
    // panel.
    m_pending = m_queue.postAfter(MainQueue::Seconds(seconds), [panel = &panel, alive = QPointer<QObject>(&lifetime)] {
        if (alive)
            panel->clearFooterMessage();
    });
}

double FooterReset::readingSeconds(const QString& message)
{
    double letters = 0;
    for (const QChar c : message) {
        // A surrogate pair is one character in two code units; skipping the low half counts it
        // once.
        if (c.isLowSurrogate())
            continue;
        switch (c.script()) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Bopomofo:
            letters += 3;
            break;
        default:
            letters += 1;
        }
    }
    // Forty Latin letters give 0.2 + 40 / 20 = 2.2 seconds; ten Han characters count as 30 and
    // give 1.7.
    return 0.2 + letters / 20;
}

void FooterReset::cancel()
{
    m_pending.cancel();
    m_pending = {};
}

} // namespace pelk
