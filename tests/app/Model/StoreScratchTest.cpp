/*
 * Checks the scratch card, which takes loose texts and files and is kept apart from the ordinary
 * cards. Putting in the first text makes the card, names the text by the local minute and places
 * it at the front of a separate order that the rows follow. The tests change the card through the
 * store, or through the repository followed by a reload, then compare the rows and often what the
 * drawer holds. Names depend on the process's time zone, so tests that check one set the zone
 * first.
 */
#include "tests/app/Model/StoreFixture.h"

#include <cstdlib>
#include <ctime>

namespace storeScratchTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class StoreScratchTest : public StoreFixture {
protected:
    // Ids in the order the rows are shown. A row without an item id fails the test but still adds
    // a default id, so the positions keep matching the rows.
    std::vector<Uuid> rowItems() const
    {
        std::vector<Uuid> ids;
        for (const auto& row : store.scratchRows()) {
            auto id = Store::scratchItemID(row);
            EXPECT_TRUE(id);
            ids.push_back(id.value_or(Uuid()));
        }
        return ids;
    }
    // What the rows show, from top to bottom. Files get a "file:" prefix so that a file name can't
    // pass for a text; rows of other kinds are left out.
    std::vector<std::string> rowValues() const
    {
        std::vector<std::string> values;
        for (const auto& row : store.scratchRows()) {
            if (const auto* f = row.as<HUDRow::Field>())
                values.push_back(f->field.value);
            else if (const auto* a = row.as<HUDRow::Attachment>())
                values.push_back("file:" + a->attachment.fileName);
        }
        return values;
    }
};

// Sets the process's time zone for as long as it lives.
class TimeZone {
public:
    // The zone belongs to the whole process, so two of these must end in the reverse order of
    // their making. tzset() makes the C library take up the changed variable.
    explicit TimeZone(const char* zone)
    {
        // The old value is copied, because the pointer from getenv() may not outlast the setenv()
        // below.
        if (const char* was = std::getenv("TZ"))
            m_was = was;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        // A variable that was unset is removed again, not set to an empty text, which the C
        // library treats differently.
        if (m_was)
            ::setenv("TZ", m_was->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all.
    std::optional<std::string> m_was;
};

} // namespace

TEST(StoreScratchNameTest, MinuteOfPuttingInInTheLocalZone)
{
    struct Case {
        // A POSIX zone, whose sign runs against the usual one: "JST-9" is nine hours ahead of UTC
        // and "EST5" five hours behind.
        const char* zone;
        std::int64_t millis;
        const char* name;
    };
    // Seconds are cut off, not rounded: 23:59:59 UTC is 08:59:59 the next day at nine hours ahead,
    // which gives "1/1 08:59". Month and day have no leading zero, while hour and minute have two
    // digits.
    const Case cases[] = {
        {"UTC0", 1709769900000, "3/7 00:05"}, // 2024-03-07 00:05:00 UTC
        {"JST-9", 1709769900000, "3/7 09:05"},
        {"JST-9", 1735689599000, "1/1 08:59"}, // 2024-12-31 23:59:59 UTC
        {"EST5", 1735689599000, "12/31 18:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // Lives for one pass of the loop, so each case starts from the zone the process had
        // before.
        TimeZone zone(c.zone);
        EXPECT_EQ(Store::scratchTextName(Date::fromMillis(c.millis)), c.name);
    }
    // The language in force does not change the digits or the pattern.
    Strings strings{AppLanguage::english};
    const AppLanguage before = strings.language();
    strings.setLanguage(AppLanguage::japanese);
    TimeZone utc("UTC0");
    EXPECT_EQ(Store::scratchTextName(Date::fromMillis(1709769900000)), "3/7 00:05");
    strings.setLanguage(before);
}

TEST_F(StoreScratchTest, FirstTextCreatesTheScratchCardWithItsTitle)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The name is made when the text is put in, so both the zone and the clock must be set before
    // that.
    TimeZone utc("UTC0");
    clock.set(Date::fromMillis(1709769900000));
    EXPECT_FALSE(store.scratch());
    ASSERT_TRUE(store.putInScratch("first note", false));

    const SharedCard scratch = store.scratch();
    ASSERT_TRUE(scratch);
    EXPECT_EQ(scratch->title, "Scratchpad");
    ASSERT_EQ(scratch->fields.size(), 1U);
    EXPECT_EQ(scratch->fields[0].name, "3/7 00:05");
    EXPECT_EQ(scratch->fields[0].value, "first note");
    EXPECT_EQ(stored(StashCard::scratchID()).fields, scratch->fields);
    // The scratch card is not among the listed cards, yet it counts as content: the store no
    // longer holds nothing.
    EXPECT_TRUE(store.cards()->empty());
    EXPECT_FALSE(store.holdsNothing());
}

TEST_F(StoreScratchTest, TextsKeepOrTrimTheirWhitespace)
{
    struct Case {
        const char* text;
        bool keepingWhitespace;
        bool added;
        const char* stored;
        FieldType type;
    };
    // The blank text must come first, because its check expects that no scratch card exists yet.
    // The same "  a\n" is multiline when kept whole, but trimmed to "a" it loses its line break
    // and becomes plain text. Inner breaks stay as they are, and U+2028 counts as one.
    const Case cases[] = {
        {" \n\t \r\n", true, false, "", FieldType::text},
        {"  a\n", true, true, "  a\n", FieldType::multilineText},
        {"  a\n", false, true, "a", FieldType::text},
        {"one\r\ntwo", false, true, "one\r\ntwo", FieldType::multilineText},
        {"line\u2028break", false, true, "line\u2028break", FieldType::multilineText},
    };
    ASSERT_NO_FATAL_FAILURE(open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t before = store.scratch() ? store.scratch()->fields.size() : 0;
        EXPECT_EQ(store.putInScratch(c.text, c.keepingWhitespace), c.added);
        if (!c.added) {
            // A blank text does not even make the scratch card.
            EXPECT_FALSE(store.scratch());
            continue;
        }
        ASSERT_EQ(store.scratch()->fields.size(), before + 1);
        const StashField& field = store.scratch()->fields.back();
        EXPECT_EQ(field.value, c.stored);
        EXPECT_EQ(field.type, c.type);
        // A new field goes to the end of the card's fields but to the front of the order, so the
        // two lists run in opposite directions.
        EXPECT_EQ(store.scratchOrder().front(), field.id);
    }
}

TEST_F(StoreScratchTest, NewerTextStandsAboveOlderOneOfTheSameMinute)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(store.putInScratch("older", false));
    clock.advance(20);
    ASSERT_TRUE(store.putInScratch("newer", false));
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"newer", "older"}));
    const auto& fields = store.scratch()->fields;
    // Equal names show that the minute can't be what puts the newer text on top.
    EXPECT_EQ(fields[0].name, fields[1].name);

    // The drawer keeps the same order for the next unlock.
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"newer", "older"}));
}

TEST_F(StoreScratchTest, UpdatedTextTakesTheKindOfItsLineBreaksAndKeepsItsName)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(store.putInScratch("plain", false));
    const StashField before = store.scratch()->fields[0];
    // Ten minutes pass, so a name made anew by the update would differ from the old one.
    clock.advance(600);

    ASSERT_TRUE(store.updateScratchText(before.id, "two\nlines"));
    EXPECT_EQ(store.scratch()->fields[0].type, FieldType::multilineText);
    EXPECT_EQ(store.scratch()->fields[0].name, before.name);
    // Unlike putting a text in with trimming, an update keeps the trailing space.
    ASSERT_TRUE(store.updateScratchText(before.id, "one line "));
    EXPECT_EQ(store.scratch()->fields[0].type, FieldType::text);
    EXPECT_EQ(store.scratch()->fields[0].value, "one line ");
    EXPECT_EQ(stored(StashCard::scratchID()).fields, store.scratch()->fields);
    EXPECT_FALSE(store.updateScratchText(Uuid::random(), "x"));
}

TEST_F(StoreScratchTest, ItemsTheOrderDoesNotListStandOnTop)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(store.putInScratch("ordered", false));
    const KeptAttachment file = keep("a file", "file.pdf");
    ASSERT_OK(repository->append(file, StashCard::scratchID()));
    store.reloadAfterSync(); // the order now lists the file above the text

    // A field the order does not know yet, and one it does not know after it.
    StashCard scratch = *store.scratch();
    // Saving the card adds these fields without going through putInScratch(), which would put them
    // in the order.
    scratch.fields.push_back(field("n1", "unordered 1"));
    scratch.fields.push_back(field("n2", "unordered 2"));
    ASSERT_TRUE(store.save(scratch));
    // Unlisted items come last field first, so "unordered 2" stands above "unordered 1"; the
    // listed ones follow in their own order.
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"unordered 2", "unordered 1", "file:file.pdf", "ordered"}));
}

TEST_F(StoreScratchTest, MovingItemsWithinTheSection)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Each text lands on top of the one before, so they go in backwards to read a, b, c.
    for (const char* text : {"c", "b", "a"})
        ASSERT_TRUE(store.putInScratch(text, false));
    ASSERT_EQ(rowValues(), (std::vector<std::string>{"a", "b", "c"}));
    const std::vector<Uuid> ids = rowItems();
    // Comparing the revision shows that a refused move writes nothing to the drawer.
    const auto revision = repository->revision();
    ASSERT_OK(revision);

    // The number is a distance, not a target place. Refused are a move by 0, one above the top,
    // one below the bottom and one of an unknown item.
    EXPECT_FALSE(store.moveScratchItem(ids[1], 0));
    EXPECT_FALSE(store.moveScratchItem(ids[0], -1));
    EXPECT_FALSE(store.moveScratchItem(ids[2], 1));
    EXPECT_FALSE(store.moveScratchItem(Uuid::random(), 1));
    auto unchanged = repository->revision();
    ASSERT_OK(unchanged);
    EXPECT_EQ(*unchanged, *revision);

    // From place 0 down by 2, "a" ends in place 2 and the other two move up.
    ASSERT_TRUE(store.moveScratchItem(ids[0], 2));
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"b", "c", "a"}));
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(StoreScratchTest, MovingAFileOutOfTheScratchCard)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // No text is put in here, so the scratch card has to be made before a file can be appended to
    // it.
    ASSERT_TRUE(store.ensureScratch());
    const KeptAttachment file = keep("moving", "move.pdf");
    ASSERT_OK(repository->append(file, StashCard::scratchID()));
    StashCard target = card("Target"), binned = card("Binned");
    ASSERT_NO_FATAL_FAILURE(insert(target));
    ASSERT_NO_FATAL_FAILURE(insert(binned));
    store.reloadAfterSync();
    // The store must have loaded the card before it can delete it, so this follows the reload.
    ASSERT_TRUE(store.deleteCard(binned.id));
    const Uuid id = file.attachment.id;

    // The target must be another live card: the scratch card itself, a card in the trash and an
    // unknown id are refused, and so is an unknown file.
    EXPECT_FALSE(store.moveScratchAttachment(id, StashCard::scratchID()));
    EXPECT_FALSE(store.moveScratchAttachment(id, binned.id));
    EXPECT_FALSE(store.moveScratchAttachment(id, Uuid::random()));
    EXPECT_FALSE(store.moveScratchAttachment(Uuid::random(), target.id));

    ASSERT_TRUE(store.moveScratchAttachment(id, target.id));
    EXPECT_TRUE(store.scratch()->attachments.empty());
    ASSERT_EQ(store.card(target.id)->attachments.size(), 1U);
    EXPECT_EQ(store.card(target.id)->attachments[0], file.attachment);
    EXPECT_TRUE(store.scratchRows().empty());
    EXPECT_EQ(stored(target.id).attachments, store.card(target.id)->attachments);
}

TEST_F(StoreScratchTest, RowsOfOtherCardsAreNoScratchItems)
{
    const StashField f = field("n", "v");
    // The card id decides: the same field gives its id under the scratch card and nothing under
    // another card.
    EXPECT_EQ(Store::scratchItemID(HUDRow{HUDRow::Field{.cardID = StashCard::scratchID(), .field = f}}), f.id);
    EXPECT_EQ(Store::scratchItemID(HUDRow{HUDRow::Field{.cardID = Uuid::random(), .field = f}}), std::nullopt);
    EXPECT_EQ(Store::scratchItemID(HUDRow{HUDRow::TrashLink{.count = 1}}), std::nullopt);
}

} // namespace storeScratchTest
