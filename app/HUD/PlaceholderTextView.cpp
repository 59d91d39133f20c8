/*
 * A plain text editor that paints its own placeholder and, when given a colour, its own caret over
 * what Qt draws. While `isDiverting()` holds, copy and cut from the keyboard or the context menu
 * hand the selected text to `m_onCopy`, and the selecting keys and mouse events are handled so
 * that Qt does not export the selection to PRIMARY. Otherwise these events take Qt's usual course.
 * The setters store what `paintEvent` reads and ask the viewport to repaint.
 */
#include "app/HUD/PlaceholderTextView.h"

#include "app/Design/Strings.h"
#include "app/Platform/InputGuard.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace pelk {

PlaceholderTextView::PlaceholderTextView(const Strings& strings, QWidget* parent)
    : QPlainTextEdit(parent), m_strings(strings)
{
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setUndoRedoEnabled(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    setAttribute(Qt::WA_InputMethodEnabled);
    // A wrapped placeholder can cover more than the line an edit touches, so the whole viewport is
    // repainted when text appears or goes.
    connect(this, &QPlainTextEdit::textChanged, viewport(), qOverload<>(&QWidget::update));
}

// Empty ranges are skipped, and none is returned when nothing is left, so callers need not test
// for an empty string. For "one two three", the ranges {0, 3} and {8, 5} give "one" and "three" on
// two lines.
std::optional<QString> PlaceholderTextView::joinedSelection(const QString& text, const std::vector<Range>& ranges)
{
    QStringList pieces;
    for (const auto& [start, length] : ranges)
        if (length > 0)
            pieces.append(text.mid(start, length));
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(QLatin1Char('\n'));
}

std::optional<QString> PlaceholderTextView::selectedText() const
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    // Cursor positions index `toPlainText()` directly, as each block break counts as one character
    // in both. The cursor's own `selectedText()` would give paragraph separators in place of
    // newlines. A bare caret has length 0 and so yields none.
    return joinedSelection(toPlainText(), {{start, cursor.selectionEnd() - start}});
}

void PlaceholderTextView::setPlaceholder(const QString& text, const QFont& font, const QColor& colour)
{
    m_placeholder = text;
    m_placeholderFont = font;
    m_placeholderColour = colour;
    viewport()->update();
}

// The margin moves the viewport itself, so text, caret and placeholder shift together. Margins are
// whole numbers: 7.6 becomes 8.
void PlaceholderTextView::setTopInset(double inset) { setViewportMargins(0, int(std::round(inset)), 0, 0); }

bool PlaceholderTextView::showsPlaceholder() const
{
    // Text still being composed by an input method is not in the document yet, so an empty
    // document alone would leave the placeholder showing under it.
    return document()->isEmpty() && m_preedit.isEmpty() && !m_placeholder.isEmpty();
}

QPointF PlaceholderTextView::placeholderOrigin() const
{
    // Block geometry is in content coordinates; the content offset brings it to the viewport's,
    // which `paintEvent` draws in.
    const QRectF first = blockBoundingGeometry(document()->firstBlock()).translated(contentOffset());
    return QPointF(first.left() + document()->documentMargin(), first.top() + document()->documentMargin());
}

void PlaceholderTextView::setCaretColour(const QColor& colour)
{
    m_caretColour = colour;
    // Width 0 hides Qt's caret, so that two are not drawn; an invalid colour brings Qt's back.
    setCursorWidth(colour.isValid() ? 0 : 1);
    viewport()->update();
}

void PlaceholderTextView::paintEvent(QPaintEvent* event)
{
    // Qt paints first, so that the caret and placeholder lie on top of its drawing.
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    // Drawn before the early return below, so the caret shows with or without text.
    if (m_caretColour.isValid() && hasFocus() && !textCursor().hasSelection()) {
        const QRect r = cursorRect();
        painter.fillRect(QRectF(r.left(), r.top(), 1.5, r.height()), m_caretColour);
    }
    if (!showsPlaceholder())
        return;
    painter.setFont(m_placeholderFont);
    painter.setPen(m_placeholderColour);
    const QPointF origin = placeholderOrigin();
    // The height is in effect unlimited, so a long placeholder wraps to the viewport's width and
    // is cut off by the viewport alone. The width is kept at 1 or more for a very narrow view.
    const QRectF box(origin, QSizeF(std::max(1.0, viewport()->width() - origin.x()), 1e6));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_placeholder);
}

void PlaceholderTextView::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    // `m_onFocus` may be unset, and it is not called for focus that arrives while
    // `m_placingFromDraft` is set.
    if (!m_placingFromDraft && m_onFocus)
        m_onFocus();
}

void PlaceholderTextView::inputMethodEvent(QInputMethodEvent* event)
{
    // Stored before Qt handles the event, so a repaint or text change it causes already sees the
    // new state. The repaint below is asked for because composing need not change the document.
    m_preedit = event->preeditString();
    QPlainTextEdit::inputMethodEvent(event);
    viewport()->update();
}

void PlaceholderTextView::copyText()
{
    if (!isDiverting()) {
        copy();
        return;
    }
    // With nothing selected `m_onCopy` is not called, so it never receives an empty copy. It must
    // be callable whenever `isDiverting()` holds.
    if (const auto text = selectedText())
        m_onCopy(*text);
}

void PlaceholderTextView::cutText()
{
    if (!isDiverting()) {
        cut();
        return;
    }
    const auto text = selectedText();
    if (!text)
        return;
    // The text is handed over before it is removed from the document.
    m_onCopy(*text);
    // Through the cursor, so that undo brings the text back.
    QTextCursor cursor = textCursor();
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

namespace {

// The keys that extend the selection, and the move each makes. Qt's own
// handling of them exports the selection to PRIMARY.
std::optional<QTextCursor::MoveOperation> selectingMove(const QKeyEvent& event)
{
    // The page keys select to the end or start of the document rather than by one page.
    static const std::pair<QKeySequence::StandardKey, QTextCursor::MoveOperation> moves[] = {
        {QKeySequence::SelectNextChar, QTextCursor::NextCharacter},
        {QKeySequence::SelectPreviousChar, QTextCursor::PreviousCharacter},
        {QKeySequence::SelectNextWord, QTextCursor::NextWord},
        {QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord},
        {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine},
        {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine},
        {QKeySequence::SelectNextLine, QTextCursor::Down},
        {QKeySequence::SelectPreviousLine, QTextCursor::Up},
        {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock},
        {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock},
        {QKeySequence::SelectStartOfDocument, QTextCursor::Start},
        {QKeySequence::SelectEndOfDocument, QTextCursor::End},
        {QKeySequence::SelectNextPage, QTextCursor::End},
        {QKeySequence::SelectPreviousPage, QTextCursor::Start},
    };
    for (const auto& [key, move] : moves)
        if (event.matches(key))
            return move;
    return std::nullopt;
}

} // namespace

void PlaceholderTextView::keyPressEvent(QKeyEvent* event)
{
    // Each key handled here returns before Qt's handler, which would otherwise act on it a second
    // time. Typing, pasting, undo and plain moves fall through to Qt.
    if (isDiverting()) {
        if (const auto move = selectingMove(*event)) {
            QTextCursor cursor = textCursor();
            // The anchor stays and the other end moves: with anchor 3 and caret 5, selecting the
            // next character gives 3 to 6.
            cursor.movePosition(*move, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
        if (event == QKeySequence::Copy) {
            copyText();
            event->accept();
            return;
        }
        if (event == QKeySequence::Cut) {
            cutText();
            event->accept();
            return;
        }
        if (event == QKeySequence::SelectAll) {
            // Qt's own select-all also exports the text to PRIMARY.
            QTextCursor cursor = textCursor();
            cursor.select(QTextCursor::Document);
            setTextCursor(cursor);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// The caller owns the menu and must see to its deletion.
QMenu* PlaceholderTextView::makeContextMenu()
{
    if (!isDiverting())
        return createStandardContextMenu();
    auto* menu = new QMenu(this);
    menu->addAction(m_strings.say("menuCut"), this, &PlaceholderTextView::cutText);
    menu->addAction(m_strings.say("menuCopy"), this, &PlaceholderTextView::copyText);
    // Qt's text control ends the process pasting from a clipboard nobody
    // owns: with nothing on it the row is off.
    QAction* paste = menu->addAction(m_strings.say("menuPaste"), this, [this] {
        // Asked again here, since the clipboard may have changed while the menu was open.
        if (InputGuard::offers(*QGuiApplication::clipboard(), QClipboard::Clipboard))
            this->paste();
    });
    paste->setEnabled(InputGuard::offers(*QGuiApplication::clipboard(), QClipboard::Clipboard));
    menu->addAction(m_strings.say("menuSelectAll"), this, [this] {
        QTextCursor cursor = textCursor();
        cursor.select(QTextCursor::Document);
        setTextCursor(cursor);
    });
    return menu;
}

void PlaceholderTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu();
    // `popup` returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void PlaceholderTextView::mousePressEvent(QMouseEvent* event)
{
    // A press on the selection would start dragging it out: while diverting
    // it places the caret instead.
    if (isDiverting() && event->button() == Qt::LeftButton && textCursor().hasSelection()) {
        const int at = cursorForPosition(event->position().toPoint()).position();
        const QTextCursor cursor = textCursor();
        // Both ends count as on the selection. With 3 to 6 selected, a press at 4 leaves a bare
        // caret at 4, and Qt then sees an ordinary press.
        if (at >= cursor.selectionStart() && at <= cursor.selectionEnd()) {
            QTextCursor moved = cursor;
            moved.setPosition(at);
            setTextCursor(moved);
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

void PlaceholderTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isDiverting() || event->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseReleaseEvent(event);
        return;
    }
    // Qt exports a selection made with the mouse to PRIMARY when the button
    // comes up, unless the cursor then holds none: hand it the caret alone
    // for that moment and put the selection back after.
    const QTextCursor selected = textCursor();
    QTextCursor caret = selected;
    caret.clearSelection();
    setTextCursor(caret);
    QPlainTextEdit::mouseReleaseEvent(event);
    // The saved cursor keeps its anchor and position, so a selection made backwards still extends
    // from the same end.
    setTextCursor(selected);
}

void PlaceholderTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!isDiverting() || event->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    // Qt's word selection on a double click exports the word to PRIMARY.
    QTextCursor cursor = cursorForPosition(event->position().toPoint());
    cursor.select(QTextCursor::WordUnderCursor);
    setTextCursor(cursor);
    event->accept();
}

// Qt takes the data for its copies, drags and PRIMARY exports from here, so while diverting they
// carry no text. The handlers above are still needed: exporting even empty data would replace what
// PRIMARY holds.
QMimeData* PlaceholderTextView::createMimeDataFromSelection() const
{
    if (isDiverting())
        return new QMimeData();
    return QPlainTextEdit::createMimeDataFromSelection();
}

} // namespace pelk
