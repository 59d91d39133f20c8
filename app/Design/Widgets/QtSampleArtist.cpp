#include "app/Design/Widgets/QtSampleArtist.h"

#include "app/Design/Widgets/DesignFont.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPen>

#include <cstdint>

namespace pelk {

namespace {

// The drawings are laid out with the origin at the lower left, y growing
// upwards; QPainter's origin is the upper left. Each takes its canvas
// height to turn one into the other.
class Canvas {
public:
    Canvas(QPainter& painter, qreal height) : m_painter(painter), m_height(height) { }

    QRectF rect(const QRectF& r) const { return {r.x(), m_height - r.y() - r.height(), r.width(), r.height()}; }

    // Diagonal lines rising at 45° from left to right, one every `spacing`,
    // covering `r` completely and clipped to it.
    void stripes(const QRectF& r, qreal spacing)
    {
        const QRectF area = rect(r);
        m_painter.save();
        m_painter.setClipRect(area);
        m_painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        for (qreal x = r.left() - r.height(); x < r.right(); x += spacing) {
            path.moveTo(x, area.bottom());
            path.lineTo(x + r.height(), area.top());
        }
        m_painter.strokePath(path, QPen(grey(0.55, 0.35), spacing / 3));
        m_painter.restore();
    }

    // One line of text whose line box has its lower left corner at `at`.
    void text(const QString& line, QPointF at, const QFont& font, const QColor& colour)
    {
        m_painter.save();
        m_painter.setFont(font);
        m_painter.setPen(colour);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF metrics(font, m_painter.device());
        m_painter.drawText(QPointF(at.x(), m_height - at.y() - metrics.descent()), line);
        m_painter.restore();
    }

    static QColor grey(qreal white, qreal alpha = 1.0)
    {
        return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
    }

private:
    QPainter& m_painter;
    qreal m_height;
};

Bytes bytesOf(const QByteArray& data)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(data.constData());
    return Bytes(first, first + data.size());
}

} // namespace

std::optional<Bytes> QtSampleArtist::passportScan()
{
    constexpr int width = 900;
    constexpr int height = 620;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    // One pixel a point: 72 dots an inch.
    constexpr int dotsPerMeter = 2835;
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Canvas::grey(0.9));
    {
        QPainter painter(&image);
        Canvas canvas(painter, height);
        canvas.stripes(QRectF(0, 0, width, height), 14);
        canvas.text(QStringLiteral("passport scan · placeholder"), QPointF(40, 40),
                    Design::font(22, QFont::Normal, Design::FontDesign::monospaced), Canvas::grey(0.3));
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytesOf(png);
}

std::optional<Bytes> QtSampleArtist::companyRegistration()
{
    constexpr qreal width = 595;
    constexpr qreal height = 842;
    QByteArray pdf;
    QBuffer buffer(&pdf);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    {
        QPdfWriter writer(&buffer);
        // At 72 dots an inch the painter draws in points.
        writer.setResolution(72);
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(QStringLiteral("Company registration"));
        writer.setCreator(QStringLiteral("pelk"));
        QPainter painter;
        if (!painter.begin(&writer))
            return std::nullopt;
        Canvas canvas(painter, height);
        painter.fillRect(canvas.rect(QRectF(0, 0, width, height)), Qt::white);
        canvas.text(QStringLiteral("Company registration — placeholder"), QPointF(56, 742),
                    Design::font(18, QFont::DemiBold), Qt::black);
        canvas.stripes(QRectF(56, 200, 483, 500), 16);
        if (!painter.end())
            return std::nullopt;
    }
    return bytesOf(pdf);
}

} // namespace pelk
