// The settings window placed from the window manager's own answer, on a
// private X server where the test takes the window manager's part: it says
// it sets frame extents and sets them late, as a loaded desktop does.
#include "app/App/SettingsWindow.h"

#include "app/App/WindowPlacement.h"
#include "app/Design/Strings.h"
#include "app/Platform/LoginItem.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryLoginItemService.h"
#include "tests/doubles/app/XClient.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <functional>
#include <thread>

namespace pelk::settingsWindowX11Test {
namespace {

bool onX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// Runs the main queue and Qt's events until `done`, 10 s at most; the main
// queue's clock stands still, so nothing here waits on a delay.
bool runUntil(test::ManualMainQueue& queue, const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        queue.runUntilIdle();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(SettingsWindowX11Test, TheWindowIsFramedAgainWhenTheWindowManagerSaysWhatItDraws)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    test::XClient manager;
    ASSERT_TRUE(manager.connected());
    // Qt reads frame extents only from a window manager that names them.
    manager.setProperty(0, "_NET_SUPPORTED", "ATOM", {manager.atom("_NET_FRAME_EXTENTS")});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    test::ManualMainQueue queue;
    test::MemoryLoginItemService service;
    LoginItem loginItem{service, queue};
    const Strings strings{AppLanguage::english};
    SettingsWindowController controller(queue, strings, 1.0, loginItem, {}, [] { return true; });
    controller.show(std::nullopt);
    QWidget& window = *controller.window();
    ASSERT_TRUE(runUntil(queue, [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    // Sized before its frame is known: as tall as the screen allows
    // without one (660 points do not fit 480).
    const int unframed = screen.height() - 24;
    EXPECT_EQ(window.height(), unframed);

    // The decoration is said long after the window showed: a title bar of
    // 21 and borders of 1.
    const auto id = static_cast<std::uint32_t>(window.windowHandle()->winId());
    const QMargins decoration(1, 21, 1, 1);
    manager.setProperty(id, "_NET_FRAME_EXTENTS", "CARDINAL", {1, 1, 21, 1});
    ASSERT_TRUE(runUntil(queue, [&] { return window.height() == unframed - 22; }))
        << "still " << window.height() << " high";
    EXPECT_EQ(WindowPlacement::frameMargins(window), decoration);
    // The client goes inside the frame's corner by the extents (pelk asks
    // for the client's own place, which a window manager keeps under the
    // static gravity Qt names), not where the title bar belongs: read from
    // the server, not from Qt's idea of the window.
    ASSERT_TRUE(runUntil(queue, [&] { return manager.frame(id).height() == unframed - 22; }));
    const QRect client = manager.frame(id);
    const QRect frame(client.topLeft() - QPoint(decoration.left(), decoration.top()),
                      client.size().grownBy(decoration));
    // (The screen is narrower than the window: its left edge starts it.)
    EXPECT_GE(frame.top(), screen.top()) << "the title bar is above the screen";
    EXPECT_LE(frame.bottom(), screen.bottom())
        << "the frame " << frame.y() << "+" << frame.height() << " reaches past " << screen.height();
    EXPECT_EQ(frame.left(), screen.left());
}

} // namespace
} // namespace pelk::settingsWindowX11Test
