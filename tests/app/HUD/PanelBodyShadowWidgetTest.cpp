#include "app/HUD/PanelBodyShadow.h"

#include "app/Design/Palette.h"
#include "tests/app/support/WidgetTesting.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace panelBodyShadowWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// A clear canvas of `points` at `ratio` device pixels per point.
QImage canvas(QSize points, double ratio)
{
    QImage image(QSize(int(std::ceil(points.width() * ratio)), int(std::ceil(points.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

QImage painted(PanelBodyShadow& shadow, const PanelBodyShadow::Look& look, QRectF body, QSize points)
{
    QImage image = canvas(points, look.pixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    shadow.paint(painter, body, look);
    return image;
}

// The whole shadow made for this very body, drawn as one image.
QImage wholeShadow(const PanelBodyShadow::Look& look, QRectF body, QSize points)
{
    QImage image = canvas(points, look.pixelRatio);
    QPainter painter(&image);
    painter.drawImage(QPointF(body.left() - PanelBodyShadow::reach(look), body.top()),
                      PanelBodyShadow::render(look, body.size()));
    return image;
}

} // namespace

TEST(PanelBodyShadowWidgetTest, ANewBodySizeMakesNothing)
{
    PanelBodyShadow shadow;
    const PanelBodyShadow::Look light = PanelBodyShadow::lookOf(Palette::light(), 1, 1);
    painted(shadow, light, QRectF(90, 36, 520, 300), QSize(700, 800));
    ASSERT_EQ(shadow.builds(), 1);
    const long long pieces = shadow.builtPixels();
    // Far fewer pixels than the shadow of that one body.
    EXPECT_LT(pieces, 600LL * 364 / 2);

    // Every height the editor, a card and the list take, and a taller body
    // than any: the same pieces, no pixel made again.
    for (int height = 140; height <= 1400; height += 37)
        painted(shadow, light, QRectF(90, 36, 520, height), QSize(700, 1500));
    EXPECT_EQ(shadow.builds(), 1);
    EXPECT_EQ(shadow.builtPixels(), pieces);

    // A look of its own once, then kept.
    const PanelBodyShadow::Look dark = PanelBodyShadow::lookOf(Palette::dark(), 1, 1);
    painted(shadow, dark, QRectF(90, 36, 520, 500), QSize(700, 800));
    painted(shadow, dark, QRectF(90, 36, 520, 650), QSize(700, 800));
    painted(shadow, light, QRectF(90, 36, 520, 650), QSize(700, 800));
    EXPECT_EQ(shadow.builds(), 2);
}

TEST(PanelBodyShadowWidgetTest, DrawsTheShadowTheWholeBodyWouldCast)
{
    struct Case {
        const char* name;
        bool dark;
        double scale;
        double ratio;
        double height;
    };
    // clang-format off
    const Case cases[] = {
        {"light",                 false, 1.0,  1, 300},
        {"dark",                  true,  1.0,  1, 611},
        {"a body half a point off", false, 1.15, 1, 253},
        {"two pixels a point",    true,  1.3,  2, 402},
        {"a pixel and a half",    false, 1.0,  1.5, 301},
        {"shorter than the pieces", true, 1.0, 1, 60},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelBodyShadow::Look look =
            PanelBodyShadow::lookOf(c.dark ? Palette::dark() : Palette::light(), c.scale, c.ratio);
        const QRectF body(100, 36 * c.scale, 520 * c.scale, c.height);
        const QSize points(int(std::ceil(body.right() + 100)), int(std::ceil(body.bottom() + 100)));
        PanelBodyShadow shadow;
        const QImage pieces = painted(shadow, look, body, points);
        const QImage whole = wholeShadow(look, body, points);
        saveScreenshot(pieces, QStringLiteral("PanelBodyShadow-%1").arg(QLatin1String(c.name)).replace(' ', '-'));
        EXPECT_EQ(pieces, whole);
        // Beside and below the body, never above it nor inside it.
        const double ratio = c.ratio;
        auto alphaAt = [&](QPointF point) { return qAlpha(pieces.pixel((point * ratio).toPoint())); };
        EXPECT_GT(alphaAt(QPointF(body.left() - 6, body.center().y())), 0);
        EXPECT_GT(alphaAt(QPointF(body.center().x(), body.bottom() + 16)), 0);
        EXPECT_EQ(alphaAt(QPointF(body.left() - 6, body.top() - 2)), 0);
        EXPECT_EQ(alphaAt(body.center()), 0);
    }
}

} // namespace panelBodyShadowWidgetTest
