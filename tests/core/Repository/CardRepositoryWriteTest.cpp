/*
 * Checks the writing side of a card repository: the positions it hands out, the rows an update
 * touches, and that a refused write leaves the tables as they were. Tests build cards in memory,
 * send them through repo and read single columns back with SQL, since loaded cards do not show
 * their positions. revision() is read before and after a call to tell a write that was left out
 * from one that stored the same values again. The last two tests insert from several threads and
 * walk through random changes, comparing the repository's favourite positions with the tables
 * after each step.
 */
#include "tests/core/Repository/RepositoryTestSupport.h"

#include "core/Database/DatabaseError.h"
#include "core/Model/VaultTextLimits.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Repository/VaultDataError.h"

#include <algorithm>
#include <random>
#include <thread>

namespace cardRepositoryWriteTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class CardRepositoryWriteTest : public RepositoryFixture {
public:
    // Reads the position straight from the row, which works for trashed cards as well as live
    // ones.
    std::optional<std::int64_t> cardPosition(const Uuid& id)
    {
        return integer("SELECT position FROM card WHERE id = ?", id.upper());
    }
    // Looks among cards and fields alike, since both share one numbering; ?1 binds the one
    // argument in both halves of the union. An item that is no favourite has NULL here and gives
    // nullopt.
    std::optional<std::int64_t> favoritePosition(const Uuid& id)
    {
        return integer("SELECT favoritePosition FROM card WHERE id = ?1 UNION ALL "
                       "SELECT favoritePosition FROM field WHERE id = ?1",
                       id.upper());
    }
    // Returns the card as the tables hold it, to compare with the copy a test changed in memory.
    // It finds trashed cards too, which the merging test relies on. When the card is not there it
    // records a failure and returns an empty card, so the caller goes on to its own comparison.
    StashCard stored(const Uuid& id)
    {
        auto all = m_queue->read([](Database& db) { return CardRepository::cards(db); });
        EXPECT_OK(all);
        for (auto& c : *all) {
            if (c.id == id)
                return c;
        }
        ADD_FAILURE() << "no card " << id.upper();
        return {};
    }
};

} // namespace

TEST_F(CardRepositoryWriteTest, CardPositionsFollowTheLargest)
{
    StashCard first = card("first");
    ASSERT_OK(repo->insert(first));
    EXPECT_EQ(cardPosition(first.id), 0);

    StashCard b = card("b"), c = card("c");
    ASSERT_OK(repo->insert(std::vector<StashCard>{b, c}, {}));
    // Moves c from 2 to 7 to open a gap, and the next line trashes it. The new card must take 8,
    // which shows that the largest position counts even when a trashed card holds it, and that the
    // number of cards plays no part.
    exec("UPDATE card SET position = 7 WHERE id = ?", c.id.upper());
    ASSERT_OK(repo->trash(c.id));
    StashCard d = card("d");
    ASSERT_OK(repo->insert(d));
    EXPECT_EQ(cardPosition(d.id), 8);
}

TEST_F(CardRepositoryWriteTest, FavouritesShareOneNumbering)
{
    // With none stored the card and its favourite fields take 0, 1, 2.
    StashCard fresh = card("fresh", {field("a", "1", true), field("b", "2"), field("c", "3", true)}, true);
    ASSERT_OK(repo->insert(fresh));
    EXPECT_EQ(favoritePosition(fresh.id), 0);
    EXPECT_EQ(favoritePosition(fresh.fields[0].id), 1);
    // The plain field between the two favourites takes no number and leaves no gap.
    EXPECT_EQ(favoritePosition(fresh.fields[1].id), std::nullopt);
    EXPECT_EQ(favoritePosition(fresh.fields[2].id), 2);

    // Raises the largest position from 2 to 4. The next card then starts at 5 and its favourite
    // fields follow with 6 and 7.
    exec("UPDATE field SET favoritePosition = 4 WHERE id = ?", fresh.fields[2].id.upper());
    StashCard next = card("next", {field("x", "1", true), field("y", "2", true)}, true);
    ASSERT_OK(repo->insert(next));
    EXPECT_EQ(favoritePosition(next.id), 5);
    EXPECT_EQ(favoritePosition(next.fields[0].id), 6);
    EXPECT_EQ(favoritePosition(next.fields[1].id), 7);

    // Keeping, clearing and re-adding a card favourite.
    StashCard plain = card("plain");
    ASSERT_OK(repo->insert(plain));
    // The card is a favourite already: the call reports one changed row, yet the position stays 5
    // instead of moving to the end.
    auto changed = repo->setFavorite(true, next.id);
    ASSERT_OK(changed);
    EXPECT_EQ(*changed, 1);
    EXPECT_EQ(favoritePosition(next.id), 5);
    ASSERT_OK(repo->setFavorite(false, next.id));
    EXPECT_EQ(favoritePosition(next.id), std::nullopt);
    EXPECT_EQ(integer("SELECT isFavorite FROM card WHERE id = ?", next.id.upper()), 0);
    ASSERT_OK(repo->setFavorite(true, next.id));
    // The old place is given up on clearing. The largest position is now 7, held by a field of the
    // same card, so the card comes back at 8 and the next favourite takes 9.
    EXPECT_EQ(favoritePosition(next.id), 8);
    ASSERT_OK(repo->setFieldFavorite(true, fresh.fields[1].id));
    EXPECT_EQ(favoritePosition(fresh.fields[1].id), 9);

    auto order = repo->loadFavoriteOrder();
    ASSERT_OK(order);
    // Four from fresh, the card and its three fields, and three from next. The plain card has no
    // entry.
    EXPECT_EQ(order->size(), 7U);
    EXPECT_EQ(order->at(fresh.fields[1].id), 9);

    // Reordering: the listed one first, the rest without gaps in their order.
    ASSERT_OK(repo->setFavoritePositions({next.fields[1].id}));
    // Before the call the positions were 0, 1, 4, 6, 7, 8 and 9. The item at 7 moves to the front
    // and the other six keep their order as 1 to 6, so next itself, formerly at 8, ends at 5.
    EXPECT_EQ(favoritePosition(next.fields[1].id), 0);
    EXPECT_EQ(favoritePosition(fresh.id), 1);
    EXPECT_EQ(favoritePosition(fresh.fields[0].id), 2);
    EXPECT_EQ(favoritePosition(fresh.fields[2].id), 3);
    EXPECT_EQ(favoritePosition(next.fields[0].id), 4);
    EXPECT_EQ(favoritePosition(next.id), 5);
    EXPECT_EQ(favoritePosition(fresh.fields[1].id), 6);

    const auto before = revision();
    // An empty list writes nothing; it does not even close gaps.
    ASSERT_OK(repo->setFavoritePositions({}));
    EXPECT_EQ(revision(), before);
}

TEST_F(CardRepositoryWriteTest, ChangesToMissingRowsReportNone)
{
    const Uuid nobody = Uuid::random();
    const auto before = revision();
    // The ghost card has no fields on purpose. Its update then matches no row and reports 0,
    // whereas a ghost with a field fails on a constraint, as a later test shows.
    for (auto result : {repo->trash(nobody), repo->restore(nobody), repo->setFavorite(true, nobody),
                        repo->setFieldFavorite(true, nobody), repo->update(card("ghost")),
                        repo->removeScratchText(nobody), repo->remove(nobody)}) {
        ASSERT_OK(result);
        EXPECT_EQ(*result, 0);
    }
    // The calls ran while the list was built, so this covers all seven of them.
    EXPECT_EQ(revision(), before);

    StashCard real = card("real", {field("a", "1")});
    ASSERT_OK(repo->insert(real));
    KeptAttachment file = kept(3);
    ASSERT_OK(repo->append(file, real.id));
    StashCard scratch = card("scratch");
    scratch.id = StashCard::scratchID();
    // The scratch text below needs this row as its parent.
    ASSERT_OK(repo->insert(scratch));
    StashField jotted = field("3/7 09:05", "note");
    ASSERT_OK(repo->insertScratchText(jotted));
    // A braced list is evaluated from left to right, so the card is trashed before it is restored.
    // The update is given a card without attachments, yet removing the attachment afterwards still
    // reports one row: an update leaves stored attachments alone.
    for (auto result : {repo->trash(real.id), repo->restore(real.id), repo->update(real),
                        repo->setFieldFavorite(true, real.fields[0].id), repo->remove(file.attachment.id),
                        repo->removeScratchText(jotted.id)}) {
        ASSERT_OK(result);
        EXPECT_EQ(*result, 1);
    }
    // A field of another card is not a scratch text.
    auto foreign = repo->removeScratchText(real.fields[0].id);
    ASSERT_OK(foreign);
    EXPECT_EQ(*foreign, 0);
}

TEST_F(CardRepositoryWriteTest, SetPositionsMovesTheRestBehindInOrder)
{
    std::vector<StashCard> cards;
    for (int i = 0; i < 5; ++i)
        cards.push_back(card("c" + std::to_string(i)));
    ASSERT_OK(repo->insert(cards, {}));
    ASSERT_OK(repo->trash(cards[1].id));

    // The two listed cards take 0 and 1. The others keep their order and go on from 2, and the
    // trashed card is numbered among them, which is what holds its place for the restore below.
    ASSERT_OK(repo->setPositions({cards[4].id, cards[3].id}));
    EXPECT_EQ(cardPosition(cards[4].id), 0);
    EXPECT_EQ(cardPosition(cards[3].id), 1);
    EXPECT_EQ(cardPosition(cards[0].id), 2);
    EXPECT_EQ(cardPosition(cards[1].id), 3);
    EXPECT_EQ(cardPosition(cards[2].id), 4);

    // A trashed card comes back at its old place.
    ASSERT_OK(repo->restore(cards[1].id));
    auto live = repo->loadCards();
    ASSERT_OK(live);
    ASSERT_EQ(live->size(), 5U);
    EXPECT_EQ((*live)[3].id, cards[1].id);
}

TEST_F(CardRepositoryWriteTest, WriteKeepsUnchangedAliasesAndFieldRows)
{
    StashCard c = card("c", {field("a", "1", true), field("b", "2"), field("c", "3")}, true);
    c.aliases = {"x", "y", "z"};
    ASSERT_OK(repo->insert(c));
    // The insert gave the card favourite position 0. Moving it to 3 lets the check below tell a
    // kept position from one handed out again.
    exec("UPDATE card SET favoritePosition = 3 WHERE id = ?", c.id.upper());
    ASSERT_OK(repo->recordUse(c.fields[1].id));
    // The time of the insert, which field rows that are kept must still show after the later
    // updates.
    const std::int64_t created = clock.millis();
    clock.advance(1000);

    // Same aliases (one canonically equivalent): only the card and its three
    // field rows change.
    c.aliases[0] = "x";
    auto before = revision();
    ASSERT_OK(repo->update(c));
    // One card row and three field rows. Rewriting the three aliases as well would add to this
    // count.
    EXPECT_EQ(revision(), before + 4);
    EXPECT_EQ(favoritePosition(c.id), 3);

    // The two spellings differ in their bytes but are canonically equivalent, so going from one to
    // the other must leave the alias rows untouched.
    std::string composed = "\xC3\xA9";    // é
    std::string decomposed = "e\xCC\x81"; // e + combining acute
    c.aliases = {composed, "y", "z"};
    ASSERT_OK(repo->update(c));
    c.aliases = {decomposed, "y", "z"};
    // Read again at this point because the update before it did change an alias, from "x" to the
    // composed letter.
    before = revision();
    ASSERT_OK(repo->update(c));
    EXPECT_EQ(revision(), before + 4);

    // A new order rewrites them all.
    c.aliases = {"z", "y", composed};
    ASSERT_OK(repo->update(c));
    EXPECT_EQ(stored(c.id).aliases, c.aliases);
    // The stored position is the index in the list: "z" went from 2 to 0.
    EXPECT_EQ(integer("SELECT position FROM cardAlias WHERE cardId = ? AND alias = 'z'", c.id.upper()), 0);

    // Without a delete set the fields the card no longer holds go; the
    // others keep their rows, creation time and usage.
    const StashField dropped = c.fields[0];
    // Takes out the first field, so the one behind it moves from position 1 to 0 while its row
    // stays the same.
    c.fields.erase(c.fields.begin());
    c.isFavorite = false;
    ASSERT_OK(repo->update(c));
    EXPECT_EQ(integer("SELECT count(*) FROM field WHERE id = ?", dropped.id.upper()), 0);
    EXPECT_EQ(integer("SELECT createdAt FROM field WHERE id = ?", c.fields[0].id.upper()), created);
    EXPECT_EQ(integer("SELECT position FROM field WHERE id = ?", c.fields[0].id.upper()), 0);
    EXPECT_EQ(integer("SELECT count FROM fieldUsage WHERE fieldId = ?", c.fields[0].id.upper()), 1);
    // Saving a card with the flag off clears its position just as setFavorite(false) does.
    EXPECT_EQ(favoritePosition(c.id), std::nullopt);

    // In the delete set and in the card: deleted, then inserted afresh.
    clock.advance(1000);
    ASSERT_OK(repo->update(c, CardRepository::FieldIDs{c.fields[0].id}));
    EXPECT_EQ(integer("SELECT createdAt FROM field WHERE id = ?", c.fields[0].id.upper()), clock.millis());
    // The usage went with the deleted field row, and inserting the field again under the same
    // identifier does not bring it back.
    EXPECT_EQ(integer("SELECT count(*) FROM fieldUsage"), 0);
    EXPECT_EQ(stored(c.id).fields, c.fields);
}

TEST_F(CardRepositoryWriteTest, WriteOnlyDeletesTheCardsOwnFields)
{
    StashCard a = card("a", {field("k", "v")});
    StashCard b = card("b", {field("k", "v")});
    ASSERT_OK(repo->insert(std::vector<StashCard>{a, b}, {}));
    // The delete set names a field of card a while card b is being saved. Deletion is limited to
    // the saved card's own rows, so the identifier has no effect.
    ASSERT_OK(repo->update(b, CardRepository::FieldIDs{a.fields[0].id}));
    EXPECT_EQ(stored(a.id).fields, a.fields);
}

TEST_F(CardRepositoryWriteTest, WriteRefusesAFieldIdentifierOfAnotherCard)
{
    StashCard a = card("a", {field("secret", "hunter2")});
    StashCard b = card("b", {field("note", "n")});
    ASSERT_OK(repo->insert(std::vector<StashCard>{a, b}, {}));
    const auto before = revision();

    StashCard clash = b;
    // The new title is there to show that the refusal covers the whole update: b must still have
    // its old title afterwards.
    clash.title = "b2";
    clash.fields.push_back(StashField{.id = a.fields[0].id,
                                      .name = "stolen",
                                      .value = "x",
                                      .type = FieldType::text,
                                      .isSensitive = false,
                                      .isFavorite = false,
                                      .sourceAttachmentID = std::nullopt});
    auto result = repo->update(clash);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().is<VaultDataError>(VaultDataError::Code::fieldOfAnotherCard));
    // The message names the field by its identifier and repeats neither its name nor its value.
    EXPECT_EQ(result.error().description(), "field " + a.fields[0].id.upper() + " belongs to another card");

    EXPECT_EQ(stored(a.id).fields, a.fields);
    EXPECT_EQ(stored(b.id).title, "b");
    EXPECT_EQ(revision(), before);
}

TEST_F(CardRepositoryWriteTest, WriteOfAnUnstoredCardWithFieldsFailsOnItsParent)
{
    // The card row is missing, so the field has no parent to belong to. An update does not create
    // the card, and the error comes from the database's constraint.
    auto result = repo->update(card("ghost", {field("a", "b")}));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isDatabaseError(result.error(), DatabaseError::Code::constraint));
    auto live = repo->loadCards();
    ASSERT_OK(live);
    EXPECT_TRUE(live->empty());
}

TEST_F(CardRepositoryWriteTest, DuplicateAliasFailsWithoutChange)
{
    StashCard c = card("c");
    c.aliases = {"same", "same"};
    auto inserted = repo->insert(c);
    ASSERT_FALSE(inserted.ok());
    EXPECT_TRUE(isDatabaseError(inserted.error(), DatabaseError::Code::constraint));
    // The card row has to go too, although the repeated alias is what failed.
    EXPECT_EQ(integer("SELECT count(*) FROM card"), 0);

    c.aliases = {"one"};
    ASSERT_OK(repo->insert(c));
    c.aliases = {"two", "two"};
    // Changed along with the aliases, so the checks can show that an update failing on an alias
    // leaves the title alone as well.
    c.title = "changed";
    ASSERT_FALSE(repo->update(c).ok());
    EXPECT_EQ(stored(c.id).title, "c");
    EXPECT_EQ(stored(c.id).aliases, std::vector<std::string>{"one"});
}

TEST_F(CardRepositoryWriteTest, UpdateMergingReadsAndWritesInOneTransaction)
{
    const Uuid nobody = Uuid::random();
    const auto before = revision();
    // This form takes an identifier and a function that turns the stored card into the one to
    // write. Unlike update with a card, it reports a missing card as an error and not as 0 changed
    // rows.
    auto missing = repo->update(nobody, std::nullopt, [](StashCard c) -> Result<StashCard> { return c; });
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description(), "the drawer has no card " + nobody.upper());

    StashCard c = card("c", {field("a", "1")});
    ASSERT_OK(repo->insert(c));
    // The updates from here on work on a trashed card, which is found and changed like a live one.
    ASSERT_OK(repo->trash(c.id));
    // An error returned by the function ends the update and reaches the caller with its message
    // unchanged.
    auto refused = repo->update(c.id, std::nullopt,
                                [](StashCard) -> Result<StashCard> { return GenericError("changed my mind"); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description(), "changed my mind");

    auto tooLong = repo->update(c.id, std::nullopt, [](StashCard s) -> Result<StashCard> {
        // One character over the limit. The texts are checked on what the function returns, since
        // they are not known before it runs.
        s.title = std::string(1048575, 'x');
        return s;
    });
    ASSERT_FALSE(tooLong.ok());
    EXPECT_TRUE(tooLong.error().is<VaultTextLimitError>());
    // The insert wrote a card row and a field row, and the trash changed the card row. The three
    // failed updates add nothing.
    EXPECT_EQ(revision(), before + 3);

    auto merged = repo->update(c.id, std::nullopt, [](StashCard s) -> Result<StashCard> {
        s.title = "merged";
        s.fields.push_back(field("b", "2"));
        return s;
    });
    ASSERT_OK(merged);
    EXPECT_EQ(merged->title, "merged");
    // The result is the card as it was written, so it must hold the field stored earlier as well
    // as the one added by the function.
    EXPECT_EQ(stored(c.id).fields, merged->fields);
    EXPECT_EQ(stored(c.id).fields.size(), 2U);
}

TEST_F(CardRepositoryWriteTest, FailedListInsertLeavesNoCard)
{
    StashCard a = card("a"), b = card("b"), c = card("c");
    c.attachments = {attachment(1), attachment(2)};
    // Holds a key for the first of the two attachments; the second is the one the error has to
    // name. Cards a and b are complete in themselves and still must not stay behind.
    CardRepository::WrappedKeys keys{{c.attachments[0].id, Bytes(60, 1)}};
    auto result = repo->insert(std::vector<StashCard>{a, b, c}, keys);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().is<AttachmentStoreError>(AttachmentStoreError::Code::missingKey));
    EXPECT_EQ(result.error().description(), "no content key recorded for attachment " + c.attachments[1].id.upper());
    auto empty = repo->isEmpty();
    ASSERT_OK(empty);
    EXPECT_TRUE(*empty);
    // The counter is back at its start as well, so the failed insert leaves no trace there either.
    EXPECT_EQ(revision(), 0);
}

TEST_F(CardRepositoryWriteTest, AttachmentSizeLimits)
{
    StashCard owner = card("owner");
    ASSERT_OK(repo->insert(owner));
    // 4 GiB for one attachment; the total below is 64 times as much.
    constexpr std::int64_t single = 4294967296;
    constexpr std::int64_t total = 274877906944;

    // A size of exactly the limit is accepted.
    ASSERT_OK(repo->append(kept(single), owner.id));
    // A negative size is refused with the same error as one that is too large.
    for (std::int64_t bad : {single + 1, std::int64_t{-1}}) {
        SCOPED_TRACE(bad);
        auto refused = repo->append(kept(bad), owner.id);
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().is<ChunkedBlobError>(ChunkedBlobError::Code::tooLarge));
    }

    // Up to 256 GiB in all, counting trashed cards' attachments too.
    exec("UPDATE attachment SET byteSize = ?", total - 10);
    ASSERT_OK(repo->trash(owner.id));
    StashCard other = card("other");
    ASSERT_OK(repo->insert(other));
    // The tables hold total - 10 bytes, so 11 more would be one over, while the 10 appended next
    // land exactly on the limit.
    auto over = repo->append(kept(11), other.id);
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().is<ChunkedBlobError>(ChunkedBlobError::Code::tooLarge));
    ASSERT_OK(repo->append(kept(10), other.id));
    // With the total used up, an empty attachment still fits.
    auto full = repo->append(kept(0), other.id);
    EXPECT_OK(full);
    auto bytes = repo->attachmentBytes();
    ASSERT_OK(bytes);
    EXPECT_EQ(*bytes, total);

    // A card insert counts its own earlier attachments.
    exec("DELETE FROM attachment");
    StashCard big = card("big");
    big.attachments = {attachment(single), attachment(single)};
    // Leaves room for one of the two attachments but not both: total - 2 * single + 1 plus one
    // single is within the limit, and the second brings the sum to total + 1. The insert is
    // refused only if it counts the first attachment of the same card.
    exec("INSERT INTO attachment (id, cardId, title, fileName, contentType, byteSize, wrappedKey, position, "
         "createdAt, updatedAt) VALUES (?, ?, '', 'f', 'public.data', ?, x'00', 0, 0, 0)",
         Uuid::random().upper(), other.id.upper(), total - 2 * single + 1);
    // Both attachments have keys, so the failure cannot come from a missing one.
    CardRepository::WrappedKeys keys{{big.attachments[0].id, Bytes(1, 1)}, {big.attachments[1].id, Bytes(1, 1)}};
    auto tooMuch = repo->insert(big, keys);
    ASSERT_FALSE(tooMuch.ok());
    EXPECT_TRUE(tooMuch.error().is<ChunkedBlobError>(ChunkedBlobError::Code::tooLarge));
    EXPECT_EQ(integer("SELECT count(*) FROM card WHERE id = ?", big.id.upper()), 0);
}

TEST_F(CardRepositoryWriteTest, ItemPositionsOfOneCard)
{
    StashCard c = card("c", {field("a", "1"), field("b", "2")});
    StashCard other = card("other");
    ASSERT_OK(repo->insert(std::vector<StashCard>{c, other}, {}));
    // Placed at 5, well above the two fields at 0 and 1, so that the next position can be told
    // from a count of items.
    exec("INSERT INTO attachment (id, cardId, title, fileName, contentType, byteSize, wrappedKey, position, "
         "createdAt, updatedAt) VALUES (?, ?, '', 'f', 'public.data', 0, x'00', 5, 0, 0)",
         Uuid::random().upper(), c.id.upper());
    // Fields and attachments of a card share one numbering. The largest here is 5, which gives 6;
    // a card without items starts at 0. Despite the name, the function takes the identifier of an
    // ordinary card too.
    auto next = m_queue->read([&](Database& db) { return CardRepository::nextScratchPosition(db, c.id); });
    ASSERT_OK(next);
    EXPECT_EQ(*next, 6);
    auto none = m_queue->read([&](Database& db) { return CardRepository::nextScratchPosition(db, other.id); });
    ASSERT_OK(none);
    EXPECT_EQ(*none, 0);

    // A moved attachment lands after every item of its new card.
    KeptAttachment k = kept(3);
    ASSERT_OK(repo->append(k, other.id));
    EXPECT_EQ(integer("SELECT position FROM attachment WHERE id = ?", k.attachment.id.upper()), 0);
    // The attachment had position 0 in its old card. Keeping that number would put it in the
    // middle of the new card's items, so it takes the next free one, 6.
    ASSERT_OK(repo->move(k.attachment.id, c.id));
    EXPECT_EQ(integer("SELECT position FROM attachment WHERE id = ?", k.attachment.id.upper()), 6);
    EXPECT_EQ(stored(c.id).attachments.back(), k.attachment);

    const auto before = revision();
    const Uuid nobody = Uuid::random();
    auto missing = repo->move(nobody, c.id);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is<AttachmentStoreError>(AttachmentStoreError::Code::missingKey));
    // The error carries the identifier that was asked for, so the caller can tell which attachment
    // was not found.
    EXPECT_EQ(missing.error().as<AttachmentStoreError>()->attachmentID, nobody);
    EXPECT_EQ(revision(), before);
}

TEST_F(CardRepositoryWriteTest, RemovingAnAttachmentClearsItsFieldReferences)
{
    StashCard c = card("c", {field("from file", "x")});
    KeptAttachment k = kept(5);
    c.fields[0].sourceAttachmentID = k.attachment.id;
    // The field already refers to an attachment that is not stored yet, and the insert accepts
    // that. The card has to come first, because the attachment needs its owner.
    ASSERT_OK(repo->insert(c));
    ASSERT_OK(repo->append(k, c.id));
    const auto updatedAt = integer("SELECT updatedAt FROM field");
    // With the clock moved on, a field row touched by the removal would show a new time. The
    // reference is cleared without that.
    clock.advance(1000);
    ASSERT_OK(repo->remove(k.attachment.id));
    EXPECT_EQ(integer("SELECT count(*) FROM attachment"), 0);
    EXPECT_EQ(integer("SELECT count(*) FROM field WHERE sourceAttachmentId IS NULL"), 1);
    EXPECT_EQ(integer("SELECT updatedAt FROM field"), updatedAt);
    // Removing the attachment a second time is no error.
    EXPECT_OK(repo->remove(k.attachment.id));
}

TEST_F(CardRepositoryWriteTest, ConcurrentInsertsTakeDistinctPositions)
{
    std::vector<StashCard> cards;
    for (int i = 0; i < 8; ++i)
        cards.push_back(card("c" + std::to_string(i)));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (const auto& c : cards) {
        // Each thread works on its own copy of the card and shares the repository. Failures are
        // counted in an atomic and checked once the threads have ended.
        threads.emplace_back([&, c] {
            if (!repo->insert(c).ok())
                ++failures;
        });
    }
    // The threads hold references to locals of this test, so they must end before it does.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // Eight different positions, the largest being 7, mean the cards took 0 to 7. Two inserts that
    // read the same largest position would show up as a lower count here.
    EXPECT_EQ(integer("SELECT count(DISTINCT position) FROM card"), 8);
    EXPECT_EQ(integer("SELECT max(position) FROM card"), 7);
}

// The favourite positions are kept in memory between writes. Whatever mix of
// saves, flags, copies, reorders and changes made behind the repository's
// back (as another writer or sync makes them), what it reports and hands out
// must be what the tables say.
TEST_F(CardRepositoryWriteTest, FavouritePositionsFollowEveryWriter)
{
    // The fixed seed gives the same numbers in each run, so a failing step can be reached again.
    // The order std::shuffle makes of them may still differ between standard libraries.
    std::mt19937 rng(7);
    std::vector<StashCard> cards;
    for (int i = 0; i < 6; ++i) {
        // Spreads the favourites unevenly: cards 0 and 4, field a of the cards with an even index,
        // and field c of cards 0 and 3.
        cards.push_back(card("c" + std::to_string(i),
                             {field("a", "1", i % 2 == 0), field("b", "2"), field("c", "3", i % 3 == 0)}, i % 4 == 0));
        ASSERT_OK(repo->insert(cards.back()));
    }
    // The expected answer, read from the two tables without going through the repository. An item
    // counts by having a position, whatever its flag says.
    auto tables = [&] {
        std::unordered_map<Uuid, std::int64_t> order;
        auto read = m_queue->read([&](Database& db) {
            return db.query("SELECT id, favoritePosition FROM card WHERE favoritePosition IS NOT NULL UNION ALL "
                            "SELECT id, favoritePosition FROM field WHERE favoritePosition IS NOT NULL",
                            [&](Row& row) { order[*Uuid::parse(row.text(0))] = row.int64(1); });
        });
        EXPECT_OK(read);
        return order;
    };
    // The largest position in either table, or -1 when there is none, so that the next one to hand
    // out is 0.
    auto largest = [&] {
        return integer("SELECT max(p) FROM (SELECT favoritePosition AS p FROM card UNION ALL "
                       "SELECT favoritePosition FROM field)")
            .value_or(-1);
    };
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // References into the copies kept in memory. A step changes the copy and the database
        // together, so later steps start from the right flags.
        StashCard& c = cards[rng() % cards.size()];
        StashField& f = c.fields[rng() % c.fields.size()];
        // Read before the step, as the position an item must get if this step makes it a
        // favourite.
        const std::int64_t next = largest() + 1;
        std::optional<Uuid> madeFavorite;
        switch (rng() % 7) {
        case 0: // a save that flips favourites and adds or drops a field
            c.isFavorite = !c.isFavorite;
            // Done before the list of fields changes, because adding or erasing a field can leave
            // f dangling.
            f.isFavorite = !f.isFavorite;
            // The last field is not erased, so a card keeps at least one for the random choice
            // above and for back() below.
            if (rng() % 2)
                c.fields.push_back(field("n", "v", rng() % 2 == 0));
            else if (c.fields.size() > 1)
                c.fields.erase(c.fields.begin());
            ASSERT_OK(repo->update(c));
            break;
        case 1: {
            auto merged = repo->update(c.id, std::nullopt, [&](StashCard stored) -> Result<StashCard> {
                stored.fields.back().isFavorite = !stored.fields.back().isFavorite;
                return stored;
            });
            ASSERT_OK(merged);
            // The function worked on the stored card, so the copy in memory is replaced by what
            // was written.
            c = *merged;
            break;
        }
        case 2:
            // Noted just when the flag goes from off to on, the case in which a new position is
            // due.
            if (!c.isFavorite)
                madeFavorite = c.id;
            c.isFavorite = !c.isFavorite;
            ASSERT_OK(repo->setFavorite(c.isFavorite, c.id));
            break;
        case 3:
            if (!f.isFavorite)
                madeFavorite = f.id;
            f.isFavorite = !f.isFavorite;
            ASSERT_OK(repo->setFieldFavorite(f.isFavorite, f.id));
            break;
        case 4:
            // A write that leaves favourites alone; the reported positions must not change because
            // of it.
            ASSERT_OK(repo->recordUse(f.id));
            break;
        case 5: // another writer: a position moved or cleared
            // Changes the position but not the flag, so the two may disagree from here on. The
            // values lie between 0 and 39 and may repeat a position already in use; an empty
            // DatabaseValue clears it.
            exec("UPDATE field SET favoritePosition = ? WHERE id = ?",
                 rng() % 2 ? DatabaseValue(std::int64_t(rng() % 40)) : DatabaseValue(), f.id.upper());
            break;
        default: {
            auto order = repo->loadFavoriteOrder();
            ASSERT_OK(order);
            std::vector<std::pair<std::int64_t, Uuid>> byPosition;
            for (const auto& [id, position] : *order)
                byPosition.emplace_back(position, id);
            // The map has no fixed order, so the entries are sorted before shuffling to give the
            // generator the same starting point in each run. Equal positions are ordered by
            // identifier.
            std::sort(byPosition.begin(), byPosition.end());
            std::vector<Uuid> ids;
            for (const auto& entry : byPosition)
                ids.push_back(entry.second);
            std::shuffle(ids.begin(), ids.end(), rng);
            ASSERT_OK(repo->setFavoritePositions(ids));
        }
        }
        if (madeFavorite) {
            // The new favourite goes behind the largest position in the tables, even if a direct
            // write raised that position after the repository last numbered anything.
            EXPECT_EQ(favoritePosition(*madeFavorite), next);
        }
        auto reported = repo->loadFavoriteOrder();
        ASSERT_OK(reported);
        // Compared after each step, whatever it was, so a wrong position shows at the step that
        // caused it and not many steps later.
        EXPECT_EQ(*reported, tables());
    }
}

} // namespace cardRepositoryWriteTest
