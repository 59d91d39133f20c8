/*
 * Checks the functions that answer questions about screens and client windows: which screen the
 * pointer is on, how a screen is named and found again, whether a window makes a screen a
 * full-screen space, which window gets the keyboard back, and how high the top bar is. The tests
 * draw on one layout of three screens and build their windows by hand. The longer lists of cases
 * sit in tables, each row with a text that SCOPED_TRACE adds to a failure.
 */
#include "app/Platform/ScreenQueries.h"

#include <gtest/gtest.h>

namespace screenQueriesTest {

using namespace pelk;
using namespace pelk::ScreenQueries;

namespace {

// The primary screen 1920×1080 at the origin with a 28 px bar at its top, a
// taller one to its right, a third above the primary.
const ScreenInfo primary{QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), QRect(0, 28, 1920, 1052)};
// Spans x 1920 to 3199 and y 0 to 1439, so it reaches 360 rows below the primary's last row, 1079.
// Its available area equals its geometry: nothing is reserved on it.
const ScreenInfo right{QStringLiteral("DP-2"), QRect(1920, 0, 1280, 1440), QRect(1920, 0, 1280, 1440)};
const ScreenInfo above{QStringLiteral("DP-3"), QRect(0, -900, 1600, 900), QRect(0, -900, 1600, 900)};

// Sets only the fields the cases vary; the rest keep ClientWindow's defaults, which a test then
// changes one at a time on its own copy.
ClientWindow client(QRect frame, std::optional<std::uint32_t> desktop = 0)
{
    ClientWindow window;
    window.id = 0x400001;
    window.frame = frame;
    window.desktop = desktop;
    return window;
}

} // namespace

TEST(ScreenQueriesTest, ScreenUnderCursorByContainment)
{
    // The primary comes first, and it is the answer when no screen contains the pointer. The
    // nearest screen is not looked for: (4000, 10) lies just beyond the right screen, yet gives
    // the primary.
    const std::vector<ScreenInfo> screens{primary, right, above};
    struct Case {
        const char* what;
        QPoint pointer;
        QString expected;
    };
    // A screen ends one pixel before left + width and top + height: x 1919 is still the primary's
    // and 1920 the right screen's, y -1 is the last row of the screen above, and y 1440 is already
    // below the right screen.
    const Case cases[] = {
        {"inside the primary", QPoint(960, 540), primary.name},
        {"top edge of the primary", QPoint(500, 0), primary.name},
        {"left edge of the right screen", QPoint(1920, 10), right.name},
        {"last column of the primary", QPoint(1919, 10), primary.name},
        {"bottom row of the screen above", QPoint(10, -1), above.name},
        {"gap below the primary beside the taller screen", QPoint(100, 1200), primary.name},
        {"right of every screen", QPoint(4000, 10), primary.name},
        {"bottom edge of the taller screen is outside it", QPoint(2000, 1440), primary.name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto screen = screenUnderCursor(screens, c.pointer);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->name, c.expected);
    }
    EXPECT_FALSE(screenUnderCursor({}, QPoint(0, 0)));
}

TEST(ScreenQueriesTest, DisplayNumberIsTheOutputName)
{
    EXPECT_EQ(displayNumber(right), QStringLiteral("DP-2"));
    const ScreenInfo unnamed{QString(), QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)};
    EXPECT_EQ(displayNumber(unnamed), std::nullopt);

    // The unnamed screen stands in the middle, so a lookup that merely returned the first entry
    // would fail below.
    const std::vector<ScreenInfo> screens{primary, unnamed, right};
    EXPECT_EQ(screenNamed(screens, QStringLiteral("DP-2"))->geometry, right.geometry);
    EXPECT_FALSE(screenNamed(screens, QStringLiteral("HDMI-9")));
    // Two screens without a number count as the same display.
    EXPECT_EQ(screenNamed(screens, std::nullopt)->geometry, unnamed.geometry);
}

TEST(ScreenQueriesTest, FullScreenSpace)
{
    ClientWindow hidden = client(primary.geometry);
    hidden.hidden = true;
    ClientWindow dock = client(primary.geometry);
    dock.normal = false;
    // Far smaller than the screen, so only the state flag can make it count.
    ClientWindow fullScreenState = client(QRect(100, 100, 800, 600));
    fullScreenState.fullScreen = true;
    // x 2000 is past the primary's last column, 1919: the state counts only on the screen the
    // window is on.
    ClientWindow fullScreenElsewhere = client(QRect(2000, 100, 800, 600));
    fullScreenElsewhere.fullScreen = true;

    struct Case {
        const char* what;
        ScreenInfo screen;
        ClientWindow window;
        std::optional<std::uint32_t> currentDesktop;
        bool expected;
    };
    // Each edge may be off by one pixel: QRect(1, 0, 1919, 1081) misses by one at the left and at
    // the bottom and still covers, while QRect(0, 2, 1920, 1078) starts two rows low and does not.
    const Case cases[] = {
        {"covers the screen exactly", primary, client(primary.geometry), 0, true},
        {"off by one pixel", primary, client(QRect(1, 0, 1919, 1081)), 0, true},
        {"off by two pixels", primary, client(QRect(0, 2, 1920, 1078)), 0, false},
        {"maximised below the bar", primary, client(primary.available), 0, false},
        {"in the full-screen state", primary, fullScreenState, 0, true},
        {"in the full-screen state on another screen", primary, fullScreenElsewhere, 0, false},
        {"covers a screen that is not the primary", above, client(above.geometry), 0, true},
        {"covers the screen on another workspace", primary, client(primary.geometry, 1), 0, false},
        {"on every workspace", primary, client(primary.geometry, WindowFocus::allDesktops), 1, true},
        {"no workspaces kept", primary, client(primary.geometry, std::nullopt), std::nullopt, true},
        {"minimised", primary, hidden, 0, false},
        {"not a normal window", primary, dock, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isFullScreenSpace(c.screen, {c.window}, c.currentDesktop), c.expected);
    }
    EXPECT_FALSE(isFullScreenSpace(primary, {}, 0));
}

TEST(ScreenQueriesTest, TheKeyboardGoesBackToTheWindowThatHadItWhateverOfOursIsOpen)
{
    const std::uint32_t ours = 4242;
    // The flags after the id are whether the window is open and whether it takes the keyboard.
    const OwnWindow settings{0x10, true, true};
    const OwnWindow closedKeymap{0x20, false, true};
    const OwnWindow dropStrip{0x30, true, false};
    const std::vector<OwnWindow> own = {settings, closedKeymap, dropStrip};
    struct Case {
        const char* what;
        std::optional<PreviousWindow> previous;
        std::optional<std::uint64_t> expected;
    };
    // A previous window with our PID gets the keyboard only if it is listed, open and takes keys:
    // 0x20 fails on the second, 0x30 on the third, 0x40 is not listed. A window without a PID is
    // treated as another program's.
    const Case cases[] = {
        {"another program's, our settings open", PreviousWindow{0x500, 77}, 0x500},
        {"another program's without a PID", PreviousWindow{0x500, std::nullopt}, 0x500},
        {"our settings window", PreviousWindow{settings.id, ours}, settings.id},
        {"our window, closed meanwhile", PreviousWindow{closedKeymap.id, ours}, std::nullopt},
        {"our window that takes no keyboard", PreviousWindow{dropStrip.id, ours}, std::nullopt},
        {"the panel itself, named active by a desktop that manages it", PreviousWindow{0x40, ours}, std::nullopt},
        {"none active, our settings open", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(windowToFocusAfterDismiss(c.previous, own, ours), c.expected);
    }
}

TEST(ScreenQueriesTest, InsetsAndBarHeight)
{
    EXPECT_EQ(safeAreaTopInset(primary), 0);
    EXPECT_EQ(notchWidth(primary), 0);
    // The available area starts at row 28 and the screen at row 0, which leaves 28 for the bar.
    EXPECT_EQ(topBarHeight(primary), 28);
    EXPECT_EQ(topBarHeight(right), 0);
    // A bar at the bottom reserves nothing at the top.
    EXPECT_EQ(topBarHeight(ScreenInfo{QString(), QRect(0, 0, 800, 600), QRect(0, 0, 800, 560)}), 0);
}

} // namespace screenQueriesTest
