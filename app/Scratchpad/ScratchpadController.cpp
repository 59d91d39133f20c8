/*
 * Runs the scratchpad window from key press to disk. An edit in the editor reaches textChanged,
 * which narrows it, tells the ledger, updates m_text and starts the save timer; when that fires, a
 * worker writes a snapshot and the result comes back through the main queue. Key presses arrive at
 * handleKeyEquivalent and turn into commands, of which handOver sends text out and landed later
 * removes it. m_restoring mutes the edit handlers while a page is loaded, and m_regainID marks the
 * one hand-over that may still take the keyboard back.
 */
#include "app/Scratchpad/ScratchpadController.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/Model/KeyName.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/WindowActivation.h"
#include "app/Platform/WindowFocus.h"
#include "app/Scratchpad/ScratchpadLayout.h"
#include "app/Scratchpad/ScratchpadModel.h"
#include "app/Scratchpad/ScratchpadPanel.h"
#include "app/Scratchpad/ScratchpadViews.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/ShortcutHotKey.h"
#include "app/Services/Keymap.h"

#include "core/Platform/Log.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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
// Modifier bits outside this mask are dropped before a press is compared, so they can't keep a
// shortcut from matching.
constexpr std::uint32_t chordBits = KeyCodes::chordModifiers;

constexpr std::uint32_t returnKey = 36;
constexpr std::uint32_t enterKey = 76;
constexpr std::uint32_t deleteKey = 51;

const QString returnName = QStringLiteral("\r");
const QString deleteName = QStringLiteral("\x7f");

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// The document's text in a range, with its paragraph separators as line
// feeds, as the plain text counts them.
QString documentText(const QTextDocument& document, int from, int to)
{
    // QTextCursor wants a mutable document, hence the cast; the cursor just selects and reads.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    // One character replaces one character, so positions in the result still match those in the
    // document and in m_text.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

// The order counts: buildWindow needs the panel, the model and the editor, and load needs the
// editor that buildWindow has set up and connected. The callbacks hold a QPointer, since a queued
// one may run after the controller is gone.
ScratchpadController::ScratchpadController(ScratchpadFile file, Preferences& preferences, Environment environment,
                                           QObject* parent)
    : QObject(parent), m_file(std::move(file)), m_preferences(preferences), m_env(std::move(environment))
{
    m_panel = std::make_unique<ScratchpadPanel>();
    m_model = new ScratchpadModel(preferences.uiScale(), this);
    m_footer = std::make_unique<FooterMessage>(
        m_env.queue, [model = m_model](std::optional<QString> message) { model->setMessage(std::move(message)); });
    m_editor = new FloatingEditor();
    buildWindow();
    load();

    QPointer<ScratchpadController> self = this;
    m_hotKey = std::make_unique<ShortcutHotKey>(
        &m_env.hotKeys, preferences, m_env.queue, ShortcutPolicy::Target::scratchpad,
        [self](const QString& activationToken) {
            if (self)
                self->toggle(activationToken);
        },
        [self](std::string_view line) {
            if (self)
                self->log(line);
        });

    // Runs a step from the queue instead of inside the preference's signal. Whether the controller
    // still exists is checked when the step runs, not when it is posted.
    auto later = [this, self](void (ScratchpadController::*step)()) {
        m_env.queue.post([self, step] {
            if (self)
                (self.data()->*step)();
        });
    };
    connect(&preferences, &Preferences::languageChanged, this, [self, this] {
        m_env.queue.post([self] {
            if (!self)
                return;
            self->m_panel->setWindowTitle(self->m_env.strings.say("scratchpadWindowTitle"));
            self->applyMinimum();
            self->m_model->announce();
        });
    });
    connect(&preferences, &Preferences::themeChanged, this, [this] { applyTheme(); });
    connect(&preferences, &Preferences::uiScaleChanged, this, [later] { later(&ScratchpadController::applyScale); });
}

// Cancelling the timer drops a save that was scheduled but not started. Nothing is written here,
// so saveNow or hide has to come first if the latest edits are to reach the file.
ScratchpadController::~ScratchpadController()
{
    cancelRegain();
    m_saveTimer.cancel();
    // The worker's save finishes before the file and the editor go.
    if (m_inFlight.valid())
        m_inFlight.wait();
    // The editor belongs to the root view, which belongs to the panel.
}

int ScratchpadController::footerWidth(const QString& hint, double scale)
{
    // The small subtraction keeps floating-point noise from adding a pixel: 420.0000000001 gives
    // 420, while 420.2 still gives 421.
    return int(std::ceil(ScratchpadLayout::footerIdealWidth(hint, QStringLiteral("esc"), scale) - 1e-9));
}

void ScratchpadController::log(std::string_view line) const
{
    if (m_env.log)
        m_env.log(line);
    else
        pelk::logLine(line);
}

// --- The window

void ScratchpadController::buildWindow()
{
    const double s = m_model->scale();
    m_panel->setWindowTitle(m_env.strings.say("scratchpadWindowTitle"));
    QPointer<ScratchpadController> self = this;
    // Once the controller is gone both handlers answer false, meaning the press was not taken.
    m_panel->setKeyEquivalentHandler(
        [self](const KeyPress& press) { return self && self->handleKeyEquivalent(press); });
    m_panel->setEscapeHandler([self] { return self && self->escape(); });
    m_panel->setCloseHandler([self] {
        if (self)
            self->hide(true);
    });
    m_panel->setFloating(m_preferences.scratchpadPinned());
    DesignContext::attach(m_panel.get());
    applyTheme();

    m_editor->setUndoRedoEnabled(true);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_editor->setTabChangesFocus(false);
    applyTextMetrics();
    connect(m_editor->document(), &QTextDocument::contentsChange, this, &ScratchpadController::textChanged);
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, &ScratchpadController::selectionChanged);
    // Needed beside cursorPositionChanged because the saved caret is the selection's start. With
    // the anchor at 2 and the caret at 8, dropping the selection moves that start from 2 to 8
    // although the caret stays put.
    connect(m_editor, &QPlainTextEdit::selectionChanged, this, &ScratchpadController::selectionChanged);

    m_root = new ScratchpadRootView(*m_panel, *m_model, *m_editor, m_env.strings, [self](const ShortcutChord& chord) {
        if (self)
            self->perform(chord);
    });
    auto* layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);

    applyMinimum();
    // The footer's hint can be wider than the default window, so the larger width wins. At scale
    // 1.5 the defaults come to 630 by 540.
    m_panel->resize(int(std::round(std::max(420 * s, double(footerWidth(m_env.strings.say("scratchpadFooter"), s))))),
                    int(std::round(360 * s)));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_panel->move(screen->availableGeometry().center() - m_panel->rect().center());
    // A frame kept earlier takes the place of the centred one.
    m_panel->setFrameAutosave(m_preferences.defaults(), QStringLiteral("pelk.scratchpad.window"));
}

void ScratchpadController::applyTheme() { m_panel->followTheme(m_preferences.theme(), &m_env.appearance); }

void ScratchpadController::applyTextMetrics()
{
    const double s = m_model->scale();
    m_editor->setFont(Design::font(14 * s, QFont::Normal));
    // The inset as the editor's own margins: text starts 10 × s in and
    // 12 × s down, and scrolls under nothing.
    m_editor->document()->setDocumentMargin(0);
    m_editor->setInsets(10 * s, 12 * s);
}

void ScratchpadController::applyMinimum()
{
    // The footer's width depends on both the language and the scale, which is why a change of
    // either calls this again.
    m_panel->applyMinimum(320, footerWidth(m_env.strings.say("scratchpadFooterShort"), m_model->scale()),
                          m_model->scale());
}

// The ratio has to be taken before the model gets the new scale, and the model has to have it
// before the metrics and the minimum are worked out, as both read it from there. Going from 1 to
// 1.25 rescales the panel by 1.25. If two changes are queued together, the first step applies the
// final scale and the second finds a ratio of 1.
void ScratchpadController::applyScale()
{
    const double wanted = m_preferences.uiScale();
    const double ratio = wanted / m_model->scale();
    if (ratio == 1)
        return;
    m_model->setScale(wanted);
    applyTextMetrics();
    // Grows and shrinks from the top-left corner.
    m_panel->rescale(ratio, [this] { applyMinimum(); });
    m_root->refresh();
}

// --- Loading and saving

void ScratchpadController::load()
{
    // Besides the constructor, show calls this for as long as the page isn't writable, so a file
    // that was unavailable gets another try at the next showing.
    const ScratchpadFile::Loaded loaded = m_file.load();
    if (const auto* page = std::get_if<ScratchpadFile::Page>(&loaded)) {
        setPage(*page);
        m_model->setWritable(true);
        m_editor->setReadOnly(false);
    } else if (const auto* aside = std::get_if<ScratchpadFile::SetAside>(&loaded)) {
        setPage({});
        m_model->setWritable(true);
        m_editor->setReadOnly(false);
        // Kept for show to flash, as the window may not be on screen yet.
        m_noticeOnShow =
            m_env.strings.say("scratchpadSetAside", QString::fromStdString(aside->path.filename().string()));
    } else {
        const auto& unavailable = std::get<ScratchpadFile::Unavailable>(loaded);
        log("scratchpad unavailable: " + unavailable.error.description());
        // Never saved over: the editor keeps what it held and takes no typing.
        m_model->setWritable(false);
        m_editor->setReadOnly(true);
        m_dirty = false;
        m_saveTimer.cancel();
    }
}

void ScratchpadController::setPage(const ScratchpadFile::Page& page)
{
    // While this is set, textChanged and selectionChanged return at once. Without it, filling the
    // editor would count as typing and schedule a save, so m_text and the empty state are set by
    // hand below.
    m_restoring = true;
    m_editor->setPlainText(page.text);
    m_text = page.text;
    // The stored caret may not fit the text: with 5 characters, 9 becomes 5 and -3 becomes 0.
    const qsizetype caret = std::clamp<std::int64_t>(page.caret, 0, m_text.size());
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(int(caret));
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
    m_editor->document()->clearUndoRedoStacks();
    m_model->setEmpty(m_text.isEmpty());
    m_restoring = false;
    m_saveTimer.cancel();
    m_dirty = false;
}

ScratchpadFile::Page ScratchpadController::currentPage() const
{
    // A selection isn't kept, just its start: with 3 to 8 selected the saved caret is 3.
    return {m_text, std::int64_t(m_editor->textCursor().selectionStart())};
}

void ScratchpadController::scheduleSave()
{
    if (!m_model->writable() || m_restoring)
        return;
    m_dirty = true;
    // Restarting the timer makes the delay count from the latest change, so steady typing leads to
    // one save after it pauses.
    m_saveTimer.cancel();
    QPointer<ScratchpadController> self = this;
    m_saveTimer = m_env.queue.postAfter(MainQueue::Seconds(saveDelay), [self] {
        if (self)
            self->saveInBackground();
    });
}

// If an earlier save is still running, get() waits for it here on the main thread. Its failure
// marks the page dirty again, but the snapshot taken next is newer and covers that text too.
void ScratchpadController::saveInBackground()
{
    if (!m_model->writable() || !m_dirty)
        return;
    // One save at a time, in order.
    if (m_inFlight.valid())
        accept(m_inFlight.get());
    const ScratchpadFile::Page page = currentPage();
    // Cleared before the write, not after it, so that an edit made while the worker is busy sets
    // the flag again and gets a save of its own.
    m_dirty = false;
    auto promise = std::make_shared<std::promise<Status>>();
    m_inFlight = promise->get_future();
    const std::uint64_t generation = ++m_generation;
    QPointer<ScratchpadController> self = this;
    // The worker has its own copies of the file object and the page and leaves the controller's
    // members alone; self is followed back on the main queue. The promise is fulfilled before the
    // post, so finishBackgroundSave finds the result ready.
    m_saver.async([file = m_file, page, promise, queue = &m_env.queue, self, generation] {
        promise->set_value(file.save(page));
        queue->post([self, generation] {
            if (self)
                self->finishBackgroundSave(generation);
        });
    });
}

void ScratchpadController::finishBackgroundSave(std::uint64_t generation)
{
    // saveNow may have collected it already, or a newer one is under way.
    if (generation != m_generation || !m_inFlight.valid())
        return;
    accept(m_inFlight.get());
}

bool ScratchpadController::accept(const Status& saved)
{
    if (saved)
        return true;
    log("scratchpad not saved: " + saved.error().description());
    flash(m_env.strings.say("scratchpadCouldNotSave"), 4);
    // The next edit, hide or quit tries again.
    if (m_model->writable())
        m_dirty = true;
    return false;
}

bool ScratchpadController::saveNow()
{
    // The running save is collected first so that two writes don't overlap. Its result can be
    // ignored, because a failure sets m_dirty and the page is then written again below.
    m_saveTimer.cancel();
    if (m_inFlight.valid())
        (void)accept(m_inFlight.get());
    if (!m_model->writable() || !m_dirty)
        return true;
    if (!accept(m_file.save(currentPage())))
        return false;
    // Cleared after the write has succeeded, so a failed one leaves the page dirty.
    m_dirty = false;
    return true;
}

// --- Editing

void ScratchpadController::textChanged(int position, int removed, int added)
{
    // At this point the document already holds the new text and m_text still the old, and
    // comparing the two yields the exact edit. With "abcd" in m_text and a report that all 4
    // characters became "abXcd", the prefix is 2 and the suffix 2, leaving from 2, gone 0 and put
    // 1.
    if (m_restoring)
        return;
    const QTextDocument& document = *m_editor->document();
    if (position < 0 || position > m_text.size()) {
        // Out of step (never expected): take the text afresh and keep no
        // hand-over whose place can no longer be trusted.
        for (const Uuid& id : std::vector<Uuid>(m_ledger.order().begin(), m_ledger.order().end()))
            m_ledger.forget(id);
        m_text = m_editor->toPlainText();
        m_model->setEmpty(m_text.isEmpty());
        scheduleSave();
        return;
    }
    // The document may report more than changed (and reports format-only
    // changes as a replacement by the same text): narrow it to what differs.
    const int length = document.characterCount() - 1;
    const int newEnd = std::min(position + added, length);
    const qsizetype oldEnd = std::min<qsizetype>(qsizetype(position) + removed, m_text.size());
    const QString inserted = position <= newEnd ? documentText(document, position, newEnd) : QString();
    const QStringView old = QStringView(m_text).sliced(position, std::max<qsizetype>(0, oldEnd - position));
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < inserted.size() && old[prefix] == inserted[prefix])
        ++prefix;
    // The suffix may not reach into the prefix. Going from "aa" to "aaa", the prefix takes both
    // old characters and the suffix stays 0, which gives one inserted character instead of a
    // negative count.
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < inserted.size() - prefix
           && old[old.size() - 1 - suffix] == inserted[inserted.size() - 1 - suffix])
        ++suffix;
    const qsizetype from = position + prefix;
    const qsizetype gone = old.size() - prefix - suffix;
    const qsizetype put = inserted.size() - prefix - suffix;
    if (gone == 0 && put == 0)
        return;
    // Told in positions of the old text, before m_text takes the edit.
    m_ledger.textWillChange({from, gone}, put);
    m_text.replace(from, gone, QStringView(inserted).sliced(prefix, put).toString());
    // A real edit disarms a pending clear, so the second press can't wipe text typed after the
    // first. Format-only changes have already returned above.
    m_clearArmedUntil.reset();
    m_model->setEmpty(m_text.isEmpty());
    scheduleSave();
}

void ScratchpadController::selectionChanged()
{
    if (m_restoring)
        return;
    // The caret is part of the page, so moving it alone also leads to a save.
    scheduleSave();
}

// The selection, or the whole text when nothing is selected. The cursor's positions index m_text
// directly because textChanged keeps the two in step. With "two" selected in "one\ntwo", the piece
// is "two" at location 4, length 3; the ledger needs that place as well as the text.
ScratchpadController::Target ScratchpadController::target() const
{
    const QTextCursor cursor = m_editor->textCursor();
    Target target;
    if (cursor.hasSelection()) {
        const qsizetype from = cursor.selectionStart();
        const qsizetype length = cursor.selectionEnd() - from;
        target.pieces.push_back({m_text.mid(from, length), {from, length}});
    } else {
        target.pieces.push_back({m_text, {0, m_text.size()}});
    }
    QStringList texts;
    for (const auto& piece : target.pieces)
        texts.append(piece.text);
    target.text = texts.join(QLatin1Char('\n'));
    return target;
}

void ScratchpadController::copyTarget()
{
    const Target taken = target();
    // Whitespace alone counts as nothing, so it doesn't replace what the clipboard holds.
    if (isBlank(taken.text)) {
        flash(m_env.strings.say("scratchpadNothing"), 1.6);
        return;
    }
    m_env.clipboard.copy(taken.text, false);
    flash(m_env.strings.say("copied"), 1.6);
}

void ScratchpadController::clear()
{
    if (m_text.isEmpty() || !m_model->writable())
        return;
    const MainQueue::Seconds now = m_env.queue.now();
    // The first press arms, a second within the window clears. Armed at 10 s, a press at 12 s
    // clears, but one at 13 s is too late and arms again.
    if (m_clearArmedUntil && now < *m_clearArmedUntil) {
        m_clearArmedUntil.reset();
        // One undoable edit.
        QTextCursor cursor(m_editor->document());
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        flash(m_env.strings.say("scratchpadCleared"), 1.6);
        return;
    }
    m_clearArmedUntil = now + MainQueue::Seconds(clearWindow);
    flash(m_env.strings.say("scratchpadClearArmed"), clearWindow);
}

void ScratchpadController::togglePinned()
{
    const bool pinned = !m_preferences.scratchpadPinned();
    m_preferences.setScratchpadPinned(pinned);
    m_panel->setFloating(pinned);
    flash(m_env.strings.say(pinned ? "scratchpadPinned" : "scratchpadUnpinned"), 1.6);
}

void ScratchpadController::flash(const QString& message, double seconds) { m_footer->flash(message, seconds); }

// --- Keys

bool ScratchpadController::escape()
{
    // Escape belongs to another widget of the window that holds the
    // keyboard (the find bar), and first ends an input method's composition
    // in the editor.
    QWidget* focused = QApplication::focusWidget();
    // No focused widget, or one in another window, falls through to the hide below.
    if (focused && focused != m_editor && focused->window() == m_panel.get())
        return false;
    if (m_editor->hasFocus() || focused == m_editor) {
        const QTextBlock block = m_editor->textCursor().block();
        if (block.layout() && !block.layout()->preeditAreaText().isEmpty())
            return false;
    }
    hide(true);
    return true;
}

bool ScratchpadController::handleKeyEquivalent(const KeyPress& press)
{
    // Modifiers are compared for equality, not containment, so shift-command-S doesn't count as
    // command-S and falls through to the final false.
    const std::uint32_t modifiers = press.modifiers & chordBits;
    QString key;
    // These keys are told by key code before the layout is asked for a character, and both Return
    // and Enter give the same name.
    if (press.keyCode == returnKey || press.keyCode == enterKey) {
        key = returnName;
    } else if (press.keyCode == deleteKey) {
        key = deleteName;
    } else {
        key = KeyName::shortcutCharacter(press, m_env.layouts);
        if (key.isEmpty())
            return false;
        if (key == QStringLiteral("\r"))
            key = returnName;
    }
    if (key == QStringLiteral("s") && modifiers == command) {
        handOver(false);
    } else if (key == returnName && modifiers == (shift | command)) {
        handOver(true);
    } else if (key == QStringLiteral("c") && modifiers == (option | command)) {
        copyTarget();
    } else if (key == deleteName && modifiers == (shift | command)) {
        // A held key's repeats never clear.
        if (!press.isRepeat)
            clear();
    } else if (key == QStringLiteral("t") && modifiers == (shift | command)) {
        togglePinned();
    } else if (key == QStringLiteral("w") && modifiers == command) {
        hide(true);
    } else if (key == QStringLiteral("/") && modifiers == command) {
        if (m_onOpenKeymap)
            m_onOpenKeymap(KeymapSection::scratchpad);
    } else {
        return false;
    }
    // Also reached when a matching chord had nothing to do, such as a held delete key or a copy of
    // blank text; the press still counts as taken.
    return true;
}

void ScratchpadController::perform(const ShortcutChord& chord) { m_panel->replay(chord); }

// --- The hot key

bool ScratchpadController::isFrontmost() const
{
    if (!m_panel->isVisible())
        return false;
    // The server's focus rather than Qt's: when the keyboard leaves the panel
    // while the pointer lies over it, Qt's X plugin keeps the hidden panel as
    // its focus window, then takes the panel's next activation for no change,
    // and the panel never counts as active again.
    const std::uint64_t focus = m_env.focus.inputFocus();
    // The panel has no window handle until its native window exists, and until then it can't be
    // the focused one.
    if (focus != 0)
        return m_panel->windowHandle() && focus == m_panel->windowHandle()->winId();
    // No focus known (no X server, or no window holds it): Qt's view is all
    // there is.
    return m_panel->isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void ScratchpadController::toggle(const QString& activationToken)
{
    if (isFrontmost()) {
        hide(true);
        return;
    }
    acceptActivationToken(m_panel->windowHandle(), activationToken);
    show();
}

// --- Showing and hiding

void ScratchpadController::show()
{
    cancelRegain();
    // Showing a panel that is already up in the active application keeps the window noted earlier.
    // One of our own windows isn't noted either; a window whose process is unknown counts as
    // another application's, since an empty pid differs from ours.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || !m_panel->isVisible()) {
        const std::optional<std::uint64_t> front = m_env.focus.activeWindow();
        const std::optional<std::uint32_t> pid = front ? m_env.focus.windowPid(*front) : std::nullopt;
        if (front && pid != std::uint32_t(::getpid()))
            m_previousWindow = front;
    }
    // Comes before the notice is looked at, so a notice set by this load is flashed in the same
    // showing.
    if (!m_model->writable())
        load();
    m_panel->bringToFront(&m_env.focus, *m_editor);
    if (m_noticeOnShow) {
        const QString notice = *m_noticeOnShow;
        m_noticeOnShow.reset();
        flash(notice, 10);
    }
}

void ScratchpadController::hide(bool restoringFocus)
{
    cancelRegain();
    (void)saveNow();
    // Read before hiding, since it would be false afterwards. Hiding a panel that is already
    // hidden therefore moves no focus.
    const bool wasVisible = m_panel->isVisible();
    m_panel->hide();
    // Back to the window the user came from, whatever other windows of
    // pelk's are open: a window manager may hand the keyboard to one of
    // those, and what is pasted next would land there.
    if (restoringFocus && wasVisible && m_previousWindow)
        ScratchpadPanel::giveFocusBack(m_env.focus, *m_previousWindow);
    m_previousWindow.reset();
}

// --- Hand-over

void ScratchpadController::handOver(bool toScratch)
{
    const Target taken = target();
    if (isBlank(taken.text)) {
        flash(m_env.strings.say("scratchpadNothing"), 1.6);
        return;
    }
    // An earlier hand-over's claim on the keyboard ends here. The new ID is stored before a hook
    // runs, so a callback made at once already matches, while one from an older hand-over does
    // not.
    cancelRegain();
    const Uuid regain = Uuid::random();
    m_regainID = regain;
    (void)saveNow();
    const Uuid id = Uuid::random();
    // Entered before the text goes out, so edits made while it is on its way are followed by the
    // ledger. This second ID stands for the text, the first for the keyboard.
    m_ledger.add(id, taken.pieces);

    QPointer<ScratchpadController> self = this;
    Regain regainCallback = [self, regain] {
        if (self)
            self->regainKeyboard(regain);
    };
    if (toScratch) {
        if (!m_putInScratch)
            return;
        m_putInScratch(taken.text, regainCallback, [self, id](bool stored) {
            if (!self)
                return;
            if (stored) {
                self->landed({id});
                self->flash(self->m_env.strings.say("scratchpadPutInScratch"), 1.6);
            } else {
                // The text stays in the editor, and with the ID forgotten no later landing can
                // remove it.
                self->m_ledger.forget(id);
                self->flash(self->m_env.strings.say("couldNotPutInScratch"), 1.6);
            }
        });
    } else if (m_keepInCard) {
        m_keepInCard(taken.text, id, regainCallback);
    }
}

void ScratchpadController::landed(const std::vector<Uuid>& handOvers)
{
    const std::vector<HandOverLedger::Range> ranges = m_ledger.land(handOvers, m_text);
    // A read-only editor still takes edits made in code: ask first.
    if (ranges.empty() || m_editor->isReadOnly() || !m_model->writable())
        return;
    QTextCursor cursor(m_editor->document());
    // One edit block makes the removals a single undo step. The loop doesn't shift positions after
    // a removal, so the order of the ranges matters: with ranges at 0 to 3 and 5 to 7, taking out
    // the first would move the second to 2.
    cursor.beginEditBlock();
    for (const HandOverLedger::Range& range : ranges) {
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
}

void ScratchpadController::regainKeyboard(const Uuid& regain)
{
    // A show, a hide or a newer hand-over in the meantime has cleared or replaced the ID, and this
    // callback then does nothing. Otherwise three things compete from here: the application going
    // inactive, one of our windows gaining focus, and the timer.
    if (m_regainID != regain || !m_panel->isVisible())
        return;
    QPointer<ScratchpadController> self = this;
    // Focus falling to another application takes the keyboard back at once;
    // one of our windows taking it gives up.
    m_regainFocusWatch =
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [self, regain](Qt::ApplicationState state) {
            if (self && state != Qt::ApplicationActive)
                self->takeKeyboardBack(regain);
        });
    // A null window means focus left the application, which the state handler above deals with.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [self, regain](QWindow* window) {
        if (self && window && self->m_regainID == regain)
            self->cancelRegain();
    });
    // The fallback when neither signal has settled the matter within the delay.
    m_regainTimer = m_env.queue.postAfter(MainQueue::Seconds(regainDelay), [self, regain] {
        if (self)
            self->takeKeyboardBack(regain);
    });
}

void ScratchpadController::takeKeyboardBack(const Uuid& regain)
{
    if (m_regainID != regain)
        return;
    // Clears the ID first, so whichever trigger comes second finds no match and stops.
    cancelRegain();
    if (!m_panel->isVisible())
        return;
    QWidget* active = QApplication::activeWindow();
    // Another of our windows is active, so the keyboard stays there.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && active && active != m_panel.get())
        return;
    m_panel->bringToFront(&m_env.focus, *m_editor);
}

// The null slot disconnects everything this object has on those two application signals, so a
// lasting connection to either of them would be lost here too. Show, hide and the destructor also
// call this with no regain pending.
void ScratchpadController::cancelRegain()
{
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
    disconnect(qApp, &QGuiApplication::focusWindowChanged, this, nullptr);
    m_regainTimer.cancel();
    m_regainID.reset();
}

} // namespace pelk
