/*
 * Builds the picture that follows the pointer during a drag-out. The size is settled first, from
 * the thumbnail and the kind of attachment; a transparent canvas of that size then receives either
 * the thumbnail or an icon chosen by content type. Nothing is kept between calls.
 */
#include "app/Services/DragOutImage.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace pelk {

QSize DragOutImage::sizeFor(QSizeF thumbnail, bool isImage)
{
    if (thumbnail.isEmpty() || !isImage)
        return QSize(iconSide, iconSide);
    // The tighter side decides, so the proportions hold: 240 × 60 points gives min(0.5, 2) = 0.5
    // and a size of 120 × 30.
    const double scale =
        std::min(thumbnailSide / std::max(thumbnail.width(), 1.0), thumbnailSide / std::max(thumbnail.height(), 1.0));
    // A very narrow thumbnail would round to nothing: 1000 × 2 scales by 0.12 to a height of 0.24,
    // which is raised to 1.
    return QSize(std::max(1, static_cast<int>(std::lround(thumbnail.width() * scale))),
                 std::max(1, static_cast<int>(std::lround(thumbnail.height() * scale))));
}

QImage DragOutImage::make(const QImage& thumbnail, const StashAttachment& attachment, qreal pixelRatio)
{
    const qreal ratio = pixelRatio > 0 ? pixelRatio : 1.0;
    const QSizeF points = thumbnail.isNull() ? QSizeF() : thumbnail.deviceIndependentSize();
    const QSize size = sizeFor(points, attachment.isImage());
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    // The canvas is allocated in device pixels, 240 × 60 for 120 × 30 points at ratio 2. With the
    // ratio set before the painter opens, all drawing below is in points.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(QPointF(0, 0), QSizeF(size));
    if (!thumbnail.isNull())
        painter.drawImage(frame, thumbnail);
    else
        iconFor(attachment.contentType).paint(&painter, frame.toRect());
    return image;
}

QIcon DragOutImage::iconFor(const ContentType& type)
{
    const auto mimeName = type.preferredMimeType();
    const QMimeType mime = QMimeDatabase().mimeTypeForName(
        mimeName ? QString::fromUtf8(mimeName->data(), static_cast<qsizetype>(mimeName->size()))
                 : QStringLiteral("application/octet-stream"));
    QIcon icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    // Without a theme (a bare session) the style's own file icon stands in.
    if (icon.isNull())
        if (const auto* app = qobject_cast<const QApplication*>(QCoreApplication::instance()))
            icon = app->style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

} // namespace pelk
