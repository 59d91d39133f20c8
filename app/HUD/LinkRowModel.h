#pragma once

#include "app/HUD/RowLook.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace pelk {

// A row that leads to another screen (the trash, all cards): an icon, the
// title, "·", a count and a chevron. The first of a block of them has
// 17 + 1 points of space above it.
struct LinkRowModel {
    struct Geometry {
        QRectF row; // the plate's rectangle
        QRectF icon;
        QRectF title;
        QRectF separator;
        QRectF detail;
        QRectF chevron;
    };
    QString symbol;
    RowText title;
    RowText separator;
    RowText detail;
    RowText chevron;
    PaletteRole iconColor = &Palette::muted;
    std::optional<PaletteRole> plate;
    double spacerAbove = 0;

    // The look it was made with, which also lays it out.
    RowLook look{1};

    static LinkRowModel make(RowLook look, const QString& symbol, const QString& title, const QString& detail,
                             bool isSelected, bool isFirst, bool isHovering);

    // The row's height for the measured line height.
    double height(double lineHeight) const;
    // The measured widths of the title and the separator lay the row out.
    Geometry layout(QSizeF size, double lineHeight, double titleWidth, double separatorWidth) const;
};

} // namespace pelk
