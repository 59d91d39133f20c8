/*
 * Keeps a plain text editor and its owner's text in step. `update` brings the owner's text and
 * look in, with `m_settingText` stopping that change from being sent back as an edit; the user's
 * edits go out through `m_onTextChange`. Height reports and focus claims are posted to the queue
 * and check `m_alive` before touching the view. Keys that type no text are offered to the owner
 * before the editor handles them.
 */
#include "app/HUD/MultilineTextView.h"

#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/HUD/ValueEditorView.h"
#include "app/Platform/KeyEvent.h"
#include "core/Platform/MainQueue.h"

#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

namespace pelk {

MultilineTextView::MultilineTextView(MainQueue& queue, const Strings& strings, QWidget* parent)
    : PlaceholderTextView(strings, parent), m_queue(queue)
{
    setTopInset(topInset * DesignContext::scaleFor(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // The height report is skipped here too, since `update` makes one itself at its end.
        if (m_settingText)
            return;
        if (m_onTextChange)
            m_onTextChange(toPlainText());
        reportHeight();
    });
}

MultilineTextView::~MultilineTextView() { *m_alive = false; }

void MultilineTextView::update(const Config& config)
{
    // `setPlainText` drops the undo history and moves the caret to the start, so text that already
    // matches is left alone.
    if (toPlainText() != config.text && !hasMarkedText()) {
        m_settingText = true;
        setPlainText(config.text);
        m_settingText = false;
    }
    const QFont font = Design::font(13 * DesignContext::scaleFor(this), QFont::Normal);
    if (this->font() != font) {
        setFont(font);
        document()->setDefaultFont(font);
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Text, config.textColour);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    setCaretColour(config.caretColour);
    setReadOnly(!config.isEditable);
    if (placeholder() != config.placeholder)
        setPlaceholder(config.placeholder, font, config.placeholderColour);
    reportHeight();
    if (config.isFocused) {
        m_queue.post([this, alive = std::weak_ptr<bool>(m_alive)] {
            const auto flag = alive.lock();
            if (!flag || !*flag || !window() || hasFocus())
                return;
            // Set only around this call, so that focus gained by a click or the Tab key is not
            // taken for a claim made by `update`.
            setPlacingFromDraft(true);
            setFocus(Qt::OtherFocusReason);
            setPlacingFromDraft(false);
        });
    }
}

double MultilineTextView::contentHeight() const
{
    // The layout height counts the empty line after a final line break.
    const double margin = document()->documentMargin();
    const double insets = 2 * margin + 2 * (topInset * DesignContext::scaleFor(this));
    const double width = std::max(1.0, double(viewport()->width()) - 2 * margin);
    double text = 0;
    // With a ceiling of 100, insets of 12 and blocks of 30, the sum goes 42, 72, 102 and stops
    // there. A result above the ceiling therefore says only that the text is too tall, not how
    // tall it is.
    for (QTextBlock block = document()->begin(); block.isValid() && text + insets <= m_ceiling; block = block.next())
        text += ValueEditorView::measuredHeight(block.text(), font(), width);
    return std::ceil(text + insets);
}

void MultilineTextView::reportHeight()
{
    if (!m_height)
        return;
    // Measured when the work runs, so it sees the latest text. The binding is tested again because
    // it may have been cleared in between.
    m_queue.post([this, alive = std::weak_ptr<bool>(m_alive)] {
        const auto flag = alive.lock();
        if (!flag || !*flag || !m_height)
            return;
        const double height = contentHeight();
        if (std::abs(height - m_height->get()) >= 1)
            m_height->set(height);
    });
}

void MultilineTextView::keyPressEvent(QKeyEvent* event)
{
    // A key that types text is no command; everything else is offered.
    const QString typed = event->text();
    // Return and Tab carry text too, but control characters are not printable, so they count as
    // commands.
    const bool types = !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
    const int key = event->key();
    const bool modifierOnly = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
                              || key == Qt::Key_Meta || key == Qt::Key_unknown;
    if (!types && !modifierOnly && m_onCommand) {
        // A key with no selector of its own is still offered, as `other`. When the owner returns
        // true the editor never sees the key; otherwise it handles it as usual.
        const FieldCommand::Selector selector =
            FieldCommand::selectorFor(KeyEvent::keyPress(*event)).value_or(FieldCommand::Selector::other);
        if (m_onCommand(selector)) {
            event->accept();
            return;
        }
    }
    PlaceholderTextView::keyPressEvent(event);
}

} // namespace pelk
