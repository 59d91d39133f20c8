#include "app/Platform/InputGuard.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <utility>

namespace pelk {

namespace {

// The text box of several lines `widget` pastes into, if it is one or its
// viewport (which receives the box's mouse events), and the box takes text.
QWidget* editableTextBox(QObject* watched, bool viewport)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return nullptr;
    QWidget* box = viewport ? widget->parentWidget() : widget;
    if (const auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        if (plain->isReadOnly() || (viewport && plain->viewport() != widget))
            return nullptr;
        return box;
    }
    if (const auto* rich = qobject_cast<QTextEdit*>(box)) {
        if (rich->isReadOnly() || (viewport && rich->viewport() != widget))
            return nullptr;
        return box;
    }
    return nullptr;
}

// Return or the keypad's Enter, on which a dialog presses its default button.
bool isReturnKey(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// Whether a modifier that makes a chord of the key is held: Shift and the
// keypad's own modifier do not.
bool isChord(const QKeyEvent& key)
{
    return (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) != 0;
}

} // namespace

InputGuard::InputGuard(QObject* parent)
    : InputGuard([](QClipboard::Mode mode) { return offers(*QGuiApplication::clipboard(), mode); }, parent)
{
}

InputGuard::InputGuard(Offering offering, QObject* parent) : QObject(parent), m_offering(std::move(offering)) { }

bool InputGuard::offers(const QClipboard& clipboard, QClipboard::Mode mode)
{
    if (mode == QClipboard::Selection && !clipboard.supportsSelection())
        return false;
    // Asking for the formats is safe with no owner (the answer is none);
    // it is the text control's paste of such an answer that is not.
    const QMimeData* data = clipboard.mimeData(mode);
    return data && !data->formats().isEmpty();
}

bool InputGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
        if (isEmptyPaste(watched, *event)) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress
            && (isButtonChord(watched, *static_cast<QKeyEvent*>(event))
                || isDialogChord(watched, *static_cast<QKeyEvent*>(event)))) {
            // Ignored: from a button the chord goes on to its parents, at a
            // dialog (a window) it ends.
            event->ignore();
            return true;
        }
        return false;
    case QEvent::KeyRelease:
        if (isButtonChord(watched, *static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool InputGuard::isEmptyPaste(QObject* watched, const QEvent& event) const
{
    if (event.type() == QEvent::MouseButtonRelease) {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        return mouse.button() == Qt::MiddleButton && editableTextBox(watched, true)
               && !m_offering(QClipboard::Selection);
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (!key.matches(QKeySequence::Paste) || !editableTextBox(watched, false))
        return false;
    // Ctrl+Shift+Insert pastes the selection, as Qt's text control reads it.
    const bool selection = key.key() == Qt::Key_Insert && key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    return !m_offering(selection ? QClipboard::Selection : QClipboard::Clipboard);
}

bool InputGuard::isButtonChord(QObject* watched, const QKeyEvent& key)
{
    const auto* button = qobject_cast<QAbstractButton*>(watched);
    // Space and Select as Qt's theme names them, besides Return and Enter.
    const bool pressKey = isReturnKey(key) || key.key() == Qt::Key_Space || key.key() == Qt::Key_Select;
    if (!button || !pressKey || !isChord(key))
        return false;
    // A plain Space pressed before the modifier still lets the button up.
    return !(key.type() == QEvent::KeyRelease && button->isDown());
}

bool InputGuard::isDialogChord(QObject* watched, const QKeyEvent& key)
{
    return qobject_cast<QDialog*>(watched) && isReturnKey(key) && isChord(key);
}

} // namespace pelk
