/*
 * Checks two painted pieces by their pixels. The first test paints a panel surface over its blur
 * into a transparent image and compares the resulting alpha and colour with the sum worked out by
 * hand. The second grabs the favorite mark at two interface scales and checks its size, its star
 * shape and that the mouse passes through it.
 */
#include "app/Design/Widgets/BehindWindowBlur.h"
#include "app/Design/Widgets/FavoriteMark.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/DesignTesting.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace panelSurfaceWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

QColor paintedPixel(const PanelSurface& surface, const BehindWindowBlur& blur)
{
    // The image starts out transparent, so the alpha read back is exactly what the surface and the
    // blur put there. The pixel is taken from the middle, away from the edges.
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    surface.paint(painter, QRectF(0, 0, 20, 20), blur);
    painter.end();
    return image.pixelColor(10, 10);
}

} // namespace

TEST(PanelSurfaceWidgetTest, TheBlurLiesUnderTheColourOnlyBelowFullOpacity)
{
    const Rgba colour = rgba(0x336699, 1.0);
    const struct {
        double opacity;
        bool translucent;
        bool blur;
        double alpha;
    } cases[] = {
        {1.0, true, false, 1.0},
        {0.99, true, true, 0.99 + 0.92 * 0.01},
        {0.5, true, true, 0.5 + 0.92 * 0.5},
        {0.0, true, true, 0.92},
        // Without a compositor the stand-in is opaque, and so the surface.
        {0.5, false, true, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        const PanelSurface surface{colour, c.opacity};
        EXPECT_EQ(surface.hasBlur(), c.blur);
        const QColor pixel = paintedPixel(surface, BehindWindowBlur{c.translucent});
        EXPECT_NEAR(pixel.alphaF(), c.alpha, 0.01);
        EXPECT_TRUE(sameColour(QColor(pixel.red(), pixel.green(), pixel.blue()), toQColor(colour), 2));
    }
}

TEST(PanelSurfaceWidgetTest, TheFavoriteMarkIsAStarInItsColour)
{
    for (const double scale : {1.0, 1.3}) {
        FavoriteMark mark(QColor(0xE5, 0x48, 0x4D));
        DesignContext::attach(&mark)->setScale(scale);
        // Rounded up to whole pixels: 11 * 1.3 = 14.3 gives 15.
        EXPECT_EQ(mark.sizeHint(), QSize(int(std::ceil(11 * scale)), int(std::ceil(11 * scale))));
        mark.resize(mark.sizeHint());
        const QImage image = grab(mark);
        saveScreenshot(image, QStringLiteral("FavoriteMark-%1").arg(scale));
        // Filled in the middle, clear in the corners between the points.
        EXPECT_TRUE(sameColour(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0xE5, 0x48, 0x4D), 2));
        EXPECT_EQ(image.pixelColor(0, image.height() - 1).alpha(), 0);
        EXPECT_EQ(image.pixelColor(image.width() - 1, 0).alpha(), 0);
        EXPECT_TRUE(mark.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

} // namespace panelSurfaceWidgetTest
