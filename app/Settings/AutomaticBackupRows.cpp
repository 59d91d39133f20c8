/*
 * Draws the check box for automatic backup and, while it is on, one block for each destination
 * summary with the buttons that act on it. State flows one way: the AutomaticBackup signals call
 * rebuild(), which replaces the whole body under the check box, and showing the widget asks for a
 * refresh. A click goes through request() to a later turn of the main queue, then either disables
 * at once or goes through turnOn(), which may need the app lock opened and a password typed.
 * Callbacks that outlast a call hold a QPointer to the rows, or references to services that
 * outlive them.
 */
#include "app/Settings/AutomaticBackupRows.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/ElidingLabel.h"
#include "app/Services/AppLock.h"
#include "app/Services/Backup/AutomaticBackup.h"
#include "app/Settings/FlowRow.h"
#include "app/Settings/SettingsBackup.h"
#include "app/Settings/SettingsStyle.h"
#include "app/Settings/WrappingCheckBox.h"

#include "core/Platform/MainQueue.h"
#include "core/Platform/ScopeExit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelk {

AutomaticBackupRows::AutomaticBackupRows(AutomaticBackup& automatic, SettingsBackup& backup, const Strings& strings,
                                         MainQueue& mainQueue, Reveal reveal, double scale, QWidget* parent)
    : QWidget(parent)
    , m_automatic(automatic)
    , m_backup(backup)
    , m_strings(strings)
    , m_mainQueue(mainQueue)
    , m_reveal(std::move(reveal))
    , m_scale(scale)
{
    // The check box stays first in this layout; rebuild() replaces only the body below it.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_toggle = new WrappingCheckBox(m_strings.say("settingsAutomaticBackupToggle"), this);
    m_toggle->setObjectName(QStringLiteral("settingsAutomaticBackupToggle"));
    m_layout->addWidget(m_toggle);
    // The box shows what automatic backup publishes, never the click.
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool on) {
        // Qt has already flipped the box when clicked arrives, so it is put back before the
        // request is made. setChecked() does not emit clicked, so this does not call itself again.
        m_toggle->setChecked(m_automatic.isEnabled());
        request(on);
    });
    connect(&m_automatic, &AutomaticBackup::isEnabledChanged, this, &AutomaticBackupRows::rebuild);
    connect(&m_automatic, &AutomaticBackup::summariesChanged, this, &AutomaticBackupRows::rebuild);
    // The signals tell of later changes only, so the first state is read here.
    rebuild();
}

void AutomaticBackupRows::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Summaries may have aged while the rows were hidden, so each showing asks for new ones.
    m_automatic.refresh();
}

// The flag and the box change together: the disabled box stops clicks, the flag stops calls to
// request() from code.
void AutomaticBackupRows::setRequesting(bool requesting)
{
    m_isRequesting = requesting;
    m_toggle->setEnabled(!requesting);
}

void AutomaticBackupRows::request(bool on)
{
    if (m_isRequesting || on == m_automatic.isEnabled())
        return;
    // Set before posting, so that a second request made before the queue's turn is already
    // ignored.
    setRequesting(true);
    QPointer<AutomaticBackupRows> self = this;
    // The rows may be destroyed before this turn comes; the QPointer is then null and nothing is
    // done.
    m_mainQueue.post([self, on] {
        if (!self)
            return;
        if (!on) {
            self->m_automatic.disable();
            self->setRequesting(false);
            return;
        }
        // Turning on may wait for an unlock, so the pending state ends in the callback and not
        // after the call.
        self->turnOn([self] {
            if (self)
                self->setRequesting(false);
        });
    });
}

// Each way out of `proceed` runs `ending` once, whether it succeeds, fails or is cancelled; a new
// early return must do so too, or the check box stays disabled. When the lock is already open,
// `ending` runs before turnOn() returns.
void AutomaticBackupRows::turnOn(std::function<void()> ending)
{
    QPointer<AutomaticBackupRows> self = this;
    auto proceed = [self, ending] {
        // The rows can vanish while the unlock is pending. `ending` still runs, as its callers
        // check their own pointer.
        if (!self) {
            ending();
            return;
        }
        // Taken as references to the services themselves, because the rows may be destroyed while
        // the password dialog is open. Nothing after the dialog goes through `self`.
        AutomaticBackup& automatic = self->m_automatic;
        SettingsBackup& backup = self->m_backup;
        const auto keys = automatic.keychain().load();
        if (!keys) {
            backup.fail(keys.error());
            ending();
            return;
        }
        // Stays none when the keychain already holds keys; the user is asked, with confirmation,
        // only when it loaded empty.
        std::optional<std::string> password;
        if (keys->empty()) {
            password = backup.askBackupPassword(self->m_strings.say("backupPasswordTitle"),
                                                self->m_strings.say("backupPasswordMessage"), true);
            if (!password) {
                ending();
                return;
            }
        }
        // A failure is shown but does not skip `ending`, so the check box can be used again.
        if (const Status enabled = automatic.enable(password); !enabled)
            backup.fail(enabled.error());
        ending();
    };
    AppLock& lock = m_backup.lock();
    if (!lock.isLocked()) {
        proceed();
        return;
    }
    lock.unlock({}, [proceed, ending](bool open) {
        if (open)
            proceed();
        else
            ending();
    });
}

void AutomaticBackupRows::rebuild()
{
    {
        // Keeps the box from announcing a state that was read and not chosen; the block ends with
        // this scope.
        QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(m_automatic.isEnabled());
    }
    // The old rows may be the sender of what brought us here (a button
    // whose action published new summaries): let them go on a later turn.
    if (QWidget* old = m_body) {
        // Without its name the old body cannot be mistaken for the new one in a lookup by object
        // name while it waits to be deleted.
        old->setObjectName(QString());
        old->hide();
        m_layout->removeWidget(old);
        // m_body turns null by itself once the deletion happens. Should rebuild() run again before
        // that, repeating these steps on the same widget does no harm.
        old->deleteLater();
    }
    if (!m_automatic.isEnabled())
        return;
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("automaticBackupBody"));
    // Shown once it holds its rows: a row made inside a body already shown
    // stays hidden until the event loop's next turn, and for that turn the
    // settings form would shrink and its scroll area give up the place the
    // user had scrolled to (Back Up Now sent the page back to its top).
    const ScopeExit showFilled([this, body] {
        // This runs on both returns below, after the rows are in. While this widget is hidden the
        // body is left alone, since Qt shows a child that was not explicitly hidden along with its
        // parent.
        if (isVisible())
            body->show();
    });
    m_body = body;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(body);
    // The key serves as both text and object name. With `body` as the context, the connection ends
    // when the body is deleted.
    auto button = [body, &strings = m_strings](const char* key, auto action) {
        auto* b = new QPushButton(strings.say(key), body);
        b->setObjectName(QString::fromLatin1(key));
        QObject::connect(b, &QPushButton::clicked, body, action);
        return b;
    };

    // Until a password is chosen, the warning and its button stand in place of the destinations
    // and the other actions.
    if (m_automatic.summary().needsPassword) {
        auto* warning = new QLabel(m_strings.say("backupNeedsPasswordWarning"), body);
        warning->setObjectName(QStringLiteral("backupNeedsPasswordWarning"));
        warning->setWordWrap(true);
        warning->setFont(SettingsStyle::font(12, m_scale));
        QPalette palette = warning->palette();
        palette.setColor(QPalette::WindowText, SettingsStyle::orange());
        warning->setPalette(palette);
        layout->addWidget(warning);
        QPointer<AutomaticBackupRows> self = this;
        layout->addWidget(button("chooseBackupPasswordButton",
                                 [self] {
                                     // The refresh follows however turnOn() ended, cancelling
                                     // included.
                                     if (self)
                                         self->turnOn([self] {
                                             if (self)
                                                 self->m_automatic.refresh();
                                         });
                                 }),
                          0, Qt::AlignLeft);
        return;
    }

    // Read once, so that all blocks tell their times from the same moment.
    const Date now = Date::fromSystem(std::chrono::system_clock::now());
    for (const BackupSummary& summary : m_automatic.summaries())
        layout->addWidget(destinationBlock(summary, now));
    SettingsBackup& backup = m_backup;
    // Offered only while no offsite folder is recorded; a recorded one is changed or removed from
    // its own block.
    if (const OffsiteBackup& offsite = m_automatic.offsite(); offsite.isAvailable() && !offsite.record())
        layout->addWidget(button("offsiteAdd", [&backup] { backup.chooseOffsiteInteractively(); }), 0, Qt::AlignLeft);
    auto* buttons = new FlowRow(10);
    AutomaticBackup& automatic = m_automatic;
    QPushButton* now_ = button("backUpNowButton", [&automatic] { automatic.backUpNow(); });
    const auto& status = m_automatic.summary().status;
    // The status is read only while building, so the button changes with the next rebuild. A
    // summary without a status leaves it enabled.
    now_->setEnabled(!(status && status->kind == BackupScheduler::Status::Kind::running));
    buttons->addWidget(now_);
    buttons->addWidget(button("changeBackupPasswordButton", [&backup] { backup.changeBackupPasswordInteractively(); }));
    buttons->addWidget(button("restoreFromAutomaticButton", [&backup] { backup.restoreFromAutomaticInteractively(); }));
    layout->addLayout(buttons);
}

QWidget* AutomaticBackupRows::destinationBlock(const BackupSummary& summary, Date now)
{
    // Made without a parent; rebuild() adds it to the body's layout, which takes it over.
    auto* block = new QWidget();
    // The id makes each block's name distinct, while the labels and buttons inside share theirs
    // from block to block.
    block->setObjectName(QStringLiteral("destination:") + QString::fromStdString(summary.id));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(3);
    auto secondary = [block, scale = m_scale](const QString& text, double points) {
        auto* label = new QLabel(text, block);
        label->setFont(SettingsStyle::font(points, scale));
        label->setForegroundRole(QPalette::PlaceholderText);
        return label;
    };

    auto* heading = new QHBoxLayout();
    auto* name =
        new QLabel(summary.name ? QString::fromStdString(*summary.name) : m_strings.say("backupThisComputer"), block);
    name->setObjectName(QStringLiteral("destinationName"));
    name->setFont(SettingsStyle::font(12, m_scale, QFont::Bold));
    // A long folder name wraps; the state keeps its line at the end.
    name->setWordWrap(true);
    // The name takes all the spare width, and the state only what its text needs.
    heading->addWidget(name, 1, Qt::AlignBaseline);
    heading->addSpacing(12);
    QLabel* stateLabel = secondary(state(m_strings, summary), 12);
    stateLabel->setObjectName(QStringLiteral("destinationState"));
    heading->addWidget(stateLabel, 0, Qt::AlignBaseline);
    layout->addLayout(heading);

    QLabel* facts = secondary(details(m_strings, summary, now).join(QStringLiteral(" · ")), 10);
    facts->setObjectName(QStringLiteral("destinationDetails"));
    facts->setWordWrap(true);
    // A folder never backed up to (its first backup failed) has no facts:
    // no empty line between its state and its path.
    facts->setVisible(!facts->text().isEmpty());
    layout->addWidget(facts);
    if (summary.folder) {
        // One line, shortened in the middle when the path is longer than
        // the row; the tooltip holds it whole.
        auto* path = new ElidingLabel(displayPath(*summary.folder), Qt::ElideMiddle, block);
        path->setFont(SettingsStyle::font(10, m_scale));
        path->setForegroundRole(QPalette::PlaceholderText);
        path->setObjectName(QStringLiteral("destinationPath"));
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        path->setToolTip(QString::fromStdString(summary.folder->string()));
        layout->addWidget(path);
    }
    // Needs a name to put in the text, so a block without one never shows this line.
    if (summary.changingPassword && summary.name)
        layout->addWidget(secondary(m_strings.say("offsitePending", *summary.name), 10));
    for (const QString& warning : warnings(m_strings, summary)) {
        QLabel* line = SettingsStyle::line(warning, SettingsStyle::orange(), m_scale, block);
        line->setObjectName(QStringLiteral("destinationWarning"));
        layout->addWidget(line);
    }

    auto* buttons = new FlowRow(6, Qt::AlignRight);
    buttons->setContentsMargins(0, 2, 0, 0);
    auto smallButton = [block, buttons, scale = m_scale, &strings = m_strings](const char* key, auto action) {
        auto* b = new QPushButton(strings.say(key), block);
        b->setObjectName(QString::fromLatin1(key));
        // The size is asked at scale 1 because font() is given the scale; passing it to both could
        // apply it twice.
        b->setFont(SettingsStyle::font(SettingsStyle::controlFontSize(SettingsStyle::ControlSize::small, 1), scale));
        // SettingsForm::applyControlSize() skips controls with this property; without it the
        // form's control size would replace this font.
        b->setProperty("ownControlSize", true);
        QObject::connect(b, &QPushButton::clicked, block, action);
        buttons->addWidget(b);
    };
    // Calling an empty std::function throws, so no button is made without m_reveal. The folder is
    // captured by value because `summary` is only borrowed for this call and the click comes
    // later.
    if (summary.folder && summary.connection == OffsiteBackup::Connection::connected && m_reveal)
        smallButton("backupShowFolder", [reveal = m_reveal, folder = *summary.folder] { reveal(folder); });
    // Only a destination with a name can be changed or removed; the one shown as this computer has
    // neither button.
    if (summary.name) {
        SettingsBackup& backup = m_backup;
        smallButton("offsiteChange", [&backup] { backup.chooseOffsiteInteractively(); });
        smallButton("offsiteRemove", [&backup] { backup.removeOffsiteInteractively(); });
    }
    layout->addLayout(buttons);
    return block;
}

} // namespace pelk
