/*
 * Checks the hover plate in two ways: painted straight into an image, and behind a real control
 * while a simulated pointer moves over it. A HoverTracker decides whether the control is hovered,
 * and paintHoverPlate turns that answer, the plate's own settings and a palette into pixels. The
 * rule that runs through the tests is that the plate is larger than the control, yet its extra
 * ring never counts as part of the control for the pointer.
 */
#include "app/Design/Widgets/HoverPlate.h"

#include "app/Design/Palette.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HoverTracker.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/DesignTesting.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace hoverPlateWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// How far the plate reaches beyond the control on each side. The coordinates in the tests below
// are worked out for 4.
constexpr double outset = 4;

// A row that paints the plate of its one control behind it, reaching 4
// beyond the control's 20 by 20, as the panel's band and rows do.
class PlatedRow : public QWidget {
public:
    // The tracker is built on the control, so control has to stay declared before tracker: members
    // are initialised in the order of their declaration.
    explicit PlatedRow(QColor fill = Qt::transparent, bool active = true)
        : control(new QWidget(this)), tracker(new HoverTracker(control)), plate{outset, 5, fill, active}
    {
        control->setGeometry(10, 10, 20, 20);
        resize(40, 40);
        // The plate is painted by the row and not by the control, so a change of hover has to
        // repaint the row.
        connect(tracker, &HoverTracker::hoveringChanged, this, [this] { update(); });
    }

    QWidget* control;
    HoverTracker* tracker;
    HoverPlate plate;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A parent paints before its children, so the plate ends up behind the control. The
        // control is a bare widget that paints nothing, so the plate shows through it.
        paintHoverPlate(painter, QRectF(control->geometry()), plate, tracker->isHovering(),
                        DesignContext::paletteFor(this));
    }
};

// A control that keeps the plate's ring inside its own rectangle as a
// margin and counts only its inner rectangle as the control.
class MarginedControl : public QWidget {
public:
    // The predicate narrows the tracker from the whole widget to the inner rectangle, which is
    // worked out at each call and so follows a resize.
    MarginedControl() : tracker(new HoverTracker(this, [this](QPointF p) { return inner().contains(p); }))
    {
        // 20 for the control and 4 of ring on both sides.
        resize(28, 28);
    }

    QRectF inner() const { return QRectF(rect()).adjusted(outset, outset, -outset, -outset); }

    HoverTracker* tracker;
};

} // namespace

TEST(HoverPlateWidgetTest, ThePlateReachesTheOutsetBeyondTheControlOnEverySide)
{
    const HoverPlate plate{outset, 5, Qt::black, true};
    const QRectF control(10, 10, 20, 20);
    // 10 - 4 = 6 for the corner and 20 + 2 * 4 = 28 for the sides.
    EXPECT_EQ(plate.plateRect(control), QRectF(6, 6, 28, 28));
    EXPECT_EQ(plate.plateRect(control).center(), control.center());

    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Painted without hover, so what shows is the fill alone: a plate with a fill is visible at
    // rest too.
    paintHoverPlate(painter, control, plate, false, Palette::light());
    // The painter has to finish before the image is saved and its pixels are read.
    painter.end();
    saveScreenshot(image, QStringLiteral("hover-plate-outset"));
    EXPECT_EQ(inkBox(image), QRect(6, 6, 28, 28));
    EXPECT_EQ(image.pixelColor(6, 6).alpha(), 0) << "rounded corner";
}

TEST(HoverPlateWidgetTest, OnlyThePointerOnTheControlLightsThePlate)
{
    PlatedRow row;
    ASSERT_TRUE(showForPointer(row));
    const QColor tint = toQColor(Palette::light().controlHover);

    // The control covers pixels 10 to 29 both ways and the plate 6 to 33. So 8 is in the ring, 7,
    // 7 in its corner, and 10, 29 is the control's last pixel at the bottom left.
    const struct {
        const char* name;
        QPoint position;
        bool lit;
    } cases[] = {
        {"in the ring", QPoint(8, 20), false},    {"in the corner of the ring", QPoint(7, 7), false},
        {"on the control", QPoint(20, 20), true}, {"on the edge of the control", QPoint(10, 29), true},
        {"off the plate", QPoint(2, 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        movePointer(row, c.position);
        EXPECT_EQ(row.tracker->isHovering(), c.lit);
        const QImage image = grab(row);
        saveScreenshot(image, QStringLiteral("hover-plate-pointer-")
                                  + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        // The ring itself shows the tint when lit, like the rest of the plate.
        EXPECT_TRUE(showsColour(image.pixelColor(8, 20), c.lit ? tint : QColor(Qt::transparent)));
    }
    movePointerAway();
    EXPECT_FALSE(row.tracker->isHovering());
}

TEST(HoverPlateWidgetTest, AControlThatHoldsItsRingCountsOnlyItsInnerRectangle)
{
    MarginedControl control;
    ASSERT_TRUE(showForPointer(control));
    // The inner rectangle runs from 4 to 24, so x = 2 and x = 25 are in the ring on either side.
    // The last move never leaves the widget, so the tracker has to end the hover on a plain move,
    // without a leave event.
    movePointer(control, QPoint(2, 14));
    EXPECT_FALSE(control.tracker->isHovering()) << "in the ring";
    movePointer(control, QPoint(14, 14));
    EXPECT_TRUE(control.tracker->isHovering());
    movePointer(control, QPoint(25, 14));
    EXPECT_FALSE(control.tracker->isHovering()) << "back in the ring, still inside the widget";
    movePointerAway();
}

TEST(HoverPlateWidgetTest, TheTintIsThePalettesControlHoverOverTheFill)
{
    const Palette& light = Palette::light();
    const Palette& dark = Palette::dark();
    const QColor kbd = toQColor(dark.kbdFill);
    // On a clear fill the tint is seen by itself: black at 0.15 has an alpha of 0.15 * 255 =
    // 38.25, so 38, and the light palette's 18 is about 0.07. Over an opaque fill the result stays
    // opaque, and a channel of 100 becomes 85. At rest or inactive the fill comes through
    // unchanged.
    const struct {
        const char* name;
        const Palette* palette;
        QColor fill;
        bool active;
        bool hovering;
        QColor expected;
    } cases[] = {
        {"light, clear fill", &light, Qt::transparent, true, true, QColor(0, 0, 0, 18)},
        {"dark, clear fill", &dark, Qt::transparent, true, true, QColor(0, 0, 0, 38)},
        // Black at 0.15 over an opaque fill darkens it by 15 percent.
        {"dark over a fill", &dark, kbd, true, true,
         QColor(int(kbd.red() * 0.85 + 0.5), int(kbd.green() * 0.85 + 0.5), int(kbd.blue() * 0.85 + 0.5))},
        {"at rest", &dark, kbd, true, false, kbd},
        {"inactive", &dark, kbd, false, true, kbd},
        {"inactive, clear fill", &light, Qt::transparent, false, true, Qt::transparent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintHoverPlate(painter, QRectF(10, 10, 20, 20), HoverPlate{outset, 5, c.fill, c.active}, c.hovering,
                        *c.palette);
        painter.end();
        const QImage drawn = image.convertToFormat(QImage::Format_ARGB32);
        saveScreenshot(drawn, QStringLiteral("hover-plate-tint-")
                                  + QString::fromLatin1(c.name)
                                        .replace(QLatin1String(", "), QLatin1String("-"))
                                        .replace(QLatin1Char(' '), QLatin1Char('-')));
        // The middle of the control, well away from the plate's antialiased edge.
        EXPECT_TRUE(showsColour(drawn.pixelColor(20, 20), c.expected))
            << drawn.pixelColor(20, 20).name(QColor::HexArgb).toStdString();
    }
}

TEST(HoverPlateWidgetTest, AnInactivePlateNeverLightsWhateverThePointerDoes)
{
    PlatedRow row(toQColor(Palette::light().kbdFill), /*active=*/false);
    ASSERT_TRUE(showForPointer(row));
    movePointer(row, QPoint(20, 20));
    // The tracker still reports the hover on an inactive plate. This makes sure the pointer did
    // arrive, so the unchanged colour below is the plate's doing and not a missed move.
    EXPECT_TRUE(row.tracker->isHovering());
    const QImage image = grab(row);
    saveScreenshot(image, QStringLiteral("hover-plate-inactive-hovered"));
    EXPECT_TRUE(showsColour(image.pixelColor(8, 20), toQColor(Palette::light().kbdFill)));
    movePointerAway();
}

} // namespace hoverPlateWidgetTest
