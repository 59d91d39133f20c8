/*
 * Builds the form of one settings tab, the list of tabs beside it, and the actions that the form's
 * rows set off. Both widgets take language and interface scale from Preferences and replace their
 * contents when either changes; the form does so in a task posted to the main queue, the list at
 * once. Neither deletes its old contents on the spot, because a control inside them may still be
 * handling the event that caused the change. The actions write back to Preferences or go out
 * through the callbacks of SettingsServices, falling back to another way when a step is missing or
 * fails.
 */
#include "app/Settings/SettingsView.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Services/AppLock.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/RecentFolderAccess.h"
#include "app/Settings/SettingsBackup.h"
#include "app/Settings/SettingsForm.h"
#include "app/Settings/SettingsIcons.h"

#include "core/Platform/MainQueue.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace pelk {

// Replaces openUrl, alert and reveal, whatever they held before; the other callbacks keep their
// values.
void SettingsServices::useDesktopDefaults()
{
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    alert = [](const QString& message, const QString& informative) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("pelk"), message);
        box.setInformativeText(informative);
        box.exec();
    };
    reveal = [](const std::filesystem::path& folder) {
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder.string()));
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{url.toString()} << QString();
        // Blocks the calling thread until the file manager answers, for 3000 ms at most. An error
        // or a timeout comes back as a message of another type than ReplyMessage, which is what
        // leads to opening the folder instead.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            QDesktopServices::openUrl(url);
    };
}

SettingsView::SettingsView(Preferences& preferences, AppLock* lock, SettingsBackup* backup,
                           std::function<void()> onRestartOnboarding, LoginItem& loginItem, bool fillsWindow, Tab tab,
                           SettingsServices& services, QWidget* parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_lock(lock)
    , m_backup(backup)
    , m_onRestartOnboarding(std::move(onRestartOnboarding))
    , m_loginItem(loginItem)
    , m_fillsWindow(fillsWindow)
    , m_tab(tab)
    , m_services(services)
{
    setObjectName(QStringLiteral("settingsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window's own background shows behind the groups.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    // rebuild gives the scroll area a fixed width, so the alignment keeps it centred when the view
    // is wider.
    layout->addWidget(m_scroll, 0, Qt::AlignHCenter);
    connect(&m_preferences, &Preferences::uiScaleChanged, this, &SettingsView::scheduleRebuild);
    connect(&m_preferences, &Preferences::languageChanged, this, &SettingsView::scheduleRebuild);
    rebuild();
}

void SettingsView::scheduleRebuild()
{
    // The change may come from a control of the form itself: the form goes
    // once that control's handling is over.
    if (m_rebuildPending)
        return;
    // Several changes before the posted task runs end in a single rebuild, which reads the scale
    // and language current by then.
    m_rebuildPending = true;
    // The view may be destroyed before the queue reaches the task; the pointer is then null and
    // the task does nothing.
    QPointer<SettingsView> self = this;
    m_services.mainQueue.post([self] {
        if (!self)
            return;
        // Cleared before rebuilding, so a change that arrives while the form is being built queues
        // another pass instead of being dropped.
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

void SettingsView::rebuild()
{
    const double scale = this->scale();
    // Has no parent while it is filled; setWidget below hands its ownership to the scroll area.
    auto* form = new QWidget();
    form->setObjectName(QStringLiteral("settingsForm"));
    form->setAutoFillBackground(false);
    form->setFont(SettingsStyle::font(13, scale));
    auto* layout = new QVBoxLayout(form);
    // Sizes are given for scale 1 and rounded to whole pixels. At 1.25 the margin is 25, the
    // bottom margin 30, and the spacing 7.5 becomes 8.
    const int margin = static_cast<int>(std::lround(20 * scale));
    layout->setContentsMargins(margin, margin, margin, static_cast<int>(std::lround(24 * scale)));
    layout->setSpacing(static_cast<int>(std::lround(6 * scale)));
    switch (m_tab) {
    case Tab::general:
        buildGeneral(*layout);
        break;
    case Tab::appearance:
        buildAppearance(*layout);
        break;
    case Tab::files:
        buildFiles(*layout);
        break;
    case Tab::security:
        buildSecurity(*layout);
        break;
    }
    // Takes up spare height, so the groups stay at the top when the area is taller than they are.
    layout->addStretch(1);
    SettingsForm::applyControlSize(*form, scale);
    // The form is the scroll area: its content takes what the scroll bar
    // leaves, so nothing is cut at the trailing edge.
    m_scroll->setFixedWidth(static_cast<int>(std::lround(formWidth(scale))));
    // Taken out first, because setWidget deletes at once the widget it replaces. Hidden and
    // deleted later, the old form outlasts any event still being handled in it.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(form);
    m_form = form;
    // When filling the window, the area stretches with it and scrolls what does not fit. Otherwise
    // its height is pinned to the size hint of the form just built, so it has to be set again on
    // each rebuild.
    if (m_fillsWindow) {
        m_scroll->setMinimumHeight(0);
        m_scroll->setMaximumHeight(QWIDGETSIZE_MAX);
        m_scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        m_scroll->setFixedHeight(form->sizeHint().height());
    }
}

double SettingsView::scale() const { return m_preferences.uiScale(); }

QLabel* SettingsView::note(const QString& text, QWidget* parent) const
{
    QLabel* label = SettingsStyle::secondaryLine(text, scale(), parent);
    label->setObjectName(QStringLiteral("note"));
    return label;
}

// The callback wins over the lock when both are there. The lock is held by a QPointer, so one that
// has been destroyed reads as none and gives unavailable.
AuthenticationAvailability SettingsView::availability() const
{
    if (m_services.availability)
        return m_services.availability();
    if (m_lock)
        return m_lock->authenticationAvailability();
    return AuthenticationAvailability::unavailable;
}

bool SettingsView::source(RecentFileSource source) const { return m_preferences.recentFileSources().contains(source); }

void SettingsView::setSource(RecentFileSource source, bool on)
{
    // Works on a copy that is assigned whole at the end, so a refusal can return without having
    // touched the preferences.
    RecentFileSources sources = m_preferences.recentFileSources();
    if (on) {
        if (!m_services.recentFolders.authorize(source))
            return;
        sources.insert(source);
    } else {
        sources.erase(source);
    }
    m_preferences.setRecentFileSources(sources);
}

void SettingsView::reauthorize(RecentFileSource source)
{
    RecentFileSources sources = m_preferences.recentFileSources();
    // Erasing a source that is not in the set does nothing, so the assignment below then carries
    // the same set.
    if (!m_services.recentFolders.authorize(source))
        sources.erase(source);
    m_preferences.setRecentFileSources(sources);
}

void SettingsView::reportProblem()
{
    // No mail link, no openUrl set, or openUrl returning false each lead on to the clipboard and
    // the alert.
    if (const std::optional<QUrl> mail = m_services.strings.reportProblemMail();
        mail && m_services.openUrl && m_services.openUrl(*mail))
        return;
    if (m_services.clipboard)
        m_services.clipboard->copy(m_services.strings.reportProblemText(), false);
    if (m_services.alert)
        m_services.alert(m_services.strings.say("reportProblemButton"),
                         m_services.strings.say("reportProblemCopied", Strings::supportAddress()));
}

void SettingsView::exportDrawer()
{
    if (!m_backup || m_backup->isExporting())
        return;
    AppLock& lock = m_backup->lock();
    if (!lock.isLocked()) {
        m_backup->exportInteractively();
        return;
    }
    SettingsBackup* backup = m_backup;
    // The unlock answers through a callback, and the view may be gone by then. In that case no
    // export starts, even if the drawer did open.
    QPointer<SettingsView> self = this;
    lock.unlock({}, [self, backup](bool open) {
        if (self && open)
            backup->exportInteractively();
    });
}

// --- SettingsSidebar

SettingsSidebar::SettingsSidebar(Preferences& preferences, const Strings& strings, SettingsTab tab,
                                 std::function<void(SettingsTab)> onSelect, QWidget* parent)
    : QWidget(parent), m_preferences(preferences), m_strings(strings), m_tab(tab), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("settingsSidebar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_preferences, &Preferences::languageChanged, this, &SettingsSidebar::rebuild);
    connect(&m_preferences, &Preferences::uiScaleChanged, this, &SettingsSidebar::rebuild);
    rebuild();
}

QSize SettingsSidebar::sizeHint() const
{
    // Without a list both the text width and the extra width are 0. At scale 1.5 the icon is 27
    // wide and the rest 60, so the hint is the longest label plus 87; the height comes from the
    // layout.
    int widest = 0;
    for (int i = 0; m_list && i < m_list->count(); ++i)
        widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(m_list->item(i)->text()));
    // The icon, the gaps around it and the row's own margins.
    const int chrome =
        m_list ? m_list->iconSize().width() + static_cast<int>(std::lround(40 * m_preferences.uiScale())) : 0;
    return {widest + chrome, QWidget::sizeHint().height()};
}

void SettingsSidebar::rebuild()
{
    const QString identity =
        QStringLiteral("%1-%2").arg(static_cast<int>(m_preferences.language())).arg(m_preferences.uiScale());
    // Skips the work when neither language nor scale differs from the last build. Language value 1
    // at scale 1.25 gives "1-1.25".
    if (m_list && identity == m_identity)
        return;
    m_identity = identity;
    if (m_list) {
        // The list may be the sender (a selection): it goes later.
        m_list->hide();
        layout()->removeWidget(m_list);
        m_list->deleteLater();
    }
    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    const double scale = m_preferences.uiScale();
    m_list->setFont(SettingsStyle::font(13, scale));
    const int icon = static_cast<int>(std::lround(18 * scale));
    m_list->setIconSize(QSize(icon, icon));
    m_list->setSpacing(static_cast<int>(std::lround(2 * scale)));
    const QColor colour = palette().color(QPalette::Highlight);
    for (SettingsTab tab : SettingsTabs::all) {
        auto* item = new QListWidgetItem(
            SettingsIcons::icon(SettingsTabs::symbol(tab), colour, palette().color(QPalette::HighlightedText)),
            SettingsTabs::label(m_strings, tab), m_list);
        // The selection handler finds the tab from this value, so it depends neither on the row
        // number nor on the translated label.
        item->setData(Qt::UserRole, SettingsTabs::rawValue(tab));
        item->setSizeHint(QSize(0, static_cast<int>(std::lround(32 * scale))));
    }
    keepSelectionInAccent();
    // Uses the tab's enum value as its row, so SettingsTabs::all must list the tabs in enum order
    // from 0. Done before connecting, so that restoring the selection does not call m_onSelect.
    m_list->setCurrentRow(static_cast<int>(m_tab));
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        if (const auto tab = SettingsTabs::fromRaw(item->data(Qt::UserRole).toString())) {
            // Stored before the callback runs, so a rebuild that the callback sets off selects the
            // new tab's row.
            m_tab = *tab;
            if (m_onSelect)
                m_onSelect(*tab);
        }
    });
    layout()->addWidget(m_list);
}

void SettingsSidebar::keepSelectionInAccent()
{
    if (!m_list)
        return;
    // Starts from the sidebar's palette rather than the list's, so each call picks up the present
    // colours. Setting it on the list sends the change event to the list, not back to changeEvent
    // here.
    QPalette own = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        own.setColor(QPalette::Inactive, role, own.color(QPalette::Active, role));
    m_list->setPalette(own);
}

void SettingsSidebar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        keepSelectionInAccent();
}

} // namespace pelk
