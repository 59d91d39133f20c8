#include "tests/doubles/app/DesignTesting.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace pelk::test {

bool showForPointer(QWidget& widget)
{
    // A window that appears under the pointer is entered at once.
    movePointerAway();
    QWidget* window = widget.window();
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

void movePointer(QWidget& widget, QPoint position)
{
    // The offscreen platform turns a cursor move into the window system's
    // own enter, leave and move events.
    QCursor::setPos(widget.mapToGlobal(position));
    QCoreApplication::processEvents();
}

void movePointerAway()
{
    QCursor::setPos(QPoint(-10'000, -10'000));
    QCoreApplication::processEvents();
}

bool showsColour(QColor pixel, QColor expected, int tolerance)
{
    const QRgb a = qPremultiply(pixel.rgba());
    const QRgb b = qPremultiply(expected.rgba());
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

} // namespace pelk::test
