/*
 * Checks that a second claim on the same data folder never yields an owner while the first one
 * lives. With a bus the second claim hands over and the first owner gets a signal; without one it
 * is refused. In both cases destroying the owner lets a later claim succeed.
 */
#include "app/App/SingleInstance.h"

#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/PrivateBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

namespace singleInstanceTest {

using namespace pelk;
using namespace pelk::test;
using Outcome = SingleInstance::Outcome;

TEST(SingleInstanceTest, ASecondCopyHandsOverToTheFirstOnTheBus)
{
    PrivateBus bus;
    if (!bus.available())
        GTEST_SKIP() << "no dbus-daemon";
    TempDir data;
    // Each outcome starts as a value the test does not expect, so a claim that left it unset would
    // fail.
    Outcome first = Outcome::refused;
    auto owner = SingleInstance::claim(bus.connect(), data.path(), first);
    ASSERT_EQ(first, Outcome::first);
    ASSERT_NE(owner, nullptr);
    QSignalSpy activated(owner.get(), &SingleInstance::activated);

    Outcome second = Outcome::first;
    EXPECT_EQ(SingleInstance::claim(bus.connect(), data.path(), second), nullptr);
    EXPECT_EQ(second, Outcome::handedOver);
    // The signal may already have come during the claim; waiting first would then wait for another
    // and time out.
    EXPECT_TRUE(activated.count() == 1 || activated.wait(2000));

    // Once the first copy has gone, the name is free again.
    owner.reset();
    Outcome third = Outcome::refused;
    EXPECT_NE(SingleInstance::claim(bus.connect(), data.path(), third), nullptr);
    EXPECT_EQ(third, Outcome::first);
}

TEST(SingleInstanceTest, WithoutABusTheLockFileRefusesASecondCopy)
{
    TempDir data;
    // A connection name that was never opened gives a disconnected QDBusConnection.
    const QDBusConnection none(QStringLiteral("pelk-no-bus"));
    Outcome first = Outcome::refused;
    auto owner = SingleInstance::claim(none, data.path(), first);
    ASSERT_EQ(first, Outcome::first);
    Outcome second = Outcome::first;
    EXPECT_EQ(SingleInstance::claim(none, data.path(), second), nullptr);
    EXPECT_EQ(second, Outcome::refused);
    owner.reset();
    Outcome third = Outcome::refused;
    EXPECT_NE(SingleInstance::claim(none, data.path(), third), nullptr);
    EXPECT_EQ(third, Outcome::first);
}

} // namespace singleInstanceTest
