/*
 * Draws the tray icon in code, with no image file. icon() runs the same steps at scale 1 and 2:
 * templateImage() gives a black shape on a clear ground, badged() widens it when there is a
 * notice, and inked() swaps the black for the grey. Colour comes last, so only alpha matters until
 * then and the dot ends in the same ink as the drawer.
 */
#include "app/App/StatusIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace pelk::StatusIcon {

QColor inkColour() { return QColor(0x8c, 0x8c, 0x8c); }

QImage templateImage(int pixels, bool blinking)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // One point in pixels: 1 at 18 pixels, 2 at 36, so every shape below is laid out on an
    // 18-point grid.
    const double u = pixels / 18.0;
    // A card drawer seen from the front: the box, its handle slot and, open,
    // a card standing in it.
    QPainterPath box;
    box.addRoundedRect(QRectF(2 * u, 6 * u, 14 * u, 10 * u), 2 * u, 2 * u);
    QPainterPath slot;
    slot.addRoundedRect(QRectF(6.5 * u, 9.5 * u, 5 * u, 2 * u), 1 * u, 1 * u);
    painter.fillPath(box.subtracted(slot), Qt::black);
    if (blinking) {
        // Both the bar and the card end at 5.2 points, which keeps the 0.8 point gap above the
        // box.
        painter.fillRect(QRectF(4 * u, 4 * u, 10 * u, 1.2 * u), Qt::black);
    } else {
        QPainterPath card;
        card.addRoundedRect(QRectF(4 * u, 2 * u, 10 * u, 3.2 * u), 1 * u, 1 * u);
        painter.fillPath(card, Qt::black);
    }
    return image;
}

QImage badged(const QImage& image, double scale)
{
    const int w = image.width();
    const int h = image.height();
    // A side of 18 gives 7.2, so a dot of 7 and a width of 24; 36 gives 14 and 49.
    const int d = static_cast<int>(std::lround(std::min(w, h) * 0.4));
    QImage result(w + d - 1, h, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QRect(0, 0, w, h), image);
    const QRectF dot(result.width() - d, 0, d, d);
    const double ring = 1.5 * scale;
    // Clear erases whatever the brush holds, so the ring has to be cut before the dot is drawn
    // inside it.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(dot.adjusted(-ring, -ring, ring, ring));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawEllipse(dot);
    return result;
}

QImage inked(const QImage& image, const QColor& colour)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceIn keeps the alpha already there and takes only the colour, so smoothed edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

QIcon icon(bool notice, bool blinking)
{
    QIcon result;
    for (int scale : {1, 2}) {
        QImage image = templateImage(points * scale, blinking);
        if (notice)
            image = badged(image, scale);
        QPixmap pixmap = QPixmap::fromImage(inked(image, inkColour()));
        result.addPixmap(pixmap);
    }
    return result;
}

double blinkInterval(std::uint64_t r)
{
    if (r >= blinkDrawLimit)
        return 14;
    // A draw of 0 gives 6, and 2^52, half the limit, gives 10.
    return 6 + 8 * static_cast<double>(r) / static_cast<double>(blinkDrawLimit);
}

} // namespace pelk::StatusIcon
