#include "app/App/Application.h"

#include "app/App/QuitSignals.h"
#include "app/Design/AppLanguage.h"
#include "app/Design/Catalog.h"
#include "app/Design/Widgets/HUDTooltip.h"
#include "app/Model/IniDefaultsStore.h"
#include "app/Model/Preferences.h"
#include "app/Platform/CrashCapture.h"
#include "app/Platform/DesktopAppearance.h"
#include "app/Platform/InputGuard.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Platform/Linux/PortalAppearance.h"
#include "app/Platform/Linux/QtSystemClipboard.h"
#include "app/Platform/PrimarySelectionGuard.h"
#include "app/Platform/QtMainQueue.h"
#include "app/Services/ClipboardPreferences.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/CrashReports.h"

#include "core/Model/SecurityScopedAccess.h"
#include "core/Platform/Time.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QTranslator>

namespace pelk {

Application::Application(QApplication& qt, AppPaths paths)
    : m_qt(qt)
    , m_paths(std::move(paths))
    , m_mainQueue(std::make_unique<QtMainQueue>(&qt))
    , m_securityScopes(SecurityScopeRegistry::make(systemSecurityScope()))
    , m_defaults(std::make_unique<IniDefaultsStore>(m_paths.config, *m_mainQueue))
    , m_keyboardLayouts(KeyboardLayouts::system())
    // Loading the settings also sets the interface size and the language
    // of the texts.
    , m_preferences(std::make_unique<Preferences>(*m_defaults, *m_keyboardLayouts, m_strings, systemLanguageTags()))
    , m_chrome(chromeFollows(m_preferences->language()))
    , m_appearance(std::make_unique<PortalAppearance>(QDBusConnection::sessionBus(), PortalAppearance::desktopPortal))
    // Without knowing whether a compositor runs, the tooltip draws opaque.
    , m_tooltip(std::make_unique<HUDTooltip>(*m_mainQueue, HUDTooltip::desktopScreens(), false))
    , m_systemClipboard(std::make_unique<QtSystemClipboard>(*QGuiApplication::clipboard()))
    , m_clipboard(std::make_unique<ClipboardService>(*m_systemClipboard, *m_mainQueue))
    , m_selectionGuard(std::make_unique<PrimarySelectionGuard>(*QGuiApplication::clipboard()))
    , m_inputGuard(std::make_unique<InputGuard>())
    , m_crashReports(std::make_unique<CrashReports>(m_paths.data / CrashCapture::folderName, *m_mainQueue,
                                                    SystemClock::shared(), m_strings,
                                                    CrashReports::desktopActions(*m_systemClipboard, m_strings)))
    , m_quitSignals(QuitSignals::install())
{
    m_qt.installEventFilter(m_inputGuard.get());
    followPreferences(*m_clipboard, *m_preferences);
    // A guarded copy must not outlive pelk in a clipboard manager's history.
    QObject::connect(&m_qt, &QCoreApplication::aboutToQuit, &m_qt, [this] { m_clipboard->purgeText(); });
    m_crashReports->start();
    // Load the texts now rather than on the first keystroke.
    (void)Catalog::shipped();
    // A tray application lives on with no window open; it ends when asked.
    m_qt.setQuitOnLastWindowClosed(false);
}

Application::~Application() = default;

} // namespace pelk
