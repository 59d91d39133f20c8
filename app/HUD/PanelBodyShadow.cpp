#include "app/HUD/PanelBodyShadow.h"

#include "app/Design/Widgets/Colors.h"
#include "app/HUD/HUDRootView.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

// The body's bottom corners, in points at scale 1 (`HUDRootView::bodyOutline`).
constexpr double cornerPoints = 22;
// The cache holds both palettes at two pixel ratios, or a short body's.
constexpr std::size_t keptPieces = 4;

int blurRadius(const PanelBodyShadow::Look& look) { return int(std::lround(look.radius * look.pixelRatio / 2)); }

// Three passes of a box blur over every channel of a premultiplied image:
// close to a Gaussian of the given radius. A pixel moves at most three
// radii. Lines are walked through the image's own bits, read once.
void blur(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w;
        const int length = horizontal ? w : h;
        const qsizetype step = horizontal ? qsizetype(sizeof(QRgb)) : stride;
        std::vector<QRgb> copy(static_cast<std::size_t>(length));
        for (int line = 0; line < lines; ++line) {
            uchar* const first = horizontal ? bits + line * stride : bits + line * qsizetype(sizeof(QRgb));
            auto at = [&](int i) -> QRgb& { return *reinterpret_cast<QRgb*>(first + i * step); };
            for (int i = 0; i < length; ++i)
                copy[std::size_t(i)] = at(i);
            int a = 0, r = 0, g = 0, b = 0;
            const int window = 2 * radius + 1;
            for (int i = -radius - 1; i < length; ++i) {
                const int in = i + radius;
                const int out = i - radius - 1;
                if (in >= 0 && in < length) {
                    const QRgb p = copy[std::size_t(in)];
                    a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
                }
                if (out >= 0 && out < length) {
                    const QRgb p = copy[std::size_t(out)];
                    a -= qAlpha(p), r -= qRed(p), g -= qGreen(p), b -= qBlue(p);
                }
                if (i >= 0)
                    at(i) = qRgba(r / window, g / window, b / window, a / window);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// The part of a device length past whole pixels, in 1/256ths: the pieces
// keep it, so their antialiased edges fall as the body's do.
int fractionOf(double deviceLength) { return int(std::lround((deviceLength - std::floor(deviceLength)) * 256)) % 256; }

bool isClear(const QImage& image, QRect part)
{
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = part.left(); x <= part.right(); ++x)
            if (qAlpha(line[x]) != 0)
                return false;
    }
    return true;
}

} // namespace

PanelBodyShadow::Look PanelBodyShadow::lookOf(const Palette& palette, double scale, double pixelRatio)
{
    return Look{palette.shadow, palette.shadowRadius, palette.shadowY, scale, pixelRatio};
}

double PanelBodyShadow::reach(const Look& look) { return 2 * look.radius + look.drop; }

QImage PanelBodyShadow::render(const Look& look, QSizeF body)
{
    const double p = reach(look);
    const double d = look.pixelRatio;
    const QSize size(int(std::ceil((body.width() + 2 * p) * d)), int(std::ceil((body.height() + p) * d)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(d);
    if (size.isEmpty())
        return image;
    // The outline's shadow, moved down, blurred; then the outline itself
    // cleared.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(HUDRootView::bodyOutline(QRectF(p, look.drop, body.width(), body.height()), look.scale),
                     toQColor(look.colour));
    painter.end();
    blur(image, blurRadius(look));
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(HUDRootView::bodyOutline(QRectF(p, 0, body.width(), body.height()), look.scale), Qt::black);
    return image;
}

const PanelBodyShadow::Pieces& PanelBodyShadow::piecesFor(const Look& look, QSizeF body)
{
    const double d = look.pixelRatio;
    const double p = reach(look) * d;
    const double corner = cornerPoints * look.scale * d;
    const int spread = 3 * blurRadius(look);
    // Past these the shadow no longer changes along a side: the first rows
    // below the drop's top edge, the first columns past a bottom corner.
    const int middleRow = int(std::ceil(look.drop * d + spread + 2));
    const int middleColumn = int(std::ceil(p + corner + spread + 2));
    const double neededWidth = std::ceil(2 * (corner + spread)) + 8;
    const double neededHeight = middleRow + std::ceil(corner + spread) + 4;

    const double width = body.width() * d;
    const double height = body.height() * d;
    const bool whole = std::floor(width) < neededWidth || std::floor(height) < neededHeight;
    const QSizeF wholeSize = whole ? body : QSizeF();
    const int widthFraction = fractionOf(width);
    const int heightFraction = fractionOf(height);

    const auto kept = std::find_if(m_pieces.begin(), m_pieces.end(), [&](const Pieces& pieces) {
        return pieces.look == look && pieces.whole == wholeSize && pieces.widthFraction == widthFraction
               && pieces.heightFraction == heightFraction;
    });
    if (kept != m_pieces.end()) {
        std::rotate(m_pieces.begin(), kept, kept + 1);
        return m_pieces.front();
    }

    Pieces pieces;
    pieces.look = look;
    pieces.whole = wholeSize;
    pieces.widthFraction = widthFraction;
    pieces.heightFraction = heightFraction;
    const QSizeF built = whole ? body
                               : QSizeF((neededWidth + (width - std::floor(width))) / d,
                                        (neededHeight + (height - std::floor(height))) / d);
    pieces.image = render(look, built);
    pieces.middleColumn = whole ? pieces.image.width() : middleColumn;
    pieces.middleRow = whole ? pieces.image.height() : middleRow;
    if (!whole) {
        const QImage& image = pieces.image;
        pieces.clearMiddle = {isClear(image, QRect(middleColumn, 0, 1, middleRow)),
                              isClear(image, QRect(middleColumn, middleRow, 1, 1)),
                              isClear(image, QRect(middleColumn, middleRow + 1, 1, image.height() - middleRow - 1))};
    }
    ++m_builds;
    m_builtPixels += qint64(pieces.image.width()) * pieces.image.height();
    if (m_pieces.size() == keptPieces)
        m_pieces.pop_back();
    m_pieces.insert(m_pieces.begin(), std::move(pieces));
    return m_pieces.front();
}

void PanelBodyShadow::paint(QPainter& painter, QRectF body, Look look)
{
    look.pixelRatio = painter.device() ? painter.device()->devicePixelRatio() : 1;
    if (body.isEmpty())
        return;
    const Pieces& pieces = piecesFor(look, body.size());
    const QImage& image = pieces.image;
    const double d = look.pixelRatio;
    const double p = reach(look);
    // Where the whole shadow's image would lie, in device pixels (a drawn
    // image lands on whole pixels), and how much longer than the pieces it is.
    const QPoint origin(int(std::lround((body.left() - p) * d)), int(std::lround(body.top() * d)));
    const QSize size(int(std::ceil((body.width() + 2 * p) * d)), int(std::ceil((body.height() + p) * d)));
    const int longer = std::max(0, size.width() - image.width());
    const int taller = std::max(0, size.height() - image.height());

    // Each side of the nine-patch: the part before the middle line, the
    // line itself stretched, and the part after it, drawn 1:1.
    struct Span {
        int from, length, to, drawn;
    };
    auto spans = [](int middle, int extent, int extra) {
        std::vector<Span> result{{0, std::min(middle, extent), 0, std::min(middle, extent)}};
        if (middle < extent) {
            result.push_back({middle, 1, middle, 1 + extra});
            result.push_back({middle + 1, extent - middle - 1, middle + 1 + extra, extent - middle - 1});
        }
        return result;
    };
    const std::vector<Span> columns = spans(pieces.middleColumn, image.width(), longer);
    const std::vector<Span> rows = spans(pieces.middleRow, image.height(), taller);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Span& row = rows[r];
        for (const Span& column : columns) {
            if (row.length <= 0 || column.length <= 0)
                continue;
            const QRect source(column.from, row.from, column.length, row.length);
            // Inside the body the shadow is cleared: nothing to draw.
            if (column.from == pieces.middleColumn && pieces.clearMiddle[r])
                continue;
            const QRectF target((origin.x() + column.to) / d, (origin.y() + row.to) / d, column.drawn / d,
                                row.drawn / d);
            painter.drawImage(target, image, QRectF(source));
        }
    }
    painter.restore();
}

} // namespace pelk
