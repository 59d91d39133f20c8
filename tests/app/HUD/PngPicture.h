#pragma once

#include "core/Platform/Bytes.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace pelk::test {

// A PNG whose left half is `left` and right half `right`, so a crop or a
// turn shows.
inline Bytes pngPicture(int width, int height, QColor left, QColor right)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(right);
    QPainter(&image).fillRect(0, 0, width / 2, height, left);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return Bytes(data.begin(), data.end());
}

} // namespace pelk::test
