/*
 * Drives a LoginItem against an in-memory service and a main queue that runs only when told to,
 * and checks what the item caches, announces and drops. status() asks the service once and keeps
 * the answer until a switch, forgetStatus() or a recheck replaces it. recheck() reads in the
 * background and posts its answer to the main queue, so the tests hold the read, wait until it has
 * started, act, release it and then run the queue. A change made in between makes the late answer
 * worthless, and it must then be dropped.
 */
#include "app/Platform/LoginItem.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryLoginItemService.h"

#include "core/Platform/Error.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace loginItemTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Lets the held background read answer, and runs what it posts.
void answerHeldRead(MemoryLoginItemService& service, ManualMainQueue& main)
{
    // Releasing the read only lets the other thread go on; its answer is posted some time later.
    // Running the queue at once could find it empty, hence the wait. Call this only with a read
    // under way, as the loop ends only when something is posted.
    service.releaseRead();
    while (main.waiting() == 0)
        std::this_thread::yield();
    main.runUntilIdle();
}

class LoginItemTest : public ::testing::Test {
protected:
    void finishRead() { answerHeldRead(m_service, m_main); }

    // The order matters: the item uses the service and the queue, and the spy watches the item.
    // Destruction runs in reverse, so both are still there while the item's destructor waits for a
    // read.
    MemoryLoginItemService m_service;
    ManualMainQueue m_main;
    LoginItem m_item{m_service, m_main};
    QSignalSpy m_changed{&m_item, &LoginItem::changed};
};

} // namespace

TEST_F(LoginItemTest, TheStatusIsReadOnceUntilForgotten)
{
    m_service.setStatus(LoginItemStatus::enabled);
    EXPECT_EQ(m_item.status(), LoginItemStatus::enabled);
    m_service.setStatus(LoginItemStatus::notRegistered);
    EXPECT_EQ(m_item.status(), LoginItemStatus::enabled) << "kept";
    EXPECT_EQ(m_service.readsStarted(), 1);

    // The generation goes up by one together with the changed signal, even though the new status
    // has not been read yet.
    const auto generation = m_item.generation();
    m_item.forgetStatus();
    EXPECT_EQ(m_changed.count(), 1);
    EXPECT_EQ(m_item.generation(), generation + 1);
    EXPECT_EQ(m_item.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(m_service.readsStarted(), 2);
}

TEST_F(LoginItemTest, SwitchingRegistersOnlyWhatIsNotOnAndAlwaysUnregisters)
{
    struct Case {
        const char* name;
        LoginItemStatus before;
        bool on;
        int registers;
        int unregisters;
        LoginItemStatus after;
    };
    // Awaiting approval counts as already registered, so switching on leaves it alone and the
    // status stays requiresApproval.
    const Case cases[] = {
        {"on from not registered", LoginItemStatus::notRegistered, true, 1, 0, LoginItemStatus::enabled},
        {"on from not found", LoginItemStatus::notFound, true, 1, 0, LoginItemStatus::enabled},
        {"on while on", LoginItemStatus::enabled, true, 0, 0, LoginItemStatus::enabled},
        {"on while awaiting approval", LoginItemStatus::requiresApproval, true, 0, 0,
         LoginItemStatus::requiresApproval},
        {"off from on", LoginItemStatus::enabled, false, 0, 1, LoginItemStatus::notRegistered},
        {"off while off", LoginItemStatus::notRegistered, false, 0, 1, LoginItemStatus::notRegistered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A service and an item of its own let each row count its calls from 0.
        MemoryLoginItemService service;
        service.setStatus(c.before);
        LoginItem item(service, m_main);
        QSignalSpy changed(&item, &LoginItem::changed);
        // Fills the cache, so that the extra read after the switch proves that setEnabled()
        // emptied it.
        EXPECT_EQ(item.status(), c.before);

        item.setEnabled(c.on);
        EXPECT_EQ(service.registers(), c.registers);
        EXPECT_EQ(service.unregisters(), c.unregisters);
        EXPECT_FALSE(item.error().has_value());
        // Announced once even where nothing was registered, as in "on while on".
        EXPECT_EQ(changed.count(), 1);
        const int reads = service.readsStarted();
        EXPECT_EQ(item.status(), c.after);
        EXPECT_EQ(service.readsStarted(), reads + 1) << "the status after a switch is read afresh";
    }
}

TEST_F(LoginItemTest, AFailedSwitchIsKeptAsTheErrorUntilTheNextOne)
{
    m_service.failWith(GenericError("the service said no"));
    m_item.setEnabled(true);
    ASSERT_TRUE(m_item.error().has_value());
    EXPECT_EQ(m_item.error()->description(), "the service said no");
    EXPECT_EQ(m_item.status(), LoginItemStatus::notRegistered);
    // A failed switch is announced like a successful one, which is how listeners learn of the
    // error.
    EXPECT_EQ(m_changed.count(), 1);

    m_service.failWith(std::nullopt);
    m_item.setEnabled(true);
    EXPECT_FALSE(m_item.error().has_value());
    EXPECT_EQ(m_item.status(), LoginItemStatus::enabled);
}

TEST_F(LoginItemTest, TwoQuickRechecksReadOnce)
{
    m_service.setStatus(LoginItemStatus::enabled);
    // Has to come before the first recheck. A read that had already finished would let the second
    // recheck start another one.
    m_service.holdNextRead();
    m_item.recheck();
    m_item.recheck();
    EXPECT_TRUE(m_item.isRechecking());
    m_service.waitForReads(1);
    const auto generation = m_item.generation();
    finishRead();

    EXPECT_EQ(m_service.readsStarted(), 1);
    EXPECT_FALSE(m_item.isRechecking());
    // The status went from unknown to enabled, which counts as a change.
    EXPECT_EQ(m_changed.count(), 1);
    EXPECT_EQ(m_item.generation(), generation + 1);
    EXPECT_EQ(m_item.status(), LoginItemStatus::enabled);
    EXPECT_EQ(m_service.readsStarted(), 1) << "the recheck's answer is the known status";

    // Once it is back, the next recheck reads again; the same answer says
    // nothing.
    m_service.holdNextRead();
    m_item.recheck();
    m_service.waitForReads(2);
    finishRead();
    EXPECT_EQ(m_changed.count(), 1);
}

TEST_F(LoginItemTest, AReadOvertakenByAChangeIsDropped)
{
    struct Case {
        const char* name;
        // Run while the read is held, so that the answer arrives after the change.
        void (*change)(LoginItem&);
    };
    const Case cases[] = {
        {"switched off", [](LoginItem& item) { item.setEnabled(false); }},
        {"switched on", [](LoginItem& item) { item.setEnabled(true); }},
        {"forgotten", [](LoginItem& item) { item.forgetStatus(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLoginItemService service;
        LoginItem item(service, m_main);
        QSignalSpy changed(&item, &LoginItem::changed);
        service.setStatus(LoginItemStatus::requiresApproval);
        service.holdNextRead();
        item.recheck();
        service.waitForReads(1);
        c.change(item);
        ASSERT_EQ(changed.count(), 1);

        answerHeldRead(service, m_main);
        // Dropping the answer still ends the recheck; otherwise the item would go on saying that
        // it is rechecking.
        EXPECT_FALSE(item.isRechecking());
        EXPECT_EQ(changed.count(), 1) << "the late read announced nothing";
        const int reads = service.readsStarted();
        (void)item.status();
        EXPECT_EQ(service.readsStarted(), reads + 1) << "the late read left the status unknown";
    }
}

TEST_F(LoginItemTest, AReadAnsweredAfterTheItemWentDoesNothing)
{
    // On the heap, so that it can go while the service and the queue live on.
    auto item = std::make_unique<LoginItem>(m_service, m_main);
    m_service.holdNextRead();
    item->recheck();
    m_service.waitForReads(1);
    // Must come before the reset: the destructor waits for the read, and a held one would never
    // finish.
    m_service.releaseRead();
    // Going waits for the read, whose answer is then posted to an item that
    // is no more.
    item.reset();
    EXPECT_EQ(m_main.waiting(), 1u);
    // Runs the posted answer, which must notice that its item is gone and leave it untouched.
    m_main.runUntilIdle();
}

TEST_F(LoginItemTest, OpeningTheSettingsAsksTheService)
{
    m_item.openSettings();
    EXPECT_EQ(m_service.settingsOpened(), 1);
    // An item awaiting approval shows as on, in line with setEnabled(true) not registering it
    // again.
    EXPECT_TRUE(LoginItem::showsOn(LoginItemStatus::enabled));
    EXPECT_TRUE(LoginItem::showsOn(LoginItemStatus::requiresApproval));
    EXPECT_FALSE(LoginItem::showsOn(LoginItemStatus::notRegistered));
    EXPECT_FALSE(LoginItem::showsOn(LoginItemStatus::notFound));
}

} // namespace loginItemTest
