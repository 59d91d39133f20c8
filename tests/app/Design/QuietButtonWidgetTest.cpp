/*
 * Shows a QuietButton in a real window and checks its label's colour, its size and its clicks.
 * Pointer helpers bring about the hover state, and the drawn label is judged by its most opaque
 * pixel, since the edges of its letters are only partly covered. The pointer is shared by the
 * tests, so each moves it away before it ends.
 */
#include "app/Design/Widgets/QuietButton.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/PanelPlate.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/DesignTesting.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace quietButtonWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The label's most covered pixel, which shows its colour and opacity.
QColor strongestInk(const QImage& image)
{
    // Starts fully transparent, so an image without ink gives a colour with alpha 0. The strict
    // comparison below keeps the first of equally opaque pixels.
    QColor strongest(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > strongest.alpha())
                strongest = c;
        }
    }
    return strongest;
}

} // namespace

TEST(QuietButtonWidgetTest, TheLabelTintsUnderThePointerAndFadesWhilePressed)
{
    // A heavy font, so that some pixels of the label are fully covered.
    QWidget window;
    window.setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
    auto* button = new QuietButton(QStringLiteral("Undo"), &window);
    button->move(10, 10);
    button->resize(button->sizeHint());
    window.resize(button->width() + 20, button->height() + 20);
    ASSERT_TRUE(showForPointer(window));
    const Palette& light = Palette::light();

    // The hovered and pressed flags are brought about in different ways: hovering by moving the
    // pointer, pressing by setDown(), which changes the look without a click.
    const struct {
        const char* name;
        bool hovering;
        bool pressed;
        bool enabled;
        QColor ink;
    } cases[] = {
        {"rest", false, false, true, toQColor(light.muted)},
        {"hovered", true, false, true, toQColor(light.value)},
        {"hovered-pressed", true, true, true, toQColor(withOpacity(light.value, 0.7))},
        // No disabled look of its own: a disabled one reads as at rest.
        {"disabled", false, false, false, toQColor(light.muted)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button->setEnabled(c.enabled);
        if (c.hovering)
            movePointer(*button, button->rect().center());
        else
            movePointerAway();
        EXPECT_EQ(button->isHovering(), c.hovering);
        button->setDown(c.pressed);
        const QImage image = grab(*button);
        saveScreenshot(image, QStringLiteral("quiet-button-") + QLatin1String(c.name));
        EXPECT_TRUE(showsColour(strongestInk(image), c.ink, 2))
            << strongestInk(image).name(QColor::HexArgb).toStdString();
        // Released before the next row, so that a pressed look isn't carried over into it.
        button->setDown(false);
    }
    movePointerAway();
}

TEST(QuietButtonWidgetTest, TakesItsFontFromItsSurroundingsAndClicksOnItsLabel)
{
    QWidget window;
    window.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    auto* button = new QuietButton(QStringLiteral("Show all"), &window);
    const QFontMetricsF fonts(window.font());
    // The size is the text's own, without padding, rounded up to whole pixels: an advance of 63.2
    // would need a width of 64. The font is set on the window alone, so a match also shows that
    // the button inherits it.
    EXPECT_EQ(button->sizeHint().width(), int(std::ceil(fonts.horizontalAdvance(QStringLiteral("Show all")))));
    EXPECT_EQ(button->sizeHint().height(), int(std::ceil(fonts.height())));

    button->move(5, 5);
    button->resize(button->sizeHint());
    window.resize(button->width() + 10, button->height() + 10);
    ASSERT_TRUE(showForPointer(window));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // The click goes to the top-level window, so its position is the button's centre in window
    // coordinates, taken from geometry() and not from rect().
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    EXPECT_EQ(clicked.count(), 1);
    movePointerAway();
}

} // namespace quietButtonWidgetTest
