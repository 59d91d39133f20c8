/*
 * Runs a floating window that shows one card field read-only. show() looks the field up, remembers
 * its ids and passes it to present(), which fills the model's names and the editor's text. Changes
 * to the store, the lock and the language lead back to follow(), which finds the same ids again
 * and either presents the fresh value or closes the window. close() wipes the names and text, and
 * may return the keyboard to the window remembered by show(). The model holds the scale that the
 * text metrics and the minimum size are computed from, so it must be updated before them.
 */
#include "app/Scratchpad/PopOutController.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/Model/KeyName.h"
#include "app/Model/LockSession.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/WindowFocus.h"
#include "app/Scratchpad/PopOutModel.h"
#include "app/Scratchpad/PopOutViews.h"
#include "app/Scratchpad/ScratchpadController.h"
#include "app/Scratchpad/ScratchpadPanel.h"
#include "app/Scratchpad/ScratchpadViews.h"
#include "app/Services/AppLock.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/Keymap.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

using KeyCodes::command;
using KeyCodes::option;
using KeyCodes::shift;

} // namespace

PopOutController::PopOutController(Store& store, AppLock& lock, const LockSession& session, Preferences& preferences,
                                   Environment environment, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_lock(lock)
    , m_session(session)
    , m_preferences(preferences)
    , m_env(std::move(environment))
{
    m_panel = std::make_unique<ScratchpadPanel>();
    m_model = new PopOutModel(preferences.uiScale(), this);
    // The callback holds the model, not the controller. The footer is a member and the model a
    // QObject child, so the footer goes first and its timer never reaches a deleted model.
    m_footer = std::make_unique<FooterMessage>(
        m_env.queue, [model = m_model](std::optional<QString> message) { model->setMessage(std::move(message)); });
    m_editor = new FloatingEditor();
    // Callbacks held by the panel, the root view or the queue check this pointer, which turns null
    // once the controller is destroyed.
    QPointer<PopOutController> self = this;

    m_panel->setKeyEquivalentHandler(
        [self](const KeyPress& press) { return self && self->handleKeyEquivalent(press); });
    m_panel->setEscapeHandler([self] {
        if (self)
            self->close(true);
        return true;
    });
    m_panel->setCloseHandler([self] {
        if (self)
            self->close(true);
    });
    DesignContext::attach(m_panel.get());
    applyTheme();

    m_editor->setReadOnly(true);
    m_editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    applyTextMetrics();
    m_root = new PopOutRootView(*m_panel, *m_model, *m_editor, m_env.strings, [self](const ShortcutChord& chord) {
        if (self)
            self->perform(chord);
    });
    auto* layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    // Must precede the resize below, which reads the panel's least width: at scale 1.25 the window
    // opens 450 wide, or wider if the minimum demands it, and 600 high.
    applyMinimum();
    const double s = m_model->scale();
    m_panel->resize(int(std::round(std::max(360 * s, m_panel->least().width()))), int(std::round(480 * s)));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_panel->move(screen->availableGeometry().center() - m_panel->rect().center());

    connect(&lock, &AppLock::shutting, this, [this](AppLock::ShutCause cause) {
        // The drawer is still open: an idle lock keeps the field on screen.
        if (cause == AppLock::ShutCause::idle)
            follow(m_store.liveCards());
        else
            close(true);
    });
    connect(&store, &Store::liveCardsChanged, this, [this] { follow(m_store.liveCards()); });
    // Changes that follow() skipped while locked are caught up on after unlocking. The work is
    // posted, not done inside the signal, and follow() tests the lock again when it runs.
    connect(&lock, &AppLock::isLockedChanged, this, [this, self](bool locked) {
        if (locked)
            return;
        m_env.queue.post([self] {
            if (self)
                self->follow(self->m_store.liveCards());
        });
    });
    connect(&preferences, &Preferences::themeChanged, this, [this] { applyTheme(); });
    connect(&preferences, &Preferences::uiScaleChanged, this, [this, self] {
        m_env.queue.post([self] {
            if (self)
                self->applyScale();
        });
    });
    connect(&preferences, &Preferences::languageChanged, this, [this, self] {
        m_env.queue.post([self] {
            if (!self)
                return;
            // The footer text sets the minimum width, and a scratch card's name is itself
            // translated, so both are worked out again.
            self->applyMinimum();
            self->follow(self->m_store.liveCards());
            // setNames() emits nothing when the names come out the same, so the views are told
            // explicitly to redraw their translated text.
            self->m_model->announce();
        });
    });
}

PopOutController::~PopOutController() = default;

void PopOutController::applyTheme() { m_panel->followTheme(m_preferences.theme(), &m_env.appearance); }

// Sizes are multiplied by the model's scale: at 1.5 the font is 21 and the insets are 24 and 6.
void PopOutController::applyTextMetrics()
{
    const double s = m_model->scale();
    m_editor->setFont(Design::font(14 * s, QFont::Normal));
    // The value starts 16 × s from the window's edge, in line with the
    // field's name and the divider.
    m_editor->setInsets(16 * s, 4 * s);
}

// The footer's width depends on both language and scale, so this has to run again after either
// changes.
void PopOutController::applyMinimum()
{
    m_panel->applyMinimum(280, ScratchpadController::footerWidth(m_env.strings.say("popOutFooter"), m_model->scale()),
                          m_model->scale());
}

void PopOutController::applyScale()
{
    const double wanted = m_preferences.uiScale();
    // The ratio is relative to the scale now in use, not to 1: going from 1.25 to 1.5 enlarges the
    // window by 1.2. Several queued changes collapse into one, as later calls find a ratio of 1.
    const double ratio = wanted / m_model->scale();
    if (ratio == 1)
        return;
    // Set before the metrics and the minimum, which both read the scale from the model.
    m_model->setScale(wanted);
    applyTextMetrics();
    m_panel->rescale(ratio, [this] { applyMinimum(); });
    m_root->refresh();
}

std::optional<PopOutController::Refusal> PopOutController::show(const Uuid& cardID, const Uuid& fieldID,
                                                                std::optional<std::uint64_t> returningTo)
{
    // Both refusals return before any member is touched, so a field already on show stays as it
    // is. A field that exists but belongs to another card counts as missing.
    const std::optional<Store::FoundField> found = m_store.field(fieldID);
    if (!found || found->card->id != cardID)
        return Refusal::missing;
    if (found->field.isSensitive)
        return Refusal::sensitive;
    m_shown = Shown{cardID, fieldID};
    present(*found->card, found->field, false);

    // A window of this same process is not remembered as the one to return to. A window whose
    // process id is unknown is, since an empty optional differs from the own id.
    const std::optional<std::uint32_t> pid = returningTo ? m_env.focus.windowPid(*returningTo) : std::nullopt;
    if (returningTo && pid != std::uint32_t(::getpid()))
        m_previousWindow = returningTo;
    else if (!m_panel->isVisible())
        m_previousWindow.reset();

    if (!m_panel->hasFrameAutosave())
        m_panel->setFrameAutosave(m_preferences.defaults(), QStringLiteral("pelk.popout.window"));
    m_panel->bringToFront(&m_env.focus, *m_editor);
    return std::nullopt;
}

void PopOutController::present(const StashCard& card, const StashField& field, bool keepingScroll)
{
    const QString cardName =
        card.isScratch() ? m_env.strings.say("sectionScratch") : QString::fromStdString(card.title);
    const QString label = QString::fromStdString(field.name).trimmed();
    QString title = cardName;
    QString fieldName;
    // Card "Mail" with field "Login" gives the title "Mail · Login"; a blank field name, or one
    // equal to the card's, leaves just "Mail" and no field line.
    if (!label.isEmpty() && label != cardName) {
        title = cardName + QStringLiteral(" · ") + label;
        fieldName = label;
    }
    m_model->setNames(title, cardName, fieldName);
    m_panel->setWindowTitle(title);

    // The value exactly as stored, never its masked form.
    const QString value = QString::fromStdString(field.value);
    // An unchanged value leaves the editor alone, so a store change elsewhere does not disturb the
    // user's selection or scroll position.
    if (keepingScroll && m_editor->toPlainText() == value)
        return;
    // Read before the text is replaced, which resets the scroll bars.
    const int vertical = m_editor->verticalScrollBar()->value();
    const int horizontal = m_editor->horizontalScrollBar()->value();
    m_editor->setPlainText(value);
    // The cursor moves first, because setting it can scroll the view; the scroll bars get the last
    // word.
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(0);
    m_editor->setTextCursor(cursor);
    if (keepingScroll) {
        // As far as the new text allows.
        m_editor->verticalScrollBar()->setValue(std::min(vertical, m_editor->verticalScrollBar()->maximum()));
        m_editor->horizontalScrollBar()->setValue(std::min(horizontal, m_editor->horizontalScrollBar()->maximum()));
    } else {
        m_editor->verticalScrollBar()->setValue(0);
        m_editor->horizontalScrollBar()->setValue(0);
    }
}

void PopOutController::follow(const CardList& cards)
{
    if (!m_shown)
        return;
    // While locked the window keeps what it shows.
    if (!m_session.isUnlocked() || m_lock.isLocked())
        return;
    // Copied, since close() resets the member.
    const Shown shown = *m_shown;
    SharedCard card;
    if (cards)
        for (const SharedCard& candidate : *cards)
            if (candidate->id == shown.cardID) {
                card = candidate;
                break;
            }
    // Also reached when there is no card list at all: the card then counts as gone.
    if (!card) {
        close(true);
        return;
    }
    const std::optional<StashField> field = card->field(shown.fieldID);
    if (!field || field->isSensitive) {
        close(true);
        return;
    }
    present(*card, *field, true);
}

// Does nothing when the window is hidden and no field is shown, so repeated calls from the lock,
// the store and the keyboard do no harm.
void PopOutController::close(bool restoringFocus)
{
    if (!m_panel->isVisible() && !m_shown)
        return;
    // Asked before hiding, since a hidden window is no longer the active one.
    const bool wasKey = m_panel->isActiveWindow();
    m_shown.reset();
    m_model->setNames({}, {}, {});
    m_panel->setWindowTitle(QString());
    // The panel is only hidden and gets reused, so the value is cleared from the editor here.
    m_editor->setPlainText(QString());
    m_footer->clear();
    m_pinned = false;
    m_panel->setFloating(false);
    m_panel->hide();

    // Looks for another visible, framed window of this application, which keeps the keyboard from
    // being sent elsewhere. Frameless windows and other window types, such as dialogs, do not
    // count.
    bool otherWindow = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != m_panel.get() && window->isVisible() && !(window->windowFlags() & Qt::FramelessWindowHint)
            && window->windowType() == Qt::Window)
            otherWindow = true;
    if (restoringFocus && wasKey && !otherWindow && m_previousWindow)
        ScratchpadPanel::giveFocusBack(m_env.focus, *m_previousWindow);
    m_previousWindow.reset();
}

bool PopOutController::handleKeyEquivalent(const KeyPress& press)
{
    // Modifiers are compared for equality after masking, so a chord with an extra modifier does
    // not match: Shift added to the copy chord is left unhandled.
    const std::uint32_t modifiers = press.modifiers & KeyCodes::chordModifiers;
    const QString key = KeyName::shortcutCharacter(press, m_env.layouts);
    if (key.isEmpty())
        return false;
    if (key == QStringLiteral("c") && modifiers == (option | command))
        copyAll();
    else if (key == QStringLiteral("t") && modifiers == (shift | command))
        togglePinned();
    else if (key == QStringLiteral("w") && modifiers == command)
        close(true);
    else if (key == QStringLiteral("/") && modifiers == command) {
        // The chord counts as handled even when no hook is set.
        if (m_onOpenKeymap)
            m_onOpenKeymap(KeymapSection::popOut);
    } else
        return false;
    return true;
}

void PopOutController::perform(const ShortcutChord& chord) { m_panel->replay(chord); }

void PopOutController::copyAll()
{
    // Takes the whole text whatever is selected; an empty value leaves the clipboard as it was and
    // shows no message.
    const QString text = m_editor->toPlainText();
    if (text.isEmpty())
        return;
    m_env.clipboard.copy(text, false);
    flash(m_env.strings.say("copied"), 1.4);
}

void PopOutController::togglePinned()
{
    // The pin lasts only until close(), which clears it, so a reopened pop-out starts unpinned.
    m_pinned = !m_pinned;
    m_panel->setFloating(m_pinned);
    flash(m_env.strings.say(m_pinned ? "scratchpadPinned" : "scratchpadUnpinned"), 1.4);
}

void PopOutController::flash(const QString& message, double seconds) { m_footer->flash(message, seconds); }

} // namespace pelk
