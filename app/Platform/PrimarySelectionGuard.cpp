#include "app/Platform/PrimarySelectionGuard.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <optional>

namespace pelk {

namespace {

// What an editor has selected, as it would put it in the selection (text
// documents separate their paragraphs with U+2029 there).
std::optional<QString> selectedText(const QWidget& widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget))
        return line->selectedText();
    QString text;
    if (const auto* edit = qobject_cast<const QTextEdit*>(&widget))
        text = edit->textCursor().selectedText();
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget))
        text = plain->textCursor().selectedText();
    else
        return std::nullopt;
    return text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

bool hasSelected(const QWidget& widget, const QString& text)
{
    const std::optional<QString> selected = selectedText(widget);
    return selected && !selected->isEmpty() && *selected == text;
}

} // namespace

PrimarySelectionGuard::PrimarySelectionGuard(QClipboard& clipboard, QObject* parent)
    : QObject(parent), m_clipboard(clipboard)
{
    // Direct: the withdrawal happens inside the write that exported the text.
    connect(&m_clipboard, &QClipboard::selectionChanged, this, &PrimarySelectionGuard::selectionChanged,
            Qt::DirectConnection);
}

void PrimarySelectionGuard::markSensitive(QWidget* widget)
{
    m_marked.removeAll(nullptr);
    if (widget && !m_marked.contains(widget))
        m_marked.append(widget);
}

void PrimarySelectionGuard::selectionChanged()
{
    // Another client's selection, or our own withdrawal just now.
    if (!m_clipboard.ownsSelection())
        return;
    const QMimeData* contents = m_clipboard.mimeData(QClipboard::Selection);
    const QString text = contents ? contents->text() : QString();
    if (cameFromMarkedWidget(text))
        m_clipboard.clear(QClipboard::Selection);
}

bool PrimarySelectionGuard::cameFromMarkedWidget(const QString& text)
{
    m_marked.removeAll(nullptr);
    const QWidget* focus = QApplication::focusWidget();
    for (const QPointer<QWidget>& marked : std::as_const(m_marked)) {
        if (focus && (focus == marked || marked->isAncestorOf(focus)))
            return true;
        // The focus may not have arrived yet: a click into a window that is
        // not active selects before the window is activated.
        if (hasSelected(*marked, text))
            return true;
        const QList<QWidget*> inside = marked->findChildren<QWidget*>();
        for (const QWidget* child : inside) {
            if (hasSelected(*child, text))
                return true;
        }
    }
    return false;
}

} // namespace pelk
