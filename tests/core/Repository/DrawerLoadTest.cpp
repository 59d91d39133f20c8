#include "tests/core/Repository/RepositoryTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace drawerLoadTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// A field or attachment row as the reference reads below make it.
StashField fieldOf(Row& row)
{
    const auto source = row.optionalText("sourceAttachmentId");
    return StashField{
        .id = *Uuid::parse(row.text("id")),
        .name = row.text("name"),
        .value = row.text("value"),
        .type = *parseFieldType(row.text("type")),
        .isSensitive = row.boolean("isSensitive"),
        .isFavorite = row.boolean("isFavorite"),
        .sourceAttachmentID = source ? Uuid::parse(*source) : std::nullopt,
    };
}

StashAttachment attachmentOf(Row& row)
{
    return StashAttachment{
        .id = *Uuid::parse(row.text("id")),
        .title = row.text("title"),
        .fileName = row.text("fileName"),
        .contentType = ContentType::fromIdentifier(row.text("contentType")),
        .byteSize = row.int64("byteSize"),
    };
}

class DrawerLoadTest : public RepositoryFixture {
public:
    // Another empty drawer in the fixture's folder, with the repository over it.
    void freshDrawer(const std::string& name)
    {
        auto queue = DatabaseQueue::open(dir / name, DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 7))));
        ASSERT_OK(queue);
        m_queue = *queue;
        auto repository = pelk::test::makeRepository(m_queue, clock);
        ASSERT_OK(repository);
        repo = *repository;
    }

    // Raw SQL outside a transaction with the foreign keys off, for ids
    // respelled behind the rows that name them.
    template <class... A> void respell(const std::string& sql, const A&... args)
    {
        ASSERT_OK(m_queue->inDatabase([&](Database& db) -> Status {
            PELK_TRY(db.execute("PRAGMA foreign_keys = OFF"));
            Status done = db.execute(sql, args...);
            PELK_TRY(db.execute("PRAGMA foreign_keys = ON"));
            return done;
        }));
    }

    // A drawer of `count` cards with every field type, sensitive fields,
    // fields read out of attachments, aliases, attachments, favourite cards
    // and fields, trashed cards (some in the same millisecond), rows stored
    // out of position order and identifiers stored in lower case.
    void generate(int count)
    {
        std::mt19937 random(20261213);
        std::vector<StashCard> cards;
        CardRepository::WrappedKeys keys;
        for (int i = 0; i < count; ++i) {
            StashCard c = card("Card " + std::to_string(i));
            if (i % 3 == 0)
                c.subtitle = i % 9 == 0 ? "" : "subtitle " + std::to_string(i);
            for (int a = 0; a < i % 4; ++a)
                c.aliases.push_back("alias " + std::to_string(i) + "." + std::to_string(a));
            for (int a = 0; a < (i % 5 == 1 ? 2 : 0); ++a) {
                c.attachments.push_back(attachment(100 * i + a, "file" + std::to_string(a) + ".pdf"));
                keys[c.attachments.back().id] = Bytes(60, 1);
            }
            const int fields = static_cast<int>(random() % 9);
            for (int f = 0; f < fields; ++f) {
                StashField x =
                    field("Field " + std::to_string(f), "a value of some length " + std::to_string(i * 10 + f));
                x.type = allFieldTypes[static_cast<std::size_t>(i + f) % allFieldTypes.size()];
                x.isSensitive = (i + f) % 4 == 0;
                if (!c.attachments.empty() && f == 0)
                    x.sourceAttachmentID = c.attachments.front().id;
                c.fields.push_back(std::move(x));
            }
            cards.push_back(std::move(c));
        }
        ASSERT_OK(repo->insert(cards, keys));
        for (int i = 0; i < count; i += 7)
            ASSERT_OK(repo->setFavorite(true, cards[static_cast<std::size_t>(i)].id));
        for (int i = 0; i < count; i += 5) {
            const auto& c = cards[static_cast<std::size_t>(i)];
            if (!c.fields.empty())
                ASSERT_OK(repo->setFieldFavorite(true, c.fields.back().id));
        }
        // Positions that the rows' order does not follow.
        for (int i = 0; i < count; i += 3) {
            for (const auto& x : cards[static_cast<std::size_t>(i)].fields)
                exec("UPDATE field SET position = 100 - position WHERE id = ?", x.id.upper());
        }
        for (int i = 1; i < count; i += 11) {
            const auto& c = cards[static_cast<std::size_t>(i)];
            exec("UPDATE card SET deletedAt = ? WHERE id = ?", static_cast<std::int64_t>(1000 + i % 2), c.id.upper());
        }
        respell("UPDATE field SET id = lower(id), cardId = lower(cardId) WHERE cardId = ?", cards[4].id.upper());
    }

    // The same drawer read the plain way: one statement per card and table.
    CardRepository::DrawerLoad reference()
    {
        auto read = m_queue->read([&](Database& db) -> Result<CardRepository::DrawerLoad> {
            CardRepository::DrawerLoad load;
            std::vector<std::pair<std::string, std::optional<std::int64_t>>> rows;
            PELK_TRY(db.query("SELECT id, deletedAt FROM card ORDER BY position",
                              [&](Row& row) { rows.emplace_back(row.text(0), row.optionalInt64(1)); }));
            for (const auto& [text, deletedAt] : rows) {
                StashCard c;
                PELK_TRY(db.query("SELECT * FROM card WHERE id = ?", text, [&](Row& row) {
                    c.id = *Uuid::parse(row.text("id"));
                    c.title = row.text("title");
                    c.subtitle = row.optionalText("subtitle");
                    c.isFavorite = row.boolean("isFavorite");
                    c.createdAt = Date::fromMillis(row.int64("createdAt"));
                }));
                PELK_TRY(db.query("SELECT alias FROM cardAlias WHERE cardId = ? ORDER BY position", text,
                                  [&](Row& row) { c.aliases.push_back(row.text(0)); }));
                PELK_TRY(db.query("SELECT * FROM field WHERE upper(cardId) = upper(?) ORDER BY position", text,
                                  [&](Row& row) { c.fields.push_back(fieldOf(row)); }));
                PELK_TRY(db.query("SELECT * FROM attachment WHERE cardId = ? ORDER BY position", text,
                                  [&](Row& row) { c.attachments.push_back(attachmentOf(row)); }));
                if (deletedAt)
                    load.cards.trashed.push_back(
                        TrashedCard{.card = std::move(c), .deletedAt = Date::fromMillis(*deletedAt)});
                else
                    load.cards.live.push_back(std::move(c));
            }
            std::stable_sort(load.cards.trashed.begin(), load.cards.trashed.end(),
                             [](const TrashedCard& a, const TrashedCard& b) { return a.deletedAt > b.deletedAt; });
            for (const char* table : {"card", "field"}) {
                PELK_TRY(db.query(std::string("SELECT id, favoritePosition FROM ") + table
                                      + " WHERE favoritePosition IS NOT NULL",
                                  [&](Row& row) { load.favoriteOrder[*Uuid::parse(row.text(0))] = row.int64(1); }));
            }
            return load;
        });
        EXPECT_OK(read);
        return read.ok() ? std::move(*read) : CardRepository::DrawerLoad{};
    }

    // The cards as the engine orders them: the statements that sort by card
    // and position, every owned row appended to its card's list in the order
    // they yield it (a card's rows under two spellings of its id are two
    // runs, upper case first).
    CardRepository::CardSet orderedByEngine()
    {
        auto read = m_queue->read([&](Database& db) -> Result<CardRepository::CardSet> {
            std::map<Uuid, std::vector<std::string>> aliases;
            std::map<Uuid, std::vector<StashField>> fields;
            std::map<Uuid, std::vector<StashAttachment>> attachments;
            PELK_TRY(db.query("SELECT cardId, alias FROM cardAlias ORDER BY cardId, position",
                              [&](Row& row) { aliases[*Uuid::parse(row.text(0))].push_back(row.text(1)); }));
            PELK_TRY(db.query("SELECT * FROM field ORDER BY cardId, position",
                              [&](Row& row) { fields[*Uuid::parse(row.text("cardId"))].push_back(fieldOf(row)); }));
            PELK_TRY(db.query("SELECT * FROM attachment ORDER BY cardId, position", [&](Row& row) {
                attachments[*Uuid::parse(row.text("cardId"))].push_back(attachmentOf(row));
            }));
            CardRepository::CardSet set;
            PELK_TRY(db.query("SELECT * FROM card ORDER BY position", [&](Row& row) {
                const Uuid id = *Uuid::parse(row.text("id"));
                StashCard c{.id = id,
                            .title = row.text("title"),
                            .subtitle = row.optionalText("subtitle"),
                            .isFavorite = row.boolean("isFavorite"),
                            .aliases = aliases[id],
                            .fields = fields[id],
                            .attachments = attachments[id],
                            .createdAt = Date::fromMillis(row.int64("createdAt"))};
                if (const auto deletedAt = row.optionalInt64("deletedAt"))
                    set.trashed.push_back(TrashedCard{.card = std::move(c), .deletedAt = Date::fromMillis(*deletedAt)});
                else
                    set.live.push_back(std::move(c));
            }));
            std::stable_sort(set.trashed.begin(), set.trashed.end(),
                             [](const TrashedCard& a, const TrashedCard& b) { return a.deletedAt > b.deletedAt; });
            return set;
        });
        EXPECT_OK(read);
        return read.ok() ? std::move(*read) : CardRepository::CardSet{};
    }

    // Rows whose order only the engine's rules settle: positions shared by
    // several rows of a card and by several cards, rows of one card stored
    // apart and out of position order, and one card's fields and aliases
    // under two spellings of its id.
    void tangle(int count)
    {
        generate(count);
        exec("UPDATE field SET position = position / 3");
        exec("UPDATE cardAlias SET position = 0 WHERE rowid % 2 = 0");
        exec("UPDATE cardAlias SET alias = '0' || alias WHERE rowid % 4 = 0");
        // Cards of two aliases: both at one position, the later row's text
        // first.
        exec("UPDATE cardAlias SET position = 7, alias = char(58 - rowid % 10) || alias\n"
             "WHERE cardId IN (SELECT cardId FROM cardAlias GROUP BY cardId HAVING count(*) = 2)");
        exec("UPDATE attachment SET position = 5");
        exec("UPDATE card SET position = (position * 7) % 23");
        // Every third field row of a card taken out and stored again, after
        // every other row.
        exec("CREATE TEMP TABLE moved AS SELECT * FROM field WHERE rowid % 3 = 0");
        exec("DELETE FROM field WHERE rowid % 3 = 0");
        respell("INSERT INTO field SELECT * FROM temp.moved");
        exec("DROP TABLE temp.moved");
        auto live = repo->loadCards();
        ASSERT_OK(live);
        for (const auto& c : *live) {
            if (c.fields.size() >= 4 && c.aliases.size() >= 2) {
                respell("UPDATE field SET cardId = lower(cardId) WHERE cardId = ? AND rowid % 2 = 1", c.id.upper());
                respell("UPDATE cardAlias SET cardId = lower(cardId) WHERE cardId = ? AND position = 0", c.id.upper());
                break;
            }
        }
    }
};

} // namespace

TEST_F(DrawerLoadTest, LoadOrdersRowsAsTheEngineOrdersThem)
{
    tangle(300);
    const CardRepository::CardSet expected = orderedByEngine();
    ASSERT_GT(expected.live.size(), 250U);

    auto load = repo->loadCardsTrashAndFavorites();
    ASSERT_OK(load);
    EXPECT_EQ(load->cards.live, expected.live);
    EXPECT_EQ(load->cards.trashed, expected.trashed);
    auto all = repo->loadCardsAndTrash();
    ASSERT_OK(all);
    EXPECT_EQ(all->live, expected.live);
    EXPECT_EQ(all->trashed, expected.trashed);
}

// Positions the engine orders by rules of its own (reals, texts, blobs): the
// load takes the engine's order for them too, and gathers the favourites
// of the same rows once.
TEST_F(DrawerLoadTest, PositionsNotStoredAsIntegersLoadInTheEnginesOrder)
{
    const char* const changes[] = {
        "UPDATE field SET position = position + 0.5 WHERE rowid % 4 = 0",
        "UPDATE field SET position = 'p' || position WHERE rowid % 5 = 0",
        "UPDATE cardAlias SET position = x'00' WHERE rowid % 3 = 0",
        "UPDATE attachment SET position = position - 0.25",
        "UPDATE card SET position = 'c' || position WHERE rowid % 6 = 0",
        "UPDATE card SET position = 1.5 WHERE rowid % 7 = 0",
    };
    int drawer = 0;
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        freshDrawer("drawer" + std::to_string(++drawer) + ".sqlite");
        tangle(80);
        exec(change);
        const CardRepository::CardSet expected = orderedByEngine();
        const auto favorites = repo->loadFavoriteOrder();
        ASSERT_OK(favorites);
        auto load = repo->loadCardsTrashAndFavorites();
        ASSERT_OK(load);
        EXPECT_EQ(load->cards.live, expected.live);
        EXPECT_EQ(load->cards.trashed, expected.trashed);
        EXPECT_EQ(load->favoriteOrder, *favorites);
    }
}

TEST_F(DrawerLoadTest, OneReadGivesWhatThePlainReadsAndTheSeparateLoadsGive)
{
    generate(400);
    const CardRepository::DrawerLoad expected = reference();
    ASSERT_GT(expected.cards.trashed.size(), 10U);
    ASSERT_GT(expected.favoriteOrder.size(), 50U);

    auto load = repo->loadCardsTrashAndFavorites();
    ASSERT_OK(load);
    EXPECT_EQ(load->cards.live, expected.cards.live);
    EXPECT_EQ(load->cards.trashed, expected.cards.trashed);
    EXPECT_EQ(load->favoriteOrder, expected.favoriteOrder);

    auto live = repo->loadCards();
    ASSERT_OK(live);
    EXPECT_EQ(*live, expected.cards.live);
    auto trashed = repo->loadTrashed();
    ASSERT_OK(trashed);
    EXPECT_EQ(*trashed, expected.cards.trashed);
    auto favorites = repo->loadFavoriteOrder();
    ASSERT_OK(favorites);
    EXPECT_EQ(*favorites, expected.favoriteOrder);
}

TEST_F(DrawerLoadTest, FavouritesHandedOutAfterTheLoadFollowTheLoadedOnes)
{
    generate(60);
    auto load = repo->loadCardsTrashAndFavorites();
    ASSERT_OK(load);
    std::int64_t largest = -1;
    for (const auto& [id, position] : load->favoriteOrder)
        largest = std::max(largest, position);

    const StashCard added = card("Added");
    ASSERT_OK(repo->insert(added));
    ASSERT_OK(repo->setFavorite(true, added.id));
    auto order = repo->loadFavoriteOrder();
    ASSERT_OK(order);
    EXPECT_EQ(order->at(added.id), largest + 1);
    EXPECT_EQ(order->size(), load->favoriteOrder.size() + 1);
    EXPECT_EQ(integer("SELECT favoritePosition FROM card WHERE id = ?", added.id.upper()), largest + 1);
}

TEST_F(DrawerLoadTest, AFavouriteOfAnotherSpellingIsReadAgainByTheNextWrite)
{
    // A favourite stored in lower case: the load reports it, but the
    // writes that follow cannot find its row by the canonical text, so they
    // must not take their positions from what the load saw.
    StashCard a = card("A");
    ASSERT_OK(repo->insert(a));
    ASSERT_OK(repo->setFavorite(true, a.id));
    respell("UPDATE card SET id = lower(id), favoritePosition = 41 WHERE id = ?", a.id.upper());
    auto load = repo->loadCardsTrashAndFavorites();
    ASSERT_OK(load);
    EXPECT_EQ(load->favoriteOrder, (std::unordered_map<Uuid, std::int64_t>{{a.id, 41}}));

    auto unset = repo->setFavorite(false, a.id);
    ASSERT_OK(unset);
    EXPECT_EQ(*unset, 0);
    const StashCard b = card("B");
    ASSERT_OK(repo->insert(b));
    ASSERT_OK(repo->setFavorite(true, b.id));
    EXPECT_EQ(integer("SELECT favoritePosition FROM card WHERE id = ?", b.id.upper()), 42);
}

TEST_F(DrawerLoadTest, OwnersSpelledTwoWaysShareOneList)
{
    // More owners than the first index holds, and one card's fields under
    // both spellings of its id: every row reaches its card.
    generate(150);
    auto before = repo->loadCards();
    ASSERT_OK(before);
    const StashCard* withFields = nullptr;
    for (const auto& c : *before) {
        if (c.fields.size() >= 2) {
            withFields = &c;
            break;
        }
    }
    ASSERT_NE(withFields, nullptr);
    respell("UPDATE field SET cardId = lower(cardId) WHERE id = ?", withFields->fields.front().id.upper());
    auto after = repo->loadCardsTrashAndFavorites();
    ASSERT_OK(after);
    const auto found = std::find_if(after->cards.live.begin(), after->cards.live.end(),
                                    [&](const StashCard& c) { return c.id == withFields->id; });
    ASSERT_NE(found, after->cards.live.end());
    ASSERT_EQ(found->fields.size(), withFields->fields.size());
    const auto hasField = [&](const Uuid& id) {
        return std::any_of(found->fields.begin(), found->fields.end(), [&](const StashField& f) { return f.id == id; });
    };
    for (const auto& f : withFields->fields)
        EXPECT_TRUE(hasField(f.id));
    EXPECT_EQ(after->cards.live.size(), before->size());
}

// What a read ahead kept stands for the drawer only at the revision it was
// read at: after any change to a card, a field, an alias, an attachment, the
// trash or the favourites the load reads again and shows the change, and
// the kept read is gone once a load took it or passed it by.
TEST_F(DrawerLoadTest, AReadAheadIsTakenOnlyWhileTheDrawerHoldsWhatItRead)
{
    struct Change {
        const char* name;
        std::function<void(DrawerLoadTest&, const std::vector<StashCard>&)> make;
    };
    const Change changes[] = {
        {"a card added", [](DrawerLoadTest& t, const auto&) { ASSERT_OK(t.repo->insert(t.card("Added"))); }},
        {"a title changed",
         [](DrawerLoadTest& t, const auto& cards) {
             StashCard c = cards[5];
             c.title = "Renamed";
             ASSERT_OK(t.repo->update(c));
         }},
        {"a field's value written behind the repository",
         [](DrawerLoadTest& t, const auto&) { t.exec("UPDATE field SET value = 'changed' WHERE rowid = 2"); }},
        {"an alias removed", [](DrawerLoadTest& t, const auto&) { t.exec("DELETE FROM cardAlias WHERE rowid = 1"); }},
        {"an attachment renamed",
         [](DrawerLoadTest& t, const auto&) { t.exec("UPDATE attachment SET title = 'renamed'"); }},
        {"a card trashed", [](DrawerLoadTest& t, const auto& cards) { ASSERT_OK(t.repo->trash(cards[2].id)); }},
        {"a favourite set",
         [](DrawerLoadTest& t, const auto& cards) { ASSERT_OK(t.repo->setFavorite(true, cards[5].id)); }},
    };
    int drawer = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        freshDrawer("ahead" + std::to_string(++drawer) + ".sqlite");
        generate(40);
        auto cards = repo->loadCards();
        ASSERT_OK(cards);
        ASSERT_OK(repo->readAhead());
        change.make(*this, *cards);
        const CardRepository::DrawerLoad expected = reference();
        for (int load = 0; load < 2; ++load) {
            auto loaded = repo->loadCardsTrashAndFavorites();
            ASSERT_OK(loaded);
            EXPECT_EQ(loaded->cards.live, expected.cards.live);
            EXPECT_EQ(loaded->cards.trashed, expected.cards.trashed);
            EXPECT_EQ(loaded->favoriteOrder, expected.favoriteOrder);
        }
    }

    // At the same revision the kept read is what the load hands over: a
    // change whose revision is put back (no writer does this) shows only
    // in the load after it.
    freshDrawer("ahead-kept.sqlite");
    generate(20);
    const CardRepository::DrawerLoad before = reference();
    ASSERT_OK(repo->readAhead());
    const std::int64_t at = revision();
    exec("UPDATE card SET title = 'behind' WHERE rowid = 1");
    exec("UPDATE meta SET value = ? WHERE key = 'revision'", std::to_string(at));
    auto kept = repo->loadCardsTrashAndFavorites();
    ASSERT_OK(kept);
    EXPECT_EQ(kept->cards.live, before.cards.live);
    auto again = repo->loadCardsTrashAndFavorites();
    ASSERT_OK(again);
    EXPECT_EQ(again->cards.live, reference().cards.live);
    EXPECT_NE(again->cards.live, before.cards.live);
}

namespace {

// Four threads' worth of readers over any drawer, however small, and the
// smallest spreads beside it.
const CardRepository::ReadSpread spreads[] = {
    {.threads = 2, .minimumRows = 0},
    {.threads = 3, .minimumRows = 0},
    {.threads = 4, .minimumRows = 0},
};

bool sameCards(const std::vector<CardRepository::StoredCard>& a, const std::vector<CardRepository::StoredCard>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.card == y.card && x.deletedAt == y.deletedAt; });
}

std::string spreadName(const CardRepository::ReadSpread& spread) { return std::to_string(spread.threads) + " threads"; }

} // namespace

// A read spread over threads gives exactly the cards of the read on one
// connection: the tables cut into stretches of rowids whose rows of one card
// fall into several stretches, rows the engine alone orders, and positions
// not stored as integers (the spread read then hands over to the ordered
// statements).
TEST_F(DrawerLoadTest, ReadSpreadOverThreadsGivesTheCardsOfTheSingleRead)
{
    const char* const changes[] = {
        nullptr,
        "UPDATE field SET position = position + 0.5 WHERE rowid % 4 = 0",
        "UPDATE card SET position = 'c' || position WHERE rowid % 6 = 0",
        // Sparse rowids, some moved before the others in table order, and
        // tables spanning every rowid there is.
        "UPDATE card SET rowid = rowid + 9000000000000000000 WHERE rowid % 50 = 0",
        "UPDATE field SET rowid = -1000000000000000000 - rowid WHERE rowid % 7 = 0",
        "UPDATE field SET rowid = CASE rowid WHEN (SELECT min(rowid) FROM field) THEN -9223372036854775808\n"
        "    ELSE 9223372036854775807 END\n"
        "WHERE rowid IN ((SELECT min(rowid) FROM field), (SELECT max(rowid) FROM field))",
    };
    int drawer = 0;
    for (const char* change : changes) {
        SCOPED_TRACE(change ? change : "tangled rows");
        freshDrawer("spread" + std::to_string(++drawer) + ".sqlite");
        tangle(300);
        if (change)
            exec(change);
        for (const auto& spread : spreads) {
            SCOPED_TRACE(spreadName(spread));
            const Status done = m_queue->read([&](Database& db) -> Status {
                PELK_TRY_ASSIGN(auto single, CardRepository::allCards(db));
                PELK_TRY_ASSIGN(auto spreadOut, CardRepository::allCards(db, spread));
                EXPECT_GT(single.size(), 250U);
                EXPECT_TRUE(sameCards(single, spreadOut));
                return success();
            });
            ASSERT_OK(done);
        }
    }
}

// The entry points spread a large drawer's load over the processors there
// are: what they load is what the plain reads give, favourites included.
TEST_F(DrawerLoadTest, SpreadLoadGivesWhatThePlainReadsGive)
{
    generate(1200);
    const CardRepository::DrawerLoad expected = reference();
    auto load = repo->loadCardsTrashAndFavorites();
    ASSERT_OK(load);
    EXPECT_EQ(load->cards.live, expected.cards.live);
    EXPECT_EQ(load->cards.trashed, expected.cards.trashed);
    EXPECT_EQ(load->favoriteOrder, expected.favoriteOrder);
    auto live = repo->loadCards();
    ASSERT_OK(live);
    EXPECT_EQ(*live, expected.cards.live);
}

// Another connection changes the drawer while a read is under way: the
// spread read still gives the cards of the read's own state, whether the
// log held frames when the read began (the engine's snapshot) or none (every
// reader then refuses and the read's own connection reads all of it).
TEST_F(DrawerLoadTest, DrawerChangedDuringASpreadReadReadsAsItWas)
{
    for (const bool logHasFrames : {true, false}) {
        SCOPED_TRACE(logHasFrames ? "log with frames" : "log without a frame");
        freshDrawer(logHasFrames ? "framed.sqlite" : "bare.sqlite");
        generate(200);
        if (!logHasFrames) {
            // The last connection gone, the log goes with it.
            const auto path = m_queue->path();
            repo.reset();
            ASSERT_OK(m_queue->close());
            m_queue.reset();
            auto queue = DatabaseQueue::open(path, DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 7))));
            ASSERT_OK(queue);
            m_queue = *queue;
        }
        auto other = DatabaseQueue::open(m_queue->path(), DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 7))));
        ASSERT_OK(other);
        auto otherRepository = pelk::test::makeRepository(*other, clock);
        ASSERT_OK(otherRepository);
        auto before = m_queue->read([](Database& db) { return CardRepository::allCards(db); });
        ASSERT_OK(before);
        ASSERT_FALSE(before->empty());

        const StashCard added = card("Added meanwhile", {field("n", "v")});
        for (const auto& spread : spreads) {
            SCOPED_TRACE(spreadName(spread));
            const Status done = m_queue->read([&](Database& db) -> Status {
                // The read's state is fixed by its first read.
                PELK_TRY(db.scalarInt64("SELECT count(*) FROM card"));
                EXPECT_OK((*otherRepository)->insert(added));
                EXPECT_OK((*otherRepository)->trash(before->front().card.id));
                EXPECT_OK((*otherRepository)->setFavorite(true, before->back().card.id));
                PELK_TRY_ASSIGN(auto spreadOut, CardRepository::allCards(db, spread));
                EXPECT_TRUE(sameCards(spreadOut, *before));
                return success();
            });
            ASSERT_OK(done);
            // Back as it was for the next spread.
            ASSERT_OK((*otherRepository)->purge(added.id));
            ASSERT_OK((*otherRepository)->restore(before->front().card.id));
            ASSERT_OK((*otherRepository)->setFavorite(before->back().card.isFavorite, before->back().card.id));
        }
    }
}

// Stored rows this build cannot read fail the spread read with the error
// the single read reports, wherever in the tables they lie.
TEST_F(DrawerLoadTest, UnreadableRowsFailTheSpreadReadAsTheSingleRead)
{
    const char* const breakages[] = {
        "UPDATE field SET id = 'not an id' WHERE rowid = (SELECT max(rowid) FROM field)",
        "UPDATE field SET type = 'hologram' WHERE rowid = (SELECT max(rowid) FROM field) - 40",
        "UPDATE card SET id = 'not a card' WHERE rowid = (SELECT max(rowid) FROM card)",
        "UPDATE attachment SET id = 'x' WHERE rowid = (SELECT min(rowid) FROM attachment)",
    };
    int drawer = 0;
    for (const char* breakage : breakages) {
        SCOPED_TRACE(breakage);
        freshDrawer("broken" + std::to_string(++drawer) + ".sqlite");
        generate(300);
        respell(breakage);
        const Status done = m_queue->read([&](Database& db) -> Status {
            const auto single = CardRepository::allCards(db);
            EXPECT_FALSE(single.ok());
            for (const auto& spread : spreads) {
                SCOPED_TRACE(spreadName(spread));
                const auto spreadOut = CardRepository::allCards(db, spread);
                EXPECT_FALSE(spreadOut.ok());
                if (!single.ok() && !spreadOut.ok()) {
                    EXPECT_EQ(spreadOut.error().description(), single.error().description());
                }
            }
            return success();
        });
        ASSERT_OK(done);
    }
}

} // namespace drawerLoadTest
