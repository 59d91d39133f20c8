#pragma once

#include "core/Model/StashAttachment.h"

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QSizeF>

namespace pelk {

// The picture under the pointer while an attachment is dragged out: an
// image attachment's thumbnail with its longer side at 120 points, another
// attachment's thumbnail or its type's icon at 64 × 64 points.
class DragOutImage {
public:
    // The side of the thumbnail asked for, and of an image's drag image.
    static constexpr int thumbnailSide = 120;
    // The side of a drag image that is not an image attachment's.
    static constexpr int iconSide = 64;

    // The drag image's size in points, for a thumbnail of `thumbnail`
    // points (empty when there is none). Small thumbnails are enlarged too.
    static QSize sizeFor(QSizeF thumbnail, bool isImage);
    // The drag image at `pixelRatio` device pixels per point; `thumbnail` is
    // null when none is at hand.
    static QImage make(const QImage& thumbnail, const StashAttachment& attachment, qreal pixelRatio);
    // The desktop theme's icon for a content type, else a generic file icon.
    static QIcon iconFor(const ContentType& type);
};

} // namespace pelk
