/*
 * Checks what the store does when cards are edited, trashed, restored and purged, above all when
 * the drawer changed behind its back. The tests make such outside changes by writing through the
 * repository, which leaves the store with the card it read before, and then edit through the
 * store. They compare three things: the answer of the call, the lists the store publishes and what
 * the drawer holds. The lists and cards are shared and not changed in place, so many checks
 * compare pointers to show that nothing was replaced.
 */
#include "tests/app/Model/StoreFixture.h"

#include <algorithm>
#include <functional>
#include <string>

namespace storeEditsTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Adds nothing to the fixture; the type gives these tests a suite name of their own.
class StoreEditsTest : public StoreFixture { };

// Writes each field as name=value, such as user=alice, so one comparison covers names, values and
// order.
std::vector<std::string> names(const StashCard& card)
{
    std::vector<std::string> out;
    for (const auto& f : card.fields)
        out.push_back(f.name + "=" + f.value);
    return out;
}

// The pointer leads into the card's own fields, so it is good only until fields are added or
// removed. It is never null: a missing name fails the test and gives a spare field, which lets the
// callers write through the result at once.
StashField* named(StashCard& card, const std::string& name)
{
    for (auto& f : card.fields) {
        if (f.name == name)
            return &f;
    }
    ADD_FAILURE() << "no field " << name;
    static StashField none;
    return &none;
}

// Every lookup by id finds the live card of that id, and the scratch card is
// the live one, whatever changed the list before; `gone` are found nowhere.
void expectLookupsHold(const Store& store, const std::vector<Uuid>& gone = {})
{
    // Stays null if no live card is the scratch card, and the store must then answer null too.
    SharedCard scratch;
    for (const SharedCard& card : *store.liveCards()) {
        // Compares pointers: the lookup has to give the very card that is in the list, not an
        // equal copy.
        EXPECT_EQ(store.card(card->id), card) << card->title;
        if (card->isScratch())
            scratch = card;
    }
    EXPECT_EQ(store.scratch(), scratch);
    EXPECT_EQ(store.cardCount(), store.cards()->size());
    for (const Uuid& id : gone)
        EXPECT_EQ(store.card(id), nullptr);
}

} // namespace

// The editor opens a card; meanwhile another device (or an intake) changes
// the stored card; then the user saves. Each case gives what happened
// elsewhere, what the user did, and the fields and title saved.
TEST_F(StoreEditsTest, SaveMergesTheEditIntoTheCardAsStoredThen)
{
    // The title defaults to the one the card is inserted with, so only the cases that change it
    // name one.
    struct Case {
        const char* name;
        std::function<void(StashCard& stored)> elsewhere;
        std::function<void(StashCard& edit)> user;
        std::vector<std::string> fields;
        std::string title = "Bank";
    };
    const StashField added{.id = Uuid::random(), .name = "added", .value = "elsewhere"};
    // The stored order is user, pin, note. If the user left the order alone, a field added
    // elsewhere keeps its stored place and the user's own new field goes last. If the user swapped
    // the first and third, the saved order is note, pin, user, and the added field, which the
    // editor never saw, follows at the end. A field deleted elsewhere stays deleted even if the
    // user changed it.
    const Case cases[] = {
        {"value changed elsewhere while the user renames the field",
         [](StashCard& s) { named(s, "user")->value = "bob"; },
         [](StashCard& e) { named(e, "user")->name = "login"; },
         {"login=bob", "pin=1234", "note=x"}},
        {"field deleted elsewhere that the user changed",
         [](StashCard& s) { std::erase_if(s.fields, [](const StashField& f) { return f.name == "pin"; }); },
         [](StashCard& e) { named(e, "pin")->value = "9999"; },
         {"user=alice", "note=x"}},
        {"field added elsewhere, user did not reorder",
         [&](StashCard& s) { s.fields.insert(s.fields.begin() + 1, added); },
         [](StashCard& e) { e.fields.push_back(StashField{.id = Uuid::random(), .name = "mine", .value = "new"}); },
         {"user=alice", "added=elsewhere", "pin=1234", "note=x", "mine=new"}},
        {"field added elsewhere, user reordered",
         [&](StashCard& s) { s.fields.insert(s.fields.begin() + 1, added); },
         [](StashCard& e) { std::swap(e.fields[0], e.fields[2]); },
         {"note=x", "pin=1234", "user=alice", "added=elsewhere"}},
        {"user deletes a field",
         [](StashCard&) {},
         [](StashCard& e) { e.fields.erase(e.fields.begin() + 1); },
         {"user=alice", "note=x"}},
        {"title changed elsewhere, a field by the user",
         [](StashCard& s) { s.title = "Savings"; },
         [](StashCard& e) { named(e, "note")->value = "y"; },
         {"user=alice", "pin=1234", "note=y"},
         "Savings"},
        {"title changed by both: the user's wins",
         [](StashCard& s) { s.title = "Savings"; },
         [](StashCard& e) { e.title = "Current"; },
         {"user=alice", "pin=1234", "note=x"},
         "Current"},
    };
    ASSERT_NO_FATAL_FAILURE(open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StashCard bank = card("Bank", {field("user", "alice"), field("pin", "1234"), field("note", "x")});
        ASSERT_NO_FATAL_FAILURE(insert(bank, {keep("statement")}));
        // The card was inserted past the store, which finds it only by reading the drawer again.
        store.reloadAfterSync();
        // A copy of the card as the editor first saw it. The save needs it to tell the user's
        // changes from those made elsewhere.
        const StashCard opened = *store.card(bank.id);

        // Read from the drawer and written back through the repository, so the store still holds
        // the old card when the user saves.
        StashCard elsewhere = stored(bank.id);
        c.elsewhere(elsewhere);
        auto written = repository->update(elsewhere);
        ASSERT_OK(written);
        StashCard edit = opened;
        c.user(edit);

        ASSERT_TRUE(store.save(edit, std::nullopt, opened, true));
        const StashCard saved = *store.card(bank.id);
        EXPECT_EQ(names(saved), c.fields);
        EXPECT_EQ(saved.title, c.title);
        EXPECT_EQ(saved.attachments, opened.attachments);
        // What the store publishes is what the drawer holds.
        EXPECT_EQ(stored(bank.id), saved);
        // Clears the drawer for the next case; two of the cases insert `added` with the same field
        // id.
        ASSERT_OK(repository->purge(bank.id));
    }
}

// The deleted field is in the opened card but not in the edit, and that difference is what marks
// it as deleted by the user.
TEST_F(StoreEditsTest, FieldTheUserDeletedLeavesTheDrawerThoughTheEditorNoLongerShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SharedCard created = store.createCard("Mail");
    ASSERT_TRUE(created);
    StashCard edit = *created;
    edit.fields = {field("address", "me@example.com"), field("password", "secret")};
    ASSERT_TRUE(store.save(edit));
    const StashCard opened = *store.card(edit.id);

    StashCard removed = opened;
    removed.fields.pop_back();
    ASSERT_TRUE(store.save(removed, std::nullopt, opened, true));
    EXPECT_EQ(names(*store.card(edit.id)), std::vector<std::string>{"address=me@example.com"});
    // Counts the row itself, as a field could be missing from the published card and still be in
    // the drawer.
    EXPECT_EQ(integer("SELECT count(*) FROM field WHERE id = ?", opened.fields[1].id.upper()), 0);
}

TEST_F(StoreEditsTest, SaveNeverChangesAttachments)
{
    ASSERT_NO_FATAL_FAILURE(open());
    StashCard docs = card("Docs");
    ASSERT_NO_FATAL_FAILURE(insert(docs, {keep("first")}));
    store.reloadAfterSync();
    const StashCard opened = *store.card(docs.id);

    // An intake adds a file while the editor is open; the editor's copy
    // even lost the first one.
    const KeptAttachment arrived = keep("second");
    // Goes straight to the drawer, so neither the store nor the editor's copy knows of the second
    // file.
    ASSERT_OK(repository->append(arrived, docs.id));
    StashCard edit = opened;
    edit.title = "Documents";
    edit.attachments.clear();

    ASSERT_TRUE(store.save(edit, std::nullopt, opened, true));
    const SharedCard saved = store.card(docs.id);
    // Both files are there in their stored order, although the edit had none; only the title was
    // taken from it.
    ASSERT_EQ(saved->attachments.size(), 2U);
    EXPECT_EQ(saved->attachments[1].id, arrived.attachment.id);
    EXPECT_EQ(saved->title, "Documents");
    // The contents "first" and "second" have 5 and 6 bytes, so the total of 11 includes the file
    // that arrived past the store.
    EXPECT_EQ(store.attachmentBytes(), 11);
}

// The same card is saved twice. With the last argument true it is refused and no row is written;
// with the defaults it is added as a new card.
TEST_F(StoreEditsTest, SaveOfACardTheStoreDoesNotHold)
{
    ASSERT_NO_FATAL_FAILURE(open());
    StashCard fresh = card("Fresh", {field("a", "1")});
    ASSERT_FALSE(store.save(fresh, std::nullopt, std::nullopt, true));
    EXPECT_EQ(integer("SELECT count(*) FROM card"), 0);

    // Another card has to be there first, or being last in the list would prove nothing about
    // where the new card goes.
    ASSERT_TRUE(store.createCard("First"));
    ASSERT_TRUE(store.save(fresh));
    EXPECT_EQ(store.liveCards()->back()->id, fresh.id);
    EXPECT_EQ(stored(fresh.id).fields, fresh.fields);
}

// An edit publishes a new list with a new object for the edited card only. Whoever holds the old
// list goes on seeing the cards as they were.
TEST_F(StoreEditsTest, AnEditSharesEveryUnchangedCard)
{
    ASSERT_NO_FATAL_FAILURE(open());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store.createCard("Card " + std::to_string(i)));
    // Keeping this pointer keeps the old list and its cards alive for the comparisons below.
    const CardList before = store.liveCards();
    StashCard edit = *(*before)[1];
    edit.subtitle = "changed";
    ASSERT_TRUE(store.save(edit));

    const CardList after = store.liveCards();
    ASSERT_NE(after, before);
    // Compares pointers, so an equal copy of an unchanged card would fail here.
    EXPECT_EQ((*after)[0], (*before)[0]);
    EXPECT_EQ((*after)[2], (*before)[2]);
    EXPECT_EQ((*after)[1]->subtitle, "changed");
    EXPECT_FALSE((*before)[1]->subtitle); // the old list is left as it was
}

// Another device removed the card after the store read it: each write
// changes no row, answers false and publishes nothing.
TEST_F(StoreEditsTest, WritesToACardTheDrawerNoLongerHoldsPublishNothing)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SharedCard gone = store.createCard("Gone");
    ASSERT_TRUE(gone);
    StashCard withField = *gone;
    withField.fields = {field("f", "v")};
    ASSERT_TRUE(store.save(withField));
    // Taken after the save, so that it has the field the writes below refer to.
    const SharedCard held = store.card(gone->id);
    // Removes the card from the drawer only; the store still lists it and finds out at the write.
    ASSERT_OK(repository->purge(gone->id));

    // Created after the preparations, so that it counts only what the writes below cause.
    StoreEvents events(store);
    const CardList before = store.liveCards();
    StashCard edit = *held;
    edit.title = "Renamed";
    const std::pair<const char*, std::function<bool()>> writes[] = {
        {"save", [&] { return store.save(edit, std::nullopt, *held, true); }},
        {"removeField", [&] { return store.removeField(held->fields[0].id, held->id); }},
        {"setFavorite", [&] { return store.setFavorite(true, held->id); }},
        {"setFieldFavorite", [&] { return store.setFieldFavorite(true, held->fields[0].id, held->id); }},
        {"deleteCard", [&] { return store.deleteCard(held->id); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(write());
        // The same list object must still be published; even a new list with equal cards would
        // fail.
        EXPECT_EQ(store.liveCards(), before);
    }
    EXPECT_EQ(events.liveChanges, 0);
    EXPECT_EQ(events.trashChanges, 0);
}

// Follows three cards and a file through the trash and back, and checks the order of both lists,
// the bytes in use and what the observers are told.
TEST_F(StoreEditsTest, TrashRestoreAndPurge)
{
    ASSERT_NO_FATAL_FAILURE(open());
    StashCard a = card("A"), b = card("B"), c = card("C");
    ASSERT_NO_FATAL_FAILURE(insert(a));
    const KeptAttachment file = keep("file of B");
    ASSERT_NO_FATAL_FAILURE(insert(b, {file}));
    ASSERT_NO_FATAL_FAILURE(insert(c));
    store.reloadAfterSync();
    ASSERT_TRUE(store.ensureScratch());
    StoreEvents events(store);

    // The scratch card cannot be put in the trash.
    EXPECT_FALSE(store.deleteCard(StashCard::scratchID()));
    ASSERT_TRUE(store.deleteCard(b.id));
    // Sets the two deletions apart in time. B went first and A a second later, and the trash lists
    // the latest first: A, B.
    clock.advance(1);
    ASSERT_TRUE(store.deleteCard(a.id));
    EXPECT_EQ(trashedIDs(), (std::vector<Uuid>{a.id, b.id}));
    EXPECT_EQ(liveIDs(), (std::vector<Uuid>{c.id, StashCard::scratchID()}));
    // The file of a card in the trash still takes up space; the total falls to 0 only when the
    // trash is emptied.
    EXPECT_EQ(store.attachmentBytes(), file.attachment.byteSize);
    expectLookupsHold(store, {a.id, b.id});

    // Restored, a card takes its stored place again.
    EXPECT_FALSE(store.restore(c.id));
    ASSERT_TRUE(store.restore(a.id));
    // A comes back in front of C, where it was before, and not at the end of the list.
    EXPECT_EQ(liveIDs(), (std::vector<Uuid>{a.id, c.id, StashCard::scratchID()}));
    EXPECT_EQ(trashedIDs(), std::vector<Uuid>{b.id});
    expectLookupsHold(store, {b.id});

    // Purging a card nobody holds still tells the observers, with no ids.
    ASSERT_TRUE(store.purge(Uuid::random()));
    ASSERT_TRUE(store.emptyTrash());
    // One entry for each call: the purge of an unknown id reports no files, and emptying the trash
    // reports the file of B.
    EXPECT_EQ(events.removed, (std::vector<std::vector<Uuid>>{{}, {file.attachment.id}}));
    EXPECT_FALSE(hasBlob(file.attachment.id));
    EXPECT_TRUE(store.trashed()->empty());
    EXPECT_EQ(store.attachmentBytes(), 0);
}

TEST_F(StoreEditsTest, RemoveFieldOfACardAndOfTheScratchCard)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The fields keep their ids when saved, so `c` can still name them further down.
    StashCard c = card("C", {field("a", "1"), field("b", "2")});
    ASSERT_TRUE(store.save(c));
    expectLookupsHold(store);
    ASSERT_TRUE(store.putInScratch("jotted", false));
    expectLookupsHold(store);
    const Uuid jotted = store.scratch()->fields[0].id;

    // An id the card does not have changes nothing and answers false.
    EXPECT_FALSE(store.removeField(Uuid::random(), c.id));
    ASSERT_TRUE(store.removeField(c.fields[0].id, c.id));
    EXPECT_EQ(names(*store.card(c.id)), std::vector<std::string>{"b=2"});
    EXPECT_EQ(stored(c.id).fields.size(), 1U);
    expectLookupsHold(store);

    ASSERT_TRUE(store.removeField(jotted, StashCard::scratchID()));
    // Only the field goes: the scratch card stays, now empty, and its order no longer lists the
    // field.
    EXPECT_TRUE(store.scratch()->fields.empty());
    EXPECT_TRUE(store.scratchOrder().empty());
    expectLookupsHold(store);
    // The same call a second time finds no such field and answers false.
    EXPECT_FALSE(store.removeField(jotted, StashCard::scratchID()));
}

// No open() here: the store has no drawer, and each call has to answer false, or null for
// createCard, instead of reaching for one.
TEST_F(StoreEditsTest, ClosedStoreRefusesEveryEdit)
{
    EXPECT_FALSE(store.createCard("x"));
    EXPECT_FALSE(store.save(card("x")));
    EXPECT_FALSE(store.purge(Uuid::random()));
    EXPECT_FALSE(store.emptyTrash());
    EXPECT_FALSE(store.putInScratch("x", false));
}

// Tests the merge alone, without a drawer, from three versions of one card: as opened, as edited
// and as now stored.
TEST(StoreMergeTest, PropertiesTheUserLeftAloneFollowTheStoredCard)
{
    const StashCard opened{.title = "T", .subtitle = "S", .isFavorite = false, .aliases = {"a"}};
    StashCard live = opened;
    live.title = "T2";
    // A removed subtitle is a change as well and must not be undone by the value the editor still
    // shows.
    live.subtitle = std::nullopt;
    live.isFavorite = true;
    live.aliases = {"b", "a"};
    StashCard edit = opened;
    // The aliases are the one property changed on both sides. The user's list is taken whole, so
    // "b" from the stored card is not mixed in.
    edit.aliases = {"a", "c"};

    const StashCard merged = Store::untouched(edit, opened, live);
    EXPECT_EQ(merged.id, edit.id);
    EXPECT_EQ(merged.title, "T2");
    EXPECT_EQ(merged.subtitle, std::nullopt);
    EXPECT_TRUE(merged.isFavorite);
    // From {"a"} the user made {"a", "c"} and the stored card {"b", "a"}; the result is the
    // user's.
    EXPECT_EQ(merged.aliases, (std::vector<std::string>{"a", "c"}));
}

// A write the drawer refuses answers false, as before, and leaves one log
// line that names the operation and the drawer's own reason.
TEST_F(StoreEditsTest, ARefusedWriteLogsWhatFailedAndWhy)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const StashCard bank = card("Bank", {field("pin", "1234")});
    ASSERT_NO_FATAL_FAILURE(insert(bank));
    store.reloadAfterSync();
    // The triggers come after the insert of the bank card, which they would have refused. There is
    // one for updates and one for inserts, because the cases below change a stored card and also
    // add a new one.
    ASSERT_NO_FATAL_FAILURE(exec("CREATE TRIGGER refuseCardWrites BEFORE UPDATE ON card "
                                 "BEGIN SELECT RAISE(ABORT, 'the disk refused the write'); END"));
    ASSERT_NO_FATAL_FAILURE(exec("CREATE TRIGGER refuseNewCards BEFORE INSERT ON card "
                                 "BEGIN SELECT RAISE(ABORT, 'the disk refused the write'); END"));

    // `operation` is the exact wording expected in the log line, between "could not" and the dash.
    struct Case {
        const char* operation;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"save a card",
         [&] {
             StashCard edit = *store.card(bank.id);
             edit.title = "Savings";
             return store.save(edit);
         }},
        {"save a new card", [&] { return store.save(card("New")); }},
        {"move a card to the trash", [&] { return store.deleteCard(bank.id); }},
        {"mark a card as a favourite", [&] { return store.setFavorite(true, bank.id); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Started anew for each case, so the captured text belongs to that one write.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.write());
        const std::string logged = testing::internal::GetCapturedStderr();
        // The position 0 limits rfind to the very start of the text, so this asks for a prefix and
        // not for a match further in.
        EXPECT_EQ(logged.rfind("pelk: could not " + std::string(c.operation) + " — ", 0), 0U) << logged;
        EXPECT_NE(logged.find("the disk refused the write"), std::string::npos) << logged;
        // One newline means one log line: a write must not be reported twice.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1);
    }
    // The refused title, "Savings", was not published either; the store still shows the card as
    // the drawer holds it.
    EXPECT_EQ(store.card(bank.id)->title, "Bank");
}

} // namespace storeEditsTest
