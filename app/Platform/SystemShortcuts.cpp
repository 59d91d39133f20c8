/*
 * Caches what a reader function returns and replaces the cache whole on each refresh.
 */
#include "app/Platform/SystemShortcuts.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <utility>

namespace pelk {

SystemShortcuts::SystemShortcuts(Reader read, QObject* parent) : QObject(parent), m_read(std::move(read))
{
    // No signal here: nothing can be connected to an object still under construction.
    if (m_read)
        m_current = m_read();
    // Without a GUI application nothing becomes active; refresh() remains.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Passing this as context ends the connection with the object.
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
    }
}

void SystemShortcuts::refresh()
{
    if (m_read)
        m_current = m_read();
    Q_EMIT currentChanged();
}

} // namespace pelk
