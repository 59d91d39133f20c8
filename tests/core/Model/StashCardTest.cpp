/*
 * Pins down what a card answers about its own contents: whether it amounts to a single image,
 * whether it is the scratch card, and which of its fields are favourite, sensitive or match an
 * identifier. Cards are built in place with designated initialisers, so members left out show
 * their defaults. The last tests cover the identity of a trashed card and the default of a usage
 * record.
 */
#include "core/Model/FieldUsage.h"
#include "core/Model/StashCard.h"
#include "core/Model/TrashedCard.h"
#include "tests/doubles/TestSupport.h"

namespace stashCardTest {

using namespace pelk;

namespace {

StashAttachment attachment(ContentType type, std::string fileName)
{
    return StashAttachment{.title = fileName, .fileName = fileName, .contentType = type, .byteSize = 10};
}

} // namespace

TEST(StashCardTest, SoleImageOnlyForANonScratchCardHoldingOneImageAndNothingElse)
{
    const StashAttachment photo = attachment(ContentType::png(), "photo.png");
    const StashField field{.name = "Number", .value = "1"};

    const StashCard lone{.title = "Passport", .attachments = {photo}};
    ASSERT_TRUE(lone.soleImage());
    EXPECT_EQ(*lone.soleImage(), photo);

    struct Case {
        const char* name;
        StashCard card;
    };
    // The scratch row holds the same single photo that is accepted above, so its contents are not
    // what rules it out. The document row shows that a lone attachment is not enough; its type
    // must be an image.
    const Case cases[] = {
        {"scratch card", StashCard{.id = StashCard::scratchID(), .attachments = {photo}}},
        {"image and a field", StashCard{.fields = {field}, .attachments = {photo}}},
        {"two images", StashCard{.attachments = {photo, attachment(ContentType::jpeg(), "b.jpg")}}},
        {"one document", StashCard{.attachments = {attachment(ContentType::pdf(), "a.pdf")}}},
        {"nothing", StashCard{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.card.soleImage());
    }
}

TEST(StashCardTest, ScratchIdentifierIsFixed)
{
    // Spelled out in full so that a change to the constant fails here; a card made with the old
    // identifier would no longer count as scratch.
    EXPECT_EQ(StashCard::scratchID().upper(), "B1E5B1E5-0000-4000-8000-5C2A7C400001");
    EXPECT_TRUE(StashCard{.id = StashCard::scratchID()}.isScratch());
    EXPECT_FALSE(StashCard{}.isScratch());
}

TEST(StashCardTest, FieldQueriesKeepFieldOrder)
{
    // Used by two fields below, so a lookup by this identifier has two candidates and must settle
    // on the earlier one.
    const Uuid shared = Uuid::random();
    StashCard card{.title = "Bank"};
    card.fields = {
        StashField{.id = shared, .name = "first", .isFavorite = true},
        StashField{.name = "plain"},
        StashField{.name = "secret", .isSensitive = true, .isFavorite = true},
        StashField{.id = shared, .name = "duplicate id"},
    };
    const auto favorites = card.favoriteFields();
    ASSERT_EQ(favorites.size(), 2u);
    EXPECT_EQ(favorites[0].name, "first");
    EXPECT_EQ(favorites[1].name, "secret");
    ASSERT_TRUE(card.field(shared));
    EXPECT_EQ(card.field(shared)->name, "first");
    // An identifier that no field carries gives an empty result rather than an error.
    EXPECT_FALSE(card.field(Uuid::random()));
    EXPECT_TRUE(card.hasSensitiveField());
    // This was the one sensitive field. Changing it directly flips the answer, so the card must
    // work it out from its current fields.
    card.fields[2].isSensitive = false;
    EXPECT_FALSE(card.hasSensitiveField());
}

TEST(StashCardTest, DefaultsAndTrashedIdentity)
{
    const StashCard card{.title = "New"};
    EXPECT_FALSE(card.subtitle);
    EXPECT_FALSE(card.isFavorite);
    EXPECT_TRUE(card.aliases.empty() && card.fields.empty() && card.attachments.empty());
    EXPECT_EQ(card.createdAt, Date{}) << "the maker sets it from its clock";

    const TrashedCard trashed{.card = card, .deletedAt = Date{1000}};
    // The identifier is that of the wrapped card, so a card keeps its identity when it moves to
    // the trash.
    EXPECT_EQ(trashed.id(), card.id);
}

TEST(FieldUsageTest, DefaultIsUnusedSinceBeforeAnyRealTime)
{
    const FieldUsage usage;
    EXPECT_EQ(usage.count, 0);
    // From that day to 1970-01-01 there are 719,162 days of 86,400 seconds, which is
    // 62,135,596,800 seconds; the sign is negative because it lies before 1970.
    EXPECT_EQ(usage.lastUsed.toMillis(), -62135596800000LL); // 0001-01-01T00:00:00Z
    const Date now = SystemClock::shared().now();
    // With a default this early, recency checks need no special case for a field that has not been
    // used.
    EXPECT_FALSE(usage.lastUsed >= now.addingSeconds(-86400)); // "used within the last day" is false
    EXPECT_LT(usage.lastUsed, Date{});
}

} // namespace stashCardTest
