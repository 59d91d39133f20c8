/*
 * Checks X11WindowFocus against a live X server, with a second client standing in for both another
 * program and the window manager. Desktop writes the root and window properties through that
 * client, and the tests read them back through X11WindowFocus or watch what its requests do. The
 * properties sit on the shared root window, so what one test leaves there is visible to the next.
 * Without an xcb platform the tests skip before they open a connection.
 */
#include "app/Platform/Linux/X11WindowFocus.h"

#include "tests/doubles/app/XClient.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace pelk::windowFocusX11Test {
namespace {

bool onX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// Another program's two windows, and the root's properties as a window
// manager keeps them; they are taken away again at the end.
struct Desktop {
    Desktop()
    {
        back = client.createWindow(QRect(10, 20, 300, 200));
        front = client.createWindow(QRect(0, 0, 640, 480));
        client.setProperty(back, "_NET_WM_PID", "CARDINAL", {1234});
        client.setProperty(back, "_NET_WM_DESKTOP", "CARDINAL", {1});
        client.setProperty(back, "_NET_WM_WINDOW_TYPE", "ATOM", {client.atom("_NET_WM_WINDOW_TYPE_DIALOG")});
        // No PID and no window type are set on front. The reading test depends on both gaps:
        // windowPid has to give nullopt, and the window has to count as normal.
        client.setProperty(front, "_NET_WM_DESKTOP", "CARDINAL", {WindowFocus::allDesktops});
        client.setProperty(front, "_NET_WM_STATE", "ATOM",
                           {client.atom("_NET_WM_STATE_FULLSCREEN"), client.atom("_NET_WM_STATE_HIDDEN")});
        // Window 0 stands for the root in these calls. The list runs from bottom to top, so {back,
        // front} has to come out of clients() as front, then back.
        client.setProperty(0, "_NET_CLIENT_LIST_STACKING", "WINDOW", {back, front});
        client.setProperty(0, "_NET_ACTIVE_WINDOW", "WINDOW", {front});
        client.setProperty(0, "_NET_CURRENT_DESKTOP", "CARDINAL", {1});
    }
    // Root properties belong to the server and outlive the client that set them. Left in place,
    // they would break the check that a fresh X11WindowFocus sees no active window and no clients.
    ~Desktop()
    {
        client.setProperty(0, "_NET_CLIENT_LIST_STACKING", "WINDOW", {});
        client.setProperty(0, "_NET_ACTIVE_WINDOW", "WINDOW", {0});
        client.setProperty(0, "_NET_CURRENT_DESKTOP", "CARDINAL", {});
    }

    test::XClient client;
    std::uint32_t back = 0;
    std::uint32_t front = 0;
};

TEST(X11WindowFocusTest, ReadsTheWindowManagersRecords)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    // These checks come before Desktop is built, as they need a root without a manager's records.
    // The same object then has to see the new records, so it cannot keep its first answers.
    X11WindowFocus focus;
    ASSERT_TRUE(focus.isAvailable());
    EXPECT_EQ(focus.activeWindow(), std::nullopt) << "no manager, no active window";
    EXPECT_TRUE(focus.clients().empty());

    Desktop desktop;
    ASSERT_NE(desktop.back, 0u);
    EXPECT_EQ(focus.activeWindow(), desktop.front);
    EXPECT_EQ(focus.windowPid(desktop.back), 1234u);
    EXPECT_EQ(focus.windowPid(desktop.front), std::nullopt);
    EXPECT_EQ(focus.currentDesktop(), 1u);

    const std::vector<ClientWindow> clients = focus.clients();
    ASSERT_EQ(clients.size(), 2u);
    const ClientWindow& front = clients[0];
    EXPECT_EQ(front.id, desktop.front) << "front to back";
    EXPECT_EQ(front.frame, QRect(0, 0, 640, 480));
    EXPECT_EQ(front.desktop, WindowFocus::allDesktops);
    EXPECT_TRUE(front.normal) << "no type set";
    EXPECT_TRUE(front.fullScreen);
    EXPECT_TRUE(front.hidden);
    const ClientWindow& back = clients[1];
    EXPECT_EQ(back.id, desktop.back);
    EXPECT_EQ(back.pid, 1234u);
    EXPECT_EQ(back.frame, QRect(10, 20, 300, 200));
    EXPECT_EQ(back.desktop, 1u);
    EXPECT_FALSE(back.normal);
    EXPECT_FALSE(back.fullScreen);
    EXPECT_FALSE(back.hidden);

    const auto stacking = WindowFocus::stackingFrontToBack();
    ASSERT_TRUE(stacking);
    EXPECT_EQ(*stacking, (std::vector<std::uint64_t>{desktop.front, desktop.back}));
}

TEST(X11WindowFocusTest, AsksTheManagerToActivateAsAPager)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    Desktop desktop;
    // The manager's role is taken before activate is called: X delivers a message sent to the root
    // only to clients already listening for it.
    ASSERT_TRUE(desktop.client.actAsWindowManager());
    X11WindowFocus focus;
    focus.activate(desktop.back);
    const auto message = desktop.client.nextRootMessage("_NET_ACTIVE_WINDOW");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->window, desktop.back);
    EXPECT_EQ(message->data[0], 2u) << "source: a pager";
}

TEST(X11WindowFocusTest, SetsAndReadsTheInputFocus)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    Desktop desktop;
    X11WindowFocus focus;
    focus.setInputFocus(desktop.back);
    EXPECT_EQ(desktop.client.focusedWindow(), desktop.back);
    EXPECT_EQ(focus.inputFocus(), desktop.back);
    // The other client moves the focus this time, so inputFocus has to ask the server and not
    // repeat what setInputFocus was last given.
    desktop.client.focus(desktop.front);
    EXPECT_EQ(focus.inputFocus(), desktop.front);
    EXPECT_NE(focus.rootWindow(), 0u);
}

} // namespace
} // namespace pelk::windowFocusX11Test
