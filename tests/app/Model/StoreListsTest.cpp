/*
 * Checks the functions that build, edit and compare the store's lists without a store or
 * repository. A list is a shared pointer to a vector of shared entries, so an edit can give a new
 * list that reuses the entries it leaves alone. Comparing entries therefore tests whether they are
 * the same object, while comparing titles tests their contents.
 */
#include "app/Model/StoreLists.h"

#include <gtest/gtest.h>

namespace storeListsTest {

using namespace pelk;

namespace {

StashAttachment file(std::int64_t size)
{
    return StashAttachment{.id = Uuid::random(), .title = "f", .fileName = "f.pdf", .byteSize = size};
}

// The id is left at its default. The edit test looks a card up by id, so it relies on these
// defaults differing between cards.
StashCard holding(std::vector<StashAttachment> files)
{
    return StashCard{.title = "c", .attachments = std::move(files)};
}

} // namespace

TEST(StoreListsTest, VanishedAttachmentsAreThoseNoListAndNoRowHoldsAnyMore)
{
    const StashAttachment a = file(1), b = file(2), c = file(3), d = file(4), e = file(5);
    const StashCard first = holding({a, b}), second = holding({c}), third = holding({d, e});
    const CardList liveBefore = StoreLists::sharing(std::vector<StashCard>{first, second});
    const TrashList trashedBefore = StoreLists::sharing(std::vector<TrashedCard>{TrashedCard{.card = third}});

    // `first` moved to the trash, `second` and `third` went; the rows still
    // name `e`.
    const CardList liveAfter = StoreLists::empty<StashCard>();
    const TrashList trashedAfter = StoreLists::sharing(std::vector<TrashedCard>{TrashedCard{.card = first}});
    // Before, the lists held a to e. Taking away a and b, now in the trash, and e, still named by
    // a row, leaves c and d, with the live list's first.
    EXPECT_EQ(StoreLists::vanishedAttachments(liveBefore, trashedBefore, liveAfter, trashedAfter, {e.id}),
              (std::vector<Uuid>{c.id, d.id}));
    EXPECT_TRUE(StoreLists::vanishedAttachments(liveBefore, trashedBefore, liveBefore, trashedBefore, {}).empty());

    // Live files are 1 + 2 + 3 bytes, trashed ones 4 + 5.
    EXPECT_EQ(StoreLists::attachmentBytes(liveBefore), 6);
    EXPECT_EQ(StoreLists::attachmentBytes(trashedBefore), 9);
}

TEST(StoreListsTest, EditsShareTheEntriesTheyDoNotChange)
{
    const CardList list = StoreLists::sharing(std::vector<StashCard>{holding({}), holding({}), holding({})});
    const Uuid middle = (*list)[1]->id;

    const CardList replaced = StoreLists::replacing(list, 1, StashCard{.title = "new"});
    EXPECT_EQ((*replaced)[0], (*list)[0]);
    EXPECT_EQ((*replaced)[2], (*list)[2]);
    EXPECT_EQ((*replaced)[1]->title, "new");

    const CardList removed = StoreLists::removing(list, middle);
    ASSERT_EQ(removed->size(), 2U);
    EXPECT_EQ((*removed)[1], (*list)[2]);
    EXPECT_EQ(StoreLists::indexOf(list, middle), 1U);
    EXPECT_EQ(StoreLists::indexOf(removed, middle), std::nullopt);

    const CardList inserted = StoreLists::inserting(list, 0, StashCard{.title = "first"});
    EXPECT_EQ(inserted->front()->title, "first");
    EXPECT_EQ((*inserted)[1], (*list)[0]);
    EXPECT_EQ(list->size(), 3U); // the old list is untouched

    // `replace` changes a list no one else holds where it lies, and leaves
    // a held one as its holder saw it.
    CardList own = StoreLists::sharing(std::vector<StashCard>{holding({}), holding({})});
    // A raw pointer, because a second CardList would count as another holder and make replace()
    // copy.
    const auto* where = own.get();
    StoreLists::replace(own, 0, StashCard{.title = "in place"});
    EXPECT_EQ(own.get(), where);
    // Now the list has two holders, so the next replace() must give `own` a new vector. Only the
    // vector is copied; entry 0 stays shared between both.
    const CardList held = own;
    StoreLists::replace(own, 1, StashCard{.title = "copied"});
    EXPECT_EQ((*own)[1]->title, "copied");
    EXPECT_EQ((*own)[0], (*held)[0]);
    EXPECT_EQ((*held)[0]->title, "in place");
    EXPECT_EQ((*held)[1]->title, "c");
}

} // namespace storeListsTest
