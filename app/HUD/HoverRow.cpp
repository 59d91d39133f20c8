/*
 * Keeps a row's hover flag in step with the pointer, asks for tooltips over actions that are only
 * painted, and lays selectable text over painted text. The tooltip is scheduled for a widget, so
 * one anchor child is moved to whichever action is under the pointer. Leaving the row clears both
 * the flag and the help.
 */
#include "app/HUD/HoverRow.h"

#include "app/HUD/RowPainting.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/HUDTooltip.h"

#include <QEnterEvent>
#include <QFontMetricsF>

#include <cmath>

namespace pelk {

HoverRow::HoverRow(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void HoverRow::setHovering(bool hovering)
{
    // hoverChanged runs only on a real change, with the new flag already set and before the
    // repaint.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    hoverChanged();
    update();
}

// Moving onto a child (a selectable text) leaves the row hovered: Qt
// sends no leave to the parent then.
void HoverRow::enterEvent(QEnterEvent*) { setHovering(true); }

void HoverRow::leaveEvent(QEvent*)
{
    setHovering(false);
    dropActionHelp();
}

void HoverRow::followActionHelp(QPointF at, const std::vector<ActionHelp>& actions)
{
    if (!m_tooltip)
        return;
    // Where the slack of two actions overlaps, the earlier one in the list wins.
    for (const ActionHelp& action : actions) {
        // The same slack around the action as its click takes.
        if (!action.rect.adjusted(-3, -3, 3, 3).contains(at) || action.help.isEmpty())
            continue;
        if (!m_helpAnchor) {
            m_helpAnchor = new QWidget(this);
            // The anchor covers the painted action and would otherwise take the mouse events meant
            // for the row.
            m_helpAnchor->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // Pointer moves within one action end here, so they don't schedule its tooltip afresh.
        if (m_helpShown == action.help && m_helpAnchor->geometry() == action.rect.toAlignedRect())
            return;
        m_helpAnchor->setGeometry(action.rect.toAlignedRect());
        m_helpAnchor->show();
        m_helpShown = action.help;
        m_tooltip->schedule(action.help, m_helpAnchor);
        return;
    }
    dropActionHelp();
}

void HoverRow::dropActionHelp()
{
    if (m_helpShown.isEmpty())
        return;
    m_helpShown.clear();
    // The tooltip may have passed to another widget since; only one still owned by this row's
    // anchor is hidden.
    if (m_tooltip && m_helpAnchor && m_tooltip->owner() == m_helpAnchor)
        m_tooltip->hide();
}

SelectableText* HoverRow::addSelectableText(SelectableTextGroup& group)
{
    auto* text = new SelectableText(group, this);
    text->hide();
    return text;
}

void HoverRow::showSelectable(SelectableText& view, const RowText& text, QRectF rect, const Palette& palette,
                              SelectableText::Content content)
{
    content.text = text.text;
    content.font = RowPainting::font(text.style);
    QColor colour = toQColor(palette.*(text.color));
    // The text's opacity multiplies the colour's own alpha: 0.8 at opacity 0.5 gives 0.4.
    colour.setAlphaF(colour.alphaF() * float(text.opacity));
    content.colour = colour;
    content.lineLimit = text.lineLimit > 0 ? std::optional<int>(text.lineLimit) : std::nullopt;
    // One line sits in the middle of its place, as the row paints it.
    if (text.lineLimit == 1) {
        const double line = QFontMetricsF(content.font).lineSpacing();
        rect = QRectF(rect.left(), rect.center().y() - line / 2, rect.width(), line);
    }
    view.setContent(std::move(content));
    view.setGeometry(rect.toAlignedRect());
    view.show();
}

} // namespace pelk
