/*
 * Sets input and bounding shapes through X11WindowShape on a window of another client, then has
 * that client read back what the server holds. Each change is followed by settle, since the two
 * connections have no common order otherwise. The compositor test takes and drops the selection
 * and expects hasCompositor to follow at once.
 */
#include "app/Platform/Linux/X11WindowShape.h"

#include "app/Platform/Linux/XcbProperties.h"

#include "tests/doubles/app/XClient.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pelk::windowShapeX11Test {
namespace {

bool onX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// The shape is sent without waiting: a round trip on the same connection
// has the server take it before another client asks.
void settle()
{
    xcb_connection_t* connection = XcbProperties::qtConnection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

TEST(X11WindowShapeTest, SetsTheInputShapeAndGivesTheWholeWindowBack)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    test::XClient other;
    const std::uint32_t window = other.createWindow(QRect(0, 0, 400, 300));
    X11WindowShape shape;
    // Two blocks that touch at y = 120, one 200 wide and one 160 wide, so a result reduced to the
    // bounding rectangle would not compare equal.
    const QRegion block = QRegion(QRect(100, 0, 200, 120)) + QRegion(QRect(120, 120, 160, 20));
    shape.setInputShape(window, block);
    settle();
    EXPECT_EQ(other.inputShape(window), block);
    shape.setInputShape(window, std::nullopt);
    settle();
    EXPECT_EQ(other.inputShape(window), QRegion(QRect(0, 0, 400, 300)));

    // An empty region and nullopt are opposites here: the first leaves nothing of the window, the
    // second restores its full 400 by 300.
    shape.setBoundingShape(window, QRegion());
    settle();
    EXPECT_TRUE(other.boundingShape(window).isEmpty()) << "drawn nowhere";
    shape.setBoundingShape(window, std::nullopt);
    settle();
    EXPECT_EQ(other.boundingShape(window), QRegion(QRect(0, 0, 400, 300)));
}

TEST(X11WindowShapeTest, ACompositorIsTheOwnerOfItsSelection)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    X11WindowShape shape;
    EXPECT_FALSE(shape.hasCompositor());
    test::XClient compositor;
    compositor.ownSelection("_NET_WM_CM_S0", compositor.createWindow(QRect(0, 0, 1, 1)));
    EXPECT_TRUE(shape.hasCompositor());
    compositor.disownSelection("_NET_WM_CM_S0");
    EXPECT_FALSE(shape.hasCompositor());
}

} // namespace
} // namespace pelk::windowShapeX11Test
