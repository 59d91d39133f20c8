#include "app/App/Application.h"

#include "app/App/QuitSignals.h"
#include "app/Platform/QtMainQueue.h"

#include <QApplication>

namespace pelk {

Application::Application(QApplication& qt, AppPaths paths)
    : m_qt(qt)
    , m_paths(std::move(paths))
    , m_mainQueue(std::make_unique<QtMainQueue>(&qt))
    , m_quitSignals(QuitSignals::install())
{
    // A tray application lives on with no window open; it ends when asked.
    m_qt.setQuitOnLastWindowClosed(false);
    if (m_quitSignals)
        QObject::connect(m_quitSignals.get(), &QuitSignals::quitRequested, &m_qt, [] { QApplication::quit(); });
}

Application::~Application() = default;

} // namespace pelk
