// The store hands its own state to the row builders: what the panel lists
// follows the drawer as the store holds it, and the search index follows
// each change of the live cards.
#include "tests/app/Model/StoreFixture.h"

using namespace pelk;
using namespace pelk::test;

namespace {

class StoreRowsTest : public StoreFixture {};

std::vector<QString> idsOf(const HUDRows& rows)
{
    std::vector<QString> ids;
    for (const HUDRow& row : rows)
        ids.push_back(row.id());
    return ids;
}

} // namespace

TEST_F(StoreRowsTest, ListsFollowTheStoresCardsTrashAndScratch)
{
    ASSERT_NO_FATAL_FAILURE(open());
    StashCard kept = card("Passport", {field("Number", "X1234567")});
    StashCard gone = card("Old bank", {field("Account", "000-111")});
    ASSERT_NO_FATAL_FAILURE(insert(kept));
    ASSERT_NO_FATAL_FAILURE(insert(gone));
    store.reloadAfterSync();
    ASSERT_TRUE(store.deleteCard(gone.id));
    ASSERT_TRUE(store.putInScratch("a loose note", false));

    const QString keptID = QString::fromStdString(kept.id.upper());
    EXPECT_EQ(idsOf(store.allCardRows()), std::vector<QString>{QStringLiteral("card:") + keptID});
    EXPECT_EQ(idsOf(store.trashRows()),
              std::vector<QString>{QStringLiteral("trashed:") + QString::fromStdString(gone.id.upper())});
    EXPECT_EQ(store.rows(*store.card(kept.id)).size(), 1u);

    const HUDRows defaults = store.defaultRows({});
    ASSERT_GE(defaults.size(), 2u);
    EXPECT_EQ(defaults[defaults.size() - 2].id(), QStringLiteral("all"));
    EXPECT_EQ(defaults.back().id(), QStringLiteral("trash"));
    EXPECT_TRUE(std::any_of(defaults.begin(), defaults.end(), [](const HUDRow& r) {
        return r.is<HUDRow::Field>() && r.as<HUDRow::Field>()->field.value == "a loose note";
    }));
    // A blank query is the default list without files.
    EXPECT_EQ(store.rows(QStringLiteral(" \t")).toVector(), defaults);
}

TEST_F(StoreRowsTest, SearchSeesEachNewListOfCards)
{
    ASSERT_NO_FATAL_FAILURE(open());
    StashCard first = card("Library", {field("Member", "L-42")});
    ASSERT_NO_FATAL_FAILURE(insert(first));
    store.reloadAfterSync();
    EXPECT_TRUE(store.rows(QStringLiteral("Gym")).empty());

    // The search before the change built an index; the new card must still
    // be found after it.
    ASSERT_TRUE(store.createCard("Gym"));
    const HUDRowList found = store.rows(QStringLiteral("Gym"));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.at(0).id(), QStringLiteral("header:") + Strings::say("sectionCards"));
    EXPECT_TRUE(found.at(1).is<HUDRow::Card>());
}

// The index follows each list by the cards that changed: an edited value is
// found by its new text only, a card in the trash no more, and a moved card
// in its new place.
TEST_F(StoreRowsTest, SearchFollowsEditsTrashAndMoves)
{
    ASSERT_NO_FATAL_FAILURE(open());
    StashCard a = card("Alpha club", {field("Code", "quartz")});
    StashCard b = card("Beta club", {field("Code", "basalt")});
    StashCard c = card("Gamma club", {field("Code", "marble")});
    for (const StashCard& each : {a, b, c})
        ASSERT_NO_FATAL_FAILURE(insert(each));
    store.reloadAfterSync();
    auto cardIDs = [&](const QString& query) {
        std::vector<QString> ids;
        for (const HUDRow& row : store.rows(query).toVector())
            if (row.is<HUDRow::Card>())
                ids.push_back(row.id());
        return ids;
    };
    auto id = [](const StashCard& card) { return QStringLiteral("card:") + QString::fromStdString(card.id.upper()); };
    EXPECT_EQ(cardIDs(QStringLiteral("club")), (std::vector<QString>{id(a), id(b), id(c)}));

    StashCard edited = *store.card(b.id);
    edited.fields[0].value = "granite";
    ASSERT_TRUE(store.save(edited));
    EXPECT_TRUE(store.rows(QStringLiteral("basalt")).empty());
    EXPECT_FALSE(store.rows(QStringLiteral("granite")).empty());

    ASSERT_TRUE(store.deleteCard(a.id));
    EXPECT_EQ(cardIDs(QStringLiteral("club")), (std::vector<QString>{id(b), id(c)}));
    ASSERT_TRUE(store.moveCard(1, 0));
    EXPECT_EQ(cardIDs(QStringLiteral("club")), (std::vector<QString>{id(c), id(b)}));
    ASSERT_TRUE(store.restore(a.id));
    EXPECT_EQ(cardIDs(QStringLiteral("alpha")), std::vector<QString>{id(a)});
}
