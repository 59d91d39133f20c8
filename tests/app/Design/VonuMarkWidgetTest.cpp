/*
 * Checks the mark as pixels, by painting it into images and comparing them with the geometry from
 * VonuMark::layout. The helpers call the static VonuMarkWidget::paint, so most tests need no
 * widget. The last test grabs a real widget and expects the same pixels as the helper, which ties
 * the widget to what the others have checked. Some images are also saved as screenshots to look
 * at.
 */
#include "app/Design/Strings.h"
#include "app/Design/VonuMark.h"
#include "app/Design/Widgets/VonuMarkWidget.h"
#include "tests/app/support/WidgetTesting.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace vonuMarkWidgetTest {

using namespace pelk;

namespace {

// The mark drawn into a canvas of `size` points, `scale` pixels per point.
QImage render(QSizeF size, double scale, double lineWidth, bool blinking, QColor colour = Qt::black)
{
    // The pixel size is rounded to whole numbers: a frame 400 wide with the mark's proportions is
    // about 338.2 high and gets 338 rows.
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // From here paint works in points, so frame and line width are passed unscaled and grow
    // together.
    painter.scale(scale, scale);
    VonuMarkWidget::paint(painter, size, colour, lineWidth, blinking);
    painter.end();
    // QImage equality also compares the pixel format, so every rendered image leaves here in the
    // same one.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The outline's line centres, curves included.
QRectF outlineBounds(const VonuMarkGeometry& geometry)
{
    QPainterPath path;
    for (const auto& face : geometry.faces) {
        path.moveTo(face.start);
        for (const auto& curve : face.curves)
            path.quadTo(curve.control, curve.end);
    }
    // boundingRect follows the curves themselves. controlPointRect would also take in the control
    // points, which lie outside the rounded corners, and would give a box larger than the ink.
    return path.boundingRect();
}

// The mark as the HUD's top band shows it, for looking at.
QImage onBar(const QImage& mark)
{
    QImage image(mark.size(), QImage::Format_ARGB32);
    image.fill(QColor(0x1A, 0x1A, 0x1A));
    QPainter painter(&image);
    painter.drawImage(0, 0, mark);
    return image;
}

} // namespace

TEST(VonuMarkWidgetTest, InkIsTheOutlineWithItsLineCentredInTheFrame)
{
    struct Case {
        const char* name;
        QSizeF frame;
        double scale;
        double lineWidth;
    };
    // The three rows cover a scale other than 1, a frame the mark fills both ways, and a frame
    // where the height is the limit and space is left at the sides.
    const Case cases[] = {
        {"20 by 20 at 10 pixels a point", {20, 20}, 10, 1.2},
        {"the mark's own proportions", {400, 400 * VonuMark::aspect()}, 1, 1},
        {"a wide frame", {300, 100}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = render(c.frame, c.scale, c.lineWidth, false);
        const QRect ink = test::inkBox(image);
        // The line adds half its width round the outline's centres, whose
        // rounded corners sit a little inside the projected block.
        const QRectF outline = outlineBounds(VonuMark::layout(c.frame, c.lineWidth, false));
        const double half = c.lineWidth / 2;
        const QRectF expected((outline.topLeft() - QPointF(half, half)) * c.scale,
                              (outline.bottomRight() + QPointF(half, half)) * c.scale);
        // The ink may be off by 1.5 pixels on each side, which leaves room for antialiasing and
        // for edges that fall between pixels.
        EXPECT_NEAR(ink.left(), expected.left(), 1.5);
        // QRect::right() is the last column inside the box, one less than left plus width, while
        // QRectF::right() is the edge itself. The 1 makes the two comparable; bottom needs the
        // same.
        EXPECT_NEAR(ink.right() + 1, expected.right(), 1.5);
        EXPECT_NEAR(ink.top(), expected.top(), 1.5);
        EXPECT_NEAR(ink.bottom() + 1, expected.bottom(), 1.5);
        // Inside the frame, centred in it.
        EXPECT_TRUE(image.rect().contains(ink));
        // The centre is only loosely checked, because the rounded corners do not take the same
        // amount from each side. For the 20 point frame at scale 10 the tolerance is 0.06 * 200 =
        // 12 pixels.
        EXPECT_NEAR(expected.center().x(), c.frame.width() * c.scale / 2, 0.06 * c.frame.width() * c.scale);
        EXPECT_NEAR(expected.center().y(), c.frame.height() * c.scale / 2, 0.06 * c.frame.height() * c.scale);
    }

    const QImage small = render(QSizeF(20, 20), 10, 1.2, false);
    test::saveScreenshot(small, QStringLiteral("VonuMark-20x20-at-10x"));
    // About 18.8 + 1.2 points wide, less what the corners take.
    const QRect ink = test::inkBox(small);
    EXPECT_GT(ink.width(), 190);
    EXPECT_LE(ink.width(), 200);
}

TEST(VonuMarkWidgetTest, BlinkingChangesOnlyTheEyes)
{
    const QSizeF size(200, 170);
    const double line = 3;
    const QImage open = render(size, 1, line, false);
    const QImage shut = render(size, 1, line, true);
    test::saveScreenshot(open, QStringLiteral("VonuMark-open"));
    test::saveScreenshot(shut, QStringLiteral("VonuMark-shut"));
    test::saveScreenshot(onBar(render(size, 1, line, false, Qt::white)), QStringLiteral("VonuMark-open-on-bar"));

    // Around each eye: the open ellipse and the shut line, with the line's
    // width and a pixel of antialiasing to spare.
    const VonuMarkGeometry geometry = VonuMark::layout(size, line, false);
    // Ends up as one rectangle around both eyes, so a change in the space between them counts as
    // inside too. Scale 1 lets the geometry's points serve directly as pixel positions.
    QRect eyes;
    for (const auto& eye : geometry.eyes) {
        // The mapped ends can come in any order, and a rectangle with negative width or height
        // would spoil the unions below, hence normalized().
        QRectF box = QRectF(eye.map(geometry.shutFrom), eye.map(geometry.shutTo)).normalized();
        // The corners are mapped one by one because the projection can slant the eye's box. Each
        // gets a tiny size since QRectF leaves a rectangle of zero width and height out of a
        // union, and the corner would be lost.
        for (QPointF corner : {geometry.openEye.topLeft(), geometry.openEye.topRight(), geometry.openEye.bottomLeft(),
                               geometry.openEye.bottomRight()})
            box |= QRectF(eye.map(corner), QSizeF(0.01, 0.01));
        // toAlignedRect rounds outwards, so no partly covered pixel falls outside the box.
        eyes |= box.adjusted(-line, -line, line, line).toAlignedRect();
    }

    int changedInside = 0;
    for (int y = 0; y < open.height(); ++y) {
        for (int x = 0; x < open.width(); ++x) {
            const bool same = open.pixel(x, y) == shut.pixel(x, y);
            if (eyes.contains(x, y))
                changedInside += same ? 0 : 1;
            else
                ASSERT_TRUE(same) << "at " << x << ", " << y;
        }
    }
    // Without this the test would also pass if blinking changed nothing at all.
    EXPECT_GT(changedInside, 100);
}

TEST(VonuMarkWidgetTest, TheRightEyeLooksLarger)
{
    const QSizeF size(200, 170);
    const double line = 2;
    const QImage image = render(size, 1, line, false);
    const VonuMarkGeometry geometry = VonuMark::layout(size, line, false);
    // The eyes' own ink: the solid pixels near each centre.
    auto eyeInk = [&](QPointF centre) {
        // Both eyes are counted in a window of the same size, 24 by 36 pixels, so the two counts
        // can be compared.
        const QRect near = QRectF(centre - QPointF(12, 18), QSizeF(24, 36)).toAlignedRect();
        int solid = 0;
        for (int y = near.top(); y <= near.bottom(); ++y) {
            for (int x = near.left(); x <= near.right(); ++x)
                solid += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        }
        return solid;
    };
    // The second eye in the geometry is the right one.
    EXPECT_GT(eyeInk(geometry.eyes[1].c), eyeInk(geometry.eyes[0].c));
}

TEST(VonuMarkWidgetTest, TheWidgetDrawsTheMarkAndIsNamed)
{
    const Strings strings{AppLanguage::english};
    VonuMarkWidget mark(strings);
    EXPECT_EQ(mark.accessibleName(), strings.say("logoAccessibilityLabel"));
    // An opaque paint event would promise Qt that the widget fills every pixel. The mark leaves
    // the space around it clear, so neither this nor a filled background may be on.
    EXPECT_FALSE(mark.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(mark.autoFillBackground());
    // 200 times the mark's proportion of about 0.8455 is 169.1.
    EXPECT_EQ(mark.heightForWidth(200), 169);

    mark.resize(20, 20);
    mark.setLineWidth(1.2);
    const QImage open = test::grab(mark);
    test::saveScreenshot(open, QStringLiteral("VonuMarkWidget-20x20"));
    // No colour has been set yet, and render draws in black by default, so this also fixes black
    // as the widget's starting colour.
    EXPECT_EQ(open, render(QSizeF(20, 20), 1, 1.2, false));
    // Transparent around the block.
    EXPECT_EQ(open.pixelColor(0, 0).alpha(), 0);

    mark.setBlinking(true);
    EXPECT_NE(test::grab(mark), open);
    EXPECT_EQ(test::grab(mark), render(QSizeF(20, 20), 1, 1.2, true));
    // The mark drawn once is drawn again for any other colour or size.
    const QImage blinking = test::grab(mark);
    mark.setColour(Qt::red);
    EXPECT_NE(test::grab(mark), blinking);
    mark.setColour(Qt::black);
    EXPECT_EQ(test::grab(mark), blinking);
    mark.resize(40, 40);
    EXPECT_EQ(test::grab(mark), render(QSizeF(40, 40), 1, 1.2, true));
}

} // namespace vonuMarkWidgetTest
