/*
 * Checks a panel button's geometry, colours and pointer handling against the metrics and palette
 * it is drawn from. Most tests size the button to its hint, grab it into an image and compare
 * single pixels: one in the left inset for the fill, and a search for the label's colour. The
 * expected lengths come from panelPlateMetrics, which the first test pins to literal numbers, so
 * the later ones can reuse it. Tests of hovering first show the window with showForPointer, then
 * move the pointer, and only then grab.
 */
#include "app/Design/Widgets/PanelButton.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/DesignTesting.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace panelButtonWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

QColor colour(Rgba c, double opacity = 1.0) { return toQColor(withOpacity(c, opacity)); }

// A pixel of the plate clear of its label and its corners: the middle of
// the left inset.
QPoint fillPoint(const PanelButton& button)
{
    // With an inset of 12 the point lies 6 to the right of the plate's left edge, halfway to where
    // the label begins. The scale is read from the button's own context, so the point stays inside
    // the inset at 1.3 as well.
    const QRectF plate = button.plateRect();
    const double inset = panelPlateMetrics(button.buttonStyle(), DesignContext::scaleFor(&button)).horizontalInset;
    return QPoint(int(plate.left() + inset / 2), int(plate.center().y()));
}

QPoint plateCentre(const PanelButton& button) { return button.plateRect().center().toPoint(); }

// The label's pixels: fully covered ones show the text colour itself.
bool hasTextIn(const QImage& image, QColor text)
{
    // The box is null when no pixel matches. The tolerance of 2 allows for rounding in the blend,
    // while the half-covered edges of the glyphs do not count.
    return !boundingBox(image, [&](QColor c) { return sameColour(c, text, 2); }).isNull();
}

} // namespace

TEST(PanelButtonWidgetTest, LengthsFollowTheInterfaceSize)
{
    // The factor multiplies each length without rounding to whole pixels: a normal 11.5 becomes
    // 14.95 at 1.3, and a small 2.5 becomes 3.25. Rounding inside panelPlateMetrics would fail the
    // last two rows.
    const struct {
        bool small;
        double factor;
        PanelPlateMetrics expected;
    } cases[] = {
        {false, 1.0, {11.5, 12, 6, 7}},
        {true, 1.0, {10, 7, 2.5, 5}},
        {false, 1.3, {14.95, 15.6, 7.8, 9.1}},
        {true, 1.3, {13, 9.1, 3.25, 6.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.small ? "small" : "normal") << " at " << c.factor);
        const PanelPlateMetrics m = panelPlateMetrics({.primary = true, .small = c.small}, c.factor);
        EXPECT_NEAR(m.fontSize, c.expected.fontSize, 1e-9);
        EXPECT_NEAR(m.horizontalInset, c.expected.horizontalInset, 1e-9);
        EXPECT_NEAR(m.verticalInset, c.expected.verticalInset, 1e-9);
        EXPECT_NEAR(m.radius, c.expected.radius, 1e-9);
    }
}

TEST(PanelButtonWidgetTest, ThePlateWrapsTheLabelInItsInsetsWithRoundedCorners)
{
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small ? "small" : "normal");
        const PanelButtonStyle style{.primary = true, .small = small};
        PanelButton button(QStringLiteral("Copy"), style);
        // The scale has to be set before the size hint is read on the next line; otherwise the
        // button would keep the size it has at 1.0.
        DesignContext::attach(&button)->setScale(1.3);
        button.resize(button.sizeHint());
        const QImage image = grab(button);
        saveScreenshot(image, small ? QStringLiteral("panel-button-primary-small-1.3")
                                    : QStringLiteral("panel-button-primary-normal-1.3"));

        const PanelPlateMetrics m = panelPlateMetrics(style, 1.3);
        const QFontMetricsF fonts(Design::font(m.fontSize, QFont::DemiBold));
        const QRectF plate = button.plateRect();
        // The plate keeps fractional lengths: the advance of the text plus one inset on each side.
        // The font is built here from the same metrics, so a label drawn at another size or weight
        // would show as a difference in width.
        EXPECT_NEAR(plate.width(), fonts.horizontalAdvance(QStringLiteral("Copy")) + 2 * m.horizontalInset, 1e-9);
        EXPECT_NEAR(plate.height(), fonts.height() + 2 * m.verticalInset, 1e-9);
        // The widget needs whole pixels, so the hint rounds the plate up: a plate 60.4 wide gives
        // a hint of 61.
        EXPECT_EQ(button.sizeHint(), QSize(int(std::ceil(plate.width())), int(std::ceil(plate.height()))));
        // Centred in 61 pixels, a plate 60.4 wide runs from 0.3 to 60.7. The partly covered pixels
        // at both ends carry ink too, so the ink is compared with the rectangle rounded outwards,
        // 0 to 61.
        EXPECT_EQ(inkBox(image), plate.toAlignedRect());

        // The rounded corners leave the corner pixels clear, and the straight
        // edges between them are filled.
        const QRect box = plate.toAlignedRect();
        for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
        EXPECT_TRUE(showsColour(image.pixelColor(fillPoint(button)), colour(Palette::light().action)));
        EXPECT_TRUE(hasTextIn(image, colour(Palette::light().onAction)));
    }
}

TEST(PanelButtonWidgetTest, ASecondaryPlateIsAFaintAccentThatDeepensUnderThePointer)
{
    PanelButton button(QStringLiteral("Keep both"), {.primary = false, .small = false});
    button.resize(button.sizeHint());
    ASSERT_TRUE(showForPointer(button));
    // The pointer may already be where the window opens, so it is moved off before the resting
    // state is grabbed.
    movePointerAway();
    const Palette& light = Palette::light();

    const QImage rest = grab(button);
    saveScreenshot(rest, QStringLiteral("panel-button-secondary-rest"));
    EXPECT_FALSE(button.isHovering());
    // The fill is the accent at 0.09 at rest and at 0.16 under the pointer. The failure message
    // prints the pixel with its alpha, since the two states differ in nothing else.
    EXPECT_TRUE(showsColour(rest.pixelColor(fillPoint(button)), colour(light.accent, 0.09)))
        << rest.pixelColor(fillPoint(button)).name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(hasTextIn(rest, colour(light.value)));

    movePointer(button, plateCentre(button));
    EXPECT_TRUE(button.isHovering());
    const QImage lit = grab(button);
    saveScreenshot(lit, QStringLiteral("panel-button-secondary-hovered"));
    EXPECT_TRUE(showsColour(lit.pixelColor(fillPoint(button)), colour(light.accent, 0.16)))
        << lit.pixelColor(fillPoint(button)).name(QColor::HexArgb).toStdString();
    // Only the fill reacts to the pointer; the label keeps the colour it had at rest.
    EXPECT_TRUE(hasTextIn(lit, colour(light.value)));
    movePointerAway();
}

TEST(PanelButtonWidgetTest, InADarkWindowItDrawsWithTheDarkPalette)
{
    QWidget window;
    // The dark setting sits on the window and the button gets no context of its own, so it has to
    // find the palette through its parent.
    DesignContext::attach(&window)->setDark(true);
    auto* button = new PanelButton(QStringLiteral("Keep both"), {.primary = false, .small = false}, &window);
    button->resize(button->sizeHint());
    // The button lies at the window's origin and the window has its size, so a point in the
    // button's coordinates is the same pixel in the window's image.
    window.resize(button->size());
    const QImage image = grab(window);
    saveScreenshot(image, QStringLiteral("panel-button-secondary-dark"));
    EXPECT_TRUE(showsColour(image.pixelColor(fillPoint(*button)), colour(Palette::dark().accent, 0.09)));
    // White at 0.92: the fully covered pixels of the label.
    EXPECT_TRUE(hasTextIn(image, colour(Palette::dark().value)));
}

TEST(PanelButtonWidgetTest, APrimaryPlateLightsWhenEnabledAndFadesWhenPressedOrDisabled)
{
    const Palette& light = Palette::light();
    // Being disabled wins over both other states: the fill falls back to the plain action colour,
    // and the opacity is 0.4 whether or not the button is down. The two fades do not multiply,
    // which would give 0.28 for the last row.
    const struct {
        const char* name;
        bool enabled;
        bool pressed;
        Rgba fill;
        double opacity;
    } cases[] = {
        {"hovered", true, false, light.actionHover, 1.0},
        {"hovered-pressed", true, true, light.actionHover, 0.7},
        {"disabled-hovered", false, false, light.action, 0.4},
        {"disabled-hovered-pressed", false, true, light.action, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelButton button(QStringLiteral("Save"), {.primary = true, .small = false});
        button.resize(button.sizeHint());
        button.setEnabled(c.enabled);
        ASSERT_TRUE(showForPointer(button));
        movePointer(button, plateCentre(button));
        // The pointer is tracked over a disabled button too; only the fill
        // ignores it there.
        EXPECT_TRUE(button.isHovering());
        // Sets the pressed look directly, without a mouse press, so it also reaches the disabled
        // button, which would ignore a press.
        button.setDown(c.pressed);
        const QImage image = grab(button);
        saveScreenshot(image, QStringLiteral("panel-button-primary-") + QLatin1String(c.name));
        EXPECT_TRUE(showsColour(image.pixelColor(fillPoint(button)), colour(c.fill, c.opacity)))
            << image.pixelColor(fillPoint(button)).name(QColor::HexArgb).toStdString();
        movePointerAway();
    }
}

TEST(PanelButtonWidgetTest, OnlyThePlateTakesThePointerAndClicks)
{
    // Laid out larger than its plate, the button draws the plate centred and
    // leaves the rest of its rectangle to what is under it.
    QWidget window;
    auto* button = new PanelButton(QStringLiteral("Open"), {.primary = true, .small = false}, &window);
    // 24 extra in each direction leaves 12 free on each side of the centred plate, so the point
    // (3, 3) used below is inside the widget but off the plate.
    button->setGeometry(QRect(QPoint(10, 10), button->sizeHint() + QSize(24, 24)));
    window.resize(button->geometry().bottomRight().x() + 10, button->geometry().bottomRight().y() + 10);
    ASSERT_TRUE(showForPointer(window));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    const QRectF plate = button->plateRect();
    EXPECT_NEAR(plate.center().x(), button->width() / 2.0, 1e-9);
    EXPECT_NEAR(plate.center().y(), button->height() / 2.0, 1e-9);
    saveScreenshot(grab(window), QStringLiteral("panel-button-in-larger-frame"));

    // Positions are in the button's coordinates. The corner case lies inside the plate's rectangle
    // but outside its curve: with a radius of 7, the point one in from both edges is about 8.5
    // from the centre of the arc. A hit test on the rectangle alone would accept it.
    const struct {
        const char* name;
        QPoint position;
        bool onPlate;
    } cases[] = {
        {"beside the plate", QPoint(3, 3), false},
        {"in the rounded-off corner", plate.topLeft().toPoint() + QPoint(1, 1), false},
        {"on the plate", plate.center().toPoint(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        movePointer(*button, c.position);
        EXPECT_EQ(button->isHovering(), c.onPlate);
        // Emptied for each case, so that the count below belongs to this click alone.
        clicked.clear();
        // The click goes to the window handle and not to the button, because a click sent straight
        // to the widget would skip the choice of receiver that is tested here.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->mapTo(&window, c.position));
        EXPECT_EQ(clicked.count(), c.onPlate ? 1 : 0);
    }
    movePointerAway();
    // The last case left the pointer on the plate, so this also checks that leaving the window
    // ends the hover.
    EXPECT_FALSE(button->isHovering());
}

} // namespace panelButtonWidgetTest
