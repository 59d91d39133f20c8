/*
 * Checks how long a session event keeps the system waiting: for as long as some copy of its Hold
 * is unreleased. ManualSessionEvents sends the events on demand and returns an object whose
 * released() tells whether the last copy has let go. A copy may be kept by a receiver, moved to
 * another thread or carried by a queued call.
 */
#include "app/Platform/SessionEvents.h"

#include "tests/doubles/app/ManualSessionEvents.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace sessionEventsTest {

using namespace pelk;
using namespace pelk::test;

TEST(SessionEventsHoldTest, TheLastCopyLetsGoOnceWhereverItDrops)
{
    int letGo = 0;
    auto hold = SessionEvents::Hold::make([&letGo] { ++letGo; });
    SessionEvents::Hold copy = hold;
    hold.release();
    EXPECT_FALSE(hold.isHolding());
    EXPECT_TRUE(copy.isHolding());
    EXPECT_EQ(letGo, 0);
    // The callback runs on this thread, and join() orders its increment before the read below. A
    // count of 1 also shows that the moved-from copy holds nothing.
    std::thread([held = std::move(copy)]() mutable { held.release(); }).join();
    EXPECT_EQ(letGo, 1);
    EXPECT_FALSE(SessionEvents::Hold().isHolding());
}

TEST(SessionEventsHoldTest, AReceiverKeepsTheSystemWaitingOnlyWhileItHolds)
{
    ManualSessionEvents events;
    // Declared before the context, so the connection that writes to it is cut before it is
    // destroyed.
    SessionEvents::Hold kept;
    QObject context;
    QObject::connect(&events, &SessionEvents::powerOffAnnounced, &context,
                     [&kept](const SessionEvents::Hold& hold) { kept = hold; });
    // A receiver that takes the event without the hold holds nothing.
    QObject::connect(&events, &SessionEvents::walkAway, &context, [](SessionEvents::WalkAwayCause) {});

    const auto powerOff = events.announcePowerOff();
    EXPECT_FALSE(powerOff.released());
    kept.release();
    EXPECT_TRUE(powerOff.released());
    EXPECT_TRUE(events.sleep().released());
}

TEST(SessionEventsHoldTest, AQueuedEventHoldsUntilItIsDelivered)
{
    ManualSessionEvents events;
    QObject context;
    bool delivered = false;
    QObject::connect(
        &events, &SessionEvents::walkAway, &context,
        [&delivered](SessionEvents::WalkAwayCause cause, const SessionEvents::Hold&) {
            delivered = cause == SessionEvents::WalkAwayCause::sleep;
        },
        Qt::QueuedConnection);
    const auto sleep = events.sleep();
    EXPECT_FALSE(sleep.released()) << "the queued copy holds";
    // Runs the receiver and then destroys the queued call with its copy of the hold.
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(sleep.released());
}

} // namespace sessionEventsTest
