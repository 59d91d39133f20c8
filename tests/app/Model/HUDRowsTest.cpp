/*
 * Checks the rows made for a search, for a blank query, for one card, for all cards and for the
 * trash, and the ids that name them. Tests fill a RowsDrawer with cards, usage, opening dates and
 * trash, take RowSources from it and compare the resulting HUDRows with rows written out by hand.
 * The default list is also held to referenceDefaultRows, which runs CardSearch::listing over every
 * card but the scratch card. The drawer counts index builds, which tells a list made without
 * searching from a searched one.
 */
#include "app/Model/DefaultList.h"
#include "app/Model/HUDRows.h"
#include "tests/app/Design/LanguageFixture.h"
#include "tests/app/Model/RowsTesting.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace hudRowsTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class HUDRowsTest : public LanguageFixture {
protected:
    QString title(const char* key) const { return strings.say(key); }

    // The default list made the plain way: the listing over every card.
    HUDRows referenceDefaultRows(RowsDrawer& d, const std::vector<RecentFile>& files) const
    {
        // The scratch card is taken out before the listing, so it is neither ranked nor counted;
        // the size of this vector becomes the number on the all-cards link.
        std::vector<StashCard> cards;
        for (const StashCard& card : d.cards)
            if (!card.isScratch())
                cards.push_back(card);
        const auto listing = CardSearch::listing(cards, d.usage, d.opened, recentRowLimit, d.favoriteOrder);
        return DefaultList::rows(strings, listing, d.scratch, files, int(cards.size()), int(d.trash.size()));
    }

    // Gives the ids of field and card rows from the given header up to the next one. The links
    // that end the list have no header of their own and would fall into the last section, so only
    // these two kinds are taken.
    static std::vector<std::string> sectionOf(const HUDRows& rows, const QString& header)
    {
        std::vector<std::string> ids;
        bool inside = false;
        for (const HUDRow& row : rows) {
            if (const auto* h = row.as<HUDRow::SectionHeader>())
                inside = h->title == header;
            else if (inside && (row.is<HUDRow::Field>() || row.is<HUDRow::Card>()))
                ids.push_back(row.id().toStdString());
        }
        return ids;
    }
};

TEST_F(HUDRowsTest, RowIdsNameWhatARowStandsForInUpperCase)
{
    const Uuid card = *Uuid::parse("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
    const Uuid item = *Uuid::parse("6fa459ea-ee8a-3ca4-894e-db77e160355e");
    // The copy below keeps the UUID and changes name and value. Both must give the same id, so
    // that a row is still recognised after its field is edited.
    StashField field{.id = item, .name = "PIN", .value = "1234"};
    StashField renamed = field;
    renamed.name = "Code";
    renamed.value = "9999";
    const StashCard stash{.id = card, .title = "Bank"};
    const TrashedCard trashed{stash, Date{}};

    // A link's count is no part of its id: the trash links for 1 and 40 both give trash. A file is
    // named by its path with the space left as it is.
    const struct {
        HUDRow row;
        const char* id;
    } cases[] = {
        {HUDRow{HUDRow::SectionHeader{QStringLiteral("Fields")}}, "header:Fields"},
        {HUDRow{HUDRow::Field{card, field}},
         "field:1B4E28BA-2FA1-11D2-883F-0016D3CCA427:6FA459EA-EE8A-3CA4-894E-DB77E160355E"},
        {HUDRow{HUDRow::Field{card, renamed}},
         "field:1B4E28BA-2FA1-11D2-883F-0016D3CCA427:6FA459EA-EE8A-3CA4-894E-DB77E160355E"},
        {HUDRow{HUDRow::Card{std::make_shared<const StashCard>(stash)}}, "card:1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
        {HUDRow{HUDRow::Attachment{card, StashAttachment{.id = item}}},
         "att:1B4E28BA-2FA1-11D2-883F-0016D3CCA427:6FA459EA-EE8A-3CA4-894E-DB77E160355E"},
        {HUDRow{HUDRow::ExternalFile{RecentFile{.url = "/home/me/Downloads/a b.pdf"}}},
         "file:/home/me/Downloads/a b.pdf"},
        {HUDRow{HUDRow::TrashLink{1}}, "trash"},
        {HUDRow{HUDRow::TrashLink{40}}, "trash"},
        {HUDRow{HUDRow::AllCardsLink{3}}, "all"},
        {HUDRow{HUDRow::Trashed{std::make_shared<const TrashedCard>(trashed)}},
         "trashed:1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
        {HUDRow{HUDRow::Template{CardTemplate{.id = QStringLiteral("passport")}}}, "template:passport"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.row.id().toStdString(), c.id);
    }
}

TEST_F(HUDRowsTest, ABlankQueryGivesTheDefaultListWithoutSearching)
{
    RowsDrawer d;
    d.cards = {makeCard("Bank", {makeField("PIN", "1234")})};
    d.trash = {TrashedCard{makeCard("Old"), Date{}}};
    const RowSources sources = d.sources();

    for (const char* query : {"", "   ", "\t \t", "\xE3\x80\x80 "}) { // the last: an ideographic space
        SCOPED_TRACE(query);
        const HUDRowList list = rowsFor(strings, QString::fromUtf8(query), sources);
        EXPECT_EQ(list.toVector(), defaultRows(strings, sources, {}));
    }
    // Four blank queries were answered and compared by now, and none of them had the search index
    // built.
    EXPECT_EQ(d.indexBuilds, 0);
    // Files are the panel's to add; a blank query never shows them.
    const auto rows = rowsFor(strings, QStringLiteral("  "), sources).toVector();
    // The test sets no opening or copying for the card, yet it stands under Recent. The link to
    // all cards comes before the one to the trash.
    EXPECT_EQ(idsOf(rows),
              (std::vector<std::string>{"header:Recent", "card:" + d.cards[0].id.upper(), "all", "trash"}));
}

TEST_F(HUDRowsTest, LineBreaksAreAQueryAndSpacesAroundOneAreNotPartOfIt)
{
    RowsDrawer d;
    d.cards = {makeCard("Bank", {makeField("PIN", "1234")})};
    const RowSources sources = d.sources();

    // Line breaks are not trimmed: the search takes them, and they match
    // nothing, where the default list would have shown the all-cards link.
    EXPECT_EQ(rowsFor(strings, QStringLiteral("\n"), sources).size(), 0u);
    EXPECT_EQ(rowsFor(strings, QStringLiteral("\r\n"), sources).size(), 0u);
    // Two searches share one build. A count of 0 would mean that the line breaks had been taken
    // for a blank query.
    EXPECT_EQ(d.indexBuilds, 1);

    EXPECT_EQ(trimmedQuery(QStringLiteral(" \tpin\t ")), "pin");
    EXPECT_EQ(trimmedQuery(QStringLiteral("\npin\n")), "\npin\n");
    EXPECT_EQ(rowsFor(strings, QStringLiteral(" \tpin\t "), sources).toVector(),
              rowsFor(strings, QStringLiteral("pin"), sources).toVector());
    EXPECT_EQ(d.indexBuilds, 1) << "the index is built once and kept";
}

TEST_F(HUDRowsTest, SearchResultsComeAsFieldsFilesAndCardsEachUnderItsHeader)
{
    RowsDrawer d;
    const StashCard bank = makeCard("Bank", {makeField("IBAN", "DE44"), makeField("PIN", "1234")},
                                    {makeAttachment("Bank letter", "letter.pdf")});
    const StashCard other = makeCard("Gym Center", {makeField("Member", "77")});
    d.cards = {other, bank};
    const RowSources sources = d.sources();

    // A matching title does not bring in the card's fields: neither IBAN nor PIN nor their values
    // hold the word, so there is no section of fields.
    const HUDRows rows = rowsFor(strings, QStringLiteral("bank"), sources).toVector();
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], headerRow(title("sectionFiles")));
    EXPECT_EQ(rows[1], attachmentRow(bank, 0));
    EXPECT_EQ(rows[2], headerRow(title("sectionCards")));
    EXPECT_EQ(rows[3], cardRow(bank));
    EXPECT_EQ(rows.size(), 4u) << ::testing::PrintToString(idsOf(rows));

    // The letter stands in Member, in Bank letter and in Gym Center, that is in a field, a file
    // and a card, so all three headers must come, each once.
    const HUDRows both = rowsFor(strings, QStringLiteral("e"), sources).toVector();
    std::vector<std::string> headers;
    for (const HUDRow& row : both)
        if (const auto* h = row.as<HUDRow::SectionHeader>())
            headers.push_back(h->title.toStdString());
    EXPECT_EQ(headers, (std::vector<std::string>{"Fields", "Files", "Cards"}));
    EXPECT_TRUE(both[1].is<HUDRow::Field>());

    EXPECT_EQ(rowsFor(strings, QStringLiteral("nothing like it"), sources).size(), 0u);

    // Titles are said in the language in force when the list is made.
    strings.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(rowsFor(strings, QStringLiteral("bank"), sources).at(0), headerRow(strings.say("sectionFiles")));
    // Without this, the check above could pass on a title that is the same in both languages.
    EXPECT_NE(strings.say("sectionFiles"), QStringLiteral("Files"));
}

TEST_F(HUDRowsTest, TheScratchCardIsNoCardResultButItsItemsAreFieldResults)
{
    RowsDrawer d;
    const StashCard scratch = makeScratchCard({makeField("Note", "zebra crossing")});
    const StashCard card = makeCard("Zebra Bank");
    d.cards = {scratch, card};
    const RowSources sources = d.sources();

    // Only the scratch card's title holds "scratch".
    EXPECT_EQ(rowsFor(strings, QStringLiteral("scratch"), sources).size(), 0u);

    // Both cards hold the word, one in its note and one in its title, but only the second may
    // stand under the cards.
    const HUDRows rows = rowsFor(strings, QStringLiteral("zebra"), sources).toVector();
    EXPECT_EQ(rows, (HUDRows{headerRow(title("sectionFields")), fieldRow(scratch, 0), headerRow(title("sectionCards")),
                             cardRow(card)}))
        << ::testing::PrintToString(idsOf(rows));
}

TEST_F(HUDRowsTest, TheDefaultListKeepsItsSectionOrderAndEndsWithTheLinks)
{
    RowsDrawer d;
    StashCard favorite = makeCard("Passport");
    favorite.isFavorite = true;
    StashCard withFavoriteField = makeCard("Bank", {makeField("IBAN", "DE44"), makeField("PIN", "1234")});
    // Only this field is a favourite, not its card, so the card may still come under Recent and
    // Bank shows in both sections.
    withFavoriteField.fields[1].isFavorite = true;
    const StashCard recent = makeCard("Gym", {}, {}, Date{1'650'000'000.0});
    const StashCard scratch = makeScratchCard({makeField("Note", "call back")});
    d.cards = {favorite, scratch, withFavoriteField, recent};
    d.trash = {TrashedCard{makeCard("Old"), Date{}}, TrashedCard{makeCard("Older"), Date{}}};
    d.scratch = {fieldRow(scratch, 0)};
    // The favourite card first, then the field.
    d.favoriteOrder = {{favorite.id, 0}, {withFavoriteField.fields[1].id, 1}};
    const std::vector<RecentFile> files = {RecentFile{.url = "/home/me/Desktop/a.png", .name = "a.png"},
                                           RecentFile{.url = "/home/me/Desktop/b.png", .name = "b.png"}};
    const RowSources sources = d.sources();

    const HUDRows rows = defaultRows(strings, sources, files);
    // The links count 3 cards, the four in the drawer less the scratch card, and 2 in the trash.
    // Passport is a favourite and therefore missing from the recent entries.
    const HUDRows expected = {
        headerRow(title("sectionFavorites")),
        cardRow(favorite),
        fieldRow(withFavoriteField, 1),
        headerRow(title("sectionScratch")),
        fieldRow(scratch, 0),
        headerRow(title("sectionRecent")),
        cardRow(recent),
        cardRow(withFavoriteField),
        headerRow(title("sectionOnThisComputer")),
        HUDRow{HUDRow::ExternalFile{files[0]}},
        HUDRow{HUDRow::ExternalFile{files[1]}},
        HUDRow{HUDRow::AllCardsLink{3}},
        HUDRow{HUDRow::TrashLink{2}},
    };
    EXPECT_EQ(rows, expected) << ::testing::PrintToString(idsOf(rows));
    // This also holds the reference to a list written out by hand, which the random test below
    // builds on.
    EXPECT_EQ(rows, referenceDefaultRows(d, files));
}

TEST_F(HUDRowsTest, TheDefaultListOfANearlyEmptyDrawer)
{
    RowsDrawer empty;
    // With nothing to show there are no headers, and no links with a count of 0 either.
    EXPECT_TRUE(defaultRows(strings, empty.sources(), {}).empty());

    RowsDrawer scratchOnly;
    // A scratch card without items gives no section and does not count as a card, so the all-cards
    // link is left out and only the trash link remains.
    scratchOnly.cards = {makeScratchCard()};
    scratchOnly.trash = {TrashedCard{makeCard("a"), Date{}}, TrashedCard{makeCard("b"), Date{}},
                         TrashedCard{makeCard("c"), Date{}}};
    const HUDRows rows = defaultRows(strings, scratchOnly.sources(), {});
    EXPECT_EQ(rows, (HUDRows{HUDRow{HUDRow::TrashLink{3}}}));
}

TEST_F(HUDRowsTest, AtMostSixRecentEntriesNewestFirstAndOneACard)
{
    RowsDrawer d;
    // A card's own date grows with i, so without the changes below the order would be 9, 8, 7 and
    // so on.
    for (int i = 0; i < 10; ++i)
        d.cards.push_back(makeCard("Card " + std::to_string(i), {makeField("A", "a"), makeField("B", "b")}, {},
                                   Date{1'600'000'000.0 + i}));
    // Card 2 opened late; card 5's fields both copied later still, the
    // second last; card 8 opened, then one of its fields copied earlier.
    d.opened[d.cards[2].id] = Date{1'690'000'000.0};
    // Copied more often than the second field, 3 times against 1, but earlier. The later date
    // decides which field stands for the card.
    d.usage[d.cards[5].fields[0].id] = FieldUsage{3, Date{1'695'000'000.0}};
    d.usage[d.cards[5].fields[1].id] = FieldUsage{1, Date{1'696'000'000.0}};
    // Opened at 1,680,000,000 and copied from at 1,670,000,000: the later of the two wins, so the
    // row is the card and not the field.
    d.opened[d.cards[8].id] = Date{1'680'000'000.0};
    d.usage[d.cards[8].fields[0].id] = FieldUsage{1, Date{1'670'000'000.0}};
    const RowSources sources = d.sources();

    const HUDRows rows = defaultRows(strings, sources, {});
    const auto recent = sectionOf(rows, title("sectionRecent"));
    // By date: 5 at 1,696,000,000, 2 at 1,690,000,000, 8 at 1,680,000,000, then 9, 7 and 6 by
    // their own dates. That makes six, so 4, 3, 1 and 0 fall out.
    const std::vector<std::string> expected = {
        fieldRow(d.cards[5], 1).id().toStdString(), cardRow(d.cards[2]).id().toStdString(),
        cardRow(d.cards[8]).id().toStdString(),     cardRow(d.cards[9]).id().toStdString(),
        cardRow(d.cards[7]).id().toStdString(),     cardRow(d.cards[6]).id().toStdString(),
    };
    EXPECT_EQ(recent, expected);
    EXPECT_EQ(rows, referenceDefaultRows(d, {}));
}

TEST_F(HUDRowsTest, AFavouriteCardJustOpenedStaysAmongTheFavourites)
{
    RowsDrawer d;
    StashCard favorite = makeCard("Passport", {makeField("Number", "X1"), makeField("Expiry", "2030")});
    favorite.isFavorite = true;
    favorite.fields[1].isFavorite = true;
    d.cards = {favorite, makeCard("Other")};
    // Opened at the clock's present time, which would bring the card into Recent if favourites
    // were let in.
    d.opened[favorite.id] = d.clock.now();
    const RowSources sources = d.sources();

    HUDRows rows = defaultRows(strings, sources, {});
    EXPECT_EQ(
        sectionOf(rows, title("sectionFavorites")),
        (std::vector<std::string>{fieldRow(favorite, 1).id().toStdString(), cardRow(favorite).id().toStdString()}));
    EXPECT_EQ(sectionOf(rows, title("sectionRecent")),
              (std::vector<std::string>{cardRow(d.cards[1]).id().toStdString()}));

    // Only a copied field that is no favourite stands for it among the
    // recent entries; a copied favourite field never does.
    d.usage[favorite.fields[1].id] = FieldUsage{4, d.clock.now()};
    // Much older than the copy of the favourite field just above. If the latest copy were picked
    // first and favourites dropped afterwards, the card would lose its recent entry.
    d.usage[favorite.fields[0].id] = FieldUsage{1, Date{1'650'000'000.0}};
    // The sources are taken again because the drawer's usage has changed since the first ones.
    rows = defaultRows(strings, d.sources(), {});
    EXPECT_EQ(
        sectionOf(rows, title("sectionRecent")),
        (std::vector<std::string>{fieldRow(favorite, 0).id().toStdString(), cardRow(d.cards[1]).id().toStdString()}));
}

// The default list reads only the cards that can show in it; a table of
// random drawers holds it to the listing over every card.
TEST_F(HUDRowsTest, TheDefaultListIsTheListingOverEveryCard)
{
    // A fixed seed gives the same drawers on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        RowsDrawer d;
        const int cards = int(rng() % 40);
        // Few distinct dates, so that ties are common.
        auto someDate = [&] { return Date{1'600'000'000.0 + double(rng() % 8) * 1000}; };
        for (int c = 0; c < cards; ++c) {
            StashCard card = makeCard("Card " + std::to_string(c), {}, {}, someDate());
            card.isFavorite = rng() % 6 == 0;
            const int fields = int(rng() % 4);
            for (int f = 0; f < fields; ++f) {
                StashField field = makeField("F", "v");
                field.isFavorite = rng() % 8 == 0;
                // About a third of the fields get a usage entry, whose count may be 0. Braces
                // evaluate their arguments from left to right, which keeps the order of the random
                // draws the same with every compiler.
                if (rng() % 3 == 0)
                    d.usage[field.id] = FieldUsage{std::int64_t(rng() % 3), someDate()};
                // About half of the favourites get a place, from 0 to 4, so equal places and
                // favourites without one can meet in a drawer.
                if (field.isFavorite && rng() % 2 == 0)
                    d.favoriteOrder[field.id] = std::int64_t(rng() % 5);
                card.fields.push_back(std::move(field));
            }
            if (rng() % 4 == 0)
                d.opened[card.id] = someDate();
            // Cards and fields share one map of places, so a card can tie with a field.
            if (card.isFavorite && rng() % 2 == 0)
                d.favoriteOrder[card.id] = std::int64_t(rng() % 5);
            d.cards.push_back(std::move(card));
        }
        // Puts the scratch card anywhere from front to end. The + 1 allows the end and keeps the
        // divisor from being 0 when the drawer is empty.
        if (rng() % 2 == 0)
            d.cards.insert(d.cards.begin() + std::ptrdiff_t(rng() % (d.cards.size() + 1)), makeScratchCard());
        const HUDRows rows = defaultRows(strings, d.sources(), {});
        // ASSERT stops at the first drawer that differs, and the traced round says which one it
        // was.
        ASSERT_EQ(rows, referenceDefaultRows(d, {})) << ::testing::PrintToString(idsOf(rows));
    }
}

TEST_F(HUDRowsTest, ACardsRowsAreItsFieldsThenItsAttachments)
{
    const StashCard card = makeCard("Bank", {makeField("IBAN", "DE44"), makeField("PIN", "1234")},
                                    {makeAttachment("Letter", "letter.pdf")});
    // A header that no card's own items would give, so these rows can only have come from the
    // callback.
    const HUDRows scratchRows = {HUDRow{HUDRow::SectionHeader{QStringLiteral("only the scratch card's")}}};
    const auto scratch = [&] { return scratchRows; };

    EXPECT_EQ(rowsForCard(card, scratch), (HUDRows{fieldRow(card, 0), fieldRow(card, 1), attachmentRow(card, 0)}));
    // For the scratch card the callback's rows are the whole answer: its Note field is not added
    // to them.
    EXPECT_EQ(rowsForCard(makeScratchCard({makeField("Note", "x")}), scratch), scratchRows);
    EXPECT_TRUE(rowsForCard(makeCard("Empty"), scratch).empty());
}

TEST_F(HUDRowsTest, AllCardsLeaveOutTheScratchCardAndTheTrashKeepsItsOrder)
{
    RowsDrawer d;
    d.cards = {makeCard("A"), makeScratchCard(), makeCard("B")};
    // Listed with Date 2 before Date 1, and the rows must come out in the same order.
    d.trash = {TrashedCard{makeCard("Newer"), Date{2}}, TrashedCard{makeCard("Older"), Date{1}}};
    const RowSources sources = d.sources();

    EXPECT_EQ(allCardRows(sources.live), (HUDRows{cardRow(d.cards[0]), cardRow(d.cards[2])}));
    const HUDRows trash = trashRows(sources.trashed);
    ASSERT_EQ(trash.size(), 2u);
    EXPECT_EQ(trash[0].id().toStdString(), "trashed:" + d.trash[0].id().upper());
    EXPECT_EQ(trash[1].id().toStdString(), "trashed:" + d.trash[1].id().upper());
    EXPECT_EQ(*trash[1].as<HUDRow::Trashed>()->trashed, d.trash[1]);

    // A null source counts as nothing to list, so callers need no check of their own.
    EXPECT_TRUE(allCardRows(nullptr).empty());
    EXPECT_TRUE(trashRows(nullptr).empty());
}

} // namespace

} // namespace hudRowsTest
