// main() of the app tests that need no display: a QCoreApplication, so that
// event loops, timers and D-Bus work, around GoogleTest.
#include "tests/app/support/TestProgramEnd.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // After the drawer's waits off the main thread and thumbnail loads.
    pelk::test::finishTestProgram();
    return failed;
}
