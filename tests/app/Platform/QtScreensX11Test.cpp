/*
 * Compares what the application reports about screens, pointer and mouse buttons with the state of
 * a real X server. A separate X client moves the pointer and presses the button, so the values
 * have to be right without any window of the application being involved.
 */
#include "app/Platform/Linux/QtScreens.h"

#include "tests/doubles/app/XClient.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace pelk::qtScreensX11Test {
namespace {

bool onX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

TEST(QtScreensTest, ScreensPointerAndButtonsOfTheServer)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    QtScreens screens;
    const std::vector<ScreenInfo> all = screens.screens();
    // Relies on a server with exactly one screen of 640 by 480.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].geometry, QRect(0, 0, 640, 480));
    EXPECT_EQ(all[0].name, QGuiApplication::primaryScreen()->name());
    EXPECT_FALSE(all[0].name.isEmpty());

    test::XClient device;
    device.movePointer(QPoint(123, 45));
    EXPECT_EQ(screens.pointer(), QPoint(123, 45));
    EXPECT_EQ(screens.pressedButtons(), Qt::NoButton);
    // Held over no window of pelk's: only the server knows.
    device.pressButton(1);
    EXPECT_EQ(screens.pressedButtons(), Qt::LeftButton);
    device.releaseButton(1);
    EXPECT_EQ(screens.pressedButtons(), Qt::NoButton);
}

} // namespace
} // namespace pelk::qtScreensX11Test
