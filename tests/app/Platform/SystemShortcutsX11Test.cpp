/*
 * Runs a SystemShortcuts on a reader that counts its calls, while a second X client moves the
 * input focus onto a Qt window and off it again. The count has to be 1 after construction, go up
 * by one on each activation and stay put when the application is left. waitForState pumps the
 * event loop between the steps, because Qt learns of the focus change only through an event from
 * the server.
 */
#include "app/Platform/SystemShortcuts.h"

#include "app/Platform/KeyCodes.h"
#include "tests/doubles/app/XClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace pelk::systemShortcutsX11Test {
namespace {

bool waitForState(Qt::ApplicationState state)
{
    const QDeadlineTimer deadline(10000);
    while (QGuiApplication::applicationState() != state && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // One more pass after the state has changed, so that events still pending are handled before
    // the caller looks at the count.
    QCoreApplication::processEvents();
    return QGuiApplication::applicationState() == state;
}

TEST(SystemShortcutsTest, ReadAgainEachTimeTheApplicationBecomesActive)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "no X server";
    int reads = 0;
    SystemShortcuts shortcuts([&] {
        ++reads;
        return std::unordered_set<Shortcut>{{KeyCodes::space, KeyCodes::option}};
    });
    EXPECT_EQ(reads, 1);

    QWindow window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No window manager runs: the other client moves the focus as one would.
    test::XClient other;
    for (int activation = 1; activation <= 2; ++activation) {
        SCOPED_TRACE(activation);
        other.focus(std::uint32_t(window.winId()));
        ASSERT_TRUE(waitForState(Qt::ApplicationActive));
        EXPECT_EQ(reads, 1 + activation);
        other.focus();
        ASSERT_TRUE(waitForState(Qt::ApplicationInactive));
        EXPECT_EQ(reads, 1 + activation) << "read when the application was left";
    }
}

} // namespace
} // namespace pelk::systemShortcutsX11Test
