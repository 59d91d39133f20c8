/*
 * Drives the watch for a system tray with a manual queue and a flag that stands for the tray. The
 * presence reads the flag through one callback and writes its log lines through another, so each
 * test sets the flag, advances the clock and reads what was logged. An empty queue at the end
 * shows that the looking has stopped.
 */
#include "app/App/StatusIconPresence.h"

#include "tests/doubles/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace statusIconPresenceTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The presence comes last because its callbacks use the members above it, which must be built
// before it and outlive it.
struct Desktop {
    ManualMainQueue queue;
    bool tray = false;
    std::vector<std::string> logged;
    StatusIconPresence presence{queue, [this] { return tray; },
                                [this](const std::string& line) { logged.push_back(line); }};
};

} // namespace

TEST(StatusIconPresenceTest, ATrayThatComesWithinTheGraceIsNeverSaidMissing)
{
    // Present at once, or a moment after pelk (as a panel starting with the
    // session): nothing to say.
    for (const double after : {0.0, 0.9, 4.0}) {
        SCOPED_TRACE(after);
        Desktop d;
        // Only the 0.0 case has its tray before the start; the others get it after the advance.
        d.tray = after == 0.0;
        d.presence.start();
        d.queue.advance(after);
        d.tray = true;
        d.queue.advance(60);
        EXPECT_TRUE(d.logged.empty());
        EXPECT_EQ(d.queue.waiting(), 0u) << "it stops looking once a tray is there";
    }
}

TEST(StatusIconPresenceTest, NoTrayIsSaidAfterTheGraceAndALaterTrayToo)
{
    Desktop d;
    d.presence.start();
    // One short look before the grace ends, nothing may be said yet.
    d.queue.advance(StatusIconPresence::grace - StatusIconPresence::soonLook);
    EXPECT_TRUE(d.logged.empty());
    d.queue.advance(StatusIconPresence::soonLook);
    EXPECT_EQ(d.logged, std::vector<std::string>{StatusIconPresence::noneText()});
    EXPECT_TRUE(d.presence.saidNone());
    // Said once, however long it stays so.
    d.queue.advance(600);
    EXPECT_EQ(d.logged.size(), 1u);

    d.tray = true;
    d.queue.advance(StatusIconPresence::laterLook);
    EXPECT_EQ(d.logged, (std::vector<std::string>{StatusIconPresence::noneText(), StatusIconPresence::appearedText()}));
    EXPECT_FALSE(d.presence.saidNone());
    EXPECT_EQ(d.queue.waiting(), 0u);
}

} // namespace statusIconPresenceTest
