#include "tests/core/Repository/RepositoryTestSupport.h"

#include <algorithm>
#include <map>
#include <random>

using namespace pelk;
using namespace pelk::test;

namespace {

class DrawerLoadTest : public RepositoryFixture {
public:
    // Raw SQL outside a transaction with the foreign keys off, for ids
    // respelled behind the rows that name them.
    void respell(const std::string& sql, const std::string& id)
    {
        ASSERT_OK(m_queue->inDatabase([&](Database& db) -> Status {
            PELK_TRY(db.execute("PRAGMA foreign_keys = OFF"));
            Status done = db.execute(sql, id);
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
                StashField x = field("Field " + std::to_string(f), "a value of some length " + std::to_string(i * 10 + f));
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
                                  [&](Row& row) {
                                      const auto source = row.optionalText("sourceAttachmentId");
                                      c.fields.push_back(StashField{
                                          .id = *Uuid::parse(row.text("id")),
                                          .name = row.text("name"),
                                          .value = row.text("value"),
                                          .type = *parseFieldType(row.text("type")),
                                          .isSensitive = row.boolean("isSensitive"),
                                          .isFavorite = row.boolean("isFavorite"),
                                          .sourceAttachmentID = source ? Uuid::parse(*source) : std::nullopt,
                                      });
                                  }));
                PELK_TRY(db.query("SELECT * FROM attachment WHERE cardId = ? ORDER BY position", text, [&](Row& row) {
                    c.attachments.push_back(StashAttachment{
                        .id = *Uuid::parse(row.text("id")),
                        .title = row.text("title"),
                        .fileName = row.text("fileName"),
                        .contentType = ContentType::fromIdentifier(row.text("contentType")),
                        .byteSize = row.int64("byteSize"),
                    });
                }));
                if (deletedAt)
                    load.cards.trashed.push_back(TrashedCard{.card = std::move(c), .deletedAt = Date::fromMillis(*deletedAt)});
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
};

} // namespace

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
