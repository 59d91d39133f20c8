/*
 * Calls one action at each timeout of its own timer; starting again stops first, so the earlier
 * action is disconnected before the new one.
 */
#include "app/Services/Backup/QtBackupTicker.h"

namespace pelk {

QtBackupTicker::QtBackupTicker()
{
    m_timer.setInterval(intervalMs);
    m_timer.setTimerType(Qt::CoarseTimer);
}

void QtBackupTicker::start(std::function<void()> action)
{
    stop();
    m_connection = QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [action = std::move(action)] { action(); });
    m_timer.start();
}

void QtBackupTicker::stop()
{
    m_timer.stop();
    QObject::disconnect(m_connection);
}

} // namespace pelk
