#include "app/HUD/QueryFieldView.h"

#include "app/Platform/KeyEvent.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QTextBoundaryFinder>

#include <utility>

namespace pelk {

namespace {

bool isLineBreakCharacter(char32_t u)
{
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Qt's field draws its caret in the text colour; this style makes it draw
// none, and the field paints its own in the caret colour.
class NoCaretStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QueryFieldView::QueryFieldView(MainQueue& queue, QWidget* parent) : QLineEdit(parent), m_focus(queue, *this)
{
    setFrame(false);
    setAttribute(Qt::WA_InputMethodEnabled);
    auto* style = new NoCaretStyle();
    style->setParent(this);
    setStyle(style);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    setAutoFillBackground(false);
    connect(this, &QLineEdit::textEdited, this, &QueryFieldView::edited);
}

QueryFieldView::~QueryFieldView() = default;

QString QueryFieldView::oneLine(const QString& text)
{
    bool any = false;
    for (QChar c : text)
        if (isLineBreakCharacter(c.unicode())) {
            any = true;
            break;
        }
    if (!any)
        return text;
    QStringList pieces;
    QString piece;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        start = end;
        if (!character.isEmpty() && isLineBreakCharacter(character.at(0).unicode())) {
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
        } else {
            piece += character;
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.join(QLatin1Char(' '));
}

void QueryFieldView::setBoundText(const QString& text)
{
    const QString line = oneLine(text);
    if (line == QLineEdit::text())
        return;
    setText(line);
    // A line longer than the field shows its start until the user is in it
    // (the caret at the end would scroll the first words away); typing
    // still goes on at the end.
    if (!hasFocus()) {
        setCursorPosition(0);
        m_caretParked = true;
    }
}

void QueryFieldView::unparkCaret()
{
    if (std::exchange(m_caretParked, false) && !hasSelectedText())
        setCursorPosition(int(QLineEdit::text().size()));
}

void QueryFieldView::edited(const QString& text)
{
    const QString line = oneLine(text);
    if (line != text)
        setText(line);
    if (m_onTextChange)
        m_onTextChange(line);
}

void QueryFieldView::setLook(const Look& look)
{
    // The band lays itself out again on most changes of the panel, and a
    // new palette and font make Qt resolve the field's style each time.
    if (m_lookSet && look == m_look)
        return;
    m_lookSet = true;
    m_look = look;
    QPalette p = palette();
    p.setColor(QPalette::Text, look.text);
    p.setColor(QPalette::PlaceholderText, look.placeholder);
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    setFont(look.font);
    update();
}

void QueryFieldView::requestFocus(bool isFocused, std::function<bool()> stillFocused)
{
    m_focus.request(isFocused, std::move(stillFocused), [this] {
        m_placingFromDraft = true;
        setFocus(Qt::OtherFocusReason);
        m_placingFromDraft = false;
    });
}

bool QueryFieldView::offerCommand(const QKeyEvent& event)
{
    const auto selector = FieldCommand::selectorFor(KeyEvent::keyPress(event));
    if (!selector || !m_onCommand)
        return false;
    const qsizetype end = hasSelectedText() ? selectionEnd() : cursorPosition();
    return m_onCommand(FieldCommand{*selector, end >= text().size()});
}

bool QueryFieldView::event(QEvent* event)
{
    // Tab and Shift+Tab reach QWidget::event first, which moves the focus
    // along the chain before any key handler sees them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && offerCommand(*key)) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void QueryFieldView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab && offerCommand(*event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QueryFieldView::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A click places the caret where it lands.
    if (event->reason() == Qt::MouseFocusReason)
        m_caretParked = false;
    else
        unparkCaret();
    if (!m_placingFromDraft && m_onFocus)
        m_onFocus();
}

void QueryFieldView::inputMethodEvent(QInputMethodEvent* event)
{
    m_preedit = event->preeditString();
    QLineEdit::inputMethodEvent(event);
    if (!event->commitString().isEmpty())
        edited(text());
}

void QueryFieldView::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!hasFocus() || hasSelectedText())
        return;
    QPainter painter(this);
    const QRect r = cursorRect();
    painter.fillRect(QRectF(r.center().x() - 0.5, r.top(), 1.5, r.height()),
                     m_look.caret.isValid() ? m_look.caret : palette().color(QPalette::Text));
}

bool QueryFieldView::focusFirstTextField()
{
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool QueryFieldView::isEditing() const { return hasFocus(); }

void QueryFieldView::moveCaretToEnd() { end(false); }

bool QueryFieldView::offerToInputMethod(const KeyPress&)
{
    // Qt gives no way to hand a key to the input method from outside its own
    // event delivery; the key is typed directly instead.
    return false;
}

void QueryFieldView::insertAtCaret(const QString& text)
{
    unparkCaret();
    insert(text);
    edited(QLineEdit::text());
}

} // namespace pelk
