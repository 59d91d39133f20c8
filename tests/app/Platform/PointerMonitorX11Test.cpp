/*
 * Checks the signals an X11PointerMonitor sends for scrolling, buttons, drags and a new owner of
 * the drag selection, and the arithmetic behind its scroll steps. Input is made outside Qt, by
 * xdotool or by an XClient on a connection of its own, so it reaches the monitor as another
 * program's would. The monitor and its spies must be in place before the input is made, and each
 * test then waits on a spy, since the events come in through the event loop. Where a request on
 * Qt's connection has to take effect before input on another, a round trip to the server comes
 * between them.
 */
#include "app/Platform/Linux/X11PointerMonitor.h"

#include "app/Platform/Linux/X11WindowShape.h"
#include "app/Platform/Linux/XcbProperties.h"

#include "tests/doubles/app/XClient.h"
#include "tests/doubles/app/XClients.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pelk::pointerMonitorX11Test {
namespace {

// Judged by the platform Qt runs on, so an offscreen run skips these tests even where an X server
// could be reached.
bool onX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

bool xdotool(const QStringList& arguments) { return test::runClient(QStringLiteral("xdotool"), arguments).has_value(); }

TEST(X11PointerMonitorTest, ValuatorStepsOfWholeIncrementsAreNotches)
{
    struct Case {
        double increments;
        PointerScroll expected;
    };
    // One increment is worth 10. A whole number of them counts as wheel notches, anything else as
    // precise scrolling: 2 gives 20 and not precise, while 1.5 gives 15 and precise.
    const Case cases[] = {
        {1, {10, false}},   {-1, {-10, false}}, {2, {20, false}},  {0.25, {2.5, true}},
        {-0.5, {-5, true}}, {1.5, {15, true}},  {2.3, {23, true}}, {0.1, {1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.increments);
        const PointerScroll step = X11PointerMonitor::valuatorStep(c.increments);
        EXPECT_DOUBLE_EQ(step.deltaY, c.expected.deltaY);
        EXPECT_EQ(step.precise, c.expected.precise);
    }
}

TEST(X11PointerMonitorTest, AWheelNotchCountsOnceAtOnce)
{
    if (!onX() || !test::haveProgram(QStringLiteral("xdotool")))
        GTEST_SKIP() << "no X server or xdotool";
    X11PointerMonitor monitor;
    ASSERT_TRUE(monitor.start());
    EXPECT_TRUE(monitor.start()) << "a second start changes nothing";
    QSignalSpy scrolls(&monitor, &PointerMonitor::scrolled);
    // X reports the wheel as buttons, 5 for down and 4 for up, so the two clicks are expected as
    // +10 and then -10.
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    // The second click is the barrier: an emulated copy of the first would
    // arrive before it.
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    ASSERT_TRUE(QTest::qWaitFor([&scrolls] { return scrolls.size() >= 2; }, 10000));
    // The wait above ends at the second scroll. This pause gives a surplus copy of that one time
    // to arrive before the exact count.
    QTest::qWait(50);
    ASSERT_EQ(scrolls.size(), 2);
    EXPECT_EQ(scrolls[0][0].value<PointerScroll>(), (PointerScroll{10, false}));
    EXPECT_EQ(scrolls[1][0].value<PointerScroll>(), (PointerScroll{-10, false}));
    monitor.stop();
    EXPECT_FALSE(monitor.isStarted());
}

TEST(X11PointerMonitorTest, ButtonsAndADragAnywhere)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    QWidget own;
    // With no window manager to move it and no frame around it, the window covers exactly 300 to
    // 399 in both directions, which the positions below rely on.
    own.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    own.setGeometry(300, 300, 100, 100);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));

    X11PointerMonitor monitor;
    ASSERT_TRUE(monitor.start());
    QSignalSpy presses(&monitor, &PointerMonitor::buttonPressed);
    QSignalSpy releases(&monitor, &PointerMonitor::buttonReleased);
    QSignalSpy drags(&monitor, &PointerMonitor::draggedWhilePressed);
    test::XClient device;
    // This point lies outside the window, so the press and the drag are seen although pelk's
    // window gets no events for them.
    device.movePointer(QPoint(100, 120));
    device.pressButton(1);
    ASSERT_TRUE(QTest::qWaitFor([&presses] { return presses.size() >= 1; }, 10000));
    // Two moves with the button held must still make a single drag signal. The second also sets
    // the position expected for the release, (160, 170).
    device.movePointer(QPoint(150, 150));
    device.movePointer(QPoint(160, 170));
    ASSERT_TRUE(QTest::qWaitFor([&drags] { return drags.size() >= 1; }, 10000));
    device.releaseButton(1);
    ASSERT_TRUE(QTest::qWaitFor([&releases] { return releases.size() >= 1; }, 10000));
    EXPECT_EQ(presses[0][0].value<PointerPress>(), (PointerPress{PointerButton::left, QPoint(100, 120), false}));
    EXPECT_EQ(releases[0][0].value<PointerPress>(), (PointerPress{PointerButton::left, QPoint(160, 170), false}));
    EXPECT_EQ(drags.size(), 1) << "once per press";

    // Over pelk's own window, and moving with no left button held.
    device.movePointer(QPoint(350, 350));
    device.pressButton(3);
    // Raw events carry no position: it is read when the press is handled.
    ASSERT_TRUE(QTest::qWaitFor([&presses] { return presses.size() >= 2; }, 10000));
    device.movePointer(QPoint(360, 360));
    device.releaseButton(3);
    ASSERT_TRUE(QTest::qWaitFor([&releases] { return releases.size() >= 2; }, 10000));
    EXPECT_EQ(presses[1][0].value<PointerPress>(), (PointerPress{PointerButton::right, QPoint(350, 350), true}));
    EXPECT_EQ(drags.size(), 1) << "moving without the left button is no drag";

    // Outside its input shape the window is not under the pointer: the
    // click goes through to what lies below.
    X11WindowShape shape;
    // The region counts from the window's corner, so on the screen only the rows from 300 to 319
    // still take input. That puts (350, 310) inside it and (350, 350) outside, where the same
    // point counted as over the window before.
    shape.setInputShape(own.windowHandle()->winId(), QRegion(0, 0, 100, 20));
    // The shape goes out on Qt's connection and the clicks on another, and
    // the server need not take them in the order they were sent: a round
    // trip makes sure it has the shape first.
    xcb_connection_t* qt = XcbProperties::qtConnection();
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    device.movePointer(QPoint(350, 310));
    device.pressButton(1);
    ASSERT_TRUE(QTest::qWaitFor([&presses] { return presses.size() >= 3; }, 10000));
    device.movePointer(QPoint(350, 350));
    // Button 1 is still down here: a press of another button is reported while one is held, and a
    // middle click comes out as other.
    device.pressButton(2);
    ASSERT_TRUE(QTest::qWaitFor([&presses] { return presses.size() >= 4; }, 10000));
    device.releaseButton(2);
    device.releaseButton(1);
    EXPECT_TRUE(presses[2][0].value<PointerPress>().overOwnWindow);
    EXPECT_EQ(presses[3][0].value<PointerPress>(), (PointerPress{PointerButton::other, QPoint(350, 350), false}));
}

TEST(X11PointerMonitorTest, PelksWindowDockedInAnotherProgramsIsItsOwn)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    // A tray of the older kind docks the icon's window inside its own.
    test::XClient tray;
    // The strip covers x from 300 to 419 and y from 300 to 339 on the screen, and stands for a
    // window of another program.
    const std::uint32_t strip = tray.createWindow(QRect(300, 300, 120, 40));
    ASSERT_NE(strip, 0u);
    QWidget icon;
    icon.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    icon.setGeometry(0, 0, 24, 24);
    icon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&icon));
    xcb_connection_t* qt = XcbProperties::qtConnection();
    xcb_reparent_window(qt, static_cast<xcb_window_t>(icon.windowHandle()->winId()), strip, 10, 8);
    // The answer to this request shows that the server has handled the reparenting sent before it
    // on the same connection. Without that, the clicks from the other connection could find the
    // icon still outside the strip.
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));

    X11PointerMonitor monitor;
    ASSERT_TRUE(monitor.start());
    QSignalSpy presses(&monitor, &PointerMonitor::buttonPressed);
    test::XClient device;
    // Docked at (10, 8) in the strip, the 24 by 24 icon covers x from 310 to 333 and y from 308 to
    // 331. So (320, 315) is on it, while (400, 330) is on the strip alone.
    const struct {
        QPoint at;
        bool own;
    } cases[] = {{QPoint(320, 315), true}, {QPoint(400, 330), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own ? "on the icon" : "on the tray beside it");
        // The spy keeps the presses of earlier cases, so each case waits for one more than it
        // found and looks at the last.
        const qsizetype before = presses.size();
        device.movePointer(c.at);
        device.pressButton(3);
        device.releaseButton(3);
        ASSERT_TRUE(QTest::qWaitFor([&presses, before] { return presses.size() > before; }, 10000));
        EXPECT_EQ(presses.back()[0].value<PointerPress>(), (PointerPress{PointerButton::right, c.at, c.own}));
    }
}

TEST(X11PointerMonitorTest, ANewDragSelectionOwnerCountsWithItsTypes)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    X11PointerMonitor monitor;
    ASSERT_TRUE(monitor.start());
    QSignalSpy changes(&monitor, &PointerMonitor::dragChanged);
    test::XClient source;
    const std::uint32_t window = source.createWindow(QRect(0, 0, 10, 10));
    // The type list is set before the selection is taken, so that it is there to read as soon as
    // the owner changes. TARGETS is in it to be left out: it names a request for the list of types
    // and not a kind of data, and the types expected below lack it.
    source.setProperty(window, "XdndTypeList", "ATOM",
                       {source.atom("text/uri-list"), source.atom("text/plain;charset=utf-8"), source.atom("TARGETS")});
    const std::uint64_t before = monitor.dragChangeCount();
    source.ownSelection("XdndSelection", window);
    ASSERT_TRUE(QTest::qWaitFor([&changes] { return changes.size() >= 1; }, 10000));
    EXPECT_EQ(monitor.dragChangeCount(), before + 1);
    EXPECT_EQ(monitor.dragTypes(),
              (QStringList{QStringLiteral("text/uri-list"), QStringLiteral("text/plain;charset=utf-8")}));

    // Giving up the selection still sends a signal and empties the types, but the count stays, so
    // the count tells a new drag from one that ended.
    source.disownSelection("XdndSelection");
    ASSERT_TRUE(QTest::qWaitFor([&changes] { return changes.size() >= 2; }, 10000));
    EXPECT_EQ(monitor.dragChangeCount(), before + 1) << "a drag that ends is no new drag";
    EXPECT_TRUE(monitor.dragTypes().isEmpty());
}

TEST(X11PointerMonitorTest, ASourceThatListsNoTypesIsAskedForItsTargets)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    X11PointerMonitor monitor;
    ASSERT_TRUE(monitor.start());
    QSignalSpy changes(&monitor, &PointerMonitor::dragChanged);
    // Qt's drags, for one, list their types only when there are more than three.
    test::XClient source;
    const std::uint32_t window = source.createWindow(QRect(0, 0, 10, 10));
    // No type list is set on this window, so the types can be learned only by asking the owner of
    // the selection.
    source.ownSelection("XdndSelection", window);
    const std::vector<std::uint32_t> targets{source.atom("TARGETS"), source.atom("text/plain"),
                                             source.atom("text/uri-list")};
    // The request reaches the source some time after it takes the selection, so answering is tried
    // again until it succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&source, &targets] { return source.answerTargets(targets); }, 10000));
    // The new owner and its later answer each bring a signal, yet both belong to one drag: the
    // count is 1 after two changes. The types keep the order of the answer, without TARGETS.
    ASSERT_TRUE(QTest::qWaitFor([&changes] { return changes.size() >= 2; }, 10000));
    EXPECT_EQ(monitor.dragTypes(), (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/uri-list")}));
    EXPECT_EQ(monitor.dragChangeCount(), 1u);
    source.disownSelection("XdndSelection");
}

} // namespace
} // namespace pelk::pointerMonitorX11Test
