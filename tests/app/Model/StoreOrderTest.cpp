/*
 * Checks the order of cards and favourites and the records of copied fields and opened cards, both
 * in the store's memory and in the drawer. Most tests start from arrange() and refer to its cards
 * by their index in `ids`. reopen() makes the store read everything back, so a check after it
 * covers what was written, not what was remembered. Time and delayed writes move only when a test
 * advances `clock` or `mainQueue`.
 */
#include "tests/app/Model/StoreFixture.h"

namespace storeOrderTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class StoreOrderTest : public StoreFixture {
protected:
    // Cards A, B and C, a trashed card T and the scratch card, in that order.
    void arrange()
    {
        // The cards go straight into the repository, so the reload is needed before the store
        // knows them. The scratch card is made through the store afterwards and is not added to
        // `ids`.
        ASSERT_NO_FATAL_FAILURE(open());
        for (const char* title : {"A", "B", "C", "T"}) {
            StashCard c = card(title, {field("f", title), field("g", title)});
            ASSERT_NO_FATAL_FAILURE(insert(c));
            ids.push_back(c.id);
        }
        ASSERT_OK(repository->trash(ids[3]));
        store.reloadAfterSync();
        ASSERT_TRUE(store.ensureScratch());
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const auto& c : *store.cards())
            out.push_back(c->title);
        return out;
    }
    // Reads the stored column directly, so it also works for the trashed card, which the store's
    // card lists leave out.
    std::optional<std::int64_t> position(const Uuid& id)
    {
        return integer("SELECT position FROM card WHERE id = ?", id.upper());
    }

    // Index 0 is A, 1 is B, 2 is C and 3 is the trashed T.
    std::vector<Uuid> ids;
};

} // namespace

TEST_F(StoreOrderTest, MoveCardRefusesIndexesOutsideTheList)
{
    ASSERT_NO_FATAL_FAILURE(arrange());
    const auto before = repository->revision();
    ASSERT_OK(before);
    // Three cards can be moved, so valid indexes are 0 to 2. Index 3 is refused even though the
    // scratch card stands there in liveCards(). A move to the same place is refused too, and the
    // equal revisions show that none of these calls wrote anything.
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{2, 2}, {-1, 0}, {0, -1}, {3, 0}, {0, 3}}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        EXPECT_FALSE(store.moveCard(from, to));
    }
    const auto after = repository->revision();
    ASSERT_OK(after);
    EXPECT_EQ(*after, *before);
}

TEST_F(StoreOrderTest, MovedCardTakesItsPlaceAndTheRestFollow)
{
    ASSERT_NO_FATAL_FAILURE(arrange());
    ASSERT_TRUE(store.moveCard(2, 0));
    EXPECT_EQ(titles(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_TRUE(store.liveCards()->back()->isScratch());
    EXPECT_EQ(position(ids[2]), 0);
    EXPECT_EQ(position(ids[0]), 1);
    EXPECT_EQ(position(ids[1]), 2);
    // The trashed card and the scratch card follow in their old order.
    EXPECT_EQ(position(ids[3]), 3);
    EXPECT_EQ(position(StashCard::scratchID()), 4);

    // The target is the index in the finished list: C, A, B with C moved to 2 gives A, B, C. Read
    // as a gap in the old list, it would give A, C, B.
    ASSERT_TRUE(store.moveCard(0, 2));
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(StoreOrderTest, FavouritesJoinTheEndAndMoveTogether)
{
    ASSERT_NO_FATAL_FAILURE(arrange());
    // Holds the card as it was before the edits. Only its field ids are used later; the changed
    // flags are read through a new store.card() call.
    const SharedCard b = store.card(ids[1]);
    ASSERT_TRUE(store.setFavorite(true, ids[2]));
    ASSERT_TRUE(store.setFieldFavorite(true, b->fields[1].id, ids[1]));
    ASSERT_TRUE(store.setFavorite(true, ids[0]));
    // Cards and fields share one order, by the time each became a favourite.
    EXPECT_EQ(store.pinnedIDs(), (std::vector<Uuid>{ids[2], b->fields[1].id, ids[0]}));
    EXPECT_TRUE(store.card(ids[2])->isFavorite);
    EXPECT_TRUE(store.card(ids[1])->fields[1].isFavorite);

    // A favourite made again after clearing goes last.
    ASSERT_TRUE(store.setFavorite(false, ids[2]));
    EXPECT_FALSE(store.card(ids[2])->isFavorite);
    ASSERT_TRUE(store.setFavorite(true, ids[2]));
    EXPECT_EQ(store.pinnedIDs(), (std::vector<Uuid>{b->fields[1].id, ids[0], ids[2]}));

    // With three favourites the last index is 2, so 3 is out of range.
    EXPECT_FALSE(store.moveFavorite(0, 3));
    EXPECT_FALSE(store.moveFavorite(1, 1));
    ASSERT_TRUE(store.moveFavorite(2, 0));
    EXPECT_EQ(store.pinnedIDs(), (std::vector<Uuid>{ids[2], b->fields[1].id, ids[0]}));
    EXPECT_TRUE(store.card(ids[2])->isFavorite);
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(store.pinnedIDs(), (std::vector<Uuid>{ids[2], b->fields[1].id, ids[0]}));

    // A field must be on the card named.
    EXPECT_FALSE(store.setFieldFavorite(true, b->fields[0].id, ids[0]));
    EXPECT_FALSE(store.setFavorite(true, Uuid::random()));
}

TEST_F(StoreOrderTest, CopiesAndOpeningsAreRecorded)
{
    ASSERT_NO_FATAL_FAILURE(arrange());
    const Uuid f = store.card(ids[0])->fields[0].id;
    for (int i = 0; i < 3; ++i) {
        clock.advance(60);
        store.recordUse(f);
    }
    EXPECT_EQ(store.usage().at(f), (FieldUsage{.count = 3, .lastUsed = clock.now()}));
    store.recordOpened(ids[1]);
    store.recordOpened(StashCard::scratchID());
    // Two openings were recorded but only one is kept, as the scratch card's is ignored.
    EXPECT_EQ(store.opened().size(), 1U);
    EXPECT_EQ(store.opened().at(ids[1]), clock.now());

    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(store.usage().at(f), (FieldUsage{.count = 3, .lastUsed = clock.now()}));
    EXPECT_EQ(store.opened().at(ids[1]), clock.now());
}

// An opening is written to the drawer a moment after the card shows, off
// the way to its first frame, in the order the cards were opened; a close
// before then writes it all the same.
TEST_F(StoreOrderTest, OpeningsReachTheDrawerAfterTheFrameOrAtTheClose)
{
    ASSERT_NO_FATAL_FAILURE(arrange());
    // Reads the repository again on each call, so it shows what has been written so far, while
    // store.opened() shows memory.
    const auto stored = [&] { return repository->loadCardOpened(); };
    store.recordOpened(ids[0]);
    const Date first = clock.now();
    clock.advance(90);
    store.recordOpened(ids[1]);
    EXPECT_EQ(store.opened().at(ids[1]), clock.now());
    ASSERT_OK(stored());
    EXPECT_TRUE(stored()->empty());
    mainQueue.advance(1);
    ASSERT_OK(stored());
    // Each entry carries the time of its opening, not of the write: ids[0] keeps its time from 90
    // seconds earlier although both were written together.
    EXPECT_EQ(*stored(), (std::unordered_map<Uuid, Date>{{ids[0], first}, {ids[1], clock.now()}}));

    clock.advance(90);
    store.recordOpened(ids[2]);
    // The queue has not been advanced since this opening, so only the close inside reopen() can
    // have written it.
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(store.opened().at(ids[2]), clock.now());
    EXPECT_EQ(store.opened().size(), 3U);
}

// The card opened last, opened again within a minute (the editor's save
// does so), is not written again: the stored record already lists it first.
// Once another card was opened since, it is written.
TEST_F(StoreOrderTest, ReopeningTheLatestCardKeepsTheStoredOrder)
{
    ASSERT_NO_FATAL_FAILURE(arrange());
    store.recordOpened(ids[1]);
    clock.advance(10);
    store.recordOpened(ids[1]);
    clock.advance(10);
    store.recordOpened(ids[0]);
    clock.advance(10);
    store.recordOpened(ids[1]);
    const Date last = clock.now();
    // More than a minute passes before A is opened again, so this opening is written, at last +
    // 90. The repeat 10 seconds later is not, which is why the stored time is not last + 100.
    clock.advance(90);
    store.recordOpened(ids[0]);
    clock.advance(10);
    store.recordOpened(ids[0]);
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(store.opened().at(ids[1]), last);
    EXPECT_EQ(store.opened().at(ids[0]), last.addingSeconds(90));
}

TEST_F(StoreOrderTest, ClosedStoreKeepsRecordsInMemoryAndRefusesMoves)
{
    // The store was never opened and these ids belong to no row. Uses and openings are still
    // recorded in memory, while calls that would change the drawer return false.
    const Uuid f = Uuid::random(), c = Uuid::random();
    store.recordUse(f);
    store.recordOpened(c);
    EXPECT_EQ(store.usage().at(f).count, 1);
    EXPECT_EQ(store.opened().at(c), clock.now());
    EXPECT_FALSE(store.moveCard(0, 1));
    EXPECT_FALSE(store.moveFavorite(0, 1));
    EXPECT_FALSE(store.setFavorite(true, c));
    EXPECT_FALSE(store.setFieldFavorite(true, f, c));
}

} // namespace storeOrderTest
