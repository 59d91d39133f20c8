/*
 * Edits one field value in a text view whose height follows its contents. Typing reaches the owner
 * through the text callback, and the owner's value comes back through setBoundText, with
 * m_settingText keeping the two from echoing each other. Keys pass through event and
 * keyPressEvent, which offer commands to the owner before the base class sees them. The height
 * comes from laying the text out separately with the editor's font and width.
 */
#include "app/HUD/ValueEditorView.h"

#include "app/Design/Widgets/DesignContext.h"
#include "app/Platform/KeyEvent.h"

#include <QKeyEvent>
#include <QTextLayout>

#include <cmath>

namespace pelk {

ValueEditorView::ValueEditorView(MainQueue& queue, const Strings& strings, QWidget* parent)
    : PlaceholderTextView(strings, parent), m_focus(queue, *this)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The owner hears only of changes it did not make itself, but the geometry is renewed for
    // both, since either can change the number of lines.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText && m_onTextChange)
            m_onTextChange(toPlainText());
        updateGeometry();
    });
}

ValueEditorView::~ValueEditorView() = default;

double ValueEditorView::measuredHeight(const QString& text, const QFont& font, double width)
{
    // As the editor lays its text out: one block per line of text, each
    // wrapped at word boundaries (or anywhere in a word longer than the
    // width), no margin.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    double height = 0;
    // Empty parts are kept, so "a\n\nb" measures as three paragraphs and a final line break adds
    // an empty line.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            // A width of zero or less is raised to 1, so that each line still has room to be laid
            // out.
            line.setLineWidth(std::max(1.0, width));
            height += line.height();
            // A leading of -1.5 takes 1 off the sum, since it rounds up to -1.
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        layout.endLayout();
    }
    return height;
}

double ValueEditorView::lineHeight(const QFont& font)
{
    // One line as the editor's own layout makes it, so that the limits agree
    // with the measured heights.
    return measuredHeight(QStringLiteral("X"), font, 1e6);
}

double ValueEditorView::fittingHeight(const QString& text, const QFont& font, double width, int maxLines)
{
    const double line = lineHeight(font);
    const double measured = measuredHeight(text, font, width);
    // With lines of 16 and a limit of 6, a measured 40.5 gives 41 and a measured 120 gives 96. A
    // limit below 1 counts as 1, which keeps the upper bound from falling under the lower one.
    return std::ceil(std::clamp(measured, line, std::max(1, maxLines) * line));
}

void ValueEditorView::setBoundText(const QString& text)
{
    // Setting the same text again would still reset the cursor and the undo history, so an equal
    // value is left alone.
    if (toPlainText() == text || hasMarkedText())
        return;
    // setPlainText emits textChanged before it returns, so the flag has to be up around the call.
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
}

void ValueEditorView::setMaxLines(int lines)
{
    m_maxLines = lines;
    updateGeometry();
}

void ValueEditorView::setEditorFont(const QFont& font)
{
    setFont(font);
    // The document lays out in its default font while heightForWidth measures with font(), so both
    // must be the same.
    document()->setDefaultFont(font);
    updateGeometry();
}

void ValueEditorView::setColours(const QColor& text, const QColor& caret)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    setCaretColour(caret);
}

int ValueEditorView::heightForWidth(int width) const
{
    // Qt's plain-text view counts a line as visible only with a pixel to
    // spare below it; without it the last line would bring up the scroller.
    return int(fittingHeight(toPlainText(), font(), width, m_maxLines)) + 1;
}

QSize ValueEditorView::sizeHint() const
{
    // Without a width yet, the hint assumes 520 points: 780 pixels at a scale of 1.5.
    const int w = width() > 0 ? width() : int(std::ceil(520 * DesignContext::scaleFor(this)));
    return QSize(w, heightForWidth(w));
}

void ValueEditorView::requestFocus(bool isFocused, std::function<bool()> stillFocused)
{
    m_focus.request(isFocused, std::move(stillFocused), [this] {
        // The flag is up for the setFocus call alone, and the selection is made afterwards so that
        // focus handling cannot replace it.
        setPlacingFromDraft(true);
        setFocus(Qt::OtherFocusReason);
        setPlacingFromDraft(false);
        // A value the owner focuses is selected whole.
        QTextCursor cursor = textCursor();
        cursor.select(QTextCursor::Document);
        setTextCursor(cursor);
    });
}

bool ValueEditorView::offerCommand(const QKeyEvent& event)
{
    const auto selector = FieldCommand::selectorFor(KeyEvent::keyPress(event));
    if (!selector)
        return false;
    // False leaves the key with the editor: these four are kept for it, and others fall back to it
    // when the owner has no handler or declines.
    switch (*selector) {
    case FieldCommand::Selector::moveUp:
    case FieldCommand::Selector::moveDown:
    case FieldCommand::Selector::returnKey:
    case FieldCommand::Selector::altReturn:
        return false;
    default:
        return m_onCommand && m_onCommand(*selector);
    }
}

bool ValueEditorView::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab is caught here because QWidget's own event handling may spend it on moving the focus
        // before keyPressEvent is called.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && offerCommand(*key)) {
            event->accept();
            return true;
        }
    }
    return PlaceholderTextView::event(event);
}

void ValueEditorView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Alt+Return too is a line break here.
        QTextCursor cursor = textCursor();
        cursor.insertText(QStringLiteral("\n"));
        setTextCursor(cursor);
        event->accept();
        return;
    }
    // event() has already offered Tab and Backtab; offering a declined one again would ask the
    // owner twice.
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab && offerCommand(*event)) {
        event->accept();
        return;
    }
    PlaceholderTextView::keyPressEvent(event);
}

} // namespace pelk
