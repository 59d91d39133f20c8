#include "app/HUD/HUDPanel.h"

#include "app/Platform/Linux/X11WindowFocus.h"
#include "app/Platform/Linux/X11WindowShape.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/XClient.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace pelk {
namespace {

bool onX()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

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
    QTest::qWait(50);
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
        f.panel.orderOut();
    }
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

} // namespace
} // namespace pelk
