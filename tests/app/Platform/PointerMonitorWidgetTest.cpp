#include "app/Platform/Linux/X11PointerMonitor.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <string>

namespace pelk::pointerMonitorWidgetTest {
namespace {

// Off X, as a native Wayland client is (the offscreen platform stands in),
// the session's line has already said the top edge does not work: the
// monitor adds no line saying it works over pelk's windows.
TEST(PointerMonitorOffXTest, SaysNothingOfTheTopEdgeOffX)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    X11PointerMonitor monitor;
    testing::internal::CaptureStderr();
    const bool global = monitor.start();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(global);
    EXPECT_EQ(log.find("top edge"), std::string::npos) << log;
    monitor.stop();
}

} // namespace
} // namespace pelk::pointerMonitorWidgetTest
