/*
 * Drives HUDTooltip through enter and leave events sent straight to two neighbouring controls,
 * with a manual queue in place of real time. HUDHelp ties each control to the fixture's one
 * tooltip, and the tests move the queue on and then ask whether the tooltip is shown and which
 * control owns it. The first tests cover timing, the next ones the ways a tooltip is cancelled or
 * hidden, and the last ones the panel's place, size and colours. Screen positions are taken from
 * the widgets themselves, since a window may not land exactly where it was put.
 */
#include "app/Design/TooltipFrame.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HUDHelp.h"
#include "app/Design/Widgets/HUDTooltip.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hudTooltipWidgetTest {

using namespace pelk;

namespace {

// Counts the clicks, key presses and scrolls that reach it.
class Recorder : public QWidget {
public:
    using QWidget::QWidget;
    int received = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++received; }
    void keyPressEvent(QKeyEvent*) override { ++received; }
    void wheelEvent(QWheelEvent*) override { ++received; }
};

// A shown window with two controls side by side, both served by the same tooltip. The window owns
// the controls; a test may delete one early, because a deleted child removes itself from its
// parent.
class HUDTooltipWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 120, 400, 200);
        first = new QWidget(window.get());
        first->setGeometry(20, 30, 60, 24);
        second = new QWidget(window.get());
        second->setGeometry(90, 30, 60, 24);
        HUDHelp::attach(first, QStringLiteral("Copy the value"), tooltip);
        HUDHelp::attach(second, QStringLiteral("Open the card"), tooltip);
        window->show();
    }

    // Sent straight to the control, so the result does not depend on where the real pointer is.
    static void enter(QWidget* control)
    {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), control->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(control, &event);
    }
    static void leave(QWidget* control)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(control, &event);
    }
    // The pointer rests on `control` until its tooltip shows.
    void showOn(QWidget* control)
    {
        // The queue moves by the full delay of 0.7, which is enough whether or not the tooltip is
        // warm. A failed ASSERT here ends only this helper, and the calling test runs on.
        enter(control);
        queue.advance(0.7);
        ASSERT_TRUE(tooltip.isShown());
        ASSERT_EQ(tooltip.owner(), control);
    }

    // The order of these members matters. The tooltip is constructed from the queue, so the queue
    // comes first; the window comes after both, so it and its controls are destroyed while the
    // tooltip and the queue still exist.
    test::ManualMainQueue queue;
    HUDTooltip tooltip{queue, HUDTooltip::desktopScreens(), true};
    std::unique_ptr<QWidget> window;
    QWidget* first = nullptr;
    QWidget* second = nullptr;
};

TEST_F(HUDTooltipWidgetTest, ShowsAfterTheDelayAndNotWhenThePointerLeavesFirst)
{
    enter(first);
    // Just short of the 0.7 delay. The long wait after leaving shows that the pending tooltip was
    // dropped and not merely late.
    queue.advance(0.69);
    leave(first);
    queue.advance(5);
    EXPECT_FALSE(tooltip.isShown());
    EXPECT_EQ(tooltip.owner(), nullptr);

    // Nothing was shown, so the next control still waits the full delay.
    enter(second);
    // 0.69 and then 0.01 add up to the delay, which pins the moment of showing from both sides.
    queue.advance(0.69);
    EXPECT_FALSE(tooltip.isShown());
    queue.advance(0.01);
    EXPECT_TRUE(tooltip.isShown());
    EXPECT_EQ(tooltip.owner(), second);
}

TEST_F(HUDTooltipWidgetTest, ANeighbourShowsAtOnceWhileWarm)
{
    showOn(first);
    leave(first);
    EXPECT_FALSE(tooltip.isShown());
    // 0.4 is still within the half second in which a neighbour needs no delay.
    queue.advance(0.4);
    enter(second);
    // Runs what is due without moving the time on, so a tooltip that appears here waited for
    // nothing.
    queue.runUntilIdle();
    EXPECT_TRUE(tooltip.isShown());
    EXPECT_EQ(tooltip.owner(), second);

    // Half a second after the last tooltip hid, the delay is back.
    leave(second);
    queue.advance(0.5);
    enter(first);
    queue.runUntilIdle();
    EXPECT_FALSE(tooltip.isShown());
    queue.advance(0.7);
    EXPECT_TRUE(tooltip.isShown());
}

TEST_F(HUDTooltipWidgetTest, LeavingAControlSparesTheNeighboursTooltip)
{
    showOn(first);
    // The pointer's new control may hear of it before the old one.
    enter(second);
    // This late leave comes from a control that no longer owns the tooltip, so it must not hide or
    // cancel the one meant for second.
    leave(first);
    queue.runUntilIdle();
    EXPECT_TRUE(tooltip.isShown());
    EXPECT_EQ(tooltip.owner(), second);
}

TEST_F(HUDTooltipWidgetTest, EmptyTextOnlyHides)
{
    showOn(first);
    // Empty text hides the tooltip of another control too and puts nothing on the queue, as the
    // count of waiting jobs shows.
    tooltip.schedule(QString(), second);
    EXPECT_FALSE(tooltip.isShown());
    EXPECT_EQ(tooltip.owner(), nullptr);
    EXPECT_EQ(queue.waiting(), 0u);
}

TEST_F(HUDTooltipWidgetTest, HideCancelsAPendingTooltip)
{
    enter(first);
    queue.advance(0.3);
    tooltip.hide();
    queue.advance(5);
    EXPECT_FALSE(tooltip.isShown());

    // As when the HUD finishes closing under a shown one.
    showOn(first);
    tooltip.hide();
    EXPECT_FALSE(tooltip.isShown());
}

TEST_F(HUDTooltipWidgetTest, AControlGoingAwayTakesItsTooltip)
{
    enter(first);
    // Deleted while its tooltip is still pending: when the delay runs out, nothing may show and
    // the tooltip may not hold on to the dead control. The second half does the same to a tooltip
    // already on screen.
    delete first;
    queue.advance(5);
    EXPECT_FALSE(tooltip.isShown());
    EXPECT_EQ(tooltip.owner(), nullptr);

    showOn(second);
    delete second;
    EXPECT_FALSE(tooltip.isShown());
}

TEST_F(HUDTooltipWidgetTest, AControlHiddenOrTakenOutOfItsWindowHidesItsTooltip)
{
    showOn(first);
    first->hide();
    EXPECT_FALSE(tooltip.isShown());

    showOn(second);
    // Without a parent the control no longer belongs to the window, so orphan takes it over and
    // deletes it at the end of the test.
    second->setParent(nullptr);
    std::unique_ptr<QWidget> orphan(second);
    EXPECT_FALSE(tooltip.isShown());
    EXPECT_EQ(tooltip.owner(), nullptr);
}

TEST_F(HUDTooltipWidgetTest, NothingShowsUnderAHiddenWindow)
{
    // This window is never shown, so its control is not on screen either. The tooltip is scheduled
    // directly, and the wait of 1 is longer than the delay.
    QWidget hidden;
    auto* control = new QWidget(&hidden);
    tooltip.schedule(QStringLiteral("Help"), control);
    queue.advance(1);
    EXPECT_FALSE(tooltip.isShown());

    // A window hidden while its tooltip is pending.
    enter(first);
    window->hide();
    queue.advance(1);
    EXPECT_FALSE(tooltip.isShown());
}

TEST_F(HUDTooltipWidgetTest, AnyClickKeyOrScrollHidesItAndStillArrives)
{
    // A child added after its window was shown stays hidden until it is shown itself.
    auto* target = new Recorder(window.get());
    target->setGeometry(200, 100, 50, 50);
    target->show();
    const QPointF at(5, 5);
    const QPointF global = target->mapToGlobal(at);

    // Each case makes its event only when it runs, because the positions are fixed but an event
    // object should be delivered fresh.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QEvent>()> make;
        bool hides;
    };
    auto press = [&](Qt::MouseButton button) {
        // The button is captured by value: the parameter is gone by the time the returned function
        // runs. The positions are locals of the test and outlive the calls, so references to them
        // hold.
        return [&, button] {
            return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
        };
    };
    const Case cases[] = {
        {"left click", press(Qt::LeftButton), true},
        {"right click", press(Qt::RightButton), true},
        {"middle click", press(Qt::MiddleButton), false},
        {"key press",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); },
         true},
        {"scroll",
         [&] {
             // An angle delta of 120 is one notch of an ordinary mouse wheel.
             return std::make_unique<QWheelEvent>(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                                  Qt::NoScrollPhase, false);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hiding and then waiting 1 lets the warm half second pass, so each case starts cold,
        // whatever the case before it left on screen.
        tooltip.hide();
        queue.advance(1);
        showOn(first);
        target->received = 0;
        const std::unique_ptr<QEvent> event = c.make();
        // sendEvent goes through the application's event filters before it reaches the target. The
        // count of exactly 1 shows that hiding the tooltip neither swallowed the event nor
        // delivered it twice.
        QCoreApplication::sendEvent(target, event.get());
        EXPECT_EQ(target->received, 1);
        EXPECT_EQ(tooltip.isShown(), !c.hides);
    }

    // Once hidden, the tooltip no longer watches the application's events.
    tooltip.hide();
    target->received = 0;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QCoreApplication::sendEvent(target, &key);
    EXPECT_EQ(target->received, 1);
}

TEST_F(HUDTooltipWidgetTest, SitsUnderTheControlOnItsScreen)
{
    showOn(first);
    const QWidget& panel = *tooltip.panel();
    const QSizeF fitting = HUDTooltip::fittingSize(QStringLiteral("Copy the value"), QToolTip::font());
    // The expected place comes from the same tooltipFrame function, given the control's rectangle
    // in global coordinates, the text's size and the screen. The fixed gap of 6 is checked
    // separately below, so an error inside that function would not go unseen there.
    const QRectF expected = tooltipFrame(QRectF(first->mapToGlobal(QPointF(0, 0)), QSizeF(first->size())), fitting,
                                         QRectF(first->screen()->geometry()));
    // A widget sits on whole pixels while the computed frame may not, hence the half pixel of
    // tolerance.
    EXPECT_NEAR(panel.x(), expected.x(), 0.5);
    EXPECT_NEAR(panel.y(), expected.y(), 0.5);
    EXPECT_EQ(panel.width(), expected.width());
    EXPECT_EQ(panel.height(), expected.height());
    // 6 below the control.
    EXPECT_EQ(panel.y(), first->mapToGlobal(QPoint(0, 0)).y() + first->height() + 6);

    const auto* label = panel.findChild<QWidget*>();
    ASSERT_NE(label, nullptr);
    // The text is inset by 7 at the left and right and by 4 at the top and bottom, so the panel is
    // 14 wider and 8 higher than its label.
    EXPECT_EQ(label->pos(), QPoint(7, 4));
    EXPECT_EQ(label->width(), panel.width() - 14);
    EXPECT_EQ(label->height(), panel.height() - 8);
    test::saveScreenshot(test::grab(*tooltip.panel()), QStringLiteral("HUDTooltip-light"));
}

TEST_F(HUDTooltipWidgetTest, LongTextWrapsAndGoesAboveAControlAtTheBottom)
{
    // The screen is made to end 60 below the window's top. The control spans 30 to 54 there, which
    // leaves 6 below it: just the gap and no room for a panel, so the tooltip has to go above.
    const QRectF screen(0, 0, 1440, window->mapToGlobal(QPoint(0, 0)).y() + 60);
    // A second tooltip with its own idea of the screen. The controls are attached to the fixture's
    // tooltip, so this one is scheduled by hand.
    HUDTooltip low(
        queue, [&](const QWidget*) { return std::optional<QRectF>(screen); }, false);
    const QString text = QStringLiteral(
        "Copies the card's value to the clipboard and clears it again after the time chosen in the settings, "
        "unless something else was copied since.");
    low.schedule(text, first);
    queue.advance(0.7);
    ASSERT_TRUE(low.isShown());

    const QWidget& panel = *low.panel();
    const QSizeF fitting = HUDTooltip::fittingSize(text, QToolTip::font());
    // Text wraps at a width of 320, and this one needs more than two lines. The panel rounds the
    // text's size up before adding the insets, so that no part of a glyph is cut off.
    EXPECT_LE(fitting.width(), 320);
    EXPECT_GT(fitting.height(), 2 * QFontMetricsF(QToolTip::font()).height());
    EXPECT_EQ(panel.width(), std::ceil(fitting.width()) + 14);
    EXPECT_EQ(panel.height(), std::ceil(fitting.height()) + 8);
    // The panel's bottom edge is 6 above the control's top, the same gap as below a control.
    EXPECT_EQ(panel.y() + panel.height(), first->mapToGlobal(QPoint(0, 0)).y() - 6);
    test::saveScreenshot(test::grab(*low.panel()), QStringLiteral("HUDTooltip-wrapped-opaque"));
}

TEST_F(HUDTooltipWidgetTest, TakesTheSchemeOfTheControlsWindow)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto* context = new DesignContext(window.get());
        context->setDark(dark);
        // The second pass starts with the first pass's tooltip still on screen, in the other
        // scheme; hiding it makes showOn bring it up anew.
        tooltip.hide();
        showOn(first);
        const QImage image = test::grab(*tooltip.panel());
        const TooltipColours colours = TooltipColours::forScheme(dark);
        // x = 3 lies within the left inset of 7, where no text is drawn, and half the height keeps
        // clear of the corners. So this pixel is pure fill.
        EXPECT_TRUE(test::sameColour(image.pixelColor(3, image.height() / 2), toQColor(colours.fill), 2));
        // The text is drawn, in the scheme's text colour over the fill.
        const QRect ink = test::boundingBox(
            image, [&](QColor c) { return !test::sameColour(c, toQColor(colours.fill), 40) && c.alpha() == 255; });
        EXPECT_TRUE(QRect(7, 4, image.width() - 14, image.height() - 8).contains(ink));
        test::saveScreenshot(image,
                             dark ? QStringLiteral("HUDTooltip-dark") : QStringLiteral("HUDTooltip-light-context"));
        // Removed before the next pass, so that the window never carries two contexts at once.
        delete context;
    }
}

} // namespace

} // namespace hudTooltipWidgetTest
