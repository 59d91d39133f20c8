#include "app/App/SettingsWindow.h"

#include "app/App/WindowPlacement.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"

#include "app/Platform/FrameExtents.h"
#include "app/Platform/LoginItem.h"

#include "core/Platform/MainQueue.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

constexpr std::array<SettingsTab, 4> allTabs{SettingsTab::general, SettingsTab::appearance, SettingsTab::files,
                                             SettingsTab::security};

std::unique_ptr<QWidget> titledPage(const Strings& strings, SettingsTab tab, double scale)
{
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    auto* title = new QLabel(SettingsTabs::label(strings, tab), page.get());
    QFont font = title->font();
    font.setPixelSize(static_cast<int>(std::lround(20 * scale)));
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
    layout->addStretch(1);
    return page;
}

} // namespace

SettingsWindowController::SettingsWindowController(MainQueue& mainQueue, const Strings& strings, double scale,
                                                   LoginItem& loginItem, SettingsContentFactory content,
                                                   std::function<bool()> applicationActive, QObject* parent)
    : QObject(parent)
    , m_mainQueue(mainQueue)
    , m_strings(strings)
    , m_scale(scale)
    , m_loginItem(loginItem)
    , m_content(content ? std::move(content) : SettingsContentFactory([this](SettingsTab tab) {
        return titledPage(m_strings, tab, m_scale);
    }))
    , m_applicationActive(applicationActive ? std::move(applicationActive) : std::function<bool()>([] {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    }))
{
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // The login item may have been switched in the desktop's own settings
    // meanwhile.
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        m_loginItem.recheck();
    // The window manager may have decorated the window by the time it
    // maps, and moves or resizes it into its frame: its frame extents are
    // read again then, besides whenever it sets them.
    if (watched == m_window
        && (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize))
        frameAnswered();
    return QObject::eventFilter(watched, event);
}

void SettingsWindowController::forgetPendingRestart()
{
    QObject::disconnect(m_resignActive);
    m_pendingRestart.reset();
}

void SettingsWindowController::startPendingRestart()
{
    forgetPendingRestart();
    if (m_onRestartOnboarding)
        m_onRestartOnboarding();
}

void SettingsWindowController::restartOnboarding()
{
    forgetPendingRestart();
    if (m_window && m_window->isVisible() && m_applicationActive()) {
        const std::uint64_t token = ++m_restartCount;
        m_pendingRestart = token;
        m_resignActive =
            connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive && m_pendingRestart)
                    startPendingRestart();
            });
        m_window->close();
        QPointer<SettingsWindowController> self = this;
        m_mainQueue.postAfter(MainQueue::Seconds(0.5), [self, token] {
            if (self && self->m_pendingRestart == token)
                self->startPendingRestart();
        });
        return;
    }
    if (m_window)
        m_window->close();
    if (m_onRestartOnboarding)
        m_onRestartOnboarding();
}

void SettingsWindowController::retitle()
{
    if (!m_window)
        return;
    WindowPlacement::setTitle(*m_window, SettingsTabs::label(m_strings, m_tab));
    // The sidebar's names are as wide as the language makes them.
    scheduleFit();
}

void SettingsWindowController::rescale(double scale)
{
    m_scale = scale;
    scheduleFit();
}

void SettingsWindowController::follow(const Preferences& preferences)
{
    connect(&preferences, &Preferences::uiScaleChanged, this, &SettingsWindowController::rescale);
    connect(&preferences, &Preferences::languageChanged, this, &SettingsWindowController::retitle);
}

void SettingsWindowController::scheduleFit()
{
    // The change comes from a control of the page itself (the size picker,
    // the language picker) while its signal is still being delivered: the
    // page is replaced once that delivery is over.
    if (!m_window || m_fitPending)
        return;
    m_fitPending = true;
    QPointer<SettingsWindowController> self = this;
    m_mainQueue.post([self] {
        if (!self)
            return;
        self->m_fitPending = false;
        if (!self->m_window)
            return;
        // A decoration the desktop draws anew for the new size comes back
        // through frameAnswered.
        self->fit();
    });
}

void SettingsWindowController::frameAnswered()
{
    if (!m_window || m_answerPending)
        return;
    m_answerPending = true;
    QPointer<SettingsWindowController> self = this;
    m_mainQueue.post([self] {
        if (!self)
            return;
        self->m_answerPending = false;
        if (self->m_window && self->m_window->isVisible()
            && WindowPlacement::frameMargins(*self->m_window) != self->m_framedFor)
            self->frame();
    });
}

SettingsWindowController::~SettingsWindowController() { delete m_window; }

double SettingsWindowController::height(double scale, std::optional<double> availableHeight, double chrome)
{
    const double preferred = 660 * scale;
    if (!availableHeight)
        return std::max(preferred, 320.0);
    const double available = *availableHeight - std::max(0.0, chrome) - 24;
    return std::max(320.0, std::min(available, preferred));
}

void SettingsWindowController::build()
{
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("pelk.settings"));
    m_window->installEventFilter(this);
    auto* layout = new QHBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_sidebar) {
        // Made with each tab, in fit().
    } else {
        auto* sidebar = new QListWidget(m_window);
        sidebar->setObjectName(QStringLiteral("settingsSidebar"));
        sidebar->setFixedWidth(static_cast<int>(std::lround(184 * m_scale)));
        sidebar->setFrameShape(QFrame::NoFrame);
        for (SettingsTab tab : allTabs)
            sidebar->addItem(SettingsTabs::label(m_strings, tab));
        layout->addWidget(sidebar);
        connect(sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0 && row < static_cast<int>(allTabs.size()))
                select(allTabs[static_cast<std::size_t>(row)]);
        });
    }
    if (m_onBuilt)
        m_onBuilt(*m_window);
    // The window manager's word on the frame, whenever it comes.
    (void)m_window->winId();
    if (QWindow* handle = m_window->windowHandle())
        m_frameWatch = watchFrameExtents(m_mainQueue, handle->winId(), [this] { frameAnswered(); });
}

void SettingsWindowController::fit()
{
    auto* layout = static_cast<QHBoxLayout*>(m_window->layout());
    if (m_page) {
        // Whatever brought us here may be a control of the old page.
        m_page->hide();
        layout->removeWidget(m_page);
        m_page->deleteLater();
    }
    if (m_sidebar) {
        // The old sidebar may be the one whose selection brought us here.
        if (m_sidebarView) {
            m_sidebarView->hide();
            layout->removeWidget(m_sidebarView);
            m_sidebarView->deleteLater();
        }
        m_sidebarView = m_sidebar(m_tab, [this](SettingsTab picked) { select(picked); }).release();
        m_sidebarView->setParent(m_window);
        // 184 points, or what the longest tab name needs in this language.
        m_sidebarView->setFixedWidth(
            std::max(static_cast<int>(std::lround(184 * m_scale)), m_sidebarView->sizeHint().width()));
        layout->insertWidget(0, m_sidebarView);
    }
    m_page = m_content(m_tab).release();
    m_page->setParent(m_window);
    m_page->setFixedWidth(static_cast<int>(std::lround(460 * m_scale)));
    layout->addWidget(m_page);
    if (auto* sidebar = m_window->findChild<QListWidget*>(QStringLiteral("settingsSidebar"))) {
        QSignalBlocker quiet(sidebar);
        sidebar->setCurrentRow(static_cast<int>(m_tab));
    }
    WindowPlacement::setTitle(*m_window, SettingsTabs::label(m_strings, m_tab));
    frame();
}

void SettingsWindowController::frame()
{
    const QRect available = WindowPlacement::availableArea(*m_window);
    // The manager's own word on the frame, read now: the size allows for
    // its title bar and the frame's corner is placed from it.
    const QMargins margins = WindowPlacement::frameMargins(*m_window);
    m_framedFor = margins;
    const double chrome = margins.top() + margins.bottom();
    const double h =
        height(m_scale, available.isValid() ? std::optional<double>(available.height()) : std::nullopt, chrome);
    const int sidebarWidth =
        m_sidebarView ? m_sidebarView->minimumWidth() : static_cast<int>(std::lround(184 * m_scale));
    const QSize size(sidebarWidth + static_cast<int>(std::lround(460 * m_scale)), static_cast<int>(std::lround(h)));
    m_window->setFixedSize(size);
    const QPoint corner = m_window->geometry().topLeft() - QPoint(margins.left(), margins.top());
    WindowPlacement::place(*m_window, corner, size, available, margins);
}

void SettingsWindowController::show(std::optional<SettingsTab> tab)
{
    forgetPendingRestart();
    m_loginItem.forgetStatus();
    if (tab)
        m_tab = *tab;
    const bool built = m_window != nullptr;
    if (!built)
        build();
    fit();
    if (!built) {
        const QRect available = WindowPlacement::availableArea(*m_window);
        const QMargins margins = WindowPlacement::frameMargins(*m_window);
        QRect outline(QPoint(), m_window->size().grownBy(margins));
        outline.moveCenter(available.center());
        WindowPlacement::place(*m_window, outline.topLeft(), m_window->size(), available, margins);
    }
    // Once decorated, the window's height allows for its title bar and the
    // whole frame is moved inside the screen's usable area: when the window
    // manager says what it draws (frameAnswered), however long it takes.
    QPointer<SettingsWindowController> self = this;
    WindowPlacement::bringToFront(*m_window, m_mainQueue, [self] {
        if (self)
            self->frameAnswered();
    });
}

void SettingsWindowController::select(SettingsTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    if (m_window)
        fit();
}

} // namespace pelk
