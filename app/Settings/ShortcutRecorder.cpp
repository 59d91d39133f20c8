/*
 * Records a global shortcut for the panel or the scratchpad and shows notes about the stored one.
 * While recording, a filter on the application takes key events: modifier keys light up caps in a
 * popover, and any other key goes to the checks that store it, clear the shortcut, cancel, or show
 * why it is refused. Start and stop keep the filter, the popover and the recording flag in
 * Preferences in step, and through that flag one recorder disables the button of another. What is
 * stored goes to Preferences, whose signals then refresh the buttons and the notes.
 */
#include "app/Settings/ShortcutRecorder.h"

#include "app/Design/Strings.h"
#include "app/Model/KeyName.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/KeyEvent.h"
#include "app/Platform/SystemShortcuts.h"
#include "app/Settings/SettingsIcons.h"
#include "app/Settings/SettingsStyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

using Target = ShortcutPolicy::Target;
using Refusal = ShortcutPolicy::Refusal;

// A chord needs at least one of these. Shift is left out, so Shift with a letter is refused.
constexpr std::uint32_t commandOptionControl = KeyCodes::command | KeyCodes::option | KeyCodes::control;

Target otherTarget(Target target) { return target == Target::panel ? Target::scratchpad : Target::panel; }

// Halves round away from zero: 5 points at scale 1.5 make 7.5 and give 8 pixels.
int px(double points, double scale) { return static_cast<int>(std::lround(points * scale)); }

// The stored bit of a modifier key, or 0 for any other key.
std::uint32_t modifierBit(int key)
{
    // The stored names differ from the keys on the keyboard: Ctrl is stored as command, Alt and
    // AltGr as option, Super as control. Code that compares stored chords has to use the stored
    // names.
    switch (key) {
    case Qt::Key_Control:
        return KeyCodes::command;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return KeyCodes::option;
    case Qt::Key_Shift:
        return KeyCodes::shift;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return KeyCodes::control;
    default:
        return 0;
    }
}

// Caps Lock has no stored bit but counts as a modifier key here, so pressing it during a recording
// is not judged as the key of a chord.
bool isModifierKey(int key) { return modifierBit(key) != 0 || key == Qt::Key_CapsLock; }

} // namespace

// --- RecorderKeyCap

RecorderKeyCap::RecorderKeyCap(QString label, bool lit, bool wide, bool small, double scale, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_lit(lit), m_wide(wide), m_small(small), m_scale(scale)
{
    // Set at construction, because sizeHint measures the label with this font.
    setFont(SettingsStyle::font(m_small ? 10 : 13, m_scale, QFont::Medium));
}

QSize RecorderKeyCap::sizeHint() const
{
    // The label plus padding on both sides, but never less than the minimum. At scale 1 a label 26
    // wide needs 38, which exceeds the 28 of a plain cap, while in a wide cap the minimum of 44
    // holds.
    const int text = fontMetrics().horizontalAdvance(m_label) + 2 * px(m_small ? 4 : 6, m_scale);
    if (m_small)
        return {std::max(text, px(16, m_scale)), std::max(fontMetrics().height(), px(16, m_scale))};
    const int minimumWidth = px(m_wide ? 44 : 28, m_scale);
    return {std::max(text, minimumWidth), std::max(fontMetrics().height(), px(28, m_scale))};
}

void RecorderKeyCap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the border, one pixel wide and centred on the path, falls
    // wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_scale * (m_small ? 4 : 6);
    const QColor primary = palette().color(QPalette::WindowText);
    // A lit cap is filled with the accent and has no border. An unlit one gets a faint wash of the
    // text colour and an outline, so it follows light and dark palettes alike.
    QColor fill = m_lit ? palette().color(QPalette::Highlight) : primary;
    if (!m_lit)
        fill.setAlphaF(0.06f);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fill);
    if (!m_lit) {
        QColor border = primary;
        border.setAlphaF(0.15f);
        QPen pen(border, 1);
        pen.setMiterLimit(10);
        // The wide cap is the place for the chord's key, and dashes mark it as still open. The
        // pattern counts in pen widths: 3 drawn, 2 left out.
        if (m_wide)
            pen.setDashPattern({3, 2});
        painter.setPen(pen);
        painter.drawPath(path);
    }
    painter.setPen(m_lit ? QColor(Qt::white) : SettingsStyle::secondary(*this));
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

// --- ShortcutRecorder

Shortcut ShortcutRecorder::defaultShortcut(Target target)
{
    // Alt+Space for the panel, Alt+Shift+Space for the scratchpad.
    return {KeyCodes::space, target == Target::panel ? KeyCodes::option : KeyCodes::option | KeyCodes::shift};
}

bool ShortcutRecorder::isDefault(Shortcut shortcut, Target target)
{
    // Only chord modifiers are compared, so other bits in the stored value do not make a default
    // look changed.
    return shortcut.keyCode == KeyCodes::space
           && (shortcut.modifiers & KeyCodes::chordModifiers) == defaultShortcut(target).modifiers;
}

ShortcutRecorder::ShortcutRecorder(Preferences& preferences, const Strings& strings, const KeyboardLayouts& layouts,
                                   Target target, QWidget* parent)
    : QWidget(parent), m_preferences(preferences), m_strings(strings), m_layouts(layouts), m_target(target)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(6, scale()));
    m_record = new QPushButton(this);
    m_record->setObjectName(QStringLiteral("recordButton"));
    m_record->setMinimumWidth(px(130, scale()));
    m_record->setProperty("ownControlSize", true);
    layout->addWidget(m_record, 0, Qt::AlignVCenter);
    m_reset = new QToolButton(this);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    m_reset->setAutoRaise(true);
    m_reset->setIcon(
        SettingsIcons::icon(QStringLiteral("arrow.counterclockwise"), palette().color(QPalette::WindowText)));
    m_reset->setIconSize(QSize(px(13, scale()), px(13, scale())));
    // The reset button is hidden while the default is stored; keeping its place stops the row from
    // shifting when it comes and goes.
    QSizePolicy keepPlace = m_reset->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_reset->setSizePolicy(keepPlace);
    layout->addWidget(m_reset, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_isRecording)
            stop();
        else
            start();
    });
    connect(m_reset, &QToolButton::clicked, this, [this] {
        if (!m_preferences.resetBlocked(m_target))
            m_preferences.setShortcut(defaultShortcut(m_target), m_target);
    });
    // Key code and modifiers have signals of their own, for each target, so storing one chord may
    // refresh more than once. That is fine because refresh derives everything from the stored
    // state.
    for (auto signal : {&Preferences::hotKeyCodeChanged, &Preferences::hotKeyModifiersChanged,
                        &Preferences::scratchpadHotKeyCodeChanged, &Preferences::scratchpadHotKeyModifiersChanged})
        connect(&m_preferences, signal, this, &ShortcutRecorder::refresh);
    connect(&m_preferences, &Preferences::isRecordingShortcutChanged, this, &ShortcutRecorder::refresh);
    refresh();
}

// Ends a running recording, or the application would keep the event filter and the shared flag
// would keep other recorders disabled.
ShortcutRecorder::~ShortcutRecorder() { stop(); }

double ShortcutRecorder::scale() const { return m_preferences.uiScale(); }

void ShortcutRecorder::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the screen ends a recording; the popover's own hiding is not
    // this recorder's.
    if (!event->spontaneous())
        stop();
}

QString ShortcutRecorder::resetHelp() const
{
    // The reason for a blocked reset takes the place of the usual help, since the same text serves
    // as tooltip and accessible name of the disabled button.
    if (const auto refusal = m_preferences.resetBlocked(m_target))
        return m_strings.shortcutRefusal(*refusal);
    const Shortcut chord = defaultShortcut(m_target);
    return m_strings.say("settingsResetShortcut", KeyName::shortcutDisplay(chord, m_layouts));
}

void ShortcutRecorder::refresh()
{
    const Shortcut stored = m_preferences.shortcut(m_target);
    // A stored value without chord modifiers counts as no shortcut, which is also how handle
    // clears one, by storing zeros.
    if (stored.modifiers & KeyCodes::chordModifiers) {
        m_record->setText(KeyName::shortcutDisplay(stored, m_layouts));
        QFont mono = SettingsStyle::font(13, scale());
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        m_record->setFont(mono);
    } else {
        m_record->setText(m_strings.say("settingsRecordShortcut"));
        m_record->setFont(SettingsStyle::font(13, scale()));
    }
    // Never narrower than its chord, whose modifiers are words here, with
    // room on both sides: the style's own margins are a few pixels at any
    // size.
    const int chord = m_record->fontMetrics().horizontalAdvance(m_record->text());
    m_record->setMinimumWidth(
        std::max({px(130, scale()), m_record->sizeHint().width(), chord + 2 * px(recordPadding, scale())}));
    // Disabled only while another recorder is recording. The recorder that set the shared flag has
    // m_isRecording true, so its button stays enabled and can stop the recording.
    m_record->setEnabled(!(m_preferences.isRecordingShortcut() && !m_isRecording));

    const bool onDefault = isDefault(stored, m_target);
    m_reset->setVisible(!onDefault);
    m_reset->setEnabled(!onDefault && !m_preferences.isRecordingShortcut() && !m_preferences.resetBlocked(m_target));
    m_reset->setToolTip(resetHelp());
    m_reset->setAccessibleName(resetHelp());
    // The popover offers its clear hint only when a shortcut is stored, so it has to follow the
    // change too.
    if (m_popover)
        fillPopover();
}

void ShortcutRecorder::start()
{
    // Asks the platform for the keys held now instead of relying on the last event, so a modifier
    // already down when recording starts shows as lit.
    m_held = KeyName::storedModifiers(QGuiApplication::queryKeyboardModifiers());
    m_refused.reset();
    // Set before the shared flag, whose change signal leads to refresh. The other way round, this
    // recorder would take the recording for someone else's and disable its own button.
    m_isRecording = true;
    m_preferences.setIsRecordingShortcut(true);
    if (qApp) {
        // On the application rather than on one widget, so keys are caught whether the popover or
        // the window receives them. m_monitor records that the filter is in place, for stop to
        // remove.
        qApp->installEventFilter(this);
        m_monitor = true;
    }
    refresh();
    showPopover();
}

// May be called at any time and more than once: the filter, the popover and the shared flag are
// each released only if this recorder holds them.
void ShortcutRecorder::stop()
{
    if (m_monitor) {
        qApp->removeEventFilter(this);
        m_monitor = false;
    }
    m_held = 0;
    m_refused.reset();
    if (m_popover) {
        QWidget* popover = m_popover;
        // Forgotten before it is hidden, because hiding runs the popover's dismissal callback,
        // which would call stop again if m_popover were still set.
        m_popover = nullptr;
        popover->hide();
        popover->deleteLater();
    }
    if (m_isRecording) {
        // Cleared before the shared flag, so the refresh that follows already sees this recorder
        // as idle.
        m_isRecording = false;
        m_preferences.setIsRecordingShortcut(false);
    }
}

void ShortcutRecorder::handle(const KeyPress& event)
{
    const std::uint32_t mods = event.modifiers & KeyCodes::chordModifiers;
    // Only without modifiers do this key and Escape act on the recording itself. With a modifier
    // held they go through the checks below like any other key.
    if (mods == 0 && event.keyCode == KeyCodes::deleteKey) {
        m_preferences.setShortcut(Shortcut{0, 0}, m_target);
        stop();
        return;
    }
    if (mods == 0 && event.keyCode == KeyCodes::escape) {
        stop();
        return;
    }
    // A key pelk has no code for could be stored only as a chord nothing
    // binds, in place of the one that works.
    if (event.keyCode == KeyCodes::noKey)
        return refuse(event, mods, Refusal::unknownKey);
    const Shortcut other = m_preferences.shortcut(otherTarget(m_target));
    const QString character = KeyName::shortcutCharacter(event, m_layouts).toLower();
    // The order of the checks decides which reason is shown when several apply. A key without
    // Ctrl, Alt or Super gets this one, whatever the later checks would say.
    if ((mods & commandOptionControl) == 0)
        return refuse(event, mods, Refusal::needsModifier);
    // Both targets cannot hold the same chord. With Alt+Shift+Space stored for the scratchpad,
    // pressing it in the panel's recorder is refused as sameAsScratchpad.
    if (event.keyCode == other.keyCode && mods == (other.modifiers & KeyCodes::chordModifiers))
        return refuse(event, mods, m_target == Target::panel ? Refusal::sameAsScratchpad : Refusal::sameAsPanel);
    // Shift is masked out of the test, so Ctrl+K and Ctrl+Shift+K must both pass the
    // commandFriendly list, while Ctrl+Alt+K skips it.
    if ((mods & commandOptionControl) == KeyCodes::command
        && !ShortcutPolicy::commandFriendly().contains(event.keyCode))
        return refuse(event, mods, Refusal::commandKey);
    // Compares the whole modifier set, so adding Shift gets past this check. It goes by the
    // character in the keyboard layout, not by the key's position.
    if (mods == (KeyCodes::command | KeyCodes::option) && character == QStringLiteral("c"))
        return refuse(event, mods, Refusal::copyAll);
    m_preferences.setShortcut(Shortcut{event.keyCode, mods}, m_target);
    stop();
}

// Stores nothing and leaves the recording running, so another chord can be tried at once. The
// refused chord and its reason stay in the popover until a further modifier is pressed, another
// chord is judged or the recording ends.
void ShortcutRecorder::refuse(const KeyPress& event, std::uint32_t mods, Refusal refusal)
{
    m_refused = Refused{Shortcut{event.keyCode, mods}, m_strings.shortcutRefusal(refusal)};
    if (m_popover)
        fillPopover();
}

void ShortcutRecorder::modifierChanged(std::uint32_t mask)
{
    // True only when a modifier goes down that was not held before. From Ctrl to Ctrl+Shift, Shift
    // is new and the refusal is cleared; letting go of either adds no bit, so the reason can still
    // be read with the keys released.
    if (mask & ~m_held)
        m_refused.reset();
    m_held = mask;
    if (m_popover)
        fillPopover();
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers a key to the window object first and then to a widget. Passing over everything
    // but widgets keeps one press from being handled twice.
    if (!m_isRecording || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Taken here, so no shortcut of the window fires on the chord.
        event->accept();
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isModifierKey(key->key())) {
            // Adds the bit of the pressed key itself, which the event's modifiers may not contain
            // yet. With Ctrl held, pressing Shift gives both.
            modifierChanged((KeyName::storedModifiers(key->modifiers()) | modifierBit(key->key()))
                            & KeyCodes::chordModifiers);
            return false;
        }
        // Consumed after handling, so the key neither types into a widget nor closes the popover
        // in the way Escape closes a popup by itself.
        handle(KeyEvent::keyPress(*key));
        return true;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The event may still count the key being released, so its bit is taken out. Letting go of
        // Shift in Ctrl+Shift leaves Ctrl.
        if (isModifierKey(key->key()))
            modifierChanged(KeyName::storedModifiers(key->modifiers()) & ~modifierBit(key->key())
                            & KeyCodes::chordModifiers);
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// --- The popover

namespace {

// A popup that tells its recorder when the platform closes it (a click
// outside).
class RecorderPopover final : public QWidget {
public:
    // As a child of the record button, the popover is destroyed along with it.
    RecorderPopover(QWidget* anchor, std::function<void()> dismissed)
        : QWidget(anchor, Qt::Popup), m_dismissed(std::move(dismissed))
    {
        setObjectName(QStringLiteral("recorderPopover"));
        // The click that closes the popover must not reach the record
        // button as well, or it would start recording again.
        setAttribute(Qt::WA_NoMouseReplay);
    }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        // Emptied before it is called, so the callback runs once at most, even if it causes
        // another hide or the popover is hidden again.
        if (m_dismissed)
            std::exchange(m_dismissed, nullptr)();
    }

private:
    std::function<void()> m_dismissed;
};

QWidget* footerHint(const QString& key, const QString& text, double scale, QWidget* parent)
{
    auto* hint = new QWidget(parent);
    auto* layout = new QHBoxLayout(hint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(4, scale));
    // The three flags are lit, wide and small: a hint uses an unlit cap in the small size.
    layout->addWidget(new RecorderKeyCap(key, false, false, true, scale, hint), 0, Qt::AlignVCenter);
    auto* label = new QLabel(text, hint);
    label->setFont(SettingsStyle::font(11, scale));
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    return hint;
}

} // namespace

void ShortcutRecorder::showPopover()
{
    // The callback can run while the recorder is being torn down, so it reaches the recorder
    // through a guarded pointer.
    QPointer<ShortcutRecorder> self = this;
    auto* popover = new RecorderPopover(m_record, [self] {
        // Closed by the platform while still recording: the recording ends.
        if (self && self->m_isRecording && self->m_popover)
            self->stop();
    });
    // Assigned before the first fill, which works on m_popover.
    m_popover = popover;
    // 260 wide, or wider when the key caps' words need it.
    popover->setMinimumWidth(px(260, scale()));
    fillPopover();
    popover->adjustSize();
    // Centred under the button, which needs the final width and therefore comes after filling and
    // adjusting. A button 130 wide and a popover 260 wide put its left edge 65 to the left of the
    // button's.
    const QPoint below = m_record->mapToGlobal(QPoint(m_record->width() / 2, m_record->height()));
    popover->move(below.x() - popover->width() / 2, below.y());
    popover->show();
}

void ShortcutRecorder::fillPopover()
{
    // The popover's content is made afresh for each state; the old one
    // goes on a later turn, as it may hold the widget being handled.
    QWidget* frame = m_popover;
    // The outer layout is made on the first fill and kept; later fills only swap the content
    // inside it.
    if (!frame->layout()) {
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
    }
    for (QWidget* old : frame->findChildren<QWidget*>(QStringLiteral("popoverContent"), Qt::FindDirectChildrenOnly)) {
        // The old content lives on until the event loop deletes it. Without its name, a second
        // fill before then does not find it again.
        old->setObjectName(QString());
        old->hide();
        frame->layout()->removeWidget(old);
        old->deleteLater();
    }
    auto* popover = new QWidget(frame);
    popover->setObjectName(QStringLiteral("popoverContent"));
    frame->layout()->addWidget(popover);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(px(14, scale()), px(14, scale()), px(14, scale()), px(14, scale()));
    layout->setSpacing(px(10, scale()));
    auto* title = new QLabel(m_strings.say("settingsPressAShortcut"), popover);
    title->setFont(SettingsStyle::font(13, scale(), QFont::Medium));
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto* caps = new QHBoxLayout();
    caps->setSpacing(px(5, scale()));
    caps->addStretch(1);
    // After a refusal the caps show the chord that was refused, even when its keys have been let
    // go; otherwise they follow the keys held now.
    const std::uint32_t shown = m_refused ? m_refused->shortcut.modifiers : m_held;
    // In this desktop's order: Ctrl, Alt, Shift, Super.
    for (const KeyCodes::Modifier& modifier : KeyCodes::modifiers) {
        auto* cap = new RecorderKeyCap(QString::fromLatin1(modifier.desktopName), (shown & modifier.stored) != 0, false,
                                       false, scale(), popover);
        cap->setObjectName(QStringLiteral("modifierCap"));
        caps->addWidget(cap, 0, Qt::AlignVCenter);
    }
    // Stays empty until something is refused, since an accepted key ends the recording and closes
    // the popover. A refused key without a code is shown as a question mark.
    QString keyLabel;
    if (m_refused)
        keyLabel = m_refused->shortcut.keyCode == KeyCodes::noKey
                       ? QStringLiteral("?")
                       : KeyName::keyLabel(m_refused->shortcut.keyCode, m_layouts);
    auto* key = new RecorderKeyCap(keyLabel, m_refused.has_value(), true, false, scale(), popover);
    key->setObjectName(QStringLiteral("keyCap"));
    caps->addWidget(key, 0, Qt::AlignVCenter);
    caps->addStretch(1);
    layout->addLayout(caps);

    if (m_refused) {
        QLabel* reason = SettingsStyle::line(m_refused->reason, SettingsStyle::red(), scale(), popover);
        reason->setObjectName(QStringLiteral("refusal"));
        reason->setFont(SettingsStyle::font(11, scale()));
        reason->setAlignment(Qt::AlignHCenter);
        layout->addWidget(reason);
    }

    auto* hints = new QHBoxLayout();
    hints->setSpacing(px(12, scale()));
    hints->addStretch(1);
    hints->addWidget(footerHint(QStringLiteral("esc"), m_strings.say("settingsEscToCancel"), scale(), popover));
    // Offered only when there is a stored shortcut to clear.
    if (m_preferences.shortcut(m_target).modifiers & KeyCodes::chordModifiers) {
        QWidget* clear =
            footerHint(QStringLiteral("Backspace"), m_strings.say("settingsDeleteToClear"), scale(), popover);
        clear->setObjectName(QStringLiteral("deleteHint"));
        hints->addWidget(clear);
    }
    hints->addStretch(1);
    layout->addLayout(hints);
    // A child added to a visible parent stays hidden until it is shown. On the first fill the
    // frame is not visible yet, and showing it later brings the content along.
    if (frame->isVisible())
        popover->show();
    // Fits the frame to the new content, whose height changes when a refusal line comes or goes.
    frame->adjustSize();
}

// --- ShortcutNotes

ShortcutNotes::ShortcutNotes(Preferences& preferences, const Strings& strings, const KeyboardLayouts& layouts,
                             SystemShortcuts& system, Target target, QWidget* parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_strings(strings)
    , m_layouts(layouts)
    , m_system(system)
    , m_target(target)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // These signals and the ones below cover what refresh reads: the stored chords, their
    // problems, the desktop's trigger and the system's own shortcuts.
    for (auto signal : {&Preferences::hotKeyCodeChanged, &Preferences::hotKeyModifiersChanged,
                        &Preferences::scratchpadHotKeyCodeChanged, &Preferences::scratchpadHotKeyModifiersChanged})
        connect(&m_preferences, signal, this, &ShortcutNotes::refresh);
    connect(&m_preferences, &Preferences::hotKeyProblemChanged, this, &ShortcutNotes::refresh);
    connect(&m_preferences, &Preferences::scratchpadHotKeyProblemChanged, this, &ShortcutNotes::refresh);
    connect(&m_preferences, &Preferences::hotKeyTriggerChanged, this, &ShortcutNotes::refresh);
    connect(&m_system, &SystemShortcuts::currentChanged, this, &ShortcutNotes::refresh);
    refresh();
}

double ShortcutNotes::scale() const { return m_preferences.uiScale(); }

std::optional<QString> ShortcutNotes::commandCharacter(std::uint32_t keyCode, const KeyboardLayouts& layouts)
{
    const auto withCommand =
        KeyName::characterForKeyCode(keyCode, KeyboardLayouts::Layout::current, KeyCodes::command, layouts);
    // The test for an empty string has to come before front. A character at 0x80 or above, such as
    // a Cyrillic letter, does not count, and the layout that can type ASCII is asked instead,
    // without modifiers.
    if (withCommand && !withCommand->isEmpty() && withCommand->front().unicode() < 0x80)
        return withCommand;
    return KeyName::characterForKeyCode(keyCode, KeyboardLayouts::Layout::asciiCapable, 0, layouts);
}

// Works only from its arguments, so the notes for any combination can be worked out without a
// widget. The order of the result is the order on screen: the problem, what the desktop does, then
// the warnings.
std::vector<ShortcutNotes::Line> ShortcutNotes::lines(const Strings& strings, std::optional<HotKeyProblem> problem,
                                                      Shortcut shortcut, const std::unordered_set<Shortcut>& system,
                                                      const std::optional<QString>& commandCharacter,
                                                      const DesktopShortcutBinding& desktop)
{
    std::vector<Line> result;
    // With no shortcut stored there is nothing to remark on; the empty result makes refresh hide
    // the whole widget.
    if ((shortcut.modifiers & KeyCodes::chordModifiers) == 0)
        return result;
    // Stands alone, as the other notes would be about a shortcut that this desktop does not offer.
    if (desktop.none) {
        result.push_back({strings.say("shortcutDesktopNone"), true});
        return result;
    }
    // Red for every problem except shared, which is shown in the secondary colour.
    if (problem)
        result.push_back({strings.shortcutProblem(*problem), *problem != HotKeyProblem::shared});
    // Left out when there is a problem, so the notes do not call a shortcut bound and report its
    // failure together. The trigger line appears only when the desktop has named one; the
    // confirmation line follows either way.
    if (desktop.binds && !problem) {
        if (desktop.trigger)
            result.push_back({strings.say("shortcutDesktopBound", *desktop.trigger), false});
        result.push_back({strings.say("shortcutDesktopConfirms"), false});
    }
    for (ShortcutPolicy::Warning warning : ShortcutPolicy::warnings(shortcut, system, commandCharacter))
        result.push_back({strings.shortcutWarning(warning), false});
    return result;
}

void ShortcutNotes::refresh()
{
    const Shortcut stored = m_preferences.shortcut(m_target);
    const auto problem =
        m_target == Target::panel ? m_preferences.hotKeyProblem() : m_preferences.scratchpadHotKeyProblem();
    // The last value is negated, because lines asks whether the desktop has no hot keys at all.
    m_shown = lines(m_strings, problem, stored, m_system.current(), commandCharacter(stored.keyCode, m_layouts),
                    {m_preferences.hotKeysBoundByDesktop(), m_preferences.hotKeyTrigger(m_target),
                     !m_preferences.hotKeysOnThisDesktop()});
    // Deleted at once, which also takes them out of the layout before the new ones are added.
    // findChildren returns a list of its own, so deleting during the loop does not disturb it.
    for (QLabel* old : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        delete old;
    for (const Line& line : m_shown) {
        QLabel* label = line.red ? SettingsStyle::line(line.text, SettingsStyle::red(), scale(), this)
                                 : SettingsStyle::secondaryLine(line.text, scale(), this);
        label->setObjectName(line.red ? QStringLiteral("redNote") : QStringLiteral("secondaryNote"));
        layout()->addWidget(label);
    }
    // Hidden when there are no notes, so the widget takes no room in the form around it.
    setVisible(!m_shown.empty());
}

} // namespace pelk
