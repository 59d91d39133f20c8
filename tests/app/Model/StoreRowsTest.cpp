// The store hands its own state to the row builders: what the panel lists
// follows the drawer as the store holds it, and the search index follows
// each change of the live cards.
#include "tests/app/Model/StoreFixture.h"

#include <QThreadPool>

#include <future>

namespace storeRowsTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class StoreRowsTest : public StoreFixture {
protected:
    // Opens the store with nine cards a minute apart, each with a "User"
    // field "u<i>" and a "Code" field "<codePrefix><i>", and reloads it.
    std::vector<StashCard> nineCards(const std::string& codePrefix)
    {
        std::vector<StashCard> made;
        open();
        for (int i = 0; i < 9 && !HasFatalFailure(); ++i) {
            clock.advance(60);
            made.push_back(card("Card " + std::to_string(i), {field("User", "u" + std::to_string(i)),
                                                              field("Code", codePrefix + std::to_string(i))}));
            insert(made.back());
        }
        store.reloadAfterSync();
        return made;
    }

    // The store's sources with no default list or usage version kept: what
    // its rows must equal when made afresh.
    RowSources afresh()
    {
        return RowSources{.live = store.liveCards(),
                          .trashed = store.trashed(),
                          .usage = store.usage(),
                          .opened = store.opened(),
                          .favoriteOrder = store.favoriteOrder(),
                          .clock = clock,
                          .searchIndex = [this]() -> const CardSearch::Index& { return store.searchIndex(); },
                          .scratchRows = [this] { return store.scratchRows(); }};
    }
};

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
    EXPECT_EQ(found.at(0).id(), QStringLiteral("header:") + strings.say("sectionCards"));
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

// An unlock builds the search's index on a worker. Whether the first search
// comes after that build or while it is still queued behind other jobs, and
// whatever changed in between (an edit, or the drawer closed), it finds what
// the drawer holds then and nothing it held before.
TEST_F(StoreRowsTest, TheIndexBuiltAtAnUnlockFollowsWhatChangedBeforeItsFirstUse)
{
    struct Case {
        const char* name;
        bool queued;
        bool closed;
    };
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    for (const Case& c : {Case{"edited after the build", false, false}, Case{"edited while it waits", true, false},
                          Case{"closed while it waits", true, true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(open());
        const StashCard held = card("Harbour pass", {field("Code", "basalt")});
        ASSERT_NO_FATAL_FAILURE(insert(held));
        // One worker, kept busy until the end: the build stays queued.
        std::promise<void> release;
        if (c.queued) {
            pool.setMaxThreadCount(1);
            pool.start([gate = release.get_future().share()] { gate.wait(); });
        }
        ASSERT_NO_FATAL_FAILURE(reopen());
        if (!c.queued)
            pool.waitForDone();
        if (c.closed) {
            store.close();
            EXPECT_EQ(store.searchIndex().size(), 0u);
        } else {
            StashCard edited = *store.card(held.id);
            edited.fields[0].value = "granite";
            ASSERT_TRUE(store.save(edited));
            EXPECT_TRUE(store.rows(QStringLiteral("basalt")).empty());
            EXPECT_FALSE(store.rows(QStringLiteral("granite")).empty());
            store.close();
        }
        lock();
        release.set_value();
        pool.waitForDone();
        pool.setMaxThreadCount(threads);
    }
}

// The default list is kept between openings of the panel and made again only
// after what it follows from changed: after every kind of change it must
// equal the list made afresh from the store's state. Each step runs with
// the kept list made just before it, so a change the store fails to notice
// leaves that list behind.
TEST_F(StoreRowsTest, KeptDefaultListEqualsAFreshOneAfterEachChange)
{
    std::vector<StashCard> made;
    ASSERT_NO_FATAL_FAILURE(made = nineCards("c"));
    const Uuid first = made[0].id, second = made[1].id, third = made[2].id;
    const Uuid firstField = made[0].fields[0].id, secondField = made[1].fields[1].id;

    auto fresh = [&] {
        const RowSources sources = afresh();
        return pelk::defaultRows(strings, sources, {});
    };
    const struct {
        const char* change;
        std::function<void()> apply;
    } steps[] = {
        {"a card made a favourite", [&] { ASSERT_TRUE(store.setFavorite(true, first)); }},
        {"a field made a favourite", [&] { ASSERT_TRUE(store.setFieldFavorite(true, secondField, second)); }},
        {"the favourites reordered", [&] { ASSERT_TRUE(store.moveFavorite(1, 0)); }},
        {"a field copied", [&] { store.recordUse(made[5].fields[1].id); }},
        {"a card opened", [&] { store.recordOpened(made[4].id); }},
        {"a favourite field copied", [&] { store.recordUse(secondField); }},
        {"a field edited",
         [&] {
             StashCard edited = *store.card(third);
             edited.fields[0].value = "edited";
             ASSERT_TRUE(store.save(edited));
         }},
        {"a card made", [&] { ASSERT_TRUE(store.createCard("Newest")); }},
        {"a card moved", [&] { ASSERT_TRUE(store.moveCard(0, 3)); }},
        {"a card trashed", [&] { ASSERT_TRUE(store.deleteCard(made[8].id)); }},
        {"a card restored", [&] { ASSERT_TRUE(store.restore(made[8].id)); }},
        {"a favourite field removed", [&] { ASSERT_TRUE(store.removeField(secondField, second)); }},
        {"a scratch note", [&] { ASSERT_TRUE(store.putInScratch("a loose note", false)); }},
        {"a card no longer a favourite", [&] { ASSERT_TRUE(store.setFavorite(false, first)); }},
        {"a favourite set by another device",
         [&] {
             exec("UPDATE field SET isFavorite = 1 WHERE upper(id) = ?", firstField.upper());
             store.reloadAfterSync();
         }},
        {"the drawer reopened", [&] { ASSERT_NO_FATAL_FAILURE(reopen()); }},
        {"the drawer closed", [&] { store.close(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        (void)store.defaultRows({});
        clock.advance(5);
        ASSERT_NO_FATAL_FAILURE(step.apply());
        EXPECT_EQ(store.defaultRows({}), fresh());
        EXPECT_EQ(store.rows(QString()).toVector(), fresh());
    }
}

// The store gives its usage map's version with each search, and a search
// then trusts the map to be as it last saw it: after every kind of change
// of the usage, the search's rows must equal those of a search that compares
// the map afresh. Each step searches just before it, so a change that keeps
// the old version leaves the old ranking behind.
TEST_F(StoreRowsTest, SearchRanksByUsageAsItStandsAfterEachChange)
{
    std::vector<StashCard> made;
    // Fields of equal score, so that any use reorders them.
    ASSERT_NO_FATAL_FAILURE(made = nineCards("u"));
    const QString query = QStringLiteral("u");

    auto comparedAfresh = [&] {
        const RowSources sources = afresh();
        return rowsFor(strings, query, sources).toVector();
    };
    const struct {
        const char* change;
        std::function<void()> apply;
    } steps[] = {
        {"a field copied", [&] { store.recordUse(made[7].fields[1].id); }},
        {"the same field copied again", [&] { store.recordUse(made[7].fields[1].id); }},
        {"another field copied", [&] { store.recordUse(made[2].fields[0].id); }},
        {"uses counted elsewhere, the drawer reopened",
         [&] {
             for (int i = 0; i < 5; ++i)
                 store.recordUse(made[4].fields[0].id);
             ASSERT_NO_FATAL_FAILURE(reopen());
         }},
        {"the drawer closed", [&] { store.close(); }},
        {"the drawer opened again", [&] { ASSERT_NO_FATAL_FAILURE(reopen()); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        (void)store.rows(query);
        clock.advance(5);
        ASSERT_NO_FATAL_FAILURE(step.apply());
        const HUDRows searched = store.rows(query).toVector();
        EXPECT_EQ(searched, comparedAfresh());
    }
}

} // namespace storeRowsTest
