#include "tests/app/support/WidgetTesting.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

namespace pelk::test {

QImage grab(QWidget& widget)
{
    widget.ensurePolished();
    if (widget.size().isEmpty())
        widget.adjustSize();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString saveScreenshot(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(PELK_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

QRect boundingBox(const QImage& image, const std::function<bool(QColor)>& matches)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (matches(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QRect inkBox(const QImage& image)
{
    return boundingBox(image, [](QColor c) { return c.alpha() > 0; });
}

bool sameColour(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

void drag(QWidget& widget, QPoint from, QPoint to, const std::function<void()>& during)
{
    // The pointer reaches only a shown window, laid out.
    if (!widget.window()->isVisible())
        widget.window()->show();
    QWidget* target = widget.childAt(from);
    if (target == nullptr)
        target = &widget;
    const QPoint start = target->mapFrom(&widget, from);
    const QPoint end = target->mapFrom(&widget, to);
    QTest::mousePress(target, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(end), target->mapToGlobal(QPointF(end)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (during)
        during();
    QTest::mouseRelease(target, Qt::LeftButton, {}, end);
}

} // namespace pelk::test
