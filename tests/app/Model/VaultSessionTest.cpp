#include "app/Model/GuardedKeyring.h"

#include "core/Database/DatabaseQueue.h"
#include "core/Vault/VaultError.h"

#include "tests/app/Model/VaultSessionFixture.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace pelk::test::vaultSessionTest {
namespace {

using VaultSessionTest = VaultSessionFixture;

TEST_F(VaultSessionTest, UnlockOpensTheDrawerAndLockClosesItInOrder)
{
    EXPECT_FALSE(session->isUnlocked());
    EXPECT_EQ(session->generation(), 0);

    ASSERT_OK(session->unlock(true));
    EXPECT_TRUE(session->isUnlocked());
    EXPECT_EQ(session->generation(), 1);
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(session->drafts().has_value());
    ASSERT_TRUE(store.attachments());
    auto database = store.repository()->queue();
    auto cancellation = session->cancellation();

    // A second unlock changes nothing.
    ASSERT_OK(session->unlock(true));
    EXPECT_EQ(session->generation(), 1);
    EXPECT_EQ(session->cancellation(), cancellation);

    RecordingAlert alert(journal);
    const Uuid alertID = Uuid::random();
    session->addSensitiveAlert(alertID, &alert);
    session->setOnPurge([&] { journal.note("onPurge"); });
    session->setOnClose([&] { journal.note(store.isOpen() ? "onClose(open)" : "onClose(closed)"); });
    session->setOnStash([&] {
        journal.note("stash");
        return Result<std::vector<Bytes>>(std::vector<Bytes>{});
    });

    session->lock(LockReason::appLock);
    EXPECT_FALSE(session->isUnlocked());
    EXPECT_EQ(session->generation(), 2);
    EXPECT_TRUE(cancellation->isCancelled());
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(session->drafts().has_value());
    EXPECT_GE(activities.purges, 1);
    EXPECT_GE(activities.releases, 1); // copies prepared for a drag go at every purge
    EXPECT_GE(thumbnails.log->purges, 1);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"dismissAlert", "stash", "dismissAlert", "onPurge",
                                                         "releaseFile", "purgeText", "onClose(open)"}));

    session->waitUntilReleased();
    EXPECT_TRUE(session->connectionUse()->isClosing());
    EXPECT_FALSE(database->isOpen());

    // A lock of a locked session still dismisses the alerts, and nothing else.
    journal.entries.clear();
    session->lock(LockReason::appLock);
    EXPECT_EQ(session->generation(), 2);
    EXPECT_EQ(journal.entries, std::vector<std::string>{"dismissAlert"});
    session->removeSensitiveAlert(alertID);
}

TEST_F(VaultSessionTest, GenerationsBoundValidityChecks)
{
    ASSERT_OK(session->unlock(true));
    auto before = store.captureSessionValidity();
    EXPECT_TRUE(before());

    session->lock(LockReason::appLock);
    EXPECT_FALSE(before());
    EXPECT_FALSE(store.captureSessionValidity()());

    ASSERT_OK(session->unlock(true));
    EXPECT_EQ(session->generation(), 3);
    EXPECT_FALSE(before()) << "an old check stays false in the next generation";
    auto after = store.captureSessionValidity();
    EXPECT_TRUE(after());
    session->lock(LockReason::termination);
    EXPECT_FALSE(after());
    EXPECT_EQ(session->generation(), 4);
}

TEST_F(VaultSessionTest, OnlyAnAppLockStashes)
{
    const struct {
        LockReason reason;
        bool stashes;
    } cases[] = {{LockReason::appLock, true}, {LockReason::termination, false}, {LockReason::replacement, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        ASSERT_OK(session->unlock(true));
        int stashes = 0;
        bool openWhileStashing = false;
        session->setOnStash([&] {
            ++stashes;
            openWhileStashing = store.isOpen();
            return Result<std::vector<Bytes>>(std::vector<Bytes>{});
        });
        session->lock(c.reason);
        EXPECT_EQ(stashes, c.stashes ? 1 : 0);
        EXPECT_EQ(openWhileStashing, c.stashes);
    }
}

TEST_F(VaultSessionTest, AFailedStashIsRememberedAndTheLockGoesOn)
{
    ASSERT_OK(session->unlock(true));
    session->setOnStash([] { return Result<std::vector<Bytes>>(GenericError("editor gone")); });
    session->lock(LockReason::appLock);
    EXPECT_FALSE(session->isUnlocked());
    EXPECT_TRUE(session->stashFailed());

    // The next unlock reports it once.
    QStringList shown;
    session->setOnStashMessage([&](const QString& text) { shown.push_back(text); });
    ASSERT_OK(session->unlock(true));
    EXPECT_FALSE(session->stashFailed());
    EXPECT_EQ(shown, QStringList{strings.say("draftStashFailed")});
}

TEST_F(VaultSessionTest, AFailedLoadLeavesEverythingLocked)
{
    store.setSeeding(
        [](CardRepository&, AttachmentStore&) -> Result<Store::Seeded> { return GenericError("seeding failed"); });
    auto oldGate = session->connectionUse();
    auto opened = session->unlock(true);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().description(), "seeding failed");
    EXPECT_FALSE(session->isUnlocked());
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(session->generation(), 0);
    EXPECT_FALSE(session->cancellation()->isCancelled());
    EXPECT_NE(session->connectionUse(), oldGate) << "the new gate is in place already";

    // The vault was shut: the drawer opens again in this process.
    store.setSeeding({});
    ASSERT_OK(session->unlock(true));
    EXPECT_EQ(session->generation(), 1);
}

TEST_F(VaultSessionTest, ABorrowerKeepsTheDatabaseOpenUntilItLeaves)
{
    ASSERT_OK(session->unlock(true));
    auto database = store.repository()->queue();
    auto gate = session->connectionUse();
    auto keyring = std::make_shared<GuardedKeyring>(store.repository(), gate);
    auto pass = gate->enter();
    ASSERT_TRUE(pass);

    session->lock(LockReason::appLock); // returns at once
    EXPECT_FALSE(session->isUnlocked());
    // The teardown closes the gate, then waits for the borrower.
    while (!gate->isClosing())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(database->isOpen());
    EXPECT_FALSE(gate->enter()) << "no one else gets in";
    auto refused = keyring->wrappedKey(Uuid::random());
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isCancellation(refused.error()));

    pass->leave();
    pass->leave(); // a pass leaves once
    session->waitUntilReleased();
    EXPECT_EQ(gate->users(), 0);
    EXPECT_FALSE(database->isOpen());

    // The next generation has its own gate.
    ASSERT_OK(session->unlock(true));
    EXPECT_NE(session->connectionUse(), gate);
    EXPECT_TRUE(session->connectionUse()->enter());
}

TEST_F(VaultSessionTest, WalkingAwayPurgesOrTellsTheAppLock)
{
    ASSERT_OK(session->unlock(true));
    events.lockScreen();
    events.screensOff();
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"releaseFile", "purgeText", "releaseFile", "purgeText"}));
    EXPECT_TRUE(session->isUnlocked()) << "a purge leaves the drawer open";

    journal.entries.clear();
    int walkAways = 0;
    session->setOnWalkAway([&] { ++walkAways; });
    (void)events.sleep();
    events.switchOut();
    EXPECT_EQ(walkAways, 2);
    EXPECT_TRUE(journal.entries.empty());

    session->stopWatching();
    events.lockScreen();
    EXPECT_EQ(walkAways, 2);
}

TEST_F(VaultSessionTest, AnOpeningThatFailsTouchesNothing)
{
    keychain.setLocked(true);
    auto opened = session->unlock(true);
    ASSERT_FALSE(opened.ok());
    EXPECT_FALSE(session->isUnlocked());
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(session->generation(), 0);

    keychain.setLocked(false);
    ASSERT_OK(session->unlock(true));
}

} // namespace
} // namespace pelk::test::vaultSessionTest
