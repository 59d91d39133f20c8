/*
 * Shows one recent file as a row and reports clicks on it. The widget keeps only the file, its
 * icon and the selected flag; each size query and each paint builds a new model from these and the
 * current hover state, so no derived look can go stale. Painting works inwards from both edges,
 * and the name takes the width that is left.
 */
#include "app/HUD/ExternalFileRowView.h"

#include "app/HUD/RowPainting.h"

#include "app/Design/Widgets/DesignContext.h"
#include "app/Services/TypeIcon.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pelk {

ExternalFileRowView::ExternalFileRowView(const Strings& strings, QWidget* parent) : HoverRow(parent), m_strings(strings)
{
}

void ExternalFileRowView::setFile(const RecentFile& file, const QImage& icon, bool isSelected)
{
    m_file = file;
    m_icon = icon;
    // No icon cached for the file: the drawn icon of its type stands in.
    if (m_icon.isNull()) {
        // Twice the drawn size, rounded up: 36 pixels for an 18 unit square at scale 1. The
        // painter then scales the image down smoothly into the icon's square.
        const int pixels = int(std::ceil(2 * RowLook::of(this).scaled(18)));
        // A file without a content type gets the icon of the generic type.
        const std::string type = file.contentType.empty() ? std::string("public.data") : file.contentType;
        m_icon = TypeIcon::image(ContentType::fromIdentifier(type), QSize(pixels, pixels));
    }
    m_selected = isSelected;
    setAccessibleName(file.name);
    update();
}

void ExternalFileRowView::setActions(std::function<void()> onSelect, std::function<void()> onActivate)
{
    // Either function may be empty; the mouse handlers test them before calling.
    m_onSelect = std::move(onSelect);
    m_onActivate = std::move(onActivate);
}

ExternalFileRowModel ExternalFileRowView::model() const
{
    return ExternalFileRowModel::make(m_strings, RowLook::of(this), m_file, m_selected, isHovering());
}

QSize ExternalFileRowView::sizeHint() const
{
    const RowLook look = RowLook::of(this);
    const ExternalFileRowModel m = ExternalFileRowModel::make(m_strings, look, m_file, m_selected, isHovering());
    // The tallest of the icon, the name's line and 16 units sets the height. At scale 1, with a
    // name line of at most 18, that is 18 + 2 * 6 = 30.
    const double content = std::max({m.iconSize, RowPainting::lineHeight(m.name.style), look.scaled(16)});
    return QSize(480, int(std::ceil(content + 2 * m.paddingVertical)));
}

void ExternalFileRowView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const RowLook look = RowLook::of(this);
    const ExternalFileRowModel m = ExternalFileRowModel::make(m_strings, look, m_file, m_selected, isHovering());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m.plate)
        RowPainting::paintPlate(painter, look, QRectF(rect()), *m.plate, palette);
    // `x` and `right` enclose the free width; each part drawn moves one of them past itself and a
    // gap.
    const double middle = height() / 2.0;
    double x = m.paddingSide;
    double right = width() - m.paddingSide;
    if (!m_icon.isNull())
        painter.drawImage(QRectF(x, middle - m.iconSize / 2, m.iconSize, m.iconSize), m_icon);
    // The icon's room is taken even when no image was drawn, so names start at the same place in
    // each row.
    x += m.iconSize + m.spacing;
    // From the trailing end: the open mark, then the folder.
    const double line = RowPainting::lineHeight(m.name.style);
    if (m.openHint) {
        const double w = RowPainting::keyHintWidth(*m.openHint);
        RowPainting::paintKeyHint(painter, *m.openHint, QRectF(right - w, middle - 8, w, 16), palette);
        right -= w + m.spacing;
    } else if (m.openGlyph) {
        const double w = RowPainting::textWidth(*m.openGlyph);
        // The box is one unit wider than the measured text, which leaves slack for fractional
        // widths. It uses the height of the name's line, so that the texts share one centre.
        RowPainting::paintText(painter, *m.openGlyph,
                               QRectF(right - w, middle - line / 2 + m.openGlyphDrop, w + 1, line), palette);
        right -= w + m.spacing;
    }
    const double folder = RowPainting::textWidth(m.folder);
    RowPainting::paintText(painter, m.folder, QRectF(right - folder, middle - line / 2, folder + 1, line), palette);
    right -= folder + m.spacing;
    RowPainting::paintText(painter, m.name, QRectF(x, middle - line / 2, right - x, line), palette);
}

void ExternalFileRowView::mousePressEvent(QMouseEvent* event)
{
    // Qt sends a press before a double click event, so a double click runs `onSelect` first and
    // `onActivate` after it.
    if (event->button() == Qt::LeftButton && m_onSelect)
        m_onSelect();
}

void ExternalFileRowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onActivate)
        m_onActivate();
}

} // namespace pelk
