/*
 * Builds the panel with everything behind it and wires the parts together. Platform pieces come
 * first, then the controller made from them, then the key tables made from the controller's
 * actions, and last the views, which take the controller's state and actions and become the
 * panel's content. From then on, keys reach the controller through the tables, while focus and
 * wake signals go to its presenter. The public methods mostly pass straight on to the controller
 * or one of its parts.
 */
#include "app/App/HUDAssembly.h"

#include "app/App/Application.h"
#include "app/Design/Palette.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/HUDTooltip.h"
#include "app/HUD/DropTargetView.h"
#include "app/HUD/DropScreenView.h"
#include "app/HUD/AllCardsScreenView.h"
#include "app/HUD/CaptureScreenView.h"
#include "app/HUD/CardScreenView.h"
#include "app/HUD/EditScreenView.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/SearchListView.h"
#include "app/HUD/SelectableText.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/State/HUDKeyTables.h"
#include "app/HUD/HUDPanel.h"
#include "app/Platform/SessionPlatform.h"
#include "app/HUD/HUDPanelWindow.h"
#include "app/HUD/HUDRootView.h"
#include "app/Settings/SettingsRows.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/CaptureParser.h"
#include "app/HUD/TemplatesScreenView.h"
#include "app/HUD/TrashScreenView.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Model/VaultSession.h"
#include "app/Services/RecentFiles.h"
#include "app/Platform/DesktopAppearance.h"
#include "app/Platform/Linux/QtDropPanels.h"
#include "app/Platform/Linux/QtScreens.h"
#include "app/Platform/Linux/UnavailableLanguageModel.h"
#include "app/Platform/HotKeyBackend.h"
#include "app/Platform/Linux/X11PointerMonitor.h"
#include "app/Platform/Linux/X11WindowFocus.h"
#include "app/Platform/Linux/X11WindowShape.h"
#include "app/Platform/SessionEvents.h"
#include "app/Services/AppLock.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/HotKeyRegistry.h"
#include "app/Services/Onboarding.h"
#include "app/Services/Sync/SyncService.h"

#include "core/Platform/Time.h"

#include <QApplication>
#include <QGuiApplication>
#include <QThreadPool>
#include <QWindow>

#include <unistd.h>

namespace pelk {

namespace {

// pelk's own top-level windows but the panel, for the keyboard's return on
// close: one that had the keyboard before the panel opened gets it back
// while it is visible.
std::vector<ScreenQueries::OwnWindow> ownWindows(const HUDPanel& panel)
{
    std::vector<ScreenQueries::OwnWindow> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A widget without a window handle has no native window yet, so there is no id to report.
        // Hidden windows that do have one are still listed, marked as not visible.
        if (widget == &panel || !widget->windowHandle())
            continue;
        // The last value tells whether the window takes the keyboard when shown: it is false for
        // one that is set to show without activating.
        windows.push_back({widget->windowHandle()->winId(), widget->isVisible(),
                           !widget->testAttribute(Qt::WA_ShowWithoutActivating)});
    }
    return windows;
}

// The box that holds every window of pelk's while it asks (a backup's or a
// restore's question), raised with the keyboard; false when none is up.
bool raiseModalBox()
{
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible())
        return false;
    // Raising only changes the stacking; the keyboard has to be asked for separately.
    box->raise();
    box->activateWindow();
    return true;
}

} // namespace

// Later members are built from earlier ones: the panel from the focus and shape helpers, the
// registry from the hot key backend, the window from the panel. C++ initialises members in the
// order of their declaration, whatever the order here, so the class must declare them in this
// sequence. The QApplication has to exist already, since the platform name is read here and
// decides, once, whether the desktop or the panel itself does the managing.
HUDAssembly::HUDAssembly(Application& application, Services services, QObject* parent)
    : QObject(parent)
    , m_focus(std::make_unique<X11WindowFocus>())
    , m_shape(std::make_unique<X11WindowShape>())
    , m_screens(std::make_unique<QtScreens>())
    , m_pointer(std::make_unique<X11PointerMonitor>())
    , m_hotKeyBackend(HotKeyBackend::system())
    , m_hotKeyRegistry(std::make_unique<HotKeyRegistry>(*m_hotKeyBackend, application.mainQueue()))
    , m_dropPanels(std::make_unique<QtDropPanels>(
          *m_shape,
          [&application] {
              // Worked out on each call, so a change of theme or desktop appearance shows in the
              // next colour asked for. The application must outlive the drop panels for this.
              const bool dark = isDark(application.preferences().theme(), application.appearance().prefersDark());
              return toQColor(dark ? Palette::dark().dropZoneFill : Palette::light().dropZoneFill);
          }))
    , m_languageModel(std::make_unique<UnavailableLanguageModel>())
    , m_factory(std::make_unique<HUDScreenFactory>())
    , m_selectionGroup(std::make_unique<SelectableTextGroup>())
    , m_panel(std::make_unique<HUDPanel>(
          *m_focus, *m_shape, application.appearance(), application.mainQueue(), nullptr,
          desktopManagesPanel(SessionEnvironment::current(), QGuiApplication::platformName().toStdString())
              ? HUDPanel::Management::desktop
              : HUDPanel::Management::self))
    , m_window(std::make_unique<HUDPanelWindow>(*m_panel, application.appearance()))
{
    // A plain pointer for the closure that the controller keeps. It is good only until the
    // destructor resets m_panel.
    HUDPanel* panel = m_panel.get();
    // The two settings separate three cases: a desktop backend gives true and true, no backend
    // gives false and true turned to false, and another kind gives false and true. Both are set
    // before the controller and the views receive these preferences.
    application.preferences().setHotKeysBoundByDesktop(m_hotKeyBackend->kind() == HotKeyBackend::Kind::desktop);
    application.preferences().setHotKeysOnThisDesktop(m_hotKeyBackend->kind() != HotKeyBackend::Kind::none);
    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // new field goes in the same place in both.
    HUDController::Environment environment{.queue = application.mainQueue(),
                                           .clock = SystemClock::shared(),
                                           .strings = application.strings(),
                                           .preferences = application.preferences(),
                                           .window = *m_window,
                                           .screens = *m_screens,
                                           .pointer = *m_pointer,
                                           .focus = *m_focus,
                                           .securityScopes = application.securityScopes(),
                                           .hotKeys = *m_hotKeyRegistry,
                                           .activities = services.activities,
                                           .preview = services.preview,
                                           .clipboard = application.clipboard(),
                                           .dropPanels = *m_dropPanels,
                                           .languageModel = *m_languageModel,
                                           .session = services.session,
                                           .recentFiles = services.recentFiles,
                                           .ownWindows = [panel] { return ownWindows(*panel); },
                                           .ownPid = static_cast<std::uint32_t>(::getpid()),
                                           .raiseModalBox = [] { return raiseModalBox(); },
                                           .log = {}};
    // The controller's warm-up draws on the next turn, once the content below is in place.
    m_controller =
        std::make_unique<HUDController>(services.store, services.lock, services.onboarding, std::move(environment));
    // Needs the controller's actions, so it can only be made after the controller; the controller
    // gets its handlers back from the tables further down.
    m_keyTables = std::make_unique<HUDKeyTables>(m_controller->actions(), application.preferences(),
                                                 application.keyboardLayouts(), application.strings());

    // What the screens work with, as the environment above is what the controller works with. Both
    // name the same store services, preferences, strings and queue, so the two sides see one
    // shared state.
    HUDContext context{.queue = application.mainQueue(),
                       .strings = application.strings(),
                       .appearance = application.appearance(),
                       .tooltip = application.tooltip(),
                       .store = services.store,
                       .lock = services.lock,
                       .preferences = application.preferences(),
                       .onboarding = services.onboarding,
                       .selectionGroup = *m_selectionGroup,
                       .activities = services.activities,
                       .dragOut = services.dragOut,
                       .thumbnailPool = *QThreadPool::globalInstance(),
                       .captureParser =
                           [&strings = application.strings()](const QString& text) {
                               // The text is handed over as UTF-8, which is what toStdString
                               // gives.
                               return CaptureParser::card(strings, text.toStdString(), SystemClock::shared());
                           },
                       .syncIsOn = services.syncIsOn};
    // The rows are made with new and given no parent, so the caller takes them over and must put
    // them in a widget tree or delete them.
    context.loginItemRows = [&loginItem = services.loginItem, &strings = application.strings()](double scale) {
        return new LoginItemRows(loginItem, strings, true, scale);
    };
    // Screens are registered before the root view gets the factory, so it is not handed a
    // half-filled one. A new screen needs its own line here.
    SearchListView::registerScreen(*m_factory);
    AllCardsScreenView::registerScreen(*m_factory);
    CardScreenView::registerScreen(*m_factory);
    TemplatesScreenView::registerScreen(*m_factory);
    TrashScreenView::registerScreen(*m_factory);
    DropScreenView::registerScreen(*m_factory);
    EditScreenView::registerScreen(*m_factory);
    CaptureScreenView::registerScreen(*m_factory);
    // Made with plain new and not kept by this class: the drop target takes the root view, and the
    // panel takes the drop target as its content. With the drop target outermost, drops on the
    // panel go to the controller's handlers.
    auto* root = new HUDRootView(m_controller->state(), m_controller->actions(), *m_factory, context);
    m_panel->setContent(new DropTargetView(root, m_controller->drops().panelDropHandlers()));
    m_window->installKeyTables(*m_keyTables);
    m_window->applyTheme(application.preferences().theme());

    // The handlers close the circle between the two objects: the tables needed the controller's
    // actions, so the controller could not be given the tables when it was made. The closures hold
    // a plain pointer, so they may run only while m_keyTables lives.
    HUDKeyTables* tables = m_keyTables.get();
    m_controller->setKeyHandlers({
        .keyDown = [tables](const KeyPress& key) { return tables->handleKeyDown(key); },
        .keyEquivalent = [tables](const KeyPress& key) { return tables->handleKeyEquivalent(key); },
        .queryFieldCommand = [tables](const FieldCommand& command) { return tables->handleQueryFieldCommand(command); },
        .dropFieldCommand = [tables](const FieldCommand& command) { return tables->handleDropFieldCommand(command); },
    });

    // The presenter belongs to the controller and is also the context of the connections below. Qt
    // cuts them when it is destroyed, so the lambdas holding this plain pointer do not run after
    // that.
    PanelPresenter* presenter = &m_controller->presenter();
    connect(m_panel.get(), &HUDPanel::becameKey, presenter, &PanelPresenter::keyboardGained);
    connect(m_panel.get(), &HUDPanel::resignedKey, presenter, [presenter] { presenter->focusLost(false); });
    // A second way to learn of lost focus, beside the panel's own signal. One switch to another
    // program can set off both, so focusLost has to bear being called twice.
    connect(qApp, &QGuiApplication::applicationStateChanged, presenter, [presenter](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            presenter->focusLost(false);
    });
    // Waking and unlocking can follow each other closely, and each signal asks for its own
    // warm-up, so warmUpPanel may run several times in a row.
    connect(&services.sessionEvents, &SessionEvents::woke, presenter, &PanelPresenter::warmUpPanel);
    connect(&services.sessionEvents, &SessionEvents::screensWoke, presenter, &PanelPresenter::warmUpPanel);
    connect(&services.sessionEvents, &SessionEvents::screenUnlocked, presenter, &PanelPresenter::warmUpPanel);
}

// Members are destroyed only after this body has run, so the explicit reset puts the panel before
// the controller whatever their order of declaration.
HUDAssembly::~HUDAssembly()
{
    // The panel's content reaches the controller: it goes first.
    m_panel.reset();
}

void HUDAssembly::showSearch(bool automatic)
{
    // Asked for from the tray or a second start while a box of pelk's asks
    // a question: as the hot key, the box comes up, not a panel that would
    // take no key.
    if (!automatic && raiseModalBox())
        return;
    // Reached by an automatic showing even while a box is up, since the check above is skipped for
    // it, and by a requested one only when no visible box was found.
    m_controller->showSearch(automatic);
}
void HUDAssembly::dismiss(bool restoreFocus, bool preservePendingDrop)
{
    m_controller->presenter().dismiss(restoreFocus, preservePendingDrop);
}
bool HUDAssembly::isShown() const { return m_controller->isShown(); }
// Locks through the controller's lock screen, not directly on the lock service that the
// constructor was given.
void HUDAssembly::lockNow() { m_controller->lockScreen().lockNow(); }
void HUDAssembly::openOverwritten() { m_controller->presenter().openOverwritten(); }
void HUDAssembly::releasePlaintext() { m_controller->releasePlaintext(); }
// Touches only the files held by the controller's list, whereas releasePlaintext above is
// addressed to the controller as a whole.
void HUDAssembly::releaseHeldFiles() { m_controller->list().releaseHeldFiles(); }
// This and the two answers below are read from the controller's edit part at the time of the call;
// nothing is remembered here.
bool HUDAssembly::hasUnsavedWork() const { return m_controller->edit().hasUnsavedWork(); }
bool HUDAssembly::unsavedDraft() const { return m_controller->edit().unsavedDraft(); }
bool HUDAssembly::unsavedCapture() const { return m_controller->edit().unsavedCapture(); }

} // namespace pelk
