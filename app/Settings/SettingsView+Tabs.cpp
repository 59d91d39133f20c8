/*
 * Fills the General, Appearance, Security and Files pages of the settings window. Each build
 * method appends sections to the form it is given, in the order they are to appear, and takes the
 * form's parent widget as the parent of its controls. Controls start from the current preferences
 * and write back through callbacks; several also listen for changes made elsewhere. Those
 * connections use the control itself as context, so they end with it while the preferences live
 * on. The recent folders are the one part that is rebuilt in place when its data changes.
 */
#include "app/Settings/SettingsView.h"

#include "app/Design/AppLanguage.h"
#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/LoginItem.h"
#include "app/Services/AppLock.h"
#include "app/Services/Backup/AutomaticBackup.h"
#include "app/Services/RecentFolderAccess.h"
#include "app/Services/Updater.h"
#include "app/Settings/AutomaticBackupRows.h"
#include "app/Settings/SettingsBackup.h"
#include "app/Settings/SettingsForm.h"
#include "app/Settings/SettingsRows.h"
#include "app/Settings/ShortcutRecorder.h"
#include "app/Settings/WrappingCheckBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace pelk {

namespace {

using SettingsForm::labelled;
using SettingsForm::section;
using Target = ShortcutPolicy::Target;

// The "Beta" mark beside the sync header: a capsule outline in the muted
// colour.
class Badge final : public QLabel {
public:
    // The margins keep the text clear of the outline that paintEvent draws along the edge.
    Badge(const QString& text, double scale, QWidget* parent) : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("syncBeta"));
        setFont(SettingsStyle::font(9, scale, QFont::DemiBold));
        setForegroundRole(QPalette::PlaceholderText);
        setContentsMargins(5, 1, 5, 1);
    }

protected:
    // Draws the text first and the outline over it. The colour is read at every paint, so a
    // palette change needs no further handling.
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor line = SettingsStyle::secondary(*this);
        line.setAlphaF(line.alphaF() * 0.6f);
        painter.setPen(QPen(line, 1));
        // A 1-wide pen straddles its path, so the box is drawn in by half a unit to keep the
        // stroke inside the widget. Half the height as radius makes the ends round: a 40 × 16
        // label gives a 39 × 15 box with radius 7.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

// One key serves as both the text to look up and the object name, so renaming a key also renames
// the widget for anything that finds it by name.
QPushButton* button(const Strings& strings, const char* key, QWidget* parent)
{
    auto* b = new QPushButton(strings.say(key), parent);
    b->setObjectName(QString::fromLatin1(key));
    return b;
}

// Reshapes the preferences' choices into the label and value pairs that the picker takes, keeping
// their order.
std::vector<std::pair<QString, double>> pairs(const std::vector<Preferences::Choice>& choices)
{
    std::vector<std::pair<QString, double>> result;
    for (const Preferences::Choice& choice : choices)
        result.emplace_back(choice.label, choice.value);
    return result;
}

// Returns the box it was given, so that a toggle can be built and named in one expression.
QCheckBox* named(QCheckBox* box, const char* key)
{
    box->setObjectName(QString::fromLatin1(key));
    return box;
}

} // namespace

void SettingsView::buildGeneral(QVBoxLayout& form)
{
    const Strings& strings = m_services.strings;
    // The form must already be installed on a widget, since a layout without one has no parent
    // widget and the controls below would be created without a parent.
    QWidget* parent = form.parentWidget();
    Preferences& preferences = m_preferences;

    QVBoxLayout* language = section(form, scale(), strings.say("settingsLanguage"));
    // Each language by its own name, so that it is found whatever the
    // language in force.
    std::vector<std::pair<QString, double>> languages{{strings.say("followTheSystem"), double(AppLanguage::system)}};
    // The system entry stays first, and the spoken languages follow in the order of their table.
    for (const LanguageFacts& spoken : spokenLanguageFacts)
        languages.emplace_back(QString::fromUtf8(spoken.nativeName), double(spoken.language));
    // The picker carries its values as doubles, so the enum goes in as a double and comes back
    // through int. Small whole numbers survive that exactly.
    QComboBox* languagePicker =
        SettingsForm::picker(languages, double(preferences.language()), [&preferences](double v) {
            preferences.setLanguage(static_cast<AppLanguage>(static_cast<int>(v)));
        });
    languagePicker->setObjectName(QStringLiteral("settingsShowPelkIn"));
    language->addWidget(labelled(strings.say("settingsShowPelkIn"), languagePicker, scale(), parent));
    language->addWidget(note(strings.say("settingsLanguageNote"), parent));

    QVBoxLayout* shortcuts = section(form, scale(), strings.say("settingsShortcut"));
    const std::pair<Target, const char*> targets[] = {{Target::panel, "settingsOpenPelk"},
                                                      {Target::scratchpad, "settingsOpenScratchpad"}};
    // Each target gets its own recorder with its notes directly beneath, both given the same
    // target so that the notes speak of the shortcut above them.
    for (const auto& [target, title] : targets) {
        auto* recorder = new ShortcutRecorder(preferences, strings, m_services.layouts, target);
        recorder->setObjectName(target == Target::panel ? QStringLiteral("hudRecorder")
                                                        : QStringLiteral("scratchpadRecorder"));
        shortcuts->addWidget(labelled(strings.say(title), recorder, scale(), parent));
        auto* notes =
            new ShortcutNotes(preferences, strings, m_services.layouts, m_services.systemShortcuts, target, parent);
        notes->setObjectName(target == Target::panel ? QStringLiteral("hudNotes") : QStringLiteral("scratchpadNotes"));
        shortcuts->addWidget(notes);
    }

    // Where the top edge cannot open the panel, neither its switch nor its
    // note offers it; a native Wayland client says why.
    const bool edgeWorks = preferences.topEdgeOnThisDesktop();
    // With neither condition met the whole section is left out, so that no header stands over
    // nothing. On native Wayland without a working edge only the explanation shows; with both, the
    // switch comes first and the explanation after it.
    if (edgeWorks || m_services.nativeWayland) {
        QVBoxLayout* topEdge = section(form, scale(), strings.say("settingsTopEdge"));
        if (edgeWorks) {
            QCheckBox* edge = named(SettingsForm::toggle(
                                        strings.say("settingsTopEdgeToggle"), preferences.topEdgeEnabled(),
                                        [&preferences](bool on) { preferences.setTopEdgeEnabled(on); }, parent),
                                    "settingsTopEdgeToggle");
            // Shows a change made elsewhere. The blocker keeps setChecked from running the
            // toggle's own callback and writing the same value back to the preferences.
            connect(&preferences, &Preferences::topEdgeEnabledChanged, edge, [edge](bool on) {
                QSignalBlocker quiet(edge);
                edge->setChecked(on);
            });
            topEdge->addWidget(edge);
            topEdge->addWidget(note(strings.say("settingsTopEdgeNote"), parent));
        }
        if (m_services.nativeWayland) {
            QLabel* limits = note(strings.say("settingsNativeWaylandNote"), parent);
            limits->setObjectName(QStringLiteral("nativeWaylandNote"));
            topEdge->addWidget(limits);
        }
    }

    QVBoxLayout* login = section(form, scale(), strings.say("settingsLoginItem"));
    // The false leaves out the key hints, which belong to the onboarding.
    auto* loginRows = new LoginItemRows(m_loginItem, strings, false, scale(), parent);
    loginRows->setObjectName(QStringLiteral("loginItemRows"));
    login->addWidget(loginRows);

    QVBoxLayout* guide = section(form, scale(), strings.say("onboardingGuide"));
    QPushButton* restart = button(strings, "onboardingRestart", parent);
    // Restarting needs someone to handle it and an app that is not locked. Having no lock at all
    // counts as unlocked, so the button then depends on the handler alone.
    restart->setEnabled(m_onRestartOnboarding && !(m_lock && m_lock->isLocked()));
    // The state above is only a first reading; this keeps the button in step while the page stays
    // open and the app locks or unlocks.
    if (m_lock)
        connect(m_lock.data(), &AppLock::isLockedChanged, restart,
                [this, restart](bool locked) { restart->setEnabled(m_onRestartOnboarding && !locked); });
    // The handler is tested again at the click, because calling an empty function object would
    // throw.
    connect(restart, &QPushButton::clicked, this, [this] {
        if (m_onRestartOnboarding)
            m_onRestartOnboarding();
    });
    guide->addWidget(restart, 0, Qt::AlignLeft);
    guide->addWidget(note(strings.say("onboardingRestartNote"), parent));

    // Without a controller the section is left out altogether, header included, so the rows here
    // are built only when there is one.
    if (m_services.updater.hasController()) {
        QVBoxLayout* updates = section(form, scale(), strings.say("updatesSection"));
        auto* rows = new UpdateRows(m_services.updater, strings, scale(), parent);
        rows->setObjectName(QStringLiteral("updateRows"));
        updates->addWidget(rows);
    }

    // The empty title makes this a section without a heading of its own.
    QVBoxLayout* about = section(form, scale(), QString());
    auto* version = new QLabel(Strings::appVersion());
    version->setObjectName(QStringLiteral("settingsVersion"));
    // Selectable text lets the user copy the version, for instance into a problem report.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    about->addWidget(labelled(strings.say("settingsVersion"), version, scale(), parent));
    QPushButton* report = button(strings, "reportProblemButton", parent);
    connect(report, &QPushButton::clicked, this, &SettingsView::reportProblem);
    about->addWidget(report, 0, Qt::AlignLeft);
    about->addWidget(note(strings.say("reportProblemNote", Strings::supportAddress()), parent));
}

void SettingsView::buildAppearance(QVBoxLayout& form)
{
    const Strings& strings = m_services.strings;
    QWidget* parent = form.parentWidget();
    Preferences& preferences = m_preferences;

    QVBoxLayout* theme = section(form, scale(), strings.say("settingsTheme"));
    const std::vector<std::pair<QString, double>> themes{{strings.say("followTheSystem"), double(AppTheme::system)},
                                                         {strings.say("themeLight"), double(AppTheme::light)},
                                                         {strings.say("themeDark"), double(AppTheme::dark)}};
    // As with the language, the theme travels through the picker as a double and is cast back by
    // way of int.
    QComboBox* themePicker = SettingsForm::picker(themes, double(preferences.theme()), [&preferences](double v) {
        preferences.setTheme(static_cast<AppTheme>(static_cast<int>(v)));
    });
    themePicker->setObjectName(QStringLiteral("settingsDrawPelkIn"));
    // The theme can also be changed outside this page, and the picker then moves to the new value.
    connect(&preferences, &Preferences::themeChanged, themePicker,
            [themePicker](AppTheme value) { SettingsForm::show(*themePicker, double(value)); });
    theme->addWidget(labelled(strings.say("settingsDrawPelkIn"), themePicker, scale(), parent));
    theme->addWidget(note(strings.say("settingsThemeNote"), parent));

    QVBoxLayout* size = section(form, scale(), strings.say("settingsSize"));
    // The sizes and their labels come from Preferences, so a new size is added there and not here.
    QComboBox* sizePicker = SettingsForm::picker(pairs(Preferences::uiScaleChoices(strings)), preferences.uiScale(),
                                                 [&preferences](double v) { preferences.setUiScale(v); });
    sizePicker->setObjectName(QStringLiteral("settingsInterfaceSize"));
    size->addWidget(labelled(strings.say("settingsInterfaceSize"), sizePicker, scale(), parent));
    size->addWidget(note(strings.say("settingsSizeNote"), parent));
}

void SettingsView::buildSecurity(QVBoxLayout& form)
{
    const Strings& strings = m_services.strings;
    QWidget* parent = form.parentWidget();
    Preferences& preferences = m_preferences;
    // Read once for the whole page, so that the lock switch and the warning below it are decided
    // by the same answer.
    const AuthenticationAvailability available = availability();

    QVBoxLayout* lock = section(form, scale(), strings.say("settingsLock"));
    // The lock may be null here; LockToggle then disables its box and shows the stored value.
    auto* toggle = new LockToggle(preferences, strings, m_lock, available, parent);
    toggle->setObjectName(QStringLiteral("lockToggle"));
    lock->addWidget(toggle);
    QComboBox* after = SettingsForm::picker(pairs(Preferences::autoLockChoices(strings)), preferences.autoLockSeconds(),
                                            [&preferences](double v) { preferences.setAutoLockSeconds(v); });
    after->setObjectName(QStringLiteral("settingsLockAfter"));
    // The delay has no meaning while the lock is off, so the picker starts in the state of the
    // stored setting and follows it from then on. It listens to the preference and not to the box,
    // so a refused switch leaves it as it was.
    after->setEnabled(preferences.appLockEnabled());
    connect(&preferences, &Preferences::appLockEnabledChanged, after, [after](bool on) { after->setEnabled(on); });
    connect(&preferences, &Preferences::autoLockSecondsChanged, after,
            [after](double v) { SettingsForm::show(*after, v); });
    lock->addWidget(labelled(strings.say("settingsLockAfter"), after, scale(), parent));
    // Only a missing password has a sentence of its own; every other reason for being unavailable
    // shares the general one.
    if (available != AuthenticationAvailability::available) {
        QLabel* warning = SettingsStyle::line(strings.say(available == AuthenticationAvailability::noPassword
                                                              ? "settingsLockUnavailable"
                                                              : "lockAuthenticationUnavailable"),
                                              SettingsStyle::red(), scale(), parent);
        warning->setObjectName(QStringLiteral("lockUnavailable"));
        lock->addWidget(warning);
    }
    lock->addWidget(note(strings.say("settingsLockNote"), parent));

    QVBoxLayout* clipboard = section(form, scale(), strings.say("settingsClipboard"));
    QCheckBox* clear = named(SettingsForm::toggle(
                                 strings.say("settingsClipboardToggle"), preferences.clipboardAutoClear(),
                                 [&preferences](bool on) { preferences.setClipboardAutoClear(on); }, parent),
                             "settingsClipboardToggle");
    clipboard->addWidget(clear);
    // Labels may count in minutes, but the values are always seconds: one minute is stored as 60
    // and two as 120. A new entry has to keep to seconds whatever its label says.
    const std::vector<std::pair<QString, double>> clearing{{strings.say("seconds", 15), 15},
                                                           {strings.say("seconds", 30), 30},
                                                           {strings.say("minutes", Strings::Count{1}), 60},
                                                           {strings.say("minutes", Strings::Count{2}), 120}};
    QComboBox* clearAfter =
        SettingsForm::picker(clearing, preferences.clipboardAutoClearSeconds(),
                             [&preferences](double v) { preferences.setClipboardAutoClearSeconds(v); });
    clearAfter->setObjectName(QStringLiteral("settingsAfter"));
    clearAfter->setEnabled(preferences.clipboardAutoClear());
    // One handler moves the box and its delay together, so the picker cannot stay enabled beside a
    // cleared box. The blocker covers the box alone, to stop it from writing the value back.
    connect(&preferences, &Preferences::clipboardAutoClearChanged, clearAfter, [clear, clearAfter](bool on) {
        QSignalBlocker quiet(clear);
        clear->setChecked(on);
        clearAfter->setEnabled(on);
    });
    clipboard->addWidget(labelled(strings.say("settingsAfter"), clearAfter, scale(), parent));
    clipboard->addWidget(note(strings.say("settingsClipboardNote"), parent));
}

// Builds a complete new stack each time it is called, one box per folder and a line under a folder
// that needs its access renewed. It connects the boxes but leaves it to the caller to put the
// stack in a layout. The stack's object name matters: buildFiles() finds the old stack by it when
// replacing one.
QWidget* SettingsView::recentSources(QWidget* parent)
{
    const Strings& strings = m_services.strings;
    auto* stack = new QWidget(parent);
    stack->setObjectName(QStringLiteral("recentSources"));
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const std::pair<RecentFileSource, const char*> sources[] = {{RecentFileSource::downloads, "sourceDownloads"},
                                                                {RecentFileSource::desktop, "sourceDesktop"},
                                                                {RecentFileSource::documents, "sourceDocuments"}};
    for (const auto& [which, key] : sources) {
        auto* box = new WrappingCheckBox(strings.say(key), stack);
        box->setObjectName(QStringLiteral("source:") + rawValue(which));
        box->setChecked(source(which));
        // The copy in the capture list is needed because C++17 does not let a lambda capture a
        // structured binding directly. The handler listens to clicked, which setChecked does not
        // emit.
        connect(box, &QCheckBox::clicked, this, [this, box, which = which](bool on) {
            setSource(which, on);
            // The request may not take effect, so the box is set from the source's actual state
            // and not from the click. If a folder is not granted, for example, its box goes back
            // to off.
            QSignalBlocker quiet(box);
            box->setChecked(source(which));
        });
        layout->addWidget(box);
        // The line appears only for a folder that is switched on and whose access no longer
        // resolves to a location. Downloads is exempt and never gets one. A folder that is off is
        // not resolved at all, as the test stops before that.
        if (which != RecentFileSource::downloads && source(which) && !m_services.recentFolders.resolve(which).url) {
            auto* line = new QWidget(stack);
            line->setObjectName(QStringLiteral("reauthorize:") + rawValue(which));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            auto* text = new QLabel(strings.say("recentFolderNeedsAuthorization"), line);
            text->setFont(SettingsStyle::font(10, scale()));
            text->setWordWrap(true);
            row->addWidget(text, 1);
            QPushButton* again = button(strings, "recentFolderReauthorize", line);
            connect(again, &QPushButton::clicked, this, [this, which = which] { reauthorize(which); });
            row->addWidget(again);
            layout->addWidget(line);
        }
    }
    return stack;
}

void SettingsView::buildFiles(QVBoxLayout& form)
{
    const Strings& strings = m_services.strings;
    QWidget* parent = form.parentWidget();
    Preferences& preferences = m_preferences;

    QVBoxLayout* recent = section(form, scale(), strings.say("settingsRecentFiles"));
    QCheckBox* enabled = named(SettingsForm::toggle(
                                   strings.say("settingsRecentFilesToggle"), preferences.recentFilesEnabled(),
                                   [&preferences](bool on) { preferences.setRecentFilesEnabled(on); }, parent),
                               "settingsRecentFilesToggle");
    recent->addWidget(enabled);
    // Title and folder boxes share one widget, so that enabling or disabling it covers both,
    // including boxes that are built into it later.
    auto* where = new QWidget(parent);
    where->setObjectName(QStringLiteral("settingsRecentFilesWhere"));
    auto* whereLayout = new QHBoxLayout(where);
    whereLayout->setContentsMargins(0, 0, 0, 0);
    auto* whereTitle = new QLabel(strings.say("settingsRecentFilesWhere"), where);
    whereLayout->addWidget(whereTitle, 0, Qt::AlignTop);
    whereLayout->addStretch(1);
    // The stack is parented to the row from the start, which is what lets the handler below find
    // it among the row's direct children.
    QPointer<QWidget> sources = recentSources(where);
    whereLayout->addWidget(sources, 0, Qt::AlignTop);
    where->setEnabled(preferences.recentFilesEnabled());
    recent->addWidget(where);
    recent->addWidget(note(strings.say("settingsRecentFilesNote"), parent));
    // Keeps the switch and the folder row in step with the preference, whichever place changed it.
    // The blocker keeps the switch from answering with another write.
    connect(&preferences, &Preferences::recentFilesEnabledChanged, where, [where, enabled](bool on) {
        QSignalBlocker quiet(enabled);
        enabled->setChecked(on);
        where->setEnabled(on);
    });
    // The entries are decided afresh on every assignment of the set: a
    // granted folder loses its line at once.
    connect(&preferences, &Preferences::recentFileSourcesChanged, where, [this, where, whereLayout] {
        // Looked up afresh on each run, because the stack built first is gone after the first
        // replacement.
        QWidget* old = where->findChild<QWidget*>(QStringLiteral("recentSources"), Qt::FindDirectChildrenOnly);
        if (old) {
            // The old stack stays a child until its deferred deletion runs. Without clearing its
            // name, a second change before then could find it again and leave the newer stack in
            // place beside a third one.
            old->setObjectName(QString());
            old->hide();
            whereLayout->removeWidget(old);
            // The change may come from a click on a box in this very stack, whose handler still
            // uses the box afterwards. Deleting it directly would pull the box from under that
            // handler.
            old->deleteLater();
        }
        QWidget* fresh = recentSources(where);
        whereLayout->addWidget(fresh, 0, Qt::AlignTop);
        // A child added to a visible parent is not shown by itself at once. While the page is
        // hidden nothing is needed, as the stack then appears with its parent.
        if (where->isVisible())
            fresh->show();
        // The boxes and buttons are new, so the control size has to be applied to this row again.
        SettingsForm::applyControlSize(*where, scale());
    });

    QVBoxLayout* backup = section(form, scale(), strings.say("settingsBackup"));
    auto* buttons = new QWidget(parent);
    buttons->setObjectName(QStringLiteral("exportImport"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(10);
    QPushButton* exporting = button(strings, "settingsExport", buttons);
    QPushButton* importing = button(strings, "settingsImport", buttons);
    connect(exporting, &QPushButton::clicked, this, &SettingsView::exportDrawer);
    // The backup is tested at the click as well, although the buttons are already disabled when
    // there is none.
    connect(importing, &QPushButton::clicked, this, [this] {
        if (m_backup)
            m_backup->importInteractively();
    });
    buttonRow->addWidget(exporting, 0, Qt::AlignVCenter);
    buttonRow->addWidget(importing, 0, Qt::AlignVCenter);
    buttonRow->addStretch(1);
    // Disabling the container covers both buttons at once.
    buttons->setEnabled(m_backup != nullptr);
    backup->addWidget(buttons);
    backup->addWidget(note(strings.say("settingsBackupNote"), parent));

    QVBoxLayout* automatic = section(form, scale(), strings.say("settingsAutomaticBackup"));
    // The rows take both objects by reference, so they are built only when the backup exists and
    // offers an automatic one.
    if (m_backup && m_backup->automatic()) {
        auto* rows = new AutomaticBackupRows(*m_backup->automatic(), *m_backup, strings, m_services.mainQueue,
                                             m_services.reveal, scale(), parent);
        rows->setObjectName(QStringLiteral("automaticBackupRows"));
        automatic->addWidget(rows);
    } else {
        // Stands in for the rows: the section keeps its place and shows the setting as off, with a
        // box that cannot be clicked and is connected to nothing.
        auto* off = new WrappingCheckBox(strings.say("settingsAutomaticBackupToggle"), parent);
        off->setObjectName(QStringLiteral("settingsAutomaticBackupToggle"));
        off->setChecked(false);
        off->setEnabled(false);
        automatic->addWidget(off);
    }
    automatic->addWidget(note(strings.say("settingsAutomaticBackupNote"), parent));

    // This heading is built by hand because it carries the badge beside its title. The section
    // below therefore gets an empty title and this widget as its header.
    auto* header = new QWidget(parent);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    auto* title = new QLabel(strings.say("syncSection"), header);
    title->setObjectName(QStringLiteral("sectionHeader"));
    title->setFont(SettingsStyle::font(13, scale(), QFont::DemiBold));
    headerRow->addWidget(title, 0, Qt::AlignVCenter);
    headerRow->addWidget(new Badge(strings.say("syncBeta"), scale(), header), 0, Qt::AlignVCenter);
    // The stretch takes up the spare width, so that the badge stays next to the title.
    headerRow->addStretch(1);
    QVBoxLayout* sync = section(form, scale(), QString(), header);
    // The rows come from a factory that may be unset or may return null. Both cases end in the
    // disabled button, so the section is never without a control.
    if (QWidget* rows = m_services.syncRows ? m_services.syncRows(parent, scale()) : nullptr) {
        sync->addWidget(rows);
    } else {
        QPushButton* turnOn = button(strings, "syncTurnOnButton", parent);
        turnOn->setEnabled(false);
        sync->addWidget(turnOn, 0, Qt::AlignLeft);
    }
    sync->addWidget(note(strings.say("syncNote"), parent));
}

} // namespace pelk
