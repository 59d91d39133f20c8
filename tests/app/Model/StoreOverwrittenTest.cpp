/*
 * Checks how the store handles the notes kept when a sync replaces a field's text. The tests write
 * rows straight into the syncOverwritten table, since no real sync runs here, and the store sees
 * them only after reloadAfterSync(). From then on the notes are grouped by field id, and each one
 * can be restored into its field or dismissed, which ends it either way.
 */
#include "tests/app/Model/StoreFixture.h"

#include "core/Model/SyncValue.h"

namespace storeOverwrittenTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class StoreOverwrittenTest : public StoreFixture {
protected:
    // A text that a sync replaced `secondsAgo` ago, as the sync side records it.
    void recordReplaced(const Uuid& fieldID, const std::string& name, const std::string& text, double secondsAgo)
    {
        // The age counts back from the test's own clock, so a test can place a note to the second.
        // The text goes in encoded, while the store hands it out as plain text.
        exec("INSERT OR REPLACE INTO syncOverwritten (entity, id, name, value, overwrittenAt, byDevice) "
             "VALUES ('field', ?, ?, ?, ?, 'other')",
             fieldID.lower(), name, SyncValue::string(text).encode(),
             clock.now().addingSeconds(-secondsAgo).toMillis());
    }
};

constexpr double day = 24 * 60 * 60;

} // namespace

TEST_F(StoreOverwrittenTest, OnlyTheLastThirtyDaysAreShown)
{
    ASSERT_NO_FATAL_FAILURE(open());
    StashCard c = card("C", {field("old", "1"), field("recent", "2"), field("edge", "3")});
    ASSERT_TRUE(store.save(c));
    // The limit is inclusive: 30 days are 2,592,000 seconds, so a note of exactly that age is
    // still shown and one of 2,592,001 seconds is not.
    recordReplaced(c.fields[0].id, "value", "too old", 30 * day + 1);
    recordReplaced(c.fields[1].id, "value", "shown", 29 * day);
    recordReplaced(c.fields[2].id, "name", "shown too", 30 * day);

    // Listening starts after the save, so the single change counted below comes from the reload,
    // although two notes arrive with it.
    StoreEvents events(store);
    store.reloadAfterSync();
    EXPECT_EQ(events.overwrittenChanges, 1);
    EXPECT_EQ(store.overwritten().size(), 2U);
    EXPECT_FALSE(store.overwritten().contains(c.fields[0].id));
    const Store::Overwritten shown{.field = c.fields[1].id, .name = "value", .value = "shown"};
    EXPECT_EQ(store.overwritten().at(c.fields[1].id), std::vector<Store::Overwritten>{shown});
    EXPECT_EQ(store.cardWithOverwritten(), store.card(c.id));
}

TEST_F(StoreOverwrittenTest, RestoringAValuePutsItBackAndForgetsTheNote)
{
    ASSERT_NO_FATAL_FAILURE(open());
    StashCard c = card("C", {field("user", "mine"), field("pin", "1")});
    ASSERT_TRUE(store.save(c));
    // The sync wrote the other device's texts and recorded what it replaced.
    StashCard synced = stored(c.id);
    // This edit goes through the repository, so the store holds the old texts until the reload.
    synced.fields[0].value = "theirs";
    synced.fields[0].name = "login";
    ASSERT_OK(repository->update(synced));
    recordReplaced(c.fields[0].id, "value", "mine", day);
    recordReplaced(c.fields[0].id, "name", "user", day);
    store.reloadAfterSync();
    ASSERT_EQ(store.overwritten().at(c.fields[0].id).size(), 2U);

    StoreEvents events(store);
    // A restore names one text of the field. The note for the field's name must survive it, and so
    // must the name the sync wrote.
    ASSERT_TRUE(store.restoreOverwritten({.field = c.fields[0].id, .name = "value", .value = "mine"}));
    EXPECT_EQ(events.names, std::vector<std::string>{"reloadedAfterSync"});
    const StashField restored = *store.card(c.id)->field(c.fields[0].id);
    EXPECT_EQ(restored.value, "mine");
    EXPECT_EQ(restored.name, "login"); // the other text stays as the sync wrote it
    // The restored text has to reach the drawer as well as the store's copy in memory.
    EXPECT_EQ(stored(c.id).fields[0], restored);
    ASSERT_EQ(store.overwritten().at(c.fields[0].id).size(), 1U);
    EXPECT_EQ(store.overwritten().at(c.fields[0].id)[0].name, "name");

    // Dismissing changes nothing else and posts nothing.
    store.dismissOverwritten(store.overwritten().at(c.fields[0].id)[0]);
    EXPECT_EQ(events.names, std::vector<std::string>{"reloadedAfterSync"});
    // The field's entry goes with its last note; no empty list is left under its id.
    EXPECT_TRUE(store.overwritten().empty());
    EXPECT_EQ(store.cardWithOverwritten(), nullptr);
    EXPECT_EQ(store.card(c.id)->field(c.fields[0].id)->name, "login");
}

TEST_F(StoreOverwrittenTest, ScratchTextsGetOnlyTheirValueBack)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(store.putInScratch("two\nlines", false));
    const Uuid text = store.scratch()->fields[0].id;
    ASSERT_TRUE(store.updateScratchText(text, "one line"));
    recordReplaced(text, "value", "two\nlines", day);
    recordReplaced(text, "name", "3/7 09:05", day);
    store.reloadAfterSync();

    // The name of a scratch text is refused, and the refusal leaves its note in place.
    EXPECT_FALSE(store.restoreOverwritten({.field = text, .name = "name", .value = "3/7 09:05"}));
    ASSERT_TRUE(store.restoreOverwritten({.field = text, .name = "value", .value = "two\nlines"}));
    EXPECT_EQ(store.scratch()->fields[0].value, "two\nlines");
    // The shorter text had no line break. With the old value back the type must follow it to
    // multilineText again.
    EXPECT_EQ(store.scratch()->fields[0].type, FieldType::multilineText);
    EXPECT_EQ(store.cardWithOverwritten(), store.scratch()); // the name's note stays
}

TEST_F(StoreOverwrittenTest, NoteOfAFieldNoLiveCardHoldsCannotBeRestored)
{
    ASSERT_NO_FATAL_FAILURE(open());
    StashCard c = card("C", {field("f", "now")});
    ASSERT_TRUE(store.save(c));
    recordReplaced(c.fields[0].id, "value", "before", day);
    ASSERT_TRUE(store.deleteCard(c.id));
    store.reloadAfterSync();

    StoreEvents events(store);
    EXPECT_EQ(store.cardWithOverwritten(), nullptr);
    // The card is in the trash, so the restore has no live field to write to. It fails without
    // posting an event, and the note stays in the list.
    EXPECT_FALSE(store.restoreOverwritten({.field = c.fields[0].id, .name = "value", .value = "before"}));
    EXPECT_TRUE(events.names.empty());
    EXPECT_EQ(store.overwritten().size(), 1U);
}

} // namespace storeOverwrittenTest
