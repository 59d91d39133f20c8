/*
 * Checks what the store holds, writes and announces as it is loaded, reloaded after a sync and
 * closed. Tests that need rows in place before the first load call unlock() and then store.load()
 * themselves. The others call open() and change the repository directly, as another device's sync
 * would, so the store learns of the change only at reloadAfterSync(). A StoreEvents object records
 * signals from the moment it is built, so it is created after the setup whose signals should not
 * count. Results are compared with the repository, the blob files on disk and the fixture's
 * activity and thumbnail logs.
 */
#include "tests/app/Model/StoreFixture.h"

#include "core/Attachments/AttachmentStore.h"

#include <algorithm>

namespace storeLifecycleTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class StoreLifecycleTest : public StoreFixture {
protected:
    // A seeding step that stores one sample card and counts its calls.
    void installSeeding()
    {
        // The step must be in place before load(), which runs it on a new drawer. The ids it
        // returns are the ones that seededCardIDs() gives afterwards.
        store.setSeeding([this](CardRepository& repo, AttachmentStore&) -> Result<Store::Seeded> {
            ++seedings;
            StashCard sample = card("Sample");
            PELK_TRY(repo.insert(sample));
            return Store::Seeded{.cardIDs = {sample.id}, .fileIDs = {}};
        });
    }

    // Counts runs of the step, so a drawer that is already marked leaves it unchanged.
    int seedings = 0;
};

} // namespace

TEST_F(StoreLifecycleTest, NewDrawerIsSeededOnceAndWritesNoAttachmentLine)
{
    installSeeding();
    ASSERT_NO_FATAL_FAILURE(unlock());
    // Capturing starts right before the load, so the empty string means that this load printed
    // nothing at all, not even a line with zero counts.
    testing::internal::CaptureStderr();
    ASSERT_OK(store.load(repository, attachments));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(seedings, 1);
    ASSERT_EQ(store.seededCardIDs().size(), 1U);
    // The sample is in the live list after the same load that seeded it; no second load is needed.
    EXPECT_EQ(liveIDs(), store.seededCardIDs());
    auto seeded = repository->hasBeenSeeded();
    ASSERT_OK(seeded);
    EXPECT_TRUE(*seeded);

    // Emptied, the drawer still carries its mark: nothing is seeded again.
    ASSERT_TRUE(store.deleteCard(store.seededCardIDs().front()));
    // deleteCard() only moves the card to the trash. Without this step the drawer would still hold
    // a trashed card, and the reopen would not show that the mark alone prevents seeding.
    ASSERT_TRUE(store.emptyTrash());
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(seedings, 1);
    EXPECT_TRUE(store.seededCardIDs().empty());
    EXPECT_TRUE(store.holdsNothing());
}

TEST_F(StoreLifecycleTest, DrawerHoldingOnlyATrashIsMarkedWithoutSeeding)
{
    installSeeding();
    ASSERT_NO_FATAL_FAILURE(unlock());
    StashCard old = card("Old");
    ASSERT_NO_FATAL_FAILURE(insert(old));
    // From here the drawer has no live card, so a load that looked at live cards alone would take
    // it for a new one and seed it.
    ASSERT_OK(repository->trash(old.id));

    ASSERT_OK(store.load(repository, attachments));
    EXPECT_EQ(seedings, 0);
    EXPECT_TRUE(store.seededCardIDs().empty());
    EXPECT_EQ(trashedIDs(), std::vector<Uuid>{old.id});
    auto seeded = repository->hasBeenSeeded();
    ASSERT_OK(seeded);
    EXPECT_TRUE(*seeded);
}

TEST_F(StoreLifecycleTest, StrayBlobAndMissingFileAreReportedInOneLine)
{
    ASSERT_NO_FATAL_FAILURE(unlock());
    const KeptAttachment whole = keep("kept whole");
    const KeptAttachment lost = keep("its file goes");
    ASSERT_NO_FATAL_FAILURE(insert(card("Files"), {whole, lost}));
    // A blob lies directly under the root, named by the upper-case form of its attachment id.
    // Removing it here leaves the row in place, while the stray file below is the opposite case, a
    // file without a row.
    std::filesystem::remove(attachments->root() / lost.attachment.id.upper());
    const Uuid stray = Uuid::random();
    writeFile(attachments->root() / stray.upper(), "a blob no row names");

    testing::internal::CaptureStderr();
    ASSERT_OK(store.load(repository, attachments));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pelk: attachments — 1 orphaned blob(s) removed, 1 attachment(s) with no file\n");
    // The two findings are treated differently: an orphaned blob is deleted, while a missing one
    // is only reported, and its card stays in the live list.
    EXPECT_EQ(store.reconciliation().orphanedBlobs, std::vector<Uuid>{stray});
    EXPECT_EQ(store.reconciliation().missingBlobs, std::vector<Uuid>{lost.attachment.id});
    EXPECT_FALSE(std::filesystem::exists(attachments->root() / stray.upper()));
    EXPECT_TRUE(hasBlob(whole.attachment.id));
    EXPECT_EQ(store.liveCards()->size(), 1U);
}

TEST_F(StoreLifecycleTest, LoadPublishesTheDrawerInOrderWithItsAttachmentTotal)
{
    ASSERT_NO_FATAL_FAILURE(unlock());
    StashCard a = card("A"), b = card("B"), gone = card("Gone");
    // The sizes give the total checked below: 5 bytes on a live card and 10 on a trashed one make
    // 15.
    const KeptAttachment small = keep("12345"), big = keep("1234567890");
    ASSERT_NO_FATAL_FAILURE(insert(a, {small}));
    ASSERT_NO_FATAL_FAILURE(insert(gone, {big}));
    ASSERT_NO_FATAL_FAILURE(insert(b));
    ASSERT_OK(repository->trash(gone.id));
    StashCard scratch = card("Scratchpad");
    // The fixed id is what makes this the scratch card; the title plays no part in the checks.
    scratch.id = StashCard::scratchID();
    ASSERT_NO_FATAL_FAILURE(insert(scratch));
    // Only B and A are named, in the reverse of their insertion order, so a load that ignored
    // positions would give A first. The scratch card is not named and still comes last.
    ASSERT_OK(repository->setPositions({b.id, a.id}));

    // Connected before the load, so the counts below show that each list is announced once, not
    // once per card.
    StoreEvents events(store);
    ASSERT_OK(store.load(repository, attachments));
    EXPECT_EQ(liveIDs(), (std::vector<Uuid>{b.id, a.id, StashCard::scratchID()}));
    EXPECT_EQ(trashedIDs(), std::vector<Uuid>{gone.id});
    EXPECT_EQ(events.liveChanges, 1);
    EXPECT_EQ(events.trashChanges, 1);
    // Trashed attachments count against the drawer's limit as well.
    EXPECT_EQ(store.attachmentBytes(), 15);
    EXPECT_EQ(thumbnails.log->made, 1);

    // Lookups: the scratch card is found by id, but is not among the cards.
    ASSERT_TRUE(store.card(StashCard::scratchID()));
    EXPECT_EQ(store.cards()->size(), 2U);
    // Lookup by id covers live cards only; a trashed card gives null although the store holds it
    // in its trash list.
    EXPECT_EQ(store.card(gone.id), nullptr);
    EXPECT_FALSE(store.holdsNothing());
}

TEST_F(StoreLifecycleTest, LoadHoldsWhatTheRepositoryReadsApart)
{
    // Favourite cards and fields, live and trashed, every field type: the
    // store's one read gives the lists and the favourite order that the
    // repository's separate loads give.
    ASSERT_NO_FATAL_FAILURE(unlock());
    std::vector<StashCard> cards;
    for (int i = 0; i < 12; ++i) {
        StashCard c = card("Card " + std::to_string(i));
        // Every card gets one field of each type, so a type that the store's read handled
        // differently would show up in the comparison.
        for (std::size_t f = 0; f < allFieldTypes.size(); ++f) {
            c.fields.push_back(StashField{.id = Uuid::random(),
                                          .name = "f" + std::to_string(f),
                                          .value = "value " + std::to_string(i * 10 + static_cast<int>(f)),
                                          .type = allFieldTypes[f],
                                          .isSensitive = f % 3 == 0,
                                          .isFavorite = false,
                                          .sourceAttachmentID = std::nullopt});
        }
        // Cards 1, 5 and 9 get an attachment. Card 5 is trashed later and card 9 becomes a
        // favourite, so attachments are compared in both lists.
        if (i % 4 == 1)
            ASSERT_NO_FATAL_FAILURE(insert(c, {keep("attached " + std::to_string(i))}));
        else
            ASSERT_NO_FATAL_FAILURE(insert(c));
        cards.push_back(c);
    }
    // Card 5 is in both favourite loops and is then trashed. The expected 6 is three cards plus
    // three fields, so a trashed card's favourites keep their places in the order.
    for (int i : {2, 5, 9})
        ASSERT_OK(repository->setFavorite(true, cards[static_cast<std::size_t>(i)].id));
    for (int i : {3, 5, 10})
        ASSERT_OK(repository->setFieldFavorite(true, cards[static_cast<std::size_t>(i)].fields[1].id));
    ASSERT_OK(repository->trash(cards[5].id));
    ASSERT_OK(repository->trash(cards[7].id));

    ASSERT_OK(store.load(repository, attachments));
    auto live = repository->loadCards();
    auto trashed = repository->loadTrashed();
    auto favorites = repository->loadFavoriteOrder();
    ASSERT_OK(live);
    ASSERT_OK(trashed);
    ASSERT_OK(favorites);
    // The store's lists hold pointers to cards. Copying the cards out makes the comparison one of
    // contents; comparing pointers would test identity instead.
    std::vector<StashCard> storeLive;
    for (const auto& c : *store.liveCards())
        storeLive.push_back(*c);
    std::vector<TrashedCard> storeTrashed;
    for (const auto& t : *store.trashed())
        storeTrashed.push_back(*t);
    EXPECT_EQ(storeLive, *live);
    EXPECT_EQ(storeTrashed, *trashed);
    EXPECT_EQ(store.favoriteOrder(), *favorites);
    EXPECT_EQ(store.favoriteOrder().size(), 6U);
}

TEST_F(StoreLifecycleTest, CloseEmptiesTheStoreAndClosesTheAttachmentStore)
{
    ASSERT_NO_FATAL_FAILURE(unlock());
    StashCard a = card("A", {field("user", "me")});
    ASSERT_NO_FATAL_FAILURE(insert(a, {keep("bytes")}));
    ASSERT_OK(store.load(repository, attachments));
    // Puts an entry into the usage map, so that finding it empty after the close means something.
    store.recordUse(a.fields[0].id);
    ASSERT_GT(store.attachmentBytes(), 0);

    store.close();
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.attachmentBytes(), 0);
    EXPECT_TRUE(store.holdsNothing());
    EXPECT_EQ(store.card(a.id), nullptr);
    EXPECT_TRUE(store.usage().empty());
    EXPECT_EQ(activities.purges, 1);
    EXPECT_EQ(thumbnails.log->purges, 1);
    // The test still holds the attachment store after the close and can call it. The error code
    // shows that the call was refused because the store is closed, not for some fault in the
    // arguments.
    auto refused = attachments->keep(asBytes(std::string("late")), "late.txt", ContentType::pdf(), "Late");
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is<AttachmentStoreError>(AttachmentStoreError::Code::closed));
    EXPECT_FALSE(store.deleteCard(a.id));
}

TEST_F(StoreLifecycleTest, ReloadOfAClosedStoreDoesNothing)
{
    // load() has not run here, so the store has no drawer to read. The reload must return without
    // sending even reloadedAfterSync.
    StoreEvents events(store);
    store.reloadAfterSync();
    EXPECT_TRUE(events.names.empty());
    EXPECT_EQ(events.liveChanges, 0);
}

TEST_F(StoreLifecycleTest, SyncPurgeReloadsThenForgetsExactlyThatCardsAttachments)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const KeptAttachment first = keep("first"), second = keep("second"), other = keep("other");
    StashCard doomed = card("Doomed"), kept = card("Kept");
    ASSERT_NO_FATAL_FAILURE(insert(doomed, {first, second}));
    ASSERT_NO_FATAL_FAILURE(insert(kept, {other}));
    store.reloadAfterSync(); // the store learns of both cards
    // Built after the first reload, so only the signals of the second one are recorded.
    StoreEvents events(store);

    ASSERT_OK(repository->purge(doomed.id)); // another device purged it
    store.reloadAfterSync();

    // The reload is announced before the removals, and both attachments of the purged card go into
    // a single attachmentsRemoved, in the order they had on the card.
    EXPECT_EQ(events.names, (std::vector<std::string>{"reloadedAfterSync", "attachmentsRemoved"}));
    ASSERT_EQ(events.removed.size(), 1U);
    EXPECT_EQ(events.removed[0], (std::vector<Uuid>{first.attachment.id, second.attachment.id}));
    EXPECT_FALSE(hasBlob(first.attachment.id));
    EXPECT_FALSE(hasBlob(second.attachment.id));
    EXPECT_TRUE(hasBlob(other.attachment.id));
    EXPECT_EQ(activities.cancelled, (std::vector<Uuid>{first.attachment.id, second.attachment.id}));
    // One call with both ids, hence the nested list; two calls with one id each would not match.
    EXPECT_EQ(thumbnails.log->forgotten, (std::vector<std::vector<Uuid>>{{first.attachment.id, second.attachment.id}}));
    EXPECT_EQ(liveIDs(), std::vector<Uuid>{kept.id});
}

TEST_F(StoreLifecycleTest, AttachmentOfACardSyncMovedToTheTrashIsKept)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const KeptAttachment file = keep("still wanted");
    StashCard moved = card("Moved");
    ASSERT_NO_FATAL_FAILURE(insert(moved, {file}));
    store.reloadAfterSync();
    StoreEvents events(store);

    ASSERT_OK(repository->trash(moved.id));
    // Whoever watches the live cards finds the card in the trash already.
    std::vector<Uuid> trashSeen;
    // The slot reads the trash while liveCardsChanged is being sent. If the store announced the
    // live list before replacing the trash list, the card would be in neither at that moment and
    // trashSeen would be empty.
    QObject::connect(&store, &Store::liveCardsChanged, &events.receiver, [&] { trashSeen = trashedIDs(); });
    store.reloadAfterSync();

    EXPECT_EQ(trashSeen, std::vector<Uuid>{moved.id});
    EXPECT_EQ(events.names, std::vector<std::string>{"reloadedAfterSync"});
    EXPECT_TRUE(hasBlob(file.attachment.id));
    EXPECT_TRUE(store.liveCards()->empty());
    EXPECT_EQ(trashedIDs(), std::vector<Uuid>{moved.id});
    // The total covers the trash too, so moving the card leaves it unchanged.
    EXPECT_EQ(store.attachmentBytes(), file.attachment.byteSize);
}

// A reload that fails must not delete the blob of an attachment whose row
// still exists, whichever step fails: the lists it did replace and the ones
// it did not are never read as "the row is gone".
struct FailingReload {
    // Becomes the suffix of the test's name, so it must be unique among the cases and hold only
    // ASCII letters, digits and underscores.
    const char* name;
    const char* breakage; // SQL that makes a step of the reload fail
    bool listsReplaced;   // whether the card lists were read before that step
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it, a failure would print the struct's raw bytes.
void PrintTo(const FailingReload& step, std::ostream* out) { *out << step.name; }

class StoreFailingReloadTest : public StoreFixture, public testing::WithParamInterface<FailingReload> { };

TEST_P(StoreFailingReloadTest, DeletesNoBlobWhoseRowExists)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const KeptAttachment movedFile = keep("moved"), purgedFile = keep("purged");
    // `moved` needs a field because the CardLists case changes the type of stored fields. With no
    // field row, its UPDATE would touch nothing and the reload would succeed.
    StashCard moved = card("Moved", {field("f", "v")}), purged = card("Purged");
    ASSERT_NO_FATAL_FAILURE(insert(moved, {movedFile}));
    ASSERT_NO_FATAL_FAILURE(insert(purged, {purgedFile}));
    store.reloadAfterSync();
    ASSERT_EQ(store.liveCards()->size(), 2U);
    StoreEvents events(store);

    // Another device moved one card to the trash and purged the other; then
    // a step of the reload fails.
    ASSERT_OK(repository->trash(moved.id));
    ASSERT_OK(repository->purge(purged.id));
    // The breakage comes last, so that the trash and the purge above still succeed and only the
    // reload fails.
    ASSERT_NO_FATAL_FAILURE(exec(GetParam().breakage));
    testing::internal::CaptureStderr();
    store.reloadAfterSync();
    const std::string logged = testing::internal::GetCapturedStderr();

    // rfind with position 0 matches only at the start of the text, so this is a prefix check. The
    // error text after the dash is left open, and the newline count below holds the message to one
    // line.
    EXPECT_EQ(logged.rfind("pelk: reload after sync failed — ", 0), 0U) << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1);
    // Watchers hear of the reload even though it failed, but no attachmentsRemoved follows,
    // although one card really was purged.
    EXPECT_EQ(events.names, std::vector<std::string>{"reloadedAfterSync"});
    EXPECT_TRUE(hasBlob(movedFile.attachment.id));
    // Not forgotten now; the next load's check removes it.
    EXPECT_TRUE(hasBlob(purgedFile.attachment.id));
    EXPECT_TRUE(activities.cancelled.empty());
    if (GetParam().listsReplaced) {
        // Read in one access, the moved card is in exactly one list.
        EXPECT_EQ(liveIDs(), std::vector<Uuid>{});
        EXPECT_EQ(trashedIDs(), std::vector<Uuid>{moved.id});
    } else {
        // The failure came before the lists were replaced, so the store still shows the state of
        // the last good reload, including the purged card that no longer has a row.
        EXPECT_EQ(liveIDs(), (std::vector<Uuid>{moved.id, purged.id}));
        EXPECT_TRUE(store.trashed()->empty());
    }
}

// The first case drops a table that is read after the card lists, so the lists are already new
// when the reload fails. The second stores a field type that cannot be read, so reading the lists
// themselves fails.
INSTANTIATE_TEST_SUITE_P(Steps, StoreFailingReloadTest,
                         testing::Values(FailingReload{"UsageAfterTheCardLists", "DROP TABLE fieldUsage", true},
                                         FailingReload{"CardLists", "UPDATE field SET type = 'hologram'", false}),
                         [](const testing::TestParamInfo<FailingReload>& step) {
                             return std::string(step.param.name);
                         });

TEST_F(StoreLifecycleTest, SessionValidityHoldsUntilTheSessionSaysOtherwise)
{
    // With nothing set, a captured check reports the session as valid.
    EXPECT_TRUE(store.captureSessionValidity()());
    int generation = 1;
    // There are two levels: the outer function runs at capture time and copies the generation, and
    // the inner one compares that copy with the current value. A check captured at 1 fails once
    // the generation is 2 (2 == 1 is false), while a new capture copies 2 and holds.
    store.setCaptureSessionValidity(
        [&generation] { return [&generation, captured = generation] { return generation == captured; }; });
    const auto check = store.captureSessionValidity();
    EXPECT_TRUE(check());
    ++generation; // a lock
    EXPECT_FALSE(check());
    EXPECT_TRUE(store.captureSessionValidity()());
}

} // namespace storeLifecycleTest
