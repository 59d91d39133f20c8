// main() of the app tests that need no display: a QCoreApplication, so that
// event loops, timers and D-Bus work, around GoogleTest.
#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // Work still on the shared pool (the drawer's waits off the main thread,
    // thumbnail loads) finishes while the application stands, never during
    // the exit and its leak check.
    QThreadPool::globalInstance()->waitForDone();
    return failed;
}
