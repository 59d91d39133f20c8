/*
 * Checks that HUDRowList answers alike in the form rowsFor returns for a search and when built
 * from a vector of rows. searchedRows makes the expected rows straight from CardSearch, and size,
 * kinds and contents are compared with it. The other tests go from a row's id back to its index,
 * for rows that are there and for ids that must not be found. They share a small drawer in which
 * the scratch card lies between ordinary cards.
 */
#include "app/Model/HUDRowList.h"
#include "app/Model/HUDRows.h"
#include "tests/app/Design/LanguageFixture.h"
#include "tests/app/Model/RowsTesting.h"

#include <gtest/gtest.h>

namespace hudRowListTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class HUDRowListTest : public LanguageFixture {
protected:
    void SetUp() override
    {
        LanguageFixture::SetUp();
        // The word bank stands in the title, a field name, one attachment's title and the other's
        // file name, so one query can reach fields, files and cards.
        bank = makeCard("Bank", {makeField("Bank code", "808"), makeField("PIN", "1234"), makeField("Branch", "Main")},
                        {makeAttachment("Bank letter", "letter.pdf"), makeAttachment("Statement", "bank.pdf")});
        savings = makeCard("Savings bank", {makeField("Account", "bank 99")});
        scratch = makeScratchCard({makeField("Note", "call the bank")});
        gym = makeCard("Gym", {makeField("Member", "77")});
        drawer.cards = {bank, scratch, savings, gym};
    }

    // The search's own lists made into rows the plain way.
    HUDRows searchedRows(const char* query)
    {
        const auto results = CardSearch::results(query, drawer.cards, drawer.usage, drawer.clock);
        HUDRows rows;
        if (!results.fields.empty()) {
            rows.push_back(headerRow(strings.say("sectionFields")));
            for (const FieldHit& hit : results.fields)
                rows.push_back(HUDRow{HUDRow::Field{hit.cardID(), hit.field()}});
        }
        if (!results.attachments.empty()) {
            rows.push_back(headerRow(strings.say("sectionFiles")));
            for (const AttachmentHit& hit : results.attachments)
                rows.push_back(HUDRow{HUDRow::Attachment{hit.cardID(), hit.attachment()}});
        }
        // Gathered before the header is made, because the results may hold the scratch card alone,
        // and then the section must be left out altogether.
        HUDRows cards;
        bool afterScratch = false;
        for (const CardSearch::CardRef& card : results.cards) {
            if (card->isScratch())
                afterScratch = true;
            else
                cards.push_back(HUDRow{HUDRow::Card{card}});
            // Stays true once set. With results ranked bank, scratch, savings it is set at
            // savings, the first card whose place among the rows differs from its place in the
            // results.
            cardAfterScratch = cardAfterScratch || (afterScratch && !card->isScratch());
        }
        if (!cards.empty()) {
            rows.push_back(headerRow(strings.say("sectionCards")));
            rows.insert(rows.end(), cards.begin(), cards.end());
        }
        return rows;
    }

    // This also fails when two rows share an id, since indexOf can give only one of their
    // positions.
    static void expectEveryRowFound(const HUDRowList& list)
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const QString id = list.at(i).id();
            SCOPED_TRACE(id.toStdString());
            EXPECT_EQ(list.indexOf(id), std::optional<std::size_t>(i));
        }
    }

    StashCard bank, savings, scratch, gym;
    RowsDrawer drawer;
    bool cardAfterScratch = false; // some query ranked a card below the scratch card
};

TEST_F(HUDRowListTest, TheSearchSectionsAreTheSearchsListsRowForRow)
{
    const RowSources sources = drawer.sources();
    for (const char* query : {"bank", "b", "a", "1234", "call", "scratch", "zzz"}) {
        SCOPED_TRACE(query);
        const HUDRowList lazy = rowsFor(strings, QString::fromUtf8(query), sources);
        const HUDRows expected = searchedRows(query);
        ASSERT_EQ(lazy.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(lazy.at(i), expected[i]) << i;
            // The kind is the position of the row's alternative in the HUDRow variant, so
            // reordering the alternatives changes it.
            EXPECT_EQ(lazy.kindAt(i), expected[i].value.index()) << i;
        }
        EXPECT_EQ(lazy.toVector(), expected);
        EXPECT_EQ(HUDRowList(expected).toVector(), expected);
    }
    // Guards the test data: if no query ranked a card after the scratch card, a list that
    // miscounted the cards behind it would pass unnoticed.
    EXPECT_TRUE(cardAfterScratch) << "no query counts the cards past a left-out scratch card";
}

TEST_F(HUDRowListTest, EveryRowIsFoundByItsId)
{
    const RowSources sources = drawer.sources();
    for (const char* query : {"bank", "a", "call"}) {
        SCOPED_TRACE(query);
        const HUDRowList lazy = rowsFor(strings, QString::fromUtf8(query), sources);
        // A header and at least one row; on an empty list the checks below would pass without
        // testing anything.
        ASSERT_GE(lazy.size(), 2u);
        expectEveryRowFound(lazy);
        expectEveryRowFound(HUDRowList(lazy.toVector()));
    }

    // A held list with a row of every case.
    const TrashedCard trashed{gym, Date{}};
    // The bank card appears as itself, as two fields and as an attachment, so matching on the
    // card's UUID alone would find the wrong row. The paths with a space and with accented letters
    // must survive the conversion to an id.
    const HUDRowList every(HUDRows{
        headerRow(QStringLiteral("Favorites")),
        fieldRow(bank, 1),
        cardRow(savings),
        attachmentRow(bank, 1),
        headerRow(QStringLiteral("On This Computer")),
        HUDRow{HUDRow::ExternalFile{RecentFile{.url = "/home/me/Desktop/a b.png"}}},
        HUDRow{HUDRow::ExternalFile{RecentFile{.url = "/home/me/Desktop/\xC3\xA9t\xC3\xA9.png"}}},
        HUDRow{HUDRow::AllCardsLink{3}},
        HUDRow{HUDRow::TrashLink{1}},
        HUDRow{HUDRow::Trashed{std::make_shared<const TrashedCard>(trashed)}},
        HUDRow{HUDRow::Template{CardTemplate{.id = QStringLiteral("passport")}}},
        cardRow(bank),
        fieldRow(bank, 0),
    });
    expectEveryRowFound(every);
}

TEST_F(HUDRowListTest, IdsOfNoRowAreNotFound)
{
    const HUDRowList lazy = rowsFor(strings, QStringLiteral("bank"), drawer.sources());
    const HUDRowList held(lazy.toVector());
    // Shows that an id of this form is found, so the misses below come from what is wrong with
    // each id.
    ASSERT_TRUE(lazy.indexOf("card:" + QString::fromStdString(bank.id.upper())));

    // Real UUIDs make near misses: a known field under the wrong card, a known card under the
    // wrong prefix, or the right pair in lower case.
    const std::string bankID = bank.id.upper(), pinID = bank.fields[1].id.upper();
    const struct {
        const char* why;
        QString id;
    } cases[] = {
        {"empty", QString()},
        {"unknown case", QStringLiteral("row:1")},
        {"lower-case UUIDs", QString::fromStdString("field:" + bank.id.lower() + ":" + bank.fields[1].id.lower())},
        {"field of another card", QString::fromStdString("field:" + savings.id.upper() + ":" + pinID)},
        {"field without its card", QString::fromStdString("field:" + pinID)},
        {"field with a third part", QString::fromStdString("field:" + bankID + ":" + pinID + ":x")},
        {"field id as an attachment", QString::fromStdString("att:" + bankID + ":" + pinID)},
        {"card that matched nothing", QString::fromStdString("card:" + gym.id.upper())},
        {"the scratch card", QString::fromStdString("card:" + scratch.id.upper())},
        {"the card as trashed", QString::fromStdString("trashed:" + bankID)},
        {"a header in another language", QStringLiteral("header:") + QString::fromUtf8("\xE6\xAC\x84\xE4\xBD\x8D")},
        {"a header with nothing under it", QStringLiteral("header:") + strings.say("sectionRecent")},
        {"a link", QStringLiteral("trash")},
        {"half a UUID", QStringLiteral("card:1B4E28BA-2FA1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(lazy.indexOf(c.id), std::nullopt);
        EXPECT_EQ(held.indexOf(c.id), std::nullopt);
    }
}

} // namespace

} // namespace hudRowListTest
