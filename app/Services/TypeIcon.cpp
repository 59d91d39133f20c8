/*
 * Paints the icon back to front in one pass: a transparent ground, the sheet with its top right
 * corner cut off, the darker fold over that cut, then the label.
 */
#include "app/Services/TypeIcon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pelk::TypeIcon {

QImage image(const ContentType& type, QSize pixels)
{
    // A QImage with a zero or negative side is null and cannot be painted on, so both sides are at
    // least one pixel.
    const int width = std::max(pixels.width(), 1);
    const int height = std::max(pixels.height(), 1);
    QImage icon(width, height, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);

    // The sheet keeps a paper's proportions inside the square it is given.
    const double side = std::min(width, height);
    // For 64 by 64 pixels the sheet is 57.6 high and about 44.9 wide, with a fold of about 12.6.
    const double sheetHeight = side * 0.9;
    const double sheetWidth = sheetHeight * 0.78;
    const QRectF sheet((width - sheetWidth) / 2, (height - sheetHeight) / 2, sheetWidth, sheetHeight);
    const double fold = sheetWidth * 0.28;

    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    painter.setPen(QPen(QColor(0x9a, 0xa0, 0xa6), std::max(1.0, side / 64)));
    painter.setBrush(QColor(0xf4, 0xf5, 0xf6));
    painter.drawPath(outline);
    // Left open on purpose of the stroke: filling closes the triangle by itself, and the outline
    // has already drawn the diagonal.
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    painter.setBrush(QColor(0xdd, 0xe0, 0xe3));
    painter.drawPath(corner);

    const auto extension = type.preferredFilenameExtension();
    // Below 24 pixels the sheet stays blank. At 24 the font size works out at 4 and is raised to
    // 6; at 64 it is 10.
    if (extension && side >= 24) {
        QString label = QString::fromUtf8(extension->data(), static_cast<qsizetype>(extension->size())).toUpper();
        label.truncate(4);
        QFont font;
        font.setPixelSize(std::max(6, static_cast<int>(sheetWidth / 4.2)));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0x5f, 0x66, 0x6d));
        painter.drawText(sheet.adjusted(0, fold, 0, -sheetHeight * 0.12), Qt::AlignHCenter | Qt::AlignBottom, label);
    }
    return icon;
}

} // namespace pelk::TypeIcon
