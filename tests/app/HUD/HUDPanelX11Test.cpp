#include "app/HUD/HUDPanel.h"

#include "app/Platform/Linux/X11WindowFocus.h"
#include "app/Platform/Linux/X11WindowShape.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/BlankRootView.h"
#include "tests/doubles/app/XClient.h"
#include "tests/doubles/app/XClients.h"

#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace pelk::hudPanelX11Test {
namespace {

bool onX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

struct PanelOnX {
    PanelOnX() : panel(focus, shape, appearance, queue)
    {
        auto* content = new QWidget;
        field = new QLineEdit(content);
        (new QVBoxLayout(content))->addWidget(field);
        panel.setContent(content);
        panel.setFrame(QRect(0, 0, 640, 300));
    }

    // The id Qt's window has now: it may replace the X window when mapping.
    std::uint32_t window() const { return std::uint32_t(panel.windowHandle()->winId()); }

    test::ManualMainQueue queue;
    test::FixedAppearance appearance;
    X11WindowFocus focus;
    X11WindowShape shape;
    HUDPanel panel;
    QLineEdit* field = nullptr;
    test::XClient other;
};

TEST(HUDPanelX11Test, UnmanagedOnTopAndShownWithoutTakingTheKeyboard)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    PanelOnX f;
    const std::uint32_t previous = f.other.createWindow(QRect(0, 0, 640, 480));
    ASSERT_NE(previous, 0u);
    f.other.focus(previous);

    f.panel.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
    EXPECT_TRUE(f.other.isOverrideRedirect(f.window()));
    EXPECT_EQ(f.other.stackingOrder().back(), f.window()) << "above the other program's window";
    EXPECT_EQ(f.other.frame(f.window()), QRect(0, 0, 640, 300));
    // Whatever the showing asked of the server, it has done.
    ASSERT_TRUE(test::catchUpWithServer());
    EXPECT_EQ(f.other.focusedWindow(), previous) << "shown without taking the keyboard";
    EXPECT_FALSE(f.panel.isKeyWindow());

    f.panel.takeKeyboard();
    EXPECT_EQ(f.other.focusedWindow(), f.window());
    EXPECT_TRUE(QTest::qWaitFor([&f] { return QGuiApplication::focusWindow() == f.panel.windowHandle(); }, 10000));
    EXPECT_TRUE(f.panel.isKeyWindow());
    f.panel.orderOut();
}

TEST(HUDPanelX11Test, OnlyTheDrawnBlockTakesPointerInputEvenAfterRemapping)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    PanelOnX f;
    const QRect block(170, 0, 300, 220);
    f.panel.setDrawnBlock(block);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        f.panel.orderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
        EXPECT_EQ(f.other.inputShape(f.window()), QRegion(block));
        // No compositor here: nothing outside the block is drawn either.
        const QRegion drawn = f.other.boundingShape(f.window());
        EXPECT_FALSE(drawn.isEmpty());
        EXPECT_EQ(drawn & block, drawn);
        f.panel.orderOut();
    }
}

TEST(HUDPanelX11Test, ScreenshotOverAnotherWindow)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    PanelOnX f;
    QWidget below;
    below.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    below.setGeometry(0, 0, 640, 480);
    below.setStyleSheet(QStringLiteral("background: #3a6ea5"));
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));

    test::BlankRootView root(160);
    f.panel.setContent(root.make());
    f.panel.setFrame(QRect(0, 0, 640, 400));
    // The band and body: 520 wide between two 26 px shoulders.
    const QRect block(34, 0, 572, 250);
    f.panel.setDrawnBlock(block);
    f.panel.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
    QTest::qWait(100);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    test::saveScreenshot(screen, QStringLiteral("HUDPanel-x11"));
    // The strip beside and below the block shows the window below.
    const QColor belowColour(0x3a, 0x6e, 0xa5);
    EXPECT_TRUE(test::sameColour(screen.pixelColor(10, 10), belowColour, 2));
    EXPECT_TRUE(test::sameColour(screen.pixelColor(320, 390), belowColour, 2));
    // The band is drawn at the top centre.
    EXPECT_FALSE(test::sameColour(screen.pixelColor(320, 10), belowColour, 2));
    f.panel.orderOut();
}

TEST(HUDPanelX11Test, ClosingGivesTheKeyboardBackToTheManagersActiveWindow)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    PanelOnX f;
    const std::uint32_t previous = f.other.createWindow(QRect(0, 0, 640, 480));
    f.other.focus(previous);
    f.other.setProperty(0, "_NET_ACTIVE_WINDOW", "WINDOW", {previous});

    f.panel.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
    f.panel.takeKeyboard();
    ASSERT_EQ(f.other.focusedWindow(), f.window());
    f.panel.orderOut();
    EXPECT_EQ(f.other.focusedWindow(), previous);

    // Another program that took the keyboard meanwhile keeps it.
    const std::uint32_t another = f.other.createWindow(QRect(10, 10, 50, 50));
    f.panel.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
    f.panel.takeKeyboard();
    f.other.focus(another);
    f.panel.orderOut();
    EXPECT_EQ(f.other.focusedWindow(), another);

    f.other.setProperty(0, "_NET_ACTIVE_WINDOW", "WINDOW", {0});
}

TEST(HUDPanelX11Test, AHiddenPanelNeverHoldsTheKeyboard)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    PanelOnX f;
    const std::uint32_t previous = f.other.createWindow(QRect(0, 0, 640, 480));
    f.other.focus(previous);

    // Asked while hidden: nothing now, and nothing at the next map either
    // (the warm-up's, which shows the panel to nobody).
    f.panel.takeKeyboard();
    EXPECT_FALSE(f.panel.isKeyWindow());
    f.panel.orderFront();
    // Qt acts on the map before the exposure that follows it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
    EXPECT_EQ(f.other.focusedWindow(), previous)
        << "the map took the keyboard asked for while hidden; the panel is " << f.window();
    EXPECT_FALSE(f.panel.isKeyWindow());
    f.panel.orderOut();

    // Shown holding the keyboard, then hidden: no longer key at once, while
    // Qt still names the panel as the window it last activated.
    f.panel.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
    f.panel.takeKeyboard();
    ASSERT_TRUE(QTest::qWaitFor([&f] { return QGuiApplication::focusWindow() == f.panel.windowHandle(); }, 10000));
    f.panel.orderOut();
    EXPECT_FALSE(f.panel.isKeyWindow());
}

} // namespace
} // namespace pelk::hudPanelX11Test
