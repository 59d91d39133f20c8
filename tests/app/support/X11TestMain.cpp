// main() of the tests that need a real X server: a private Xvfb started
// before the QApplication, which then runs on xcb against it. Without
// Xvfb the application runs offscreen and the tests skip themselves
// (QGuiApplication::platformName() is not "xcb").
#include "tests/app/support/TestProgramEnd.h"
#include "tests/doubles/app/PrivateXServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as the build does to find them) needs no server.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    std::unique_ptr<pelk::test::PrivateXServer> server;
    if (!listing)
        server = std::make_unique<pelk::test::PrivateXServer>();
    if (server && !server->display().isEmpty()) {
        ::setenv("DISPLAY", server->display().constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        // Never the desktop's own display.
        ::unsetenv("DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
        pelk::test::finishTestProgram();
    }
    return result;
}
