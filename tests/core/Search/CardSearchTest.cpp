/*
 * Pins the scores, the order and the hit identity that the card search gives for small hand-made
 * card lists. Helpers build the cards, run a query through a fresh index under a fixed clock and
 * look a score up by id. The table tests expect exact sums: a matched token is worth 1000 plus an
 * amount for where it matched, and the owning card, favourites and usage add smaller extras. Tests
 * of order read the plain results, which carry no scores. Because the numbers are sums, changing
 * one weight in the search breaks rows in several tests.
 */
#include "core/Search/CardSearch.h"
#include "tests/doubles/ManualClock.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace cardSearchTest {

using namespace pelk;
using CardSearch::Index;
using CardSearch::UsageMap;

namespace {

// Usage dates are offsets from this instant and the search's clock is set to it, so an age is
// exact to the half second whenever the tests run.
const Date now{1'700'000'000.0};
const test::ManualClock testClock(now);

StashField field(std::string name, std::string value = "", bool favorite = false)
{
    // No id is set here, yet the tests tell fields apart by id, so they depend on each new
    // StashField having its own.
    StashField f;
    f.name = std::move(name);
    f.value = std::move(value);
    f.isFavorite = favorite;
    return f;
}

StashCard card(std::string title, std::vector<StashField> fields = {}, bool favorite = false)
{
    StashCard c;
    c.title = std::move(title);
    c.fields = std::move(fields);
    c.isFavorite = favorite;
    return c;
}

StashAttachment attachment(std::string fileName, std::string title)
{
    StashAttachment a;
    a.fileName = std::move(fileName);
    a.title = std::move(title);
    a.byteSize = 10;
    return a;
}

CardSearch::ScoredResults scored(std::string_view query, const std::vector<StashCard>& cards,
                                 const UsageMap& usage = {})
{
    // The index is a temporary that ends with this statement, so whatever the tests read
    // afterwards must be held by the results themselves.
    return CardSearch::scoredResults(query, Index(cards), usage, testClock);
}

// The score of the field with this id, or -1 when it is no hit.
std::int64_t fieldScore(const CardSearch::ScoredResults& r, const Uuid& id)
{
    // Stops at the first hit with the id, so a second card's field sharing that id would go
    // unseen; the shared-id test reads the list directly instead.
    for (const auto& [score, hit] : r.fields)
        if (hit.field().id == id)
            return score;
    return -1;
}

std::int64_t cardScore(const CardSearch::ScoredResults& r, const Uuid& id)
{
    for (const auto& [score, c] : r.cards)
        if (c->id == id)
            return score;
    return -1;
}

} // namespace

TEST(CardSearchTest, ScoresFieldsAndCardsByTheBestLinePerToken)
{
    // A title or name that begins with the token gives 1000 + 500, and one that holds it further
    // in gives 1000 + 200. A field's value gives 90 or 40 in their place, so "DE89 iban" is 1090
    // from the value plus 1500 from the name.
    StashCard bank = card("Bank", {field("IBAN", "DE89 3704")});
    const Uuid iban = bank.fields[0].id;
    const std::vector<StashCard> cards = {bank};

    struct Case {
        const char* query;
        std::int64_t field; // -1: no hit
        std::int64_t card;
    };
    // A title match alone does not make the card's fields hits: "bank" leaves the field at -1,
    // while in "bank iban" the same match adds 60 to a field already found. A token that misses
    // does not drop an item either, as the card keeps its 1500 there.
    const Case cases[] = {
        {"bank", -1, 1500},        {"ank", -1, 1200},
        {"iban", 1500, -1},        {"ban", 1200 + 60, 1500}, // name holds, title holds: bonus
        {"bank iban", 1560, 1500},                           // one token each
        {"iban iban", 3000, -1},                             // repeated tokens count twice
        {"de89", 1090, -1},                                  // value begins
        {"3704", 1040, -1},                                  // value holds
        {"DE89 iban", 2590, -1},                             // name begins beats value for its own token
        {"zzz", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto r = scored(c.query, cards);
        EXPECT_EQ(fieldScore(r, iban), c.field);
        EXPECT_EQ(cardScore(r, bank.id), c.card);
    }
}

TEST(CardSearchTest, CardScoreAndBonusFromAliasesAndSubtitle)
{
    StashCard c = card("Home", {field("Code", "1234")});
    // The empty alias comes first, so the "alarm" row also shows that it does not stop the later
    // one from being read.
    c.aliases = {"", "House Alarm"};
    c.subtitle = "alarm panel";
    const Uuid code = c.fields[0].id;
    const std::vector<StashCard> cards = {c};

    struct Case {
        const char* query;
        std::int64_t field;
        std::int64_t card;
    };
    // Only the best line counts for a token: "alarm" is held by the alias (150) and begins the
    // subtitle (80), which makes 1150 and not 1230.
    const Case cases[] = {
        {"alarm", -1, 1150},        // alias raises to 150, above the subtitle's 80
        {"panel", -1, 1080},        // subtitle only
        {"alarm code", 1540, 1150}, // alias gives the field 40
        {"home code", 1560, 1500},  // title gives 60, and wins over the alias
        {"hom", -1, 1500},          // title begins
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        const auto r = scored(tc.query, cards);
        EXPECT_EQ(fieldScore(r, code), tc.field);
        EXPECT_EQ(cardScore(r, c.id), tc.card);
    }

    // An empty subtitle or alias matches nothing.
    StashCard bare = card("X");
    bare.aliases = {""};
    bare.subtitle = "";
    // One matching token is enough for a hit, so "x" finds the card although "y" finds nothing.
    EXPECT_EQ(CardSearch::results("x y", Index({bare}), {}, testClock).cards.size(), 1u);
    EXPECT_EQ(cardScore(scored("y", {bare}), bare.id), -1);
}

TEST(CardSearchTest, UsageCapAndRecentUseAndFavouritesAddToFields)
{
    // Enough fields with the same name that the usage extras are applied both
    // by looking each hit up and by walking the usage map.
    for (const std::size_t fieldCount : {std::size_t{1}, std::size_t{40}}) {
        // The usage map below has four entries. One field per plain card makes two field hits,
        // fewer than the map; forty make 41, more than the map.
        SCOPED_TRACE(fieldCount);
        std::vector<StashField> fields;
        for (std::size_t i = 0; i < fieldCount; ++i)
            fields.push_back(field("PIN"));
        StashCard plain = card("Cards", fields);
        StashCard favorite = card("More", {field("PIN", "", true)}, true);
        favorite.attachments = {attachment("pin.txt", "")};
        const Uuid f0 = plain.fields[0].id;

        // Each use adds 5 up to 20 uses, and a last use less than a day ago adds 15: 3 uses
        // 86399.5 seconds ago give 15 + 15. A negative count must not pull the score below 1500.
        const struct {
            FieldUsage usage;
            std::int64_t extra;
        } table[] = {
            {FieldUsage{}, 0},
            {FieldUsage{25, now.addingSeconds(-3600)}, 100 + 15}, // uses capped at 20
            {FieldUsage{20, now.addingSeconds(-86400)}, 100},     // exactly a day: no 15
            {FieldUsage{3, now.addingSeconds(-86399.5)}, 15 + 15},
            {FieldUsage{0, now.addingSeconds(-10)}, 15},
            {FieldUsage{-4, FieldUsage::distantPast}, 0},
        };
        for (const auto& tc : table) {
            UsageMap usage = {{f0, tc.usage}};
            for (int i = 0; i < 3; ++i)
                usage[Uuid::random()] = FieldUsage{5, now}; // ids of no field
            const auto r = scored("pin", {plain, favorite}, usage);
            EXPECT_EQ(fieldScore(r, f0), 1500 + tc.extra);
            // The second field exists only in the larger round. It has the same name as the first,
            // so its plain 1500 shows that usage goes by id.
            if (fieldCount > 1) {
                EXPECT_EQ(fieldScore(r, plain.fields[1].id), 1500);
            }
            // The favourite field and its favourite card add 10 each; the attachment gets only the
            // card's 10.
            EXPECT_EQ(fieldScore(r, favorite.fields[0].id), 1500 + 10 + 10);
            ASSERT_EQ(r.attachments.size(), 1u);
            EXPECT_EQ(r.attachments[0].first, 1500 + 10);
        }
    }
}

TEST(CardSearchTest, UsageReachesEveryFieldSharingAnId)
{
    // Nothing is deduplicated: two cards holding a field with the same id
    // both get its usage.
    StashField shared = field("PIN");
    std::vector<StashCard> cards;
    for (int i = 0; i < 20; ++i)
        cards.push_back(card("Card", {field("PIN")}));
    cards[3].fields.push_back(shared);
    cards[9].fields.push_back(shared);
    // Two uses add 10 and the distant date withholds the 15, so both copies reach 1510 and rank
    // above the twenty fields at 1500.
    const UsageMap usage = {{shared.id, FieldUsage{2, FieldUsage::distantPast}}};
    const auto r = scored("pin", cards, usage);
    ASSERT_EQ(r.fields.size(), 22u);
    EXPECT_EQ(r.fields[0].first, 1510);
    EXPECT_EQ(r.fields[0].second.cardID(), cards[3].id);
    EXPECT_EQ(r.fields[1].first, 1510);
    EXPECT_EQ(r.fields[1].second.cardID(), cards[9].id);
}

TEST(CardSearchTest, AttachmentsMatchOnFileNameOrTitle)
{
    StashCard c = card("Travel");
    c.attachments = {attachment("scan.pdf", "Passport"), attachment("photo.JPG", "")};
    const std::vector<StashCard> cards = {c};
    struct Case {
        const char* query;
        std::int64_t first;
        std::int64_t second;
    };
    // In "travel pdf" the title adds 60 to the file name's 1200, but the photo stays at -1, since
    // its card's match alone does not make it a hit.
    const Case cases[] = {
        {"pass", 1500, -1}, {"pdf", 1200, -1},        {"scan", 1500, -1},
        {"jpg", -1, 1200},  {"travel pdf", 1260, -1}, // the card bonus
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        const auto r = scored(tc.query, cards);
        std::int64_t first = -1, second = -1;
        // Both scores start at -1 and only a hit overwrites them, so a missing attachment is
        // checked too. A hit that is not the first attachment is taken for the second, which holds
        // while the card has just two.
        for (const auto& [score, hit] : r.attachments) {
            EXPECT_EQ(hit.cardID(), c.id);
            (hit.attachment().id == c.attachments[0].id ? first : second) = score;
        }
        EXPECT_EQ(first, tc.first);
        EXPECT_EQ(second, tc.second);
    }
}

TEST(CardSearchTest, FoldsCaseAndWidthAndCompositionButNotAccents)
{
    // A hex escape takes in every hex digit that follows, so the space after the last byte
    // matters: a "B" right there would become part of the escape.
    StashCard cafe = card("Caf\xC3\xA9 Bar");
    StashCard plain = card("Cafe");
    const Index index({cafe, plain});
    struct Case {
        const char* query;
        std::vector<Uuid> cards;
    };
    // "cafe" must miss the first card. If the accent were kept as a separate combining mark,
    // "cafe" would be a prefix of that title and match it.
    const Case cases[] = {
        {"CAF\xC3\x89", {cafe.id}},
        {"cafe\xCC\x81", {cafe.id}},                                 // decomposed accent
        {"\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x86\xC3\xA9", {cafe.id}}, // full-width ｃａｆé
        {"cafe", {plain.id}},                                        // the accent remains
        {"\xEF\xBC\xA2\xEF\xBC\xA1\xEF\xBC\xB2", {cafe.id}},         // ＢＡＲ
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        const auto r = CardSearch::results(tc.query, index, {}, testClock);
        std::vector<Uuid> ids;
        for (const auto& c : r.cards)
            ids.push_back(c->id);
        EXPECT_EQ(ids, tc.cards);
    }
}

TEST(CardSearchTest, RanksStablyAndFindsSensitiveValues)
{
    StashField secret = field("Note", "hunter2");
    secret.isSensitive = true;
    // The four names starting with "log" score 1500 each, plus 10 for the favourite. "Log" equals
    // the token and still gets no more than "Login", so field order decides between them.
    const std::vector<StashCard> cards = {
        card("A", {field("Login"), field("Log"), secret}),
        card("B", {field("Logbook")}),
        card("C", {field("Login", "", true)}),
    };
    const auto r = CardSearch::results("log", Index(cards), {}, testClock);
    ASSERT_EQ(r.fields.size(), 4u);
    // The favourite first; then equal scores in card order, then field order.
    EXPECT_EQ(r.fields[0].field().id, cards[2].fields[0].id);
    EXPECT_EQ(r.fields[1].field().id, cards[0].fields[0].id);
    EXPECT_EQ(r.fields[2].field().id, cards[0].fields[1].id);
    EXPECT_EQ(r.fields[3].field().id, cards[1].fields[0].id);
    EXPECT_EQ(r.fields[3].cardID(), cards[1].id);

    const auto hunted = CardSearch::results("hunter", Index(cards), {}, testClock);
    ASSERT_EQ(hunted.fields.size(), 1u);
    // Compares the whole field, so the value and the sensitive flag must come back unchanged.
    EXPECT_EQ(hunted.fields[0].field(), secret);
}

TEST(CardSearchTest, QueriesWithoutTokensGiveNothing)
{
    // These cards hold only blanks, so a blank taken for a token would find something.
    const std::vector<StashCard> cards = {card(" "), card("\t", {field("\n", "\n")})};
    // The last query adds an ideographic space and a no-break space, which a test for ASCII blanks
    // would let through as a token.
    for (const char* query : {"", " ", "\t\t", "\r\n", " \xE3\x80\x80\xC2\xA0 "}) {
        SCOPED_TRACE(query);
        EXPECT_TRUE(CardSearch::results(query, Index(cards), {}, testClock).isEmpty());
    }
    EXPECT_TRUE(CardSearch::results("a", Index(), {}, testClock).isEmpty());
}

TEST(CardSearchTest, OneOffSearchMatchesTheIndexedOneAndHitsAreValues)
{
    // The word occurs in the title, a field name, a field value and a file name, so the
    // comparisons below are not between empty lists.
    StashCard a = card("Visa", {field("Visa"), field("Number", "4111 visa")});
    a.attachments = {attachment("visa.png", "Front")};
    const std::vector<StashCard> cards = {a, card("Visa gold", {}, true)};
    const Index index(cards);
    const auto viaIndex = CardSearch::results("visa", index, {}, testClock);
    const auto oneOff = CardSearch::results("visa", cards, {}, testClock);
    EXPECT_EQ(viaIndex.fields, oneOff.fields);
    EXPECT_EQ(viaIndex.attachments, oneOff.attachments);
    ASSERT_EQ(viaIndex.cards.size(), 2u);
    EXPECT_EQ(viaIndex.cards[0]->id, cards[1].id); // the favourite's 10
    ASSERT_EQ(oneOff.cards.size(), 2u);
    // Dereferenced to compare the cards by value, as the two searches need not point at the same
    // objects.
    EXPECT_EQ(*viaIndex.cards[1], *oneOff.cards[1]);

    // A hit equals one made from a copy of the same values, and not one whose
    // field differs in any member.
    EXPECT_EQ(viaIndex.fields[0], FieldHit(a.id, a.fields[0]));
    StashField changed = a.fields[0];
    changed.value = "x";
    EXPECT_NE(viaIndex.fields[0], FieldHit(a.id, changed));
    EXPECT_NE(viaIndex.fields[0], FieldHit(cards[1].id, a.fields[0]));
    // The lookup uses a hit built separately, so it succeeds only if equal hits also hash alike.
    std::unordered_set<FieldHit> set(viaIndex.fields.begin(), viaIndex.fields.end());
    EXPECT_EQ(set.count(FieldHit(a.id, a.fields[1])), 1u);

    // Hits outlive the index they came from.
    FieldHit kept = CardSearch::results("number", Index(cards), {}, testClock).fields[0];
    // The temporary index and its result list are gone by now, so the value must come from the hit
    // itself.
    EXPECT_EQ(kept.field().value, "4111 visa");
}

} // namespace cardSearchTest
