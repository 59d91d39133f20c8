/*
 * Builds the lock, login and update rows of the settings. The lock and login rows treat the stored
 * state as the truth: a click goes to AppLock or LoginItem, and the box is set again from what
 * Preferences or LoginItem reports. The lock answers through a callback, and a refusal puts the
 * box back. Both rows set their boxes under a signal blocker, so following the state never sends a
 * new request.
 */
#include "app/Settings/SettingsRows.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/LoginItem.h"
#include "app/Services/AppLock.h"
#include "app/Services/Updater.h"
#include "app/Settings/SettingsStyle.h"
#include "app/Settings/WrappingCheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelk {

namespace {

QLabel* keyHint(const QString& keys, double scale, QWidget* parent)
{
    auto* hint = new QLabel(keys, parent);
    hint->setObjectName(QStringLiteral("onboardingShortcut"));
    hint->setFont(SettingsStyle::font(11, scale));
    hint->setForegroundRole(QPalette::PlaceholderText);
    return hint;
}

} // namespace

// --- LockToggle

LockToggle::LockToggle(Preferences& preferences, const Strings& strings, AppLock* lock,
                       AuthenticationAvailability availability, QWidget* parent)
    : QWidget(parent), m_preferences(preferences), m_strings(strings), m_lock(lock)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toggle = new WrappingCheckBox(m_strings.say("settingsLockToggle"), this);
    m_toggle->setObjectName(QStringLiteral("settingsLockToggle"));
    layout->addWidget(m_toggle);
    // Why the lock stayed on: the password prompt has closed by then, and
    // the panel's lock screen, which also shows it, is not in sight.
    m_refusal = SettingsStyle::line(QString(), SettingsStyle::red(), m_preferences.uiScale(), this);
    m_refusal->setObjectName(QStringLiteral("settingsLockRefusal"));
    m_refusal->hide();
    layout->addWidget(m_refusal);
    // Both are needed: without a lock there is nothing to switch, and without authentication the
    // owner could not switch it off again.
    m_toggle->setEnabled(lock && availability == AuthenticationAvailability::available);
    follow();
    connect(&m_preferences, &Preferences::appLockEnabledChanged, this, &LockToggle::follow);
    connect(m_toggle, &QCheckBox::toggled, this, [this](bool on) {
        // A box that already agrees with the store asks nothing of the lock, so the owner is not
        // prompted when nothing would change.
        if (!m_lock || on == m_preferences.appLockEnabled())
            return;
        m_refusal->hide();
        // Should the answer come after this row is destroyed, the guarded pointer reads null and
        // the callback stops.
        QPointer<LockToggle> self = this;
        m_lock->setEnabled(on, [self](bool done) {
            if (!self || done)
                return;
            self->follow();
            // A refusal without a recorded failure resets the box but shows no line.
            if (self->m_lock && self->m_lock->failure()) {
                self->m_refusal->setText(self->m_lock->failure()->sentence(self->m_strings));
                self->m_refusal->show();
            }
        });
    });
}

// Reads the store again each time the row appears, so the box does not open on a state left over
// from an unfinished attempt.
void LockToggle::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
}

void LockToggle::follow()
{
    // Following the stored value calls nothing.
    QSignalBlocker quiet(m_toggle);
    m_toggle->setChecked(m_preferences.appLockEnabled());
}

// --- LoginItemRows

LoginItemRows::LoginItemRows(LoginItem& loginItem, const Strings& strings, bool showsOnboardingShortcuts, double scale,
                             QWidget* parent)
    : QWidget(parent)
    , m_loginItem(loginItem)
    , m_strings(strings)
    , m_showsOnboardingShortcuts(showsOnboardingShortcuts)
    , m_scale(scale)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout();
    m_toggle = new WrappingCheckBox(m_strings.say("settingsLoginItemToggle"), this);
    m_toggle->setObjectName(QStringLiteral("settingsLoginItemToggle"));
    line->addWidget(m_toggle);
    if (m_showsOnboardingShortcuts)
        line->addWidget(keyHint(QStringLiteral("Ctrl+J"), m_scale, this));
    line->addStretch(1);
    layout->addLayout(line);
    // Unlike toggled, clicked is not emitted by setChecked, so only a click asks for a change.
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool on) { m_loginItem.setEnabled(on); });
    connect(&m_loginItem, &LoginItem::changed, this, &LoginItemRows::refresh);
    refresh();
}

// Runs from the constructor and again on each change of the login item. The switch stays and is
// only corrected; the lines under it are thrown away and built anew from the status and the last
// error, so no stale line remains.
void LoginItemRows::refresh()
{
    const LoginItemStatus status = m_loginItem.status();
    {
        QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(LoginItem::showsOn(status));
    }
    if (QWidget* old = m_rows) {
        // Hidden at once, because deleteLater keeps it alive until control returns to the event
        // loop. That delay also spares the approval button if its own click led here.
        old->hide();
        layout()->removeWidget(old);
        old->deleteLater();
    }
    auto* rows = new QWidget(this);
    m_rows = rows;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    if (status == LoginItemStatus::requiresApproval) {
        auto* approval = new QHBoxLayout();
        QLabel* text = SettingsStyle::secondaryLine(m_strings.say("settingsLoginItemApproval"), m_scale, rows);
        text->setObjectName(QStringLiteral("settingsLoginItemApproval"));
        approval->addWidget(text, 1);
        auto* open = new QPushButton(m_strings.say("settingsLoginItemOpenSettings"), rows);
        open->setObjectName(QStringLiteral("settingsLoginItemOpenSettings"));
        connect(open, &QPushButton::clicked, this, [this] { m_loginItem.openSettings(); });
        approval->addWidget(open);
        if (m_showsOnboardingShortcuts)
            approval->addWidget(keyHint(QStringLiteral("Ctrl+I"), m_scale, rows));
        layout->addLayout(approval);
    }
    if (const auto& error = m_loginItem.error()) {
        QLabel* failure = SettingsStyle::line(m_strings.say("settingsLoginItemFailed") + u' '
                                                  + QString::fromStdString(error->description()),
                                              SettingsStyle::red(), m_scale, rows);
        failure->setObjectName(QStringLiteral("settingsLoginItemFailed"));
        layout->addWidget(failure);
    }
    // The local layout belongs to the new rows; this->layout() is the outer one, which the
    // constructor made a QVBoxLayout, so the cast holds.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(rows);
    // Layouts are not widgets, so a container without an approval or failure line has no widget
    // children and is hidden. Under a visible parent a new child needs its own show; otherwise it
    // appears together with the parent.
    if (rows->findChildren<QWidget*>().isEmpty())
        rows->hide();
    else if (isVisible())
        rows->show();
}

// --- UpdateRows

UpdateRows::UpdateRows(Updater& updater, const Strings& strings, double scale, QWidget* parent)
    : QWidget(parent), m_updater(updater)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool controller = m_updater.hasController();
    auto* check = new WrappingCheckBox(strings.say("updatesCheckAutomatically"), this);
    check->setObjectName(QStringLiteral("updatesCheckAutomatically"));
    auto* download = new WrappingCheckBox(strings.say("updatesDownloadAutomatically"), this);
    download->setObjectName(QStringLiteral("updatesDownloadAutomatically"));
    // Without a framework nothing keeps either setting: both read off and
    // a click changes nothing.
    check->setChecked(false);
    download->setChecked(false);
    download->setEnabled(controller && check->isChecked());
    // The box has already flipped when clicked arrives, so the click is undone here. setChecked
    // emits no clicked, so this does not call itself.
    connect(check, &QCheckBox::clicked, this, [check, controller] {
        if (!controller)
            check->setChecked(false);
    });
    layout->addWidget(check);
    layout->addWidget(download);
    layout->addWidget(SettingsStyle::secondaryLine(strings.say("updatesNote"), scale, this));
}

} // namespace pelk
