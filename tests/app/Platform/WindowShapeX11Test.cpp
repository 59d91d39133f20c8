#include "app/Platform/Linux/X11WindowShape.h"

#include "tests/doubles/app/XClient.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace pelk::windowShapeX11Test {
namespace {

bool onX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

TEST(X11WindowShapeTest, SetsTheInputShapeAndGivesTheWholeWindowBack)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    test::XClient other;
    const std::uint32_t window = other.createWindow(QRect(0, 0, 400, 300));
    X11WindowShape shape;
    const QRegion block = QRegion(QRect(100, 0, 200, 120)) + QRegion(QRect(120, 120, 160, 20));
    shape.setInputShape(window, block);
    EXPECT_EQ(other.inputShape(window), block);
    shape.setInputShape(window, std::nullopt);
    EXPECT_EQ(other.inputShape(window), QRegion(QRect(0, 0, 400, 300)));

    shape.setBoundingShape(window, QRegion());
    EXPECT_TRUE(other.boundingShape(window).isEmpty()) << "drawn nowhere";
    shape.setBoundingShape(window, std::nullopt);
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
