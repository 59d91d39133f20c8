/*
 * Builds the texts, colours and plate of a link row and computes where each piece goes. make()
 * fixes the look and the space above; height() and layout() then reuse both, so the same line
 * height must be given to each for the pieces to fit.
 */
#include "app/HUD/LinkRowModel.h"

#include <algorithm>

namespace pelk {

LinkRowModel LinkRowModel::make(RowLook look, const QString& symbol, const QString& title, const QString& detail,
                                bool isSelected, bool isFirst, bool isHovering)
{
    LinkRowModel m;
    m.look = look;
    const PaletteRole color = RowLook::muted(isSelected);
    m.symbol = symbol;
    m.iconColor = color;
    m.title = RowLook::text(title, look.style(11.5), color, 1, TextElide::none);
    m.separator = RowLook::text(QStringLiteral("·"), look.style(12), color, 1, TextElide::none);
    m.detail = RowLook::text(detail, look.style(12), color);
    m.chevron = RowLook::text(QStringLiteral("›"), look.style(16, TextWeight::regular, true),
                              isSelected ? &Palette::hintOnSelection : &Palette::copyGlyph, 1, TextElide::none);
    m.plate = RowLook::plate(isSelected, isHovering);
    // The 1 is added after scaling, so it does not grow with the look.
    m.spacerAbove = isFirst ? look.scaled(17) + 1 : 0;
    return m;
}

double LinkRowModel::height(double lineHeight) const
{
    return spacerAbove + std::max(lineHeight, look.scaled(16)) + look.scaled(16);
}

LinkRowModel::Geometry LinkRowModel::layout(QSizeF size, double lineHeight, double titleWidth,
                                            double separatorWidth) const
{
    const double s = look.scaled(1);
    Geometry g;
    g.row = QRectF(0, spacerAbove, size.width(), size.height() - spacerAbove);
    const double middle = g.row.center().y();
    // A negative width becomes 0, which matters for the detail when a long title leaves it no
    // room.
    const auto centred = [middle](double left, double width, double h) {
        return QRectF(left, middle - h / 2, std::max(0.0, width), h);
    };
    double x = 12 * s;
    const double right = size.width() - 12 * s;
    g.icon = centred(x, 16 * s, 16 * s);
    // Icon, padding and gap: at scale 1 the title starts at 12 + 16 + 2 + 6 = 36.
    x += 16 * s + 2 * s + 6 * s;
    g.title = centred(x, titleWidth, lineHeight);
    x += titleWidth + 6 * s;
    g.separator = centred(x, separatorWidth, lineHeight);
    x += separatorWidth + 6 * s;
    g.chevron = centred(right - RowLook::trailingSlotWidth * s, RowLook::trailingSlotWidth * s, 16 * s);
    // The detail gets what is left between the separator and the chevron, which is placed from the
    // right edge.
    g.detail = centred(x, g.chevron.left() - 6 * s - x, lineHeight);
    return g;
}

} // namespace pelk
