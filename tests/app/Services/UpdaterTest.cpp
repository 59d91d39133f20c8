/*
 * Calls the updater's session hooks directly, with no controller behind it, and reads after the
 * steps which version is left pending and how often pendingVersionChanged fired.
 */
#include "app/Services/Updater.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace updaterTest {

using namespace pelk;

TEST(UpdaterTest, OnlyAScheduledCheckLeavesAVersionPending)
{
    Updater updater;
    EXPECT_FALSE(updater.hasController());
    EXPECT_FALSE(updater.pendingVersion());
    EXPECT_TRUE(updater.supportsGentleScheduledUpdateReminders());
    QSignalSpy changes(&updater, &Updater::pendingVersionChanged);

    updater.willShowUpdate(QStringLiteral("2.0"), true);
    EXPECT_FALSE(updater.pendingVersion()) << "a check the user started";
    EXPECT_EQ(changes.count(), 0);

    updater.willShowUpdate(QStringLiteral("2.0"), false);
    EXPECT_EQ(updater.pendingVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(changes.count(), 1);
    updater.didGiveUserAttention();
    EXPECT_FALSE(updater.pendingVersion());

    updater.willShowUpdate(QStringLiteral("2.1"), false);
    updater.willFinishUpdateSession();
    EXPECT_FALSE(updater.pendingVersion());

    updater.willShowUpdate(QStringLiteral("2.2"), false);
    updater.willShowUpdate(QStringLiteral("2.2"), true);
    EXPECT_FALSE(updater.pendingVersion());
    // Three versions were set and then cleared, 2.0 by attention, 2.1 by the session's end and 2.2
    // by a check the user started: 3 x 2 = 6. The first call changed nothing and adds none.
    EXPECT_EQ(changes.count(), 6);
}

} // namespace updaterTest
