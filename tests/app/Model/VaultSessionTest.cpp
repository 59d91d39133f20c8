/*
 * Follows a session through its unlocks and locks and checks what they leave behind. A successful
 * unlock and the lock that ends it each raise the generation by one, while a failed unlock leaves
 * it as it was. The lock returns before the database is closed, so waitUntilReleased comes before
 * a check that connections are gone. An opening can also be begun ahead, by the session or before
 * it exists; the next unlock finishes it, and a lock or the session's end waits for it and closes
 * it. Hooks and doubles share one journal where the order of calls matters.
 */
#include "app/Model/GuardedKeyring.h"

#include "core/Database/DatabaseQueue.h"
#include "core/Vault/VaultError.h"

#include "tests/app/Model/VaultSessionFixture.h"
#include "tests/doubles/HeldKeychain.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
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
    // Both are taken while the drawer is open, to watch after the lock what became of this
    // generation's database and cancellation.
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
    // The order matters: the stash comes before the purge and the close, alerts go both before and
    // after it, and the store is still open when onClose runs.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"dismissAlert", "stash", "dismissAlert", "onPurge",
                                                         "releaseFile", "purgeText", "onClose(open)"}));

    // The database is closed after lock has returned, so the checks below have to wait for that.
    session->waitUntilReleased();
    EXPECT_TRUE(session->connectionUse()->isClosing());
    EXPECT_FALSE(database->isOpen());

    // A lock of a locked session still dismisses the alerts, and nothing else.
    journal.entries.clear();
    session->lock(LockReason::appLock);
    EXPECT_EQ(session->generation(), 2);
    EXPECT_EQ(journal.entries, std::vector<std::string>{"dismissAlert"});
    // The session holds a pointer to the local alert, so it is taken off before the alert goes out
    // of scope.
    session->removeSensitiveAlert(alertID);
}

TEST_F(VaultSessionTest, GenerationsBoundValidityChecks)
{
    ASSERT_OK(session->unlock(true));
    // The check is bound to generation 1; it turns false at the lock and stays so, although the
    // store is open again in generation 3.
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
        // Set anew on each turn, since it writes to that turn's locals.
        session->setOnStash([&] {
            ++stashes;
            openWhileStashing = store.isOpen();
            return Result<std::vector<Bytes>>(std::vector<Bytes>{});
        });
        session->lock(c.reason);
        EXPECT_EQ(stashes, c.stashes ? 1 : 0);
        // Where no stash is due the flag keeps its false; where one is, it proves that the drawer
        // was still open.
        EXPECT_EQ(openWhileStashing, c.stashes);
    }
}

TEST_F(VaultSessionTest, AFailedStashIsRememberedAndTheLockGoesOn)
{
    ASSERT_OK(session->unlock(true));
    // Here the hook itself fails and hands over no items at all; the lock must not hang on that.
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
    // Seeding runs after the vault has been opened, so this fails an unlock halfway and the vault
    // has to be shut again.
    store.setSeeding(
        [](CardRepository&, AttachmentStore&) -> Result<Store::Seeded> { return GenericError("seeding failed"); });
    auto oldGate = session->connectionUse();
    auto opened = session->unlock(true);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().description(), "seeding failed");
    EXPECT_FALSE(session->isUnlocked());
    EXPECT_FALSE(store.isOpen());
    // A load that fails does not count as a generation, so the next good unlock gets number 1.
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
    // Shares the gate with the session, so closing it also turns the keyring away.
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
    // The keyring meets the closing gate and answers with a cancellation, although the database is
    // still open.
    auto refused = keyring->wrappedKey(Uuid::random());
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isCancellation(refused.error()));

    pass->leave();
    pass->leave(); // a pass leaves once
    session->waitUntilReleased();
    // One user came in and the pass left twice; the count still ends at 0.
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
    // With no walk-away hook each of the two events purges by itself, which makes two entries
    // apiece.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"releaseFile", "purgeText", "releaseFile", "purgeText"}));
    EXPECT_TRUE(session->isUnlocked()) << "a purge leaves the drawer open";

    journal.entries.clear();
    int walkAways = 0;
    // Once set, the hook is told in place of the purge, so the journal stays empty while the count
    // goes to 2.
    session->setOnWalkAway([&] { ++walkAways; });
    (void)events.sleep();
    events.switchOut();
    EXPECT_EQ(walkAways, 2);
    EXPECT_TRUE(journal.entries.empty());

    // After this the system events no longer reach the session, so the count stays at 2.
    session->stopWatching();
    events.lockScreen();
    EXPECT_EQ(walkAways, 2);
}

TEST_F(VaultSessionTest, AnOpeningThatFailsTouchesNothing)
{
    // The keyring fails the opening early, before the store is loaded; once it answers, the same
    // session opens.
    keychain.setLocked(true);
    auto opened = session->unlock(true);
    ASSERT_FALSE(opened.ok());
    EXPECT_FALSE(session->isUnlocked());
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(session->generation(), 0);

    keychain.setLocked(false);
    ASSERT_OK(session->unlock(true));
}

TEST_F(VaultSessionTest, AnUnlockBegunAheadOpensWhatAnUnlockOpens)
{
    ASSERT_OK(session->unlock(true));
    std::vector<StashCard> cards;
    // Thirty cards, one of them trashed and one a favourite: 29 live and 1 in the trash are
    // expected after the reopening.
    for (int i = 0; i < 30; ++i)
        cards.push_back(
            StashCard{.id = Uuid::random(), .title = "Card " + std::to_string(i), .createdAt = clock.now()});
    ASSERT_OK(store.repository()->insert(cards, {}));
    ASSERT_OK(store.repository()->setFavorite(true, cards[7].id));
    ASSERT_OK(store.repository()->trash(cards[3].id));
    auto oldGate = session->connectionUse();
    session->lock(LockReason::appLock);
    // Waits until the old connections are gone, so the opening begun next meets a closed drawer.
    session->waitUntilReleased();

    session->beginUnlock();
    session->beginUnlock(); // one opening at a time
    EXPECT_FALSE(session->isUnlocked()) << "locked until the unlock finishes it";
    ASSERT_OK(session->unlock(true));
    EXPECT_TRUE(session->isUnlocked());
    EXPECT_EQ(session->generation(), 3);
    EXPECT_TRUE(session->drafts().has_value());
    ASSERT_TRUE(store.attachments());
    EXPECT_NE(session->connectionUse(), oldGate);
    EXPECT_TRUE(session->connectionUse()->enter());
    EXPECT_EQ(store.liveCards()->size(), 29U);
    ASSERT_EQ(store.trashed()->size(), 1U);
    EXPECT_EQ(store.trashed()->front()->card.id, cards[3].id);
    ASSERT_TRUE(store.card(cards[7].id));
    EXPECT_TRUE(store.card(cards[7].id)->isFavorite);

    // Begun while unlocked, nothing happens.
    session->beginUnlock();
    ASSERT_OK(session->unlock(true));
    EXPECT_EQ(session->generation(), 3);
}

// The launch begins the opening before the session is made: taken up, it
// is the session's begun unlock. One offered while another runs or over an
// open drawer is closed unused.
TEST_F(VaultSessionTest, AnOpeningBegunBeforeItsSessionIsTakenUpAsItsOwn)
{
    const auto folder = dir / "pelk";
    // Counts the folder's connections once the teardown is over. It needs a session, so the check
    // after session.reset() asks the connections directly.
    const auto held = [&] {
        session->waitUntilReleased();
        return connections.forFolder(folder)->count();
    };
    ASSERT_OK(session->unlock(true));
    StashCard card{.id = Uuid::random(), .title = "Kept", .createdAt = clock.now()};
    ASSERT_OK(store.repository()->insert({card}, {}));
    session->lock(LockReason::appLock);
    EXPECT_EQ(held(), 0);

    auto opening = VaultSession::beginOpening(drawerAt(folder, keychain), clock);
    ASSERT_TRUE(opening);
    // From here on the opening counts as begun by the session, and the unlock below finishes it.
    session->takeOpening(opening);
    // The late one opens another drawer: two openings of one folder at once
    // would race for its opening lock, and either could be refused.
    const auto other = dir / "other";
    // The other drawer has its own keychain, so its opening does not disturb the keys of the
    // first.
    MemoryKeychain otherKeys;
    session->takeOpening(VaultSession::beginOpening(drawerAt(other, otherKeys), clock));
    session->waitUntilReleased();
    EXPECT_EQ(connections.forFolder(other)->count(), 0) << "the late opening is closed";
    // Null is ignored: the opening taken up earlier is still there for the unlock.
    session->takeOpening(nullptr);
    EXPECT_FALSE(session->isUnlocked());
    ASSERT_OK(session->unlock(true));
    EXPECT_EQ(session->generation(), 3);
    ASSERT_TRUE(store.card(card.id));
    EXPECT_EQ(store.card(card.id)->title, "Kept");

    session->takeOpening(VaultSession::beginOpening(drawerAt(folder, keychain), clock));
    EXPECT_TRUE(session->isUnlocked());
    EXPECT_EQ(session->generation(), 3);
    session->lock(LockReason::appLock);
    EXPECT_EQ(held(), 0);

    session->takeOpening(VaultSession::beginOpening(drawerAt(folder, keychain), clock));
    // Ending the session waits for the opening and closes it, which is why the count is read
    // without a further wait.
    session.reset();
    EXPECT_EQ(connections.forFolder(folder)->count(), 0);
    session = makeSession();
    ASSERT_OK(session->unlock(true));
    EXPECT_TRUE(store.card(card.id));
}

// Every way an opening fails at launch ends a begun unlock as it ends the
// unlock alone: the same error, the session locked, the store closed, the
// generation unchanged, nothing of the drawer held; the drawer opens once
// the cause is gone.
TEST_F(VaultSessionTest, AnUnlockBegunAheadFailsAsAnUnlockFails)
{
    struct Case {
        const char* name;
        // Breaks the drawer; the returned step mends it again.
        std::function<std::function<void()>(const std::filesystem::path& folder, MemoryKeychain& keys)> breakIt;
    };
    // Makes a complete drawer through a session of its own, then waits until it is closed, so a
    // case can damage the files with nothing open on them.
    const auto makeDrawer = [this](const std::filesystem::path& folder, MemoryKeychain& keys) {
        auto maker = sessionOver(folder, keys);
        ASSERT_OK(maker->unlock(true));
        maker->lock(LockReason::termination);
        maker->waitUntilReleased();
    };
    const Case cases[] = {
        {"the keyring locked",
         [&](const std::filesystem::path& folder, MemoryKeychain& keys) -> std::function<void()> {
             makeDrawer(folder, keys);
             keys.setLocked(true);
             return [&keys] { keys.setLocked(false); };
         }},
        {"the key missing for a drawer there",
         [&](const std::filesystem::path& folder, MemoryKeychain& keys) -> std::function<void()> {
             // The drawer is made with another keychain, so `keys` has no key for it while the
             // drawer exists.
             MemoryKeychain original;
             makeDrawer(folder, original);
             // The item is copied into the step, because `original` ends when this function
             // returns.
             return [&keys, original = original.item(std::string(KeyManager::defaultService),
                                                     std::string(KeyManager::defaultAccount))] {
                 keys.put(std::string(KeyManager::defaultService), std::string(KeyManager::defaultAccount), *original);
             };
         }},
        {"the database damaged",
         [&](const std::filesystem::path& folder, MemoryKeychain& keys) -> std::function<void()> {
             makeDrawer(folder, keys);
             const auto database = folder / Vault::databaseName;
             const auto saved = dir / "saved.sqlite";
             // Saved before the overwrite; the step captures both paths by value, since it runs
             // after this function has returned.
             std::filesystem::copy_file(database, saved, std::filesystem::copy_options::overwrite_existing);
             writeFile(database, std::string(8192, 'x'));
             return [database, saved] {
                 std::filesystem::copy_file(saved, database, std::filesystem::copy_options::overwrite_existing);
             };
         }},
        {"the store's load failing",
         [&](const std::filesystem::path&, MemoryKeychain&) -> std::function<void()> {
             // The fault lies in the store that the sessions share, so the step has to clear it
             // before the drawer can open.
             store.setSeeding([](CardRepository&, AttachmentStore&) -> Result<Store::Seeded> {
                 return GenericError("seeding failed");
             });
             return [this] { store.setSeeding({}); };
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, drawer1 to drawer4, so the damage of one does not reach the
        // next.
        const auto folder = dir / ("drawer" + std::to_string(++n));
        MemoryKeychain keys;
        const auto mend = c.breakIt(folder, keys);
        auto tried = sessionOver(folder, keys);
        const auto oldGate = tried->connectionUse();

        // First the begun unlock fails, then a plain one on the same session; the two descriptions
        // are compared below.
        tried->beginUnlock();
        const Status begun = tried->unlock(true);
        ASSERT_FALSE(begun.ok());
        EXPECT_FALSE(tried->isUnlocked());
        EXPECT_FALSE(store.isOpen());
        EXPECT_EQ(tried->generation(), 0);
        EXPECT_FALSE(tried->cancellation()->isCancelled());
        tried->waitUntilReleased();
        EXPECT_EQ(connections.forFolder(folder)->count(), 0) << "nothing of the drawer is held";

        const Status alone = tried->unlock(true);
        ASSERT_FALSE(alone.ok());
        EXPECT_EQ(begun.error().description(), alone.error().description());
        // True on both sides for the failed load alone; the first three cases fail before it and
        // keep the old gate.
        EXPECT_EQ(tried->connectionUse() != oldGate, begun.error().description() == "seeding failed")
            << "only a failed load puts the new gate in place";

        mend();
        tried->beginUnlock();
        ASSERT_OK(tried->unlock(true));
        // Neither failure counted, so the first success is generation 1.
        EXPECT_EQ(tried->generation(), 1);
        tried->lock(LockReason::termination);
    }
}

// A lock or the session's end while an opening runs waits for it and lets
// go of everything it opened; the drawer opens again afterwards.
TEST_F(VaultSessionTest, ALockTakesABegunOpeningAndClosesIt)
{
    const auto folder = dir / "pelk";
    ASSERT_OK(session->unlock(true));
    session->lock(LockReason::appLock);
    session->waitUntilReleased();

    session->beginUnlock();
    // The drawer was not unlocked again here, so this lock closes the opening and leaves the
    // generation at 2.
    session->lock(LockReason::appLock);
    EXPECT_FALSE(session->isUnlocked());
    EXPECT_EQ(session->generation(), 2);
    EXPECT_FALSE(store.isOpen());
    session->waitUntilReleased();
    EXPECT_EQ(connections.forFolder(folder)->count(), 0);
    ASSERT_OK(session->unlock(true));
    EXPECT_EQ(session->generation(), 3);
    session->lock(LockReason::appLock);

    session->beginUnlock();
    session.reset();
    EXPECT_EQ(connections.forFolder(folder)->count(), 0);
    session = makeSession();
    ASSERT_OK(session->unlock(true));
}

// The launch's unlock waits for its opening through the main queue, never on
// the main thread: with the keyring not answering, the call returns and the
// queue runs on; once the keyring answers, the unlock lands there. A lock
// meanwhile closes the opening and nothing lands; with no opening the
// unlock comes on the next turn.
TEST_F(VaultSessionTest, TheLaunchsUnlockWaitsForTheKeyringOnTheMainQueue)
{
    const auto folder = dir / "pelk";
    ASSERT_OK(session->unlock(true));
    session->lock(LockReason::termination);
    session->waitUntilReleased();
    session.reset();

    HeldKeychain held(keychain);
    auto waiting = sessionOver(folder, held);
    // Waits until the opening has reached the keyring; otherwise "not landed yet" could only mean
    // that it had not got that far.
    const auto waitForTheKeyring = [&held] {
        while (held.waiting() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    held.hold();
    // As the lock screen's unlock and the recovery's retry ask for it: told
    // that an opening began, so the shell watches its keyring.
    int began = 0;
    // Connected before the call, because the signal comes within it: `began` is 1 as soon as it
    // returns.
    QObject::connect(waiting.get(), &VaultSession::openingBegan, [&began] { ++began; });
    std::optional<Status> landed;
    waiting->unlockInBackground(mainQueue, true, [&landed](Status opened) { landed = std::move(opened); });
    EXPECT_EQ(began, 1);
    waitForTheKeyring();
    // Runs the queue dry while the keyring is still held, which shows that the wait blocks neither
    // the queue nor this thread.
    mainQueue.runUntilIdle();
    EXPECT_FALSE(landed);
    EXPECT_TRUE(waiting->isOpening());
    EXPECT_FALSE(waiting->isUnlocked());
    held.release();
    ASSERT_TRUE(drainUntil(mainQueue, [&landed] { return landed.has_value(); }));
    ASSERT_OK(*landed);
    EXPECT_TRUE(waiting->isUnlocked());
    EXPECT_FALSE(waiting->isOpening());
    EXPECT_EQ(waiting->generation(), 1);
    waiting->lock(LockReason::appLock);

    held.hold();
    waiting->beginUnlock();
    std::optional<Status> abandoned;
    waiting->unlockWhenOpened(mainQueue, true, [&abandoned](Status opened) { abandoned = std::move(opened); });
    waitForTheKeyring();
    // The keyring has to be released first: the lock waits for the opening, which cannot end while
    // its keyring call is held.
    held.release();
    waiting->lock(LockReason::appLock);
    mainQueue.runUntilIdle();
    // The continuation is not called at all, not even with a cancellation.
    EXPECT_FALSE(abandoned) << "a lock closed the opening";
    EXPECT_FALSE(waiting->isUnlocked());
    waiting->waitUntilReleased();
    EXPECT_EQ(connections.forFolder(folder)->count(), 0);

    std::optional<Status> alone;
    // With no opening begun, the whole unlock takes place when the queue runs.
    waiting->unlockWhenOpened(mainQueue, true, [&alone](Status opened) { alone = std::move(opened); });
    EXPECT_FALSE(alone) << "never before the call returns";
    mainQueue.runUntilIdle();
    ASSERT_TRUE(alone);
    ASSERT_OK(*alone);
    EXPECT_TRUE(waiting->isUnlocked());
}

} // namespace
} // namespace pelk::test::vaultSessionTest
