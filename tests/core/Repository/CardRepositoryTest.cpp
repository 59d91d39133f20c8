/*
 * Runs a card repository against a database and checks both what its calls return and what the
 * tables hold afterwards. A test writes through repo, then reads back through a load call or
 * through raw SQL with text and integer; exec changes rows behind the repository's back. The tests
 * move the clock by hand, so stored times can be compared exactly, and revision() shows whether a
 * call changed counted rows. Scratch texts need the scratch card stored first, and the reopening
 * test has to let go of the repository and the queue before it opens the file again.
 */
#include "tests/core/Repository/RepositoryTestSupport.h"

#include "core/Database/DatabaseError.h"
#include "core/Model/VaultTextLimits.h"
#include "core/Platform/Json.h"
#include "core/Repository/VaultDataError.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/TestRepository.h"

#include <algorithm>

namespace cardRepositoryTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class CardRepositoryTest : public RepositoryFixture {
public:
    // Stores the parent row that scratch texts and scratch attachments point at. It is an ordinary
    // card with an empty title whose identifier is replaced by the fixed scratchID() before the
    // insert. Tests of scratch items call this first; without it the inserts fail on a constraint.
    void insertScratchCard()
    {
        StashCard scratch = card("");
        scratch.id = StashCard::scratchID();
        ASSERT_OK(repo->insert(scratch));
    }
    std::string opened() { return text("SELECT value FROM meta WHERE key = 'cardOpened'").value_or("<none>"); }
};

} // namespace

TEST_F(CardRepositoryTest, MetaRows)
{
    auto seeded = repo->hasBeenSeeded();
    ASSERT_OK(seeded);
    EXPECT_FALSE(*seeded);
    // The seeded row holds the time of the call as decimal text, so this time must come back below
    // as "1234567".
    clock.set(1234567);
    ASSERT_OK(repo->markSeeded());
    seeded = repo->hasBeenSeeded();
    ASSERT_OK(seeded);
    EXPECT_TRUE(*seeded);
    EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'seeded'"), "1234567");
    // Meta rows never move the change counter.
    EXPECT_EQ(revision(), 0);

    StashCard c = card("c");
    ASSERT_OK(repo->insert(c));
    ASSERT_OK(repo->trash(c.id));
    auto empty = repo->isEmpty();
    ASSERT_OK(empty);
    EXPECT_FALSE(*empty); // a trashed card is still a row
}

TEST_F(CardRepositoryTest, UsageCountsFollowTheirField)
{
    StashCard c = card("c", {field("a", "1"), field("b", "2")});
    ASSERT_OK(repo->insert(c));
    ASSERT_OK(repo->recordUse(c.fields[0].id, Date::fromMillis(5000)));
    ASSERT_OK(repo->recordUse(c.fields[0].id, Date::fromMillis(3000))); // earlier still replaces
    // With no time given, the use is dated by the repository's clock, which stands still until the
    // check below.
    ASSERT_OK(repo->recordUse(c.fields[1].id));

    auto usage = repo->loadUsage();
    ASSERT_OK(usage);
    ASSERT_EQ(usage->size(), 2U);
    // The uses came at 5000 and then 3000: the count adds up to 2, while lastUsed takes the time
    // of the latest call and not the larger one.
    EXPECT_EQ(usage->at(c.fields[0].id), (FieldUsage{.count = 2, .lastUsed = Date::fromMillis(3000)}));
    EXPECT_EQ(usage->at(c.fields[1].id), (FieldUsage{.count = 1, .lastUsed = clock.now()}));

    // A use of a field that is not stored is refused by the database, so no count can exist
    // without its field.
    auto orphan = repo->recordUse(Uuid::random());
    ASSERT_FALSE(orphan.ok());
    EXPECT_TRUE(isDatabaseError(orphan.error(), DatabaseError::Code::constraint));

    // Trash keeps them, purge takes them.
    ASSERT_OK(repo->trash(c.id));
    usage = repo->loadUsage();
    ASSERT_OK(usage);
    EXPECT_EQ(usage->size(), 2U);
    auto purged = repo->purge(c.id);
    ASSERT_OK(purged);
    usage = repo->loadUsage();
    ASSERT_OK(usage);
    EXPECT_TRUE(usage->empty());
    EXPECT_EQ(integer("SELECT count(*) FROM field"), 0);
}

TEST_F(CardRepositoryTest, OpenedListKeepsTheNewestLiveCards)
{
    std::vector<StashCard> cards;
    // One card more than the 33 opened below; the last, cards[33], stays unopened for the trashed
    // case further down.
    for (int i = 0; i < 34; ++i)
        cards.push_back(card("c" + std::to_string(i)));
    ASSERT_OK(repo->insert(cards, {}));
    for (int i = 0; i < 33; ++i) {
        // Each opening gets a later time, so the entries have a clear order of age. With 33
        // openings and room for 32, cards[0] is the oldest and drops out.
        clock.advance(10);
        ASSERT_OK(repo->recordCardOpened(cards[static_cast<std::size_t>(i)].id));
    }
    auto record = repo->loadCardOpened();
    ASSERT_OK(record);
    EXPECT_EQ(record->size(), 32U);
    EXPECT_FALSE(record->contains(cards[0].id));
    EXPECT_EQ(record->at(cards[32].id), clock.now());

    // Stored compact, members sorted by name, upper-case identifiers.
    const std::string stored = opened();
    EXPECT_EQ(stored.find(' '), std::string::npos);
    const OrderedJson json = OrderedJson::parse(stored);
    std::vector<std::string> names;
    for (const auto& [name, value] : json.items()) {
        names.push_back(name);
        // A name in lower case, or in another accepted spelling, would come back different from
        // this round trip.
        EXPECT_EQ(Uuid::parse(name)->upper(), name);
        EXPECT_TRUE(value.is_number_integer());
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.size(), 32U);

    // Opening a trashed card records nothing and drops trashed entries.
    ASSERT_OK(repo->trash(cards[5].id));
    ASSERT_OK(repo->trash(cards[33].id));
    clock.advance(10);
    // The opening of a trashed card adds no entry but still rewrites the record. Of the 32 entries
    // cards[5] is removed, and cards[33] had none, which leaves 31.
    ASSERT_OK(repo->recordCardOpened(cards[33].id));
    record = repo->loadCardOpened();
    ASSERT_OK(record);
    EXPECT_EQ(record->size(), 31U);
    EXPECT_FALSE(record->contains(cards[33].id));
    EXPECT_FALSE(record->contains(cards[5].id));

    // An unreadable record reads as empty and is replaced by the next one.
    exec("UPDATE meta SET value = '[1,2]' WHERE key = 'cardOpened'");
    record = repo->loadCardOpened();
    ASSERT_OK(record);
    EXPECT_TRUE(record->empty());
    ASSERT_OK(repo->recordCardOpened(cards[1].id, Date::fromMillis(42)));
    // The whole text is compared, so this also shows that none of the earlier entries return once
    // the record was unreadable.
    EXPECT_EQ(opened(), "{\"" + cards[1].id.upper() + "\":42}");
    // Members that are not identifiers are skipped on reading.
    exec("UPDATE meta SET value = ? WHERE key = 'cardOpened'", "{\"junk\":1,\"" + cards[2].id.lower() + "\":7}");
    record = repo->loadCardOpened();
    ASSERT_OK(record);
    // The identifier was put in lower case, so reading accepts it although the repository itself
    // writes upper case.
    ASSERT_EQ(record->size(), 1U);
    EXPECT_EQ(record->at(cards[2].id), Date::fromMillis(7));
}

TEST_F(CardRepositoryTest, OverwrittenFieldTexts)
{
    // One field with two overwritten texts, which differ in name and in time.
    const Uuid f = Uuid::random();
    const char* insert = "INSERT INTO syncOverwritten (entity, id, name, value, overwrittenAt, byDevice) "
                         "VALUES (?, ?, ?, ?, ?, 'other')";
    // The value column holds JSON, hence the inner quotes. This row goes in before the older
    // "name" row but is expected after it, so the result cannot simply follow the order of
    // insertion.
    exec(insert, "field", f.lower(), "value", "\"new/er\"", 300);
    exec(insert, "field", f.lower(), "name", "\"old\"", 200);
    exec(insert, "field", Uuid::random().lower(), "value", "[\"a\"]", 250); // a list
    exec(insert, "field", Uuid::random().lower(), "title", "\"t\"", 250);   // another name
    exec(insert, "field", "not-a-uuid", "value", "\"x\"", 250);
    // Valid JSON, but not a string. The next row is not JSON at all; both are passed over without
    // failing the whole load.
    exec(insert, "field", Uuid::random().lower(), "value", "true", 260);
    exec(insert, "field", Uuid::random().lower(), "name", "{oops", 270);
    exec(insert, "card", f.lower(), "value", "\"card\"", 250);
    // One below the cutoff of 100 that the load is given.
    exec(insert, "field", Uuid::random().lower(), "value", "\"too old\"", 99);

    auto values = repo->overwrittenFieldValues(Date::fromMillis(100));
    ASSERT_OK(values);
    // Nine rows went in. Seven fall out by their value, name, identifier, entity or time, and the
    // two texts of f remain, with their JSON quotes removed.
    ASSERT_EQ(values->size(), 2U);
    EXPECT_EQ((*values)[0], (CardRepository::OverwrittenValue{.field = f, .name = "name", .value = "old"}));
    EXPECT_EQ((*values)[1], (CardRepository::OverwrittenValue{.field = f, .name = "value", .value = "new/er"}));

    ASSERT_OK(repo->forgetOverwritten(f, "name"));
    // Forgetting a text that was not recorded is no error.
    ASSERT_OK(repo->forgetOverwritten(Uuid::random(), "name"));
    values = repo->overwrittenFieldValues(Date::fromMillis(100));
    ASSERT_OK(values);
    // The entry is picked by field and name together, so the other text of the same field stays.
    ASSERT_EQ(values->size(), 1U);
    EXPECT_EQ((*values)[0].name, "value");
}

TEST_F(CardRepositoryTest, PurgesReturnTheAttachmentsThatWent)
{
    auto none = repo->purgeTrashed();
    ASSERT_OK(none);
    EXPECT_TRUE(none->empty());

    StashCard live = card("live"), t1 = card("t1"), t2 = card("t2");
    ASSERT_OK(repo->insert(std::vector<StashCard>{live, t1, t2}, {}));
    std::vector<Uuid> trashedAttachments;
    // t1 gets two attachments and t2 one, so three identifiers must come back from the purge. The
    // live card's attachment is left out of the expected list.
    for (const auto& [owner, count] : {std::pair{t1.id, 2}, {t2.id, 1}, {live.id, 1}}) {
        for (int i = 0; i < count; ++i) {
            KeptAttachment k = kept(1);
            ASSERT_OK(repo->append(k, owner));
            if (owner != live.id)
                trashedAttachments.push_back(k.attachment.id);
        }
    }
    ASSERT_OK(repo->trash(t1.id));
    ASSERT_OK(repo->trash(t2.id));
    const auto before = revision();
    auto unchanged = repo->purgeTrashed();
    ASSERT_OK(unchanged);
    auto got = *unchanged;
    // Both sides are sorted because the order of the returned identifiers is not part of what is
    // checked.
    std::sort(got.begin(), got.end());
    std::sort(trashedAttachments.begin(), trashedAttachments.end());
    EXPECT_EQ(got, trashedAttachments);
    EXPECT_GT(revision(), before);

    auto live2 = repo->loadCards();
    ASSERT_OK(live2);
    ASSERT_EQ(live2->size(), 1U);
    EXPECT_EQ((*live2)[0].attachments.size(), 1U);
    auto ids = repo->attachmentIDs();
    ASSERT_OK(ids);
    EXPECT_EQ(ids->size(), 1U);

    // A live card can be purged too; one that is not stored gives nothing.
    auto purged = repo->purge(live.id);
    ASSERT_OK(purged);
    EXPECT_EQ(purged->size(), 1U);
    // An unknown card gives an empty list and no error, so a caller cannot tell it from a card
    // without attachments.
    auto nothing = repo->purge(Uuid::random());
    ASSERT_OK(nothing);
    EXPECT_TRUE(nothing->empty());
}

TEST_F(CardRepositoryTest, PurgingALargeTrashIsNotBoundByTheParameterLimit)
{
    // More trashed cards than SQLite binds parameters in one statement.
    constexpr int count = 33000;
    // The last card inserted is the one that gets an attachment, so the purge has to report
    // something found at the far end of the list.
    const std::string holder = Uuid::random().upper();
    auto status = m_queue->write([&](Database& db) -> Status {
        // Raw SQL with one prepared statement stands in for 33000 repository calls. The deletedAt
        // of 1 is what makes these rows count as trashed.
        PELK_TRY_ASSIGN(auto statement, db.prepare("INSERT INTO card (id, title, position, createdAt, updatedAt, "
                                                   "deletedAt) VALUES (?, '', ?, 0, 0, 1)"));
        for (int i = 0; i < count; ++i)
            PELK_TRY(statement.execute(i == count - 1 ? holder : Uuid::random().upper(), i));
        return success();
    });
    ASSERT_OK(status);
    KeptAttachment k = kept(1);
    ASSERT_OK(repo->append(k, *Uuid::parse(holder)));

    auto purged = repo->purgeTrashed();
    ASSERT_OK(purged);
    EXPECT_EQ(*purged, std::vector<Uuid>{k.attachment.id});
    EXPECT_EQ(integer("SELECT count(*) FROM card"), 0);
}

TEST_F(CardRepositoryTest, BlobDigests)
{
    StashCard c = card("c");
    ASSERT_OK(repo->insert(c));
    KeptAttachment a = kept(1), b = kept(2);
    ASSERT_OK(repo->append(a, c.id));
    clock.advance(10);
    // Appended at a later time than a; the list of attachments without a digest is expected in the
    // same order.
    ASSERT_OK(repo->append(b, c.id));

    auto without = repo->attachmentsWithoutDigest();
    ASSERT_OK(without);
    EXPECT_EQ(*without, (std::vector<Uuid>{a.attachment.id, b.attachment.id}));

    const Bytes digest(32, 9);
    ASSERT_OK(repo->recordBlobDigest(digest, a.attachment.id));
    // A digest for an attachment that is not stored is accepted without error.
    ASSERT_OK(repo->recordBlobDigest(digest, Uuid::random()));
    auto digests = repo->attachmentDigests();
    ASSERT_OK(digests);
    EXPECT_EQ(digests->at(a.attachment.id), std::optional<Bytes>(digest));
    // An attachment without a digest is still in the map, with an empty value, so at() finds it.
    EXPECT_EQ(digests->at(b.attachment.id), std::nullopt);
    without = repo->attachmentsWithoutDigest();
    ASSERT_OK(without);
    EXPECT_EQ(*without, std::vector<Uuid>{b.attachment.id});
}

TEST_F(CardRepositoryTest, ScratchItems)
{
    insertScratchCard();
    StashField first = field("n1", "one");
    // The two flags and the source attachment are set so that the checks below can show the insert
    // does not keep them.
    first.isSensitive = true;
    first.isFavorite = true;
    first.sourceAttachmentID = Uuid::random();
    ASSERT_OK(repo->insertScratchText(first));
    clock.advance(1);
    KeptAttachment file = kept(4);
    ASSERT_OK(repo->append(file, StashCard::scratchID()));
    clock.advance(1);
    StashField second = field("n2", "two");
    ASSERT_OK(repo->insertScratchText(second));

    // Newest on top; a scratch text is never sensitive nor a favourite.
    auto order = repo->loadScratchOrder();
    ASSERT_OK(order);
    EXPECT_EQ(*order, (std::vector<Uuid>{second.id, file.attachment.id, first.id}));
    EXPECT_EQ(integer("SELECT isSensitive + isFavorite FROM field WHERE id = ?", first.id.upper()), 0);
    EXPECT_EQ(integer("SELECT count(*) FROM field WHERE sourceAttachmentId IS NOT NULL"), 0);

    // The list names the upper item first, but positions grow towards the top: first gets 1 and
    // second 0. The attachment is not listed and comes out above both.
    ASSERT_OK(repo->setScratchOrder({first.id, second.id}));
    EXPECT_EQ(integer("SELECT position FROM field WHERE id = ?", first.id.upper()), 1);
    EXPECT_EQ(integer("SELECT position FROM field WHERE id = ?", second.id.upper()), 0);
    order = repo->loadScratchOrder();
    ASSERT_OK(order);
    EXPECT_EQ(*order, (std::vector<Uuid>{file.attachment.id, first.id, second.id}));

    ASSERT_OK(repo->updateScratchText(first.id, "uno", FieldType::url));
    // The query joins both columns, so the value "uno" and the type "url" read back as one word.
    EXPECT_EQ(text("SELECT value || type FROM field WHERE id = ?", first.id.upper()), "unourl");

    // Only the scratch card's own items.
    StashCard other = card("other", {field("a", "b")});
    ASSERT_OK(repo->insert(other));
    // Changing a field of another card is an error, while removing one below succeeds and leaves
    // the row in place.
    auto foreign = repo->updateScratchText(other.fields[0].id, "x", FieldType::text);
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error().description(), "the scratch area has no item " + other.fields[0].id.upper());
    ASSERT_OK(repo->removeScratchText(other.fields[0].id));
    EXPECT_EQ(integer("SELECT count(*) FROM field WHERE id = ?", other.fields[0].id.upper()), 1);

    // Texts over the limit are refused before any transaction.
    const auto before = revision();
    // One character more than the longest text that is accepted, which is 1048574 and is checked
    // below.
    const std::string huge(1048575, 'x');
    // Both calls run while the list is built, before the loop looks at the first result.
    for (const Status& refused :
         {repo->insertScratchText(field("big", huge)), repo->updateScratchText(first.id, huge, FieldType::text)}) {
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().is<VaultTextLimitError>());
    }
    EXPECT_EQ(revision(), before);
    EXPECT_OK(CardRepository::validateScratchText(std::string(1048574, 'x'), clock));

    ASSERT_OK(repo->removeScratchText(first.id));
    order = repo->loadScratchOrder();
    ASSERT_OK(order);
    EXPECT_EQ(*order, (std::vector<Uuid>{file.attachment.id, second.id}));
}

TEST_F(CardRepositoryTest, ScratchTextsNeedTheScratchCard)
{
    // No scratch card was stored in this test, so the new field row has no parent and the database
    // refuses it.
    auto result = repo->insertScratchText(field("n", "v"));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isDatabaseError(result.error(), DatabaseError::Code::constraint));
}

TEST_F(CardRepositoryTest, ReopeningTheDrawerKeepsItsCards)
{
    StashCard c = card("kept", {field("a", "1")});
    ASSERT_OK(repo->insert(c));
    // The order matters: the repository goes first, then the queue is closed and dropped, so what
    // is read below comes from the file and not from an open connection.
    repo.reset();
    ASSERT_OK(m_queue->close());
    m_queue.reset();

    auto queue = DatabaseQueue::open(dir / "vault.sqlite", DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 7))));
    ASSERT_OK(queue);
    auto again = pelk::test::makeRepository(*queue, clock);
    ASSERT_OK(again);
    EXPECT_FALSE((*again)->migrationCopy().has_value());
    (*again)->confirmOpening();
    auto live = (*again)->loadCards();
    ASSERT_OK(live);
    ASSERT_EQ(live->size(), 1U);
    // Compares the whole card with the one built before closing, not just its identifier.
    EXPECT_EQ((*live)[0], c);
    // Puts an open queue back into the fixture in place of the one reset above.
    m_queue = *queue;
}

} // namespace cardRepositoryTest
