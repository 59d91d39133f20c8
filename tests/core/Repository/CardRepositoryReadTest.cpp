/*
 * Checks what the card repository reads back from a drawer, both for cards it inserted itself and
 * for rows planted with raw SQL. The planted rows reach states that insert is not used for here,
 * such as lower-case or malformed identifiers and unreadable revisions. Well-formed data must come
 * back equal and in order, while a malformed identifier fails the read with an error naming its
 * table and column. The tests share the fixture's repository, queue and clock, so the order of
 * steps within a test matters.
 */
#include "tests/core/Repository/RepositoryTestSupport.h"

#include "core/Repository/VaultDataError.h"

namespace cardRepositoryReadTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class CardRepositoryReadTest : public RepositoryFixture { };

// The placeholders are id, title, subtitle, position, createdAt and deletedAt, in that order. A
// null for the last one makes a live card.
const char* const insertCardRow = "INSERT INTO card (id, title, subtitle, isFavorite, position, createdAt, updatedAt, "
                                  "deletedAt) VALUES (?, ?, ?, 0, ?, ?, 0, ?)";

} // namespace

// A drawer without cards reads as a success with empty lists, not as an error, and its revision
// stays at 0 because nothing here has written to it.
TEST_F(CardRepositoryReadTest, EmptyDrawerLoadsNothing)
{
    auto live = repo->loadCards();
    ASSERT_OK(live);
    EXPECT_TRUE(live->empty());
    auto trashed = repo->loadTrashed();
    ASSERT_OK(trashed);
    EXPECT_TRUE(trashed->empty());
    auto empty = repo->isEmpty();
    ASSERT_OK(empty);
    EXPECT_TRUE(*empty);
    auto created = repo->wasCreatedHere();
    ASSERT_OK(created);
    EXPECT_TRUE(*created);
    EXPECT_EQ(revision(), 0);
}

TEST_F(CardRepositoryReadTest, InsertedCardReadsBackWhole)
{
    // Belongs to no attachment in this test, so the read must hand the reference back without
    // looking for its target.
    const Uuid source = Uuid::random();
    StashCard full{
        .id = Uuid::random(),
        .title = "Bank",
        .subtitle = "",
        .isFavorite = true,
        .aliases = {"money", "accounts"},
        .fields = {},
        .attachments = {attachment(10, "a.pdf"), attachment(20, "b.png")},
        .createdAt = Date::fromMillis(1500),
    };
    // Walks all field types, so a type that cannot be stored and read back breaks the comparison
    // of the whole card below.
    for (FieldType type : allFieldTypes) {
        StashField f = field(std::string(rawValue(type)), "value of " + std::string(rawValue(type)));
        f.type = type;
        full.fields.push_back(f);
    }
    // Flags and the source go on different fields, so a mix-up between rows or columns would show.
    // Indexes up to 3 need at least four field types.
    full.fields[1].isSensitive = true;
    full.fields[2].isFavorite = true;
    full.fields[3].sourceAttachmentID = source;
    full.attachments[1].contentType = ContentType::png();
    // The keys have equal length but different bytes, which lets the lookup below prove that it
    // found the second attachment's row.
    CardRepository::WrappedKeys keys{{full.attachments[0].id, Bytes(60, 1)}, {full.attachments[1].id, Bytes(60, 2)}};

    StashCard bare = card("Bare");
    ASSERT_OK(repo->insert(std::vector<StashCard>{full, bare}, keys));

    auto live = repo->loadCards();
    ASSERT_OK(live);
    ASSERT_EQ(live->size(), 2U);
    EXPECT_EQ((*live)[0], full);
    // 1500 milliseconds are 1.5 seconds, so the stored time keeps its fraction.
    EXPECT_EQ((*live)[0].createdAt.secondsSince1970, 1.5);
    EXPECT_EQ((*live)[0].subtitle, std::optional<std::string>(""));
    EXPECT_EQ((*live)[1], bare);
    EXPECT_FALSE((*live)[1].subtitle.has_value());

    auto key = repo->wrappedKey(full.attachments[1].id);
    ASSERT_OK(key);
    EXPECT_EQ(*key, std::optional<Bytes>(Bytes(60, 2)));
    auto size = repo->attachmentByteSize(full.attachments[1].id);
    ASSERT_OK(size);
    EXPECT_EQ(*size, std::optional<std::int64_t>(20));
    // An unknown identifier is a success holding no value, not an error.
    auto noKey = repo->wrappedKey(Uuid::random());
    ASSERT_OK(noKey);
    EXPECT_FALSE(noKey->has_value());
    auto noSize = repo->attachmentByteSize(Uuid::random());
    ASSERT_OK(noSize);
    EXPECT_FALSE(noSize->has_value());
    auto bytes = repo->attachmentBytes();
    ASSERT_OK(bytes);
    // The sum over both attachments, 10 + 20.
    EXPECT_EQ(*bytes, 30);
}

// Owned rows come ordered by owner text, not by card, and the cards' counts
// differ from one to the next: every row still reaches its own card, in
// position order, and cards without rows get empty lists.
TEST_F(CardRepositoryReadTest, OwnedRowsReachTheirCardsWhateverTheirCounts)
{
    const std::vector<std::size_t> fieldCounts{6, 0, 2, 9, 1, 0, 6, 3};
    std::vector<StashCard> cards;
    CardRepository::WrappedKeys keys;
    for (std::size_t i = 0; i < fieldCounts.size(); ++i) {
        StashCard c = card("Card " + std::to_string(i));
        for (std::size_t f = 0; f < fieldCounts[i]; ++f)
            c.fields.push_back(field("f" + std::to_string(f), "value " + std::to_string(i) + "." + std::to_string(f)));
        // Aliases follow another pattern than fields: cards 0 to 7 get 0, 1, 2, 0, 1, 2, 0 and 1.
        // Card 5 thus has aliases but no fields, and card 0 the reverse, so one kind of row cannot
        // stand in for the other.
        for (std::size_t a = 0; a < i % 3; ++a)
            c.aliases.push_back("alias " + std::to_string(i) + "." + std::to_string(a));
        // Only cards 3 and 7 get attachments, two each.
        if (i % 4 == 3) {
            for (int a = 0; a < 2; ++a) {
                c.attachments.push_back(attachment(a + 1, "f" + std::to_string(a) + ".pdf"));
                keys[c.attachments.back().id] = Bytes(60, 1);
            }
        }
        cards.push_back(std::move(c));
    }
    ASSERT_OK(repo->insert(cards, keys));
    // A trashed card keeps its rows too and stays in card order in `cards`.
    exec("UPDATE card SET deletedAt = 5 WHERE id = ?", cards[2].id.upper());

    auto all = m_queue->read([](Database& db) { return CardRepository::cards(db); });
    ASSERT_OK(all);
    // Equality covers the owned lists too, so a row that landed on the wrong card or in the wrong
    // place fails here.
    EXPECT_EQ(*all, cards);
    auto live = repo->loadCards();
    ASSERT_OK(live);
    ASSERT_EQ(live->size(), cards.size() - 1);
    // With card 2 in the trash, the later cards move up by one in the live list.
    EXPECT_EQ((*live)[2], cards[3]);
    auto trashed = repo->loadTrashed();
    ASSERT_OK(trashed);
    ASSERT_EQ(trashed->size(), 1U);
    EXPECT_EQ((*trashed)[0].card, cards[2]);
}

TEST_F(CardRepositoryReadTest, StoredFormsReadLeniently)
{
    // Lower-case identifiers, any non-zero flag, an unknown content type.
    const Uuid cardID = Uuid::random();
    const Uuid fieldID = Uuid::random();
    const Uuid attachmentID = Uuid::random();
    exec("INSERT INTO card (id, title, isFavorite, position, createdAt, updatedAt) VALUES (?, 'T', 5, 0, 1500, 0)",
         cardID.lower());
    exec("INSERT INTO field (id, cardId, name, value, type, isSensitive, isFavorite, position, createdAt, updatedAt) "
         "VALUES (?, ?, 'n', 'v', 'email', 2, 0, 0, 0, 0)",
         fieldID.lower(), cardID.lower());
    // The content type is one the code does not know. It reads back as the general data type
    // instead of failing the load.
    exec("INSERT INTO attachment (id, cardId, title, fileName, contentType, byteSize, wrappedKey, position, createdAt, "
         "updatedAt) VALUES (?, ?, 't', 'f.xyz', 'org.example.unknown', 3, x'00', 0, 0, 0)",
         attachmentID.lower(), cardID.lower());
    exec("INSERT INTO cardAlias (cardId, alias, position) VALUES (?, 'a', 0)", cardID.lower());

    auto live = repo->loadCards();
    ASSERT_OK(live);
    ASSERT_EQ(live->size(), 1U);
    const StashCard& c = (*live)[0];
    EXPECT_EQ(c.id, cardID);
    EXPECT_TRUE(c.isFavorite);
    EXPECT_EQ(c.aliases, std::vector<std::string>{"a"});
    ASSERT_EQ(c.fields.size(), 1U);
    EXPECT_EQ(c.fields[0].id, fieldID);
    EXPECT_EQ(c.fields[0].type, FieldType::email);
    EXPECT_TRUE(c.fields[0].isSensitive);
    ASSERT_EQ(c.attachments.size(), 1U);
    EXPECT_EQ(c.attachments[0].id, attachmentID);
    EXPECT_EQ(c.attachments[0].contentType, ContentType::data());

    // A merge reads the one card alone, found by its id in either case.
    std::optional<StashCard> read;
    // Returning an error from the callback stops the update after the stored card has been handed
    // over, which makes this a way to look at what a merge would see.
    auto merged = repo->update(cardID, std::nullopt, [&](StashCard card) -> Result<StashCard> {
        read = std::move(card);
        return GenericError("only reading");
    });
    EXPECT_FALSE(merged.ok());
    // Also fails if the callback never ran, because read would then still be empty.
    EXPECT_EQ(read, c);
}

TEST_F(CardRepositoryReadTest, MalformedStoredDataFailsTheWholeLoad)
{
    struct Case {
        const char* name;
        // Plants the rows for one case. The second argument is a well-formed card id, for cases
        // where the fault lies elsewhere.
        std::function<void(RepositoryFixture&, const std::string&)> arrange;
        std::string description;
    };
    const std::string good = Uuid::random().upper();
    std::vector<Case> cases = {
        {"card id", [](auto& f, const auto&) { f.exec(insertCardRow, "card-1", "T", nullptr, 0, 0, nullptr); },
         "card.id is not a UUID: card-1"},
        {"field id",
         [](auto& f, const auto& owner) {
             f.exec(insertCardRow, owner, "T", nullptr, 0, 0, nullptr);
             f.exec("INSERT INTO field (id, cardId, name, value, type, position, createdAt, updatedAt) "
                    "VALUES ('f1', ?, '', '', 'text', 0, 0, 0)",
                    owner);
         },
         "field.id is not a UUID: f1"},
        {"field cardId",
         [](auto& f, const auto&) {
             // The card's own id is malformed as well, yet the expected error names field.cardId:
             // the owner in the field row is reported ahead of the card.
             f.exec(insertCardRow, "bad owner", "T", nullptr, 0, 0, nullptr);
             f.exec("INSERT INTO field (id, cardId, name, value, type, position, createdAt, updatedAt) "
                    "VALUES (?, 'bad owner', '', '', 'text', 0, 0, 0)",
                    Uuid::random().upper());
         },
         "field.cardId is not a UUID: bad owner"},
        {"source attachment",
         [](auto& f, const auto& owner) {
             f.exec(insertCardRow, owner, "T", nullptr, 0, 0, nullptr);
             f.exec("INSERT INTO field (id, cardId, name, value, type, sourceAttachmentId, position, createdAt, "
                    "updatedAt) VALUES (?, ?, '', '', 'text', '', 0, 0, 0)",
                    Uuid::random().upper(), owner);
         },
         "field.sourceAttachmentId is not a UUID: "},
        {"field type",
         [](auto& f, const auto& owner) {
             // Differs only in case from the 'text' used in the other rows, so type names are
             // matched exactly.
             f.exec(insertCardRow, owner, "T", nullptr, 0, 0, nullptr);
             f.exec("INSERT INTO field (id, cardId, name, value, type, position, createdAt, updatedAt) "
                    "VALUES (?, ?, '', '', 'Text', 0, 0, 0)",
                    Uuid::random().upper(), owner);
         },
         "field.type is not a type this build knows: Text"},
        {"attachment cardId",
         [](auto& f, const auto&) {
             f.exec(insertCardRow, "{braced}", "T", nullptr, 0, 0, nullptr);
             f.exec("INSERT INTO attachment (id, cardId, title, fileName, contentType, byteSize, wrappedKey, "
                    "position, createdAt, updatedAt) VALUES (?, '{braced}', '', 'f', 'public.data', 0, x'00', 0, 0, 0)",
                    Uuid::random().upper());
         },
         "attachment.cardId is not a UUID: {braced}"},
        {"attachment id",
         [](auto& f, const auto& owner) {
             f.exec(insertCardRow, owner, "T", nullptr, 0, 0, nullptr);
             f.exec("INSERT INTO attachment (id, cardId, title, fileName, contentType, byteSize, wrappedKey, "
                    "position, createdAt, updatedAt) VALUES ('A', ?, '', 'f', 'public.data', 0, x'00', 0, 0, 0)",
                    owner);
         },
         "attachment.id is not a UUID: A"},
        {"alias owner",
         [](auto& f, const auto&) {
             // The error speaks of ownerId, although the column filled here is called cardId.
             f.exec(insertCardRow, "", "T", nullptr, 0, 0, nullptr);
             f.exec("INSERT INTO cardAlias (cardId, alias, position) VALUES ('', 'x', 0)");
         },
         "cardAlias.ownerId is not a UUID: "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases reuse the same good id, and a bad card left over from the case before could be
        // reported in place of this one's.
        exec("DELETE FROM card");
        c.arrange(*this, good);
        // Takes any result type, since the three reads return different ones. A failed ASSERT
        // leaves only this lambda, so the remaining reads are still tried.
        auto expectFailure = [&](const auto& result) {
            ASSERT_FALSE(result.ok());
            EXPECT_TRUE(result.error().template is<VaultDataError>());
            EXPECT_EQ(result.error().description(), c.description);
        };
        expectFailure(repo->loadCards());
        // None of the planted cards is in the trash, so this shows that a bad row under a live
        // card fails the trash list as well.
        expectFailure(repo->loadTrashed());
        expectFailure(m_queue->read([](Database& db) { return CardRepository::cards(db); }));
    }
}

TEST_F(CardRepositoryReadTest, OtherIdentifierReadsNameTheirTable)
{
    const std::string owner = Uuid::random().upper();
    // The card itself is well formed, which leaves 'F' and 'A' as the only bad identifiers and
    // lets the purge at the end address the card.
    exec(insertCardRow, owner, "T", nullptr, 0, 0, nullptr);
    exec("INSERT INTO field (id, cardId, name, value, type, position, createdAt, updatedAt) "
         "VALUES ('F', ?, '', '', 'text', 0, 0, 0)",
         owner);
    exec("INSERT INTO fieldUsage (fieldId, count, lastUsed) VALUES ('F', 1, 0)");
    // Needs no condition, as there is just one field. It gives the field a place in the favorite
    // order, so loadFavoriteOrder has its identifier to read.
    exec("UPDATE field SET favoritePosition = 0");
    exec("INSERT INTO attachment (id, cardId, title, fileName, contentType, byteSize, wrappedKey, position, createdAt, "
         "updatedAt) VALUES ('A', ?, '', 'f', 'public.data', 0, x'00', 0, 0, 0)",
         owner);

    auto usage = repo->loadUsage();
    ASSERT_FALSE(usage.ok());
    EXPECT_EQ(usage.error().description(), "fieldUsage.fieldId is not a UUID: F");
    auto favorites = repo->loadFavoriteOrder();
    ASSERT_FALSE(favorites.ok());
    EXPECT_EQ(favorites.error().description(), "field.id is not a UUID: F");
    auto ids = repo->attachmentIDs();
    ASSERT_FALSE(ids.ok());
    EXPECT_EQ(ids.error().description(), "attachment.id is not a UUID: A");
    // The attachment was inserted without a digest, and still both this call and
    // attachmentsWithoutDigest fail on its identifier.
    auto digests = repo->attachmentDigests();
    ASSERT_FALSE(digests.ok());
    EXPECT_EQ(digests.error().description(), "attachment.id is not a UUID: A");
    auto undigested = repo->attachmentsWithoutDigest();
    ASSERT_FALSE(undigested.ok());
    EXPECT_EQ(undigested.error().description(), "attachment.id is not a UUID: A");

    // The purge's collection of attachment identifiers skips them instead.
    auto purged = repo->purge(*Uuid::parse(owner));
    ASSERT_OK(purged);
    // 'A' was the card's only attachment, so with it skipped no identifier is left to return.
    EXPECT_TRUE(purged->empty());
}

TEST_F(CardRepositoryReadTest, RevisionParsing)
{
    struct Case {
        const char* stored;
        // No value means that the stored text must be refused as unreadable.
        std::optional<std::int64_t> value;
    };
    // A sign is accepted, but a leading space, a fraction or a sign without digits is not. The
    // largest signed 64-bit number still reads, and one more is refused rather than wrapped or
    // clamped.
    const Case cases[] = {
        {"0", 0},
        {"+12", 12},
        {"-3", -3},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1.5", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"-", std::nullopt},
        {"9223372036854775808", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        exec("UPDATE meta SET value = ? WHERE key = 'revision'", c.stored);
        auto r = repo->revision();
        if (c.value) {
            ASSERT_OK(r);
            EXPECT_EQ(*r, *c.value);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_TRUE(r.error().is<VaultDataError>(VaultDataError::Code::missingRevision));
        }
    }
    // A row that is gone gives the same error as one that cannot be parsed.
    exec("DELETE FROM meta WHERE key = 'revision'");
    auto missing = repo->revision();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description(), "meta has no readable revision");
}

TEST_F(CardRepositoryReadTest, TrashOrderIsLatestFirstAndStable)
{
    // Inserted in this order, which is the card order that settles ties in the trash.
    StashCard a = card("A"), b = card("B"), c = card("C"), d = card("D");
    ASSERT_OK(repo->insert(std::vector<StashCard>{a, b, c, d}, {}));
    auto trash = [&](const StashCard& x) {
        auto n = repo->trash(x.id);
        ASSERT_OK(n);
        EXPECT_EQ(*n, 1);
    };
    trash(c); // same millisecond as a, but later in the card list
    trash(a);
    // Without this step all three would share one time, and b would be listed after a instead of
    // first.
    clock.advance(5);
    trash(b);

    auto trashed = repo->loadTrashed();
    ASSERT_OK(trashed);
    ASSERT_EQ(trashed->size(), 3U);
    EXPECT_EQ((*trashed)[0].id(), b.id);
    // Cards a and c have equal times, so card order decides and a comes first, although c was
    // trashed before it.
    EXPECT_EQ((*trashed)[1].id(), a.id);
    EXPECT_EQ((*trashed)[2].id(), c.id);
    // The clock has not moved since b was trashed, so its present time is the stored one.
    EXPECT_EQ((*trashed)[0].deletedAt, clock.now());

    auto live = repo->loadCards();
    ASSERT_OK(live);
    ASSERT_EQ(live->size(), 1U);
    EXPECT_EQ((*live)[0].id, d.id);

    // Read together, the two lists are the same as read apart.
    auto both = repo->loadCardsAndTrash();
    ASSERT_OK(both);
    EXPECT_EQ(both->live, *live);
    EXPECT_EQ(both->trashed, *trashed);

    // `cards` keeps them all, in card order, with nothing to tell them apart.
    auto all = m_queue->read([](Database& db) { return CardRepository::cards(db); });
    ASSERT_OK(all);
    ASSERT_EQ(all->size(), 4U);
    // Trashed a still holds the first place and live d the last, so trashing does not change a
    // card's position.
    EXPECT_EQ((*all)[0].id, a.id);
    EXPECT_EQ((*all)[3].id, d.id);
}

} // namespace cardRepositoryReadTest
