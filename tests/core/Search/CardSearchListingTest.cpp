/*
 * Checks how a drawer's cards are laid out when nothing is being searched: a pinned list of
 * favourite cards and fields, and a recent list ordered by time. Each test builds cards in memory,
 * passes them to the listing call with optional copy usage, opening times, a limit and favourite
 * positions, then compares the resulting ids in order. Times are offsets from one fixed instant,
 * so ties are exact and no clock is read.
 */
#include "core/Search/CardSearch.h"

#include <gtest/gtest.h>

namespace cardSearchListingTest {

using namespace pelk;
using CardSearch::UsageMap;

namespace {

const Date noon{1'700'000'000.0};

// Fractions work too: 0.5 gives 1800 seconds before noon.
Date hoursAgo(double h) { return noon.addingSeconds(-3600 * h); }

StashField field(std::string name, bool favorite = false)
{
    StashField f;
    f.name = std::move(name);
    f.isFavorite = favorite;
    return f;
}

// Ids are not set here, so tests read them from the built card; copying a card into a list keeps
// its id. The default age of 100 hours makes a card older than any other creation time used here.
StashCard card(std::string title, std::vector<StashField> fields = {}, bool favorite = false,
               Date created = hoursAgo(100))
{
    StashCard c;
    c.title = std::move(title);
    c.fields = std::move(fields);
    c.isFavorite = favorite;
    c.createdAt = created;
    return c;
}

// Reduces entries to ids, so one comparison checks membership, order and length at once. A field
// entry yields the field's own id, not its card's.
std::vector<Uuid> ids(const std::vector<CardSearch::Pinned>& list)
{
    std::vector<Uuid> out;
    for (const auto& p : list)
        out.push_back(p.id());
    return out;
}

} // namespace

TEST(CardSearchListingTest, NoCardsGiveEmptyLists)
{
    const auto l = CardSearch::listing({}, {});
    EXPECT_TRUE(l.pinned.empty());
    EXPECT_TRUE(l.recent.empty());
}

TEST(CardSearchListingTest, PinnedFollowsFavouriteOrderWithFieldsBeforeCardsAmongEquals)
{
    // a: favourite card with a favourite field; b: plain card with two
    // favourite fields; c: favourite card.
    const std::vector<StashCard> cards = {
        card("a", {field("a1", true), field("a2")}, true),
        card("b", {field("b1", true), field("b2", true)}),
        card("c", {}, true),
    };
    const Uuid a = cards[0].id, a1 = cards[0].fields[0].id, b = cards[1].id, b1 = cards[1].fields[0].id,
               b2 = cards[1].fields[1].id, c = cards[2].id;

    // Without positions: fields in card then field order, then cards.
    const auto plain = CardSearch::listing(cards, {});
    // Card a appears twice, once through its field a1 and once for itself, while b is represented
    // only by its fields because it is no favourite.
    EXPECT_EQ(ids(plain.pinned), (std::vector<Uuid>{a1, b1, b2, a, c}));
    ASSERT_TRUE(plain.pinned[0].isField());
    EXPECT_EQ(plain.pinned[0].field().cardID(), a);
    EXPECT_EQ(plain.pinned[3].card().id, a);

    // Positioned ones first by position; equal positions keep collection
    // order; ids of nothing are ignored.
    const std::unordered_map<Uuid, std::int64_t> order = {{c, 0}, {b2, 1}, {a, 1}, {b, -5}, {Uuid::random(), -9}};
    // Here b2 and a share position 1, and b2 leads because fields precede cards. b has the lower
    // position -5 but stays out, since a position alone pins nothing. a1 and b1 have no position
    // and follow.
    const auto ordered = CardSearch::listing(cards, {}, {}, 6, order);
    EXPECT_EQ(ids(ordered.pinned), (std::vector<Uuid>{c, b2, a, a1, b1}));

    const auto fields = ordered.favoriteFields();
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].field().id, b2);
    EXPECT_EQ(fields[0].cardID(), b);
    const auto favorites = ordered.favorites();
    ASSERT_EQ(favorites.size(), 2u);
    EXPECT_EQ(favorites[0].id, c);
    EXPECT_EQ(favorites[1].id, a);
}

TEST(CardSearchListingTest, RecentTakesTheLaterOfOpeningAndCreationOrACopiedField)
{
    StashCard older = card("older", {}, false, hoursAgo(24));
    StashCard opened = card("opened", {}, false, hoursAgo(48));
    StashCard copied = card("copied", {field("pin"), field("code")}, false, hoursAgo(48));
    StashCard tie = card("tie", {field("pin")}, false, hoursAgo(48));
    StashCard early = card("early", {}, false, hoursAgo(5));
    StashCard favorite = card("fav", {field("used"), field("pinned", true)}, true, hoursAgo(1));

    // For early, the later of 200 hours ago (opened) and 5 hours ago (created) is 5 hours ago, so
    // that is where it ranks.
    const std::unordered_map<Uuid, Date> openedAt = {
        {opened.id, hoursAgo(1)}, {copied.id, hoursAgo(1)},
        {tie.id, hoursAgo(3)},    {early.id, hoursAgo(200)}, // before creation: creation counts
        {Uuid::random(), noon},
    };
    const UsageMap usage = {
        {copied.fields[0].id, FieldUsage{1, hoursAgo(2)}}, // earlier than the opening: card wins
        {copied.fields[1].id, FieldUsage{0, noon}},        // never copied: no candidate
        {tie.fields[0].id, FieldUsage{4, hoursAgo(3)}},    // same time as the opening: field wins
        {favorite.fields[0].id, FieldUsage{2, hoursAgo(0.5)}},
        {favorite.fields[1].id, FieldUsage{9, noon}}, // favourite field: never recent
    };
    const std::vector<StashCard> cards = {older, opened, copied, tie, early, favorite};
    // The limit of 5 cuts the sixth entry, older.
    const auto l = CardSearch::listing(cards, usage, openedAt, 5);
    // favorite's copied field (0.5 h), opened (1 h) and copied (1 h) in card
    // order, tie's field (3 h), early (5 h, its creation), older (24 h).
    EXPECT_EQ(ids(l.recent),
              (std::vector<Uuid>{favorite.fields[0].id, opened.id, copied.id, tie.fields[0].id, early.id}));
    ASSERT_TRUE(l.recent[0].isField());
    EXPECT_EQ(l.recent[0].field().cardID(), favorite.id);
    EXPECT_TRUE(l.recent[1].isCard());

    // With room to spare there are still six entries for six cards: a copied field stands in for
    // its card rather than joining it.
    const auto all = CardSearch::listing(cards, usage, openedAt, 10);
    EXPECT_EQ(all.recent.size(), 6u);
    EXPECT_EQ(all.recent.back().id(), older.id);

    // A zero or negative limit gives an empty list, not an unlimited one.
    EXPECT_TRUE(CardSearch::listing(cards, usage, openedAt, 0).recent.empty());
    EXPECT_TRUE(CardSearch::listing(cards, usage, openedAt, -3).recent.empty());
}

TEST(CardSearchListingTest, RecentKeepsTheLatestUpToTheLimit)
{
    std::vector<StashCard> cards;
    for (int i = 0; i < 7; ++i)
        cards.push_back(card("c" + std::to_string(i), {}, false, hoursAgo(i)));
    // No limit is passed, so the default of 6 applies; c0 is newest and c6, six hours old, drops
    // out.
    const auto l = CardSearch::listing(cards, {});
    ASSERT_EQ(l.recent.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(l.recent[i].id(), cards[i].id);

    // Equal times keep card order.
    std::vector<StashCard> same = {card("x", {}, false, noon), card("y", {}, false, noon)};
    EXPECT_EQ(ids(CardSearch::listing(same, {}).recent), (std::vector<Uuid>{same[0].id, same[1].id}));
}

TEST(CardSearchListingTest, AFavouriteFieldOnAPlainCardLeavesTheCardRecent)
{
    const StashCard c = card("c", {field("f", true)});
    // The field's copy at noon must neither list the field as recent nor push out its card.
    const auto l = CardSearch::listing({c}, {{c.fields[0].id, FieldUsage{5, noon}}});
    EXPECT_EQ(ids(l.pinned), std::vector<Uuid>{c.fields[0].id});
    EXPECT_EQ(ids(l.recent), std::vector<Uuid>{c.id});
}

} // namespace cardSearchListingTest
