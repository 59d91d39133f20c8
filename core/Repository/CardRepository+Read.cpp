#include "core/Repository/CardRepository.h"

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Database/ReadSnapshot.h"
#include "core/Model/SyncValue.h"
#include "core/Platform/WorkerPool.h"
#include "core/Repository/CardOpenedRecord.h"
#include "core/Repository/CardRepositoryRows.h"
#include "core/Repository/CardRepositorySql.h"
#include "core/Repository/VaultDataError.h"
#include "core/Vault/VaultSchema.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <utility>

namespace pelk {

namespace Sql = CardRepositorySql;

namespace {

// Aliases that tie on position keep the order of the alias texts, as the
// ordered statement reads them through the (cardId, alias) key.
using AliasRows = CardRepositoryRows::OwnedRows<std::string, true>;
using FieldRows = CardRepositoryRows::OwnedRows<StashField>;
using AttachmentRows = CardRepositoryRows::OwnedRows<StashAttachment>;

// The favourite positions met on the card and field rows of a full
// read, kept per table so the cards' go in before the fields' as the
// two favourite queries would put them.
struct FavoritesMet {
    std::vector<std::pair<Uuid, std::int64_t>> cards;
    std::vector<std::pair<Uuid, std::int64_t>> fields;
    bool canonical = true;

    void add(std::vector<std::pair<Uuid, std::int64_t>>& to, const Row& row, int column, std::string_view idText,
             const Uuid& id)
    {
        if (row.isNull(column))
            return;
        to.emplace_back(id, row.int64(column));
        if (!CardRepositoryRows::isCanonical(idText, id))
            canonical = false;
    }

    std::unordered_map<Uuid, std::int64_t> order() const
    {
        std::unordered_map<Uuid, std::int64_t> map;
        map.reserve(cards.size() + fields.size());
        for (const auto& [id, position] : cards)
            map[id] = position;
        for (const auto& [id, position] : fields)
            map[id] = position;
        return map;
    }
};

// The four statements of a read. Those in table order walk each table's
// own pages once and leave the order to memory; the ordered ones read the
// owned tables through their card index and sort in the engine, which
// costs a page lookup per row and the index's pages besides.
struct CardStatements {
    const char* aliases;
    const char* fields;
    const char* attachments;
    const char* cards;
    bool tableOrder;
};

constexpr CardStatements inTableOrder{Sql::selectAliasesInTableOrder, Sql::selectFieldsInTableOrder,
                                      Sql::selectAttachmentsInTableOrder, Sql::selectCardsInTableOrder, true};
constexpr CardStatements ordered{Sql::selectAliases, Sql::selectFields, Sql::selectAttachments, Sql::selectCards,
                                 false};
constexpr CardStatements ofOneCard{Sql::selectAliasRowsOfCard, Sql::selectFieldsOfCard, Sql::selectAttachmentsOfCard,
                                   Sql::selectCardRow, false};

// A card read whole, waiting for its place in card order.
struct ReadCard {
    StashCard card;
    std::optional<Date> deletedAt;
    std::int64_t position;
};

// The row's list among `rows`: in table order placed by its position,
// which must be stored as an integer (null otherwise: the engine orders
// other values by rules of its own, so such a drawer is read through
// the ordered statements).
template <class T, bool TieByValue>
Result<std::vector<T>*> listOf(CardRepositoryRows::OwnedRows<T, TieByValue>& rows, const Row& row, int owner,
                               int position, bool tableOrder)
{
    if (!tableOrder)
        return rows.listFor(row.textView(owner));
    const auto at = row.storedInteger(position);
    if (!at)
        return static_cast<std::vector<T>*>(nullptr);
    return rows.listFor(row.textView(owner), *at);
}

} // namespace

namespace {

// What the rows of a read gather into: the owned rows grouped by owner,
// the card rows in table order, and the favourite positions met.
struct TableRows {
    AliasRows aliases{"cardAlias", "ownerId"};
    FieldRows fields{"field", "cardId"};
    AttachmentRows attachments{"attachment", "cardId"};
    std::vector<ReadCard> cards;
    FavoritesMet favorites;
    // A position not stored as an integer was met (in table order).
    bool unordered = false;
};

Status readAliases(Database& db, const char* sql, const Arguments& arguments, bool tableOrder, TableRows& into)
{
    enum { ownerId, alias, position };
    CardRepositoryRows::ColumnIndexes<3> columns(sql, {"ownerId", "alias", "position"});
    return CardRepositoryRows::keptQueryWith(db, sql, arguments, [&](Row& row) -> Status {
        PELK_TRY(columns.resolve(row));
        PELK_TRY_ASSIGN(auto* list, listOf(into.aliases, row, columns[ownerId], columns[position], tableOrder));
        if (!list) {
            into.unordered = true;
            return success();
        }
        list->emplace_back(row.textView(columns[alias]));
        return success();
    });
}

Status readFields(Database& db, const char* sql, const Arguments& arguments, bool tableOrder, TableRows& into,
                  FavoritesMet* favorites)
{
    enum { cardId, id, name, value, type, isSensitive, isFavorite, sourceAttachmentId, favoritePosition, position };
    CardRepositoryRows::ColumnIndexes<10> columns(sql,
                                                  {"cardId", "id", "name", "value", "type", "isSensitive", "isFavorite",
                                                   "sourceAttachmentId", "favoritePosition", "position"});
    return CardRepositoryRows::keptQueryWith(db, sql, arguments, [&](Row& row) -> Status {
        PELK_TRY(columns.resolve(row));
        PELK_TRY_ASSIGN(auto* list, listOf(into.fields, row, columns[cardId], columns[position], tableOrder));
        if (!list) {
            into.unordered = true;
            return success();
        }
        const std::string_view idText = row.textView(columns[id]);
        PELK_TRY_ASSIGN(const Uuid fieldID, CardRepositoryRows::parseStoredID(idText, "field", "id"));
        if (favorites)
            favorites->add(favorites->fields, row, columns[favoritePosition], idText, fieldID);
        const std::string_view typeText = row.textView(columns[type]);
        const auto fieldType = parseFieldType(typeText);
        if (!fieldType)
            return VaultDataError::unknownFieldType(std::string(typeText));
        std::optional<Uuid> source;
        if (const auto sourceText = row.optionalTextView(columns[sourceAttachmentId])) {
            PELK_TRY_ASSIGN(source, CardRepositoryRows::parseStoredID(*sourceText, "field", "sourceAttachmentId"));
        }
        list->push_back(StashField{
            .id = fieldID,
            .name = std::string(row.textView(columns[name])),
            .value = std::string(row.textView(columns[value])),
            .type = *fieldType,
            .isSensitive = row.boolean(columns[isSensitive]),
            .isFavorite = row.boolean(columns[isFavorite]),
            .sourceAttachmentID = source,
        });
        return success();
    });
}

Status readAttachments(Database& db, const char* sql, const Arguments& arguments, bool tableOrder, TableRows& into)
{
    enum { cardId, id, title, fileName, contentType, byteSize, position };
    CardRepositoryRows::ColumnIndexes<7> columns(
        sql, {"cardId", "id", "title", "fileName", "contentType", "byteSize", "position"});
    return CardRepositoryRows::keptQueryWith(db, sql, arguments, [&](Row& row) -> Status {
        PELK_TRY(columns.resolve(row));
        PELK_TRY_ASSIGN(auto* list, listOf(into.attachments, row, columns[cardId], columns[position], tableOrder));
        if (!list) {
            into.unordered = true;
            return success();
        }
        PELK_TRY_ASSIGN(const Uuid attachmentID,
                        CardRepositoryRows::parseStoredID(row.textView(columns[id]), "attachment", "id"));
        list->push_back(StashAttachment{
            .id = attachmentID,
            .title = std::string(row.textView(columns[title])),
            .fileName = std::string(row.textView(columns[fileName])),
            // An identifier this build does not know reads as generic data.
            .contentType = ContentType::fromIdentifier(row.textView(columns[contentType])),
            .byteSize = row.int64(columns[byteSize]),
        });
        return success();
    });
}

// The card rows without their owned rows, which `emitCards` hands them.
Status readCardRows(Database& db, const char* sql, const Arguments& arguments, bool tableOrder, TableRows& into,
                    FavoritesMet* favorites)
{
    enum { id, title, subtitle, isFavorite, createdAt, deletedAt, favoritePosition, position };
    CardRepositoryRows::ColumnIndexes<8> columns(
        sql, {"id", "title", "subtitle", "isFavorite", "createdAt", "deletedAt", "favoritePosition", "position"});
    return CardRepositoryRows::keptQueryWith(db, sql, arguments, [&](Row& row) -> Status {
        PELK_TRY(columns.resolve(row));
        std::int64_t at = 0;
        if (tableOrder) {
            const auto stored = row.storedInteger(columns[position]);
            if (!stored) {
                into.unordered = true;
                return success();
            }
            at = *stored;
        }
        const std::string_view idText = row.textView(columns[id]);
        PELK_TRY_ASSIGN(const Uuid cardID, CardRepositoryRows::parseStoredID(idText, "card", "id"));
        if (favorites)
            favorites->add(favorites->cards, row, columns[favoritePosition], idText, cardID);
        std::optional<Date> deleted;
        if (auto ms = row.optionalInt64(columns[deletedAt]))
            deleted = Date::fromMillis(*ms);
        std::optional<std::string> subtitleText;
        if (const auto text = row.optionalTextView(columns[subtitle]))
            subtitleText.emplace(*text);
        into.cards.push_back(ReadCard{
            .card =
                StashCard{
                    .id = cardID,
                    .title = std::string(row.textView(columns[title])),
                    .subtitle = std::move(subtitleText),
                    .isFavorite = row.boolean(columns[isFavorite]),
                    .createdAt = Date::fromMillis(row.int64(columns[createdAt])),
                },
            .deletedAt = deleted,
            .position = at,
        });
        return success();
    });
}

using CardSink = std::function<void(StashCard&&, std::optional<Date>)>;

// Each card takes its owned rows, in card row order (a second spelling
// of a card's id finds them taken), and goes to `emit` in card order.
void emitCards(TableRows& rows, const CardSink& emit)
{
    bool inPositionOrder = true;
    for (std::size_t i = 0; i < rows.cards.size(); ++i) {
        StashCard& card = rows.cards[i].card;
        card.aliases = rows.aliases.take(card.id);
        card.fields = rows.fields.take(card.id);
        card.attachments = rows.attachments.take(card.id);
        if (i > 0 && rows.cards[i].position < rows.cards[i - 1].position)
            inPositionOrder = false;
    }
    std::vector<ReadCard>& cards = rows.cards;
    if (!inPositionOrder) {
        // Stable: cards of one position keep their row order, as the
        // engine's sort of the ordered statement keeps it.
        std::vector<std::uint32_t> places(cards.size());
        for (std::uint32_t i = 0; i < places.size(); ++i)
            places[i] = i;
        std::stable_sort(places.begin(), places.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return cards[a].position < cards[b].position; });
        for (const std::uint32_t i : places)
            emit(std::move(cards[i].card), cards[i].deletedAt);
    } else {
        for (ReadCard& read : cards)
            emit(std::move(read.card), read.deletedAt);
    }
}

std::size_t ownerCount(const TableRows& rows)
{
    return std::max({rows.aliases.ownerCount(), rows.fields.ownerCount(), rows.attachments.ownerCount()});
}

// --- The read spread over threads ---

enum class Table { aliases, fields, attachments, cards };

// One stretch of a table: the rows whose rowid lies in [first, last],
// which a table scan yields in that order.
struct Stretch {
    Table table;
    std::int64_t first;
    std::int64_t last;
    TableRows rows;
    Status status;
};

Status readStretch(Database& db, Stretch& stretch, bool withFavorites)
{
    const Arguments range = detail::makeArguments(stretch.first, stretch.last);
    FavoritesMet* favorites = withFavorites ? &stretch.rows.favorites : nullptr;
    switch (stretch.table) {
    case Table::aliases:
        return readAliases(db, Sql::selectAliasesInRowRange, range, true, stretch.rows);
    case Table::fields:
        return readFields(db, Sql::selectFieldsInRowRange, range, true, stretch.rows, favorites);
    case Table::attachments:
        return readAttachments(db, Sql::selectAttachmentsInRowRange, range, true, stretch.rows);
    case Table::cards:
        return readCardRows(db, Sql::selectCardsInRowRange, range, true, stretch.rows, favorites);
    }
    return success();
}

// The four tables in table order as stretches of rowids: a few per
// thread, so a thread that starts late or runs slowly leaves its share
// to the others. Empty when the tables' rowids span fewer than
// `minimum` values.
Result<std::vector<Stretch>> planStretches(Database& db, std::size_t threads, std::int64_t minimum)
{
    static constexpr Table tables[] = {Table::aliases, Table::fields, Table::attachments, Table::cards};
    std::array<std::optional<std::pair<std::int64_t, std::int64_t>>, 4> bounds;
    PELK_TRY(CardRepositoryRows::keptQuery(db, Sql::selectRowidBounds, [&](Row& row) {
        for (int t = 0; t < 4; ++t) {
            const auto low = row.storedInteger(2 * t);
            const auto high = row.storedInteger(2 * t + 1);
            if (low && high && *low <= *high)
                bounds[static_cast<std::size_t>(t)] = std::pair(*low, *high);
        }
    }));
    // In unsigned arithmetic, saturating: rowids may span all of int64.
    std::uint64_t total = 0;
    for (const auto& span : bounds) {
        if (!span)
            continue;
        const std::uint64_t count = static_cast<std::uint64_t>(span->second) - static_cast<std::uint64_t>(span->first);
        constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
        total = count >= most - total ? most : total + count + 1;
    }
    std::vector<Stretch> stretches;
    if (total < static_cast<std::uint64_t>(minimum))
        return stretches;
    constexpr std::uint64_t stretchesPerThread = 4;
    constexpr std::uint64_t smallest = 256;
    // Sparse rowids must not make a table thousands of empty stretches.
    constexpr std::uint64_t mostPerTable = 64;
    const std::uint64_t length = std::max(total / (threads * stretchesPerThread), smallest);
    for (std::size_t t = 0; t < 4; ++t) {
        if (!bounds[t])
            continue;
        const auto [low, high] = *bounds[t];
        std::uint64_t left = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
        const std::uint64_t tableLength = std::max(length, left / mostPerTable + 1);
        std::int64_t first = low;
        for (;;) {
            const std::uint64_t step = std::min(left, tableLength - 1);
            const auto last = static_cast<std::int64_t>(static_cast<std::uint64_t>(first) + step);
            stretches.push_back(Stretch{.table = tables[t], .first = first, .last = last, .rows = {}, .status = {}});
            if (step == left)
                break;
            left -= step + 1;
            first = last + 1;
        }
    }
    return stretches;
}

// The rows of every table read in stretches on `spread.threads` threads
// at once: the calling one on `db`, the others each on a reader at
// `db`'s snapshot, so all see the rows `db` sees. The stretches of a
// table join in table order, which makes the rows those of one
// statement over the whole table. Nothing when the drawer is too small
// to gain from it or any stretch failed: the caller then reads on `db`
// alone, which meets any failure of the data exactly as it always has.
std::optional<TableRows> readSpread(Database& db, const CardRepository::ReadSpread& spread, bool withFavorites)
{
    if (spread.threads < 2)
        return std::nullopt;
    auto planned = planStretches(db, spread.threads, spread.minimumRows);
    if (!planned || planned->empty())
        return std::nullopt;
    std::vector<Stretch>& stretches = *planned;
    auto snapshot = db.readSnapshot();
    if (!snapshot)
        return std::nullopt;

    std::atomic<std::size_t> next{0};
    const auto work = [&](Database& on) {
        for (std::size_t i = next++; i < stretches.size(); i = next++)
            stretches[i].status = readStretch(on, stretches[i], withFavorites);
    };
    {
        WorkerPool readers(spread.threads - 1, "pelk.cards");
        for (std::size_t i = 1; i < spread.threads; ++i) {
            readers.post([&] {
                // A reader that cannot open leaves its share to the others.
                if (auto reader = (*snapshot)->openReader())
                    work(**reader);
            });
        }
        work(db);
        readers.waitUntilIdle();
    }

    // Sized once: the joins then move the rows without growing anything.
    std::array<std::size_t, 3> owners{};
    std::array<std::size_t, 3> rows{};
    std::size_t cards = 0;
    for (const Stretch& stretch : stretches) {
        if (!stretch.status)
            return std::nullopt;
        const TableRows& read = stretch.rows;
        owners[0] += read.aliases.ownerCount();
        rows[0] += read.aliases.rowCount();
        owners[1] += read.fields.ownerCount();
        rows[1] += read.fields.rowCount();
        owners[2] += read.attachments.ownerCount();
        rows[2] += read.attachments.rowCount();
        cards += read.cards.size();
    }
    TableRows joined;
    joined.aliases.reserve(owners[0], rows[0]);
    joined.fields.reserve(owners[1], rows[1]);
    joined.attachments.reserve(owners[2], rows[2]);
    joined.cards.reserve(cards);
    for (Stretch& stretch : stretches) {
        TableRows& read = stretch.rows;
        joined.unordered = joined.unordered || read.unordered;
        switch (stretch.table) {
        case Table::aliases:
            joined.aliases.append(std::move(read.aliases));
            break;
        case Table::fields:
            joined.fields.append(std::move(read.fields));
            break;
        case Table::attachments:
            joined.attachments.append(std::move(read.attachments));
            break;
        case Table::cards:
            joined.cards.insert(joined.cards.end(), std::make_move_iterator(read.cards.begin()),
                                std::make_move_iterator(read.cards.end()));
            break;
        }
        FavoritesMet& met = joined.favorites;
        met.cards.insert(met.cards.end(), read.favorites.cards.begin(), read.favorites.cards.end());
        met.fields.insert(met.fields.end(), read.favorites.fields.begin(), read.favorites.fields.end());
        met.canonical = met.canonical && read.favorites.canonical;
    }
    return joined;
}

} // namespace

// Every card row in card order with its aliases, fields and attachments,
// handed to `emit` with its deletion time: four statements in all, the owned
// rows grouped by owner in memory and attached in one pass. Texts are read in
// place and copied once, into the value that keeps them. Before the first
// card, `expect` learns a lower bound of the number of cards (every owner of
// a row is a card), so a caller can size its list once. With `favorites`,
// the favourite positions of every card and field row are gathered on the
// way. A read in table order may be spread over threads (`readSpread`).
//
// False, with nothing emitted, when a read in table order met a position
// not stored as an integer.
static Result<bool> readCardsWith(Database& db, const CardStatements& sql, const Arguments& arguments,
                                  const std::function<void(std::size_t)>& expect, const CardSink& emit,
                                  FavoritesMet* favorites, const CardRepository::ReadSpread& spread)
{
    if (sql.tableOrder) {
        if (std::optional<TableRows> rows = readSpread(db, spread, favorites != nullptr)) {
            if (rows->unordered)
                return false;
            rows->aliases.sort();
            rows->fields.sort();
            rows->attachments.sort();
            expect(ownerCount(*rows));
            if (favorites)
                *favorites = std::move(rows->favorites);
            emitCards(*rows, emit);
            return true;
        }
    }

    const bool tableOrder = sql.tableOrder;
    TableRows rows;
    PELK_TRY(readAliases(db, sql.aliases, arguments, tableOrder, rows));
    PELK_TRY(readFields(db, sql.fields, arguments, tableOrder, rows, favorites));
    PELK_TRY(readAttachments(db, sql.attachments, arguments, tableOrder, rows));
    if (rows.unordered)
        return false;
    rows.aliases.sort();
    rows.fields.sort();
    rows.attachments.sort();

    const std::size_t owners = ownerCount(rows);
    expect(owners);
    rows.cards.reserve(owners);
    PELK_TRY(readCardRows(db, sql.cards, arguments, tableOrder, rows, favorites));
    if (rows.unordered)
        return false;
    emitCards(rows, emit);
    return true;
}

// Every card row in card order with its aliases, fields and attachments (see
// `readCardsWith`): in table order, or through the ordered statements for a
// drawer whose positions are not all integers. With `onlyCard`, the stored id
// text of one card, the same for that card alone.
static Status readCards(Database& db, const std::function<void(std::size_t)>& expect, const CardSink& emit,
                        const std::optional<std::string>& onlyCard = std::nullopt, FavoritesMet* favorites = nullptr,
                        const CardRepository::ReadSpread& spread = {})
{
    if (onlyCard) {
        PELK_TRY(readCardsWith(db, ofOneCard, detail::makeArguments(*onlyCard), expect, emit, favorites, {}));
        return success();
    }
    const Arguments none = detail::makeArguments();
    PELK_TRY_ASSIGN(const bool read, readCardsWith(db, inTableOrder, none, expect, emit, favorites, spread));
    if (read)
        return success();
    if (favorites)
        *favorites = {};
    PELK_TRY(readCardsWith(db, ordered, none, expect, emit, favorites, {}));
    return success();
}

Result<std::vector<CardRepository::StoredCard>> CardRepository::allCards(Database& db)
{
    return allCards(db, ReadSpread{});
}

Result<std::vector<CardRepository::StoredCard>> CardRepository::allCards(Database& db, const ReadSpread& spread)
{
    std::vector<StoredCard> result;
    const auto reserve = [&](std::size_t n) { result.reserve(n); };
    PELK_TRY(readCards(
        db, reserve,
        [&](StashCard&& card, std::optional<Date> deletedAt) {
            result.push_back(StoredCard{.card = std::move(card), .deletedAt = deletedAt});
        },
        std::nullopt, nullptr, spread));
    return result;
}

CardRepository::ReadSpread CardRepository::ReadSpread::automatic()
{
    // Past four threads the joins and the readers' openings eat what more
    // would save; below a few thousand rows a reader's opening (its schema
    // read included) costs more than its share.
    constexpr std::size_t mostThreads = 4;
    return ReadSpread{.threads = std::min(WorkerPool::availableProcessors(), mostThreads), .minimumRows = 4000};
}

Result<std::optional<CardRepository::StoredCard>> CardRepository::storedCard(Database& db, const Uuid& cardID)
{
    std::optional<StoredCard> found;
    std::vector<std::string> texts;
    // The writers store the canonical upper-case text, which the primary
    // key finds at once; only a drawer that holds another spelling needs
    // the scan over every card.
    const std::string canonical = cardID.upper();
    PELK_TRY(CardRepositoryRows::keptQuery(db, Sql::selectCardIDTextExactly, canonical,
                                           [&](Row& row) { texts.push_back(row.text(0)); }));
    if (texts.empty())
        PELK_TRY(CardRepositoryRows::keptQuery(db, Sql::selectCardIDText, canonical,
                                               [&](Row& row) { texts.push_back(row.text(0)); }));
    for (const auto& text : texts) {
        PELK_TRY(readCards(
            db, [](std::size_t) {},
            [&](StashCard&& card, std::optional<Date> deletedAt) {
                if (!found)
                    found = StoredCard{.card = std::move(card), .deletedAt = deletedAt};
            },
            text));
        if (found)
            break;
    }
    return found;
}

Result<std::vector<StashCard>> CardRepository::cards(Database& db)
{
    std::vector<StashCard> out;
    const auto reserve = [&](std::size_t n) { out.reserve(n); };
    PELK_TRY(readCards(db, reserve, [&](StashCard&& card, std::optional<Date>) { out.push_back(std::move(card)); }));
    return out;
}

Result<std::int64_t> CardRepository::revision(Database& db)
{
    std::optional<std::string> text;
    PELK_TRY(CardRepositoryRows::keptQuery(db, Sql::selectRevision, [&](Row& row) { text = row.optionalText(0); }));
    if (!text)
        return VaultDataError::missingRevision();
    const auto value = VaultSchema::parseDecimal(*text);
    if (!value)
        return VaultDataError::missingRevision();
    return *value;
}

// --- Entry points that read ---

Result<bool> CardRepository::isEmpty()
{
    return m_queue->read([](Database& db) -> Result<bool> {
        PELK_TRY_ASSIGN(const auto count, db.scalarInt64(Sql::countCards));
        return count.value_or(0) == 0;
    });
}

Result<bool> CardRepository::wasCreatedHere()
{
    return m_queue->read([](Database& db) -> Result<bool> {
        PELK_TRY_ASSIGN(const auto value, db.scalarText(Sql::selectMeta, "created"));
        return value.has_value();
    });
}

Result<bool> CardRepository::hasBeenSeeded()
{
    return m_queue->read([](Database& db) -> Result<bool> {
        PELK_TRY_ASSIGN(const auto value, db.scalarText(Sql::selectMeta, "seeded"));
        return value.has_value();
    });
}

Result<std::int64_t> CardRepository::revision()
{
    return m_queue->read([](Database& db) { return revision(db); });
}

Result<std::int64_t> CardRepository::attachmentBytes()
{
    return m_queue->read([](Database& db) -> Result<std::int64_t> {
        PELK_TRY_ASSIGN(const auto sum, db.scalarInt64(Sql::sumAttachmentBytes));
        return sum.value_or(0);
    });
}

// The live cards, the trash or both, from one pass over every card row.
static Result<CardRepository::CardSet> readCardSet(Database& db, bool live, bool trashed,
                                                   FavoritesMet* favorites = nullptr)
{
    CardRepository::CardSet set;
    // The trash is usually a small part: only the live list is sized.
    const auto reserve = [&](std::size_t n) {
        if (live)
            set.live.reserve(n);
    };
    PELK_TRY(readCards(
        db, reserve,
        [&](StashCard&& card, std::optional<Date> deletedAt) {
            if (!deletedAt) {
                if (live)
                    set.live.push_back(std::move(card));
            } else if (trashed) {
                set.trashed.push_back(TrashedCard{.card = std::move(card), .deletedAt = *deletedAt});
            }
        },
        std::nullopt, favorites, CardRepository::ReadSpread::automatic()));
    // Stable: cards trashed in the same millisecond keep their card order.
    std::stable_sort(set.trashed.begin(), set.trashed.end(),
                     [](const TrashedCard& a, const TrashedCard& b) { return a.deletedAt > b.deletedAt; });
    return set;
}

Result<std::vector<StashCard>> CardRepository::loadCards()
{
    return m_queue->read([](Database& db) -> Result<std::vector<StashCard>> {
        PELK_TRY_ASSIGN(CardSet set, readCardSet(db, true, false));
        return std::move(set.live);
    });
}

Result<std::vector<TrashedCard>> CardRepository::loadTrashed()
{
    return m_queue->read([](Database& db) -> Result<std::vector<TrashedCard>> {
        PELK_TRY_ASSIGN(CardSet set, readCardSet(db, false, true));
        return std::move(set.trashed);
    });
}

Result<CardRepository::CardSet> CardRepository::loadCardsAndTrash()
{
    return m_queue->read([](Database& db) { return readCardSet(db, true, true); });
}

Result<CardRepository::DrawerLoad> CardRepository::readCardsTrashAndFavorites(std::optional<std::int64_t>* at)
{
    return m_queue->read([&](Database& db) -> Result<DrawerLoad> {
        FavoritesMet favorites;
        PELK_TRY_ASSIGN(CardSet set, readCardSet(db, true, true, &favorites));
        DrawerLoad load{.cards = std::move(set), .favoriteOrder = favorites.order()};
        // The order is what the two favourite queries would read at this
        // revision, so the memo of the favourites may start from it.
        const auto now = revision(db);
        if (now && favorites.canonical) {
            std::lock_guard guard(m_favorites->lock);
            m_favorites->order = load.favoriteOrder;
            m_favorites->revision = *now;
        }
        if (at && now)
            *at = *now;
        return load;
    });
}

Result<CardRepository::DrawerLoad> CardRepository::loadCardsTrashAndFavorites()
{
    std::optional<std::pair<std::int64_t, DrawerLoad>> kept;
    {
        std::lock_guard guard(m_readAhead->lock);
        kept.swap(m_readAhead->kept);
    }
    // Every change of a card or field row moves the revision, so what was
    // read at the revision the drawer still holds is what a read would give.
    if (kept) {
        const Result<std::int64_t> now = revision();
        if (now && *now == kept->first)
            return std::move(kept->second);
    }
    return readCardsTrashAndFavorites(nullptr);
}

Status CardRepository::readAhead()
{
    std::optional<std::int64_t> at;
    PELK_TRY_ASSIGN(DrawerLoad load, readCardsTrashAndFavorites(&at));
    std::lock_guard guard(m_readAhead->lock);
    // A drawer without its revision could not tell a later change.
    if (at)
        m_readAhead->kept.emplace(*at, std::move(load));
    else
        m_readAhead->kept.reset();
    return success();
}

Result<std::unordered_map<Uuid, FieldUsage>> CardRepository::loadUsage()
{
    return m_queue->read([](Database& db) -> Result<std::unordered_map<Uuid, FieldUsage>> {
        std::unordered_map<Uuid, FieldUsage> usage;
        CardRepositoryRows::ColumnIndexes<3> columns(Sql::selectUsage, {"fieldId", "count", "lastUsed"});
        if (Status read = db.query(
                Sql::selectUsage,
                [&](Row& row) -> Status {
                    PELK_TRY(columns.resolve(row));
                    PELK_TRY_ASSIGN(const Uuid id,
                                    CardRepositoryRows::parseStoredID(row.text(columns[0]), "fieldUsage", "fieldId"));
                    usage[id] =
                        FieldUsage{.count = row.int64(columns[1]), .lastUsed = Date::fromMillis(row.int64(columns[2]))};
                    return success();
                });
            !read)
            return std::move(read).error();
        return usage;
    });
}

Result<std::vector<Uuid>> CardRepository::loadScratchOrder()
{
    return m_queue->read([](Database& db) -> Result<std::vector<Uuid>> {
        std::vector<Uuid> ids;
        if (Status read = db.query(Sql::selectScratchOrder, StashCard::scratchID().upper(),
                                   [&](Row& row) -> Status {
                                       PELK_TRY_ASSIGN(const Uuid id, CardRepositoryRows::parseStoredID(
                                                                          row.textView(0), "scratch", "id"));
                                       ids.push_back(id);
                                       return success();
                                   });
            !read)
            return std::move(read).error();
        return ids;
    });
}

Result<std::unordered_map<Uuid, Date>> CardRepository::loadCardOpened()
{
    return m_queue->read([](Database& db) -> Result<std::unordered_map<Uuid, Date>> {
        std::unordered_map<Uuid, Date> opened;
        PELK_TRY_ASSIGN(const auto text, db.scalarText(Sql::selectMeta, cardOpenedKey));
        if (!text)
            return opened;
        // A record this build cannot read is as good as none: it is only a
        // convenience list and the next opening rewrites it.
        const auto entries = CardOpenedRecord::decode(*text);
        if (!entries)
            return opened;
        for (const auto& [name, ms] : *entries) {
            if (auto id = Uuid::parse(name))
                opened[*id] = Date::fromMillis(ms);
        }
        return opened;
    });
}

Result<std::vector<CardRepository::OverwrittenValue>> CardRepository::overwrittenFieldValues(Date since)
{
    return m_queue->read([since](Database& db) -> Result<std::vector<OverwrittenValue>> {
        std::vector<OverwrittenValue> values;
        PELK_TRY(db.query(Sql::selectOverwritten, since.toMillis(), [&](Row& row) {
            auto id = Uuid::parse(row.textView(0));
            if (!id)
                return;
            auto decoded = SyncValue::decode(row.text(2));
            if (!decoded || !decoded->asString())
                return;
            values.push_back(OverwrittenValue{.field = *id, .name = row.text(1), .value = *decoded->asString()});
        }));
        return values;
    });
}

Result<std::unordered_set<Uuid>> CardRepository::attachmentIDs()
{
    return m_queue->read([](Database& db) -> Result<std::unordered_set<Uuid>> {
        std::unordered_set<Uuid> ids;
        if (Status read = db.query(Sql::selectAttachmentIDs,
                                   [&](Row& row) -> Status {
                                       PELK_TRY_ASSIGN(const Uuid id, CardRepositoryRows::parseStoredID(
                                                                          row.textView(0), "attachment", "id"));
                                       ids.insert(id);
                                       return success();
                                   });
            !read)
            return std::move(read).error();
        return ids;
    });
}

Result<std::unordered_map<Uuid, std::optional<Bytes>>> CardRepository::attachmentDigests()
{
    return m_queue->read([](Database& db) -> Result<std::unordered_map<Uuid, std::optional<Bytes>>> {
        std::unordered_map<Uuid, std::optional<Bytes>> digests;
        if (Status read = db.query(Sql::selectAttachmentDigests,
                                   [&](Row& row) -> Status {
                                       PELK_TRY_ASSIGN(const Uuid id, CardRepositoryRows::parseStoredID(
                                                                          row.textView(0), "attachment", "id"));
                                       digests[id] = row.optionalBlob(1);
                                       return success();
                                   });
            !read)
            return std::move(read).error();
        return digests;
    });
}

Result<std::vector<Uuid>> CardRepository::attachmentsWithoutDigest()
{
    return m_queue->read([](Database& db) -> Result<std::vector<Uuid>> {
        std::vector<Uuid> ids;
        if (Status read = db.query(Sql::selectAttachmentsWithoutDigest,
                                   [&](Row& row) -> Status {
                                       PELK_TRY_ASSIGN(const Uuid id, CardRepositoryRows::parseStoredID(
                                                                          row.textView(0), "attachment", "id"));
                                       ids.push_back(id);
                                       return success();
                                   });
            !read)
            return std::move(read).error();
        return ids;
    });
}

Result<std::optional<Bytes>> CardRepository::wrappedKey(const Uuid& attachmentID)
{
    return m_queue->read([&](Database& db) -> Result<std::optional<Bytes>> {
        std::optional<Bytes> key;
        PELK_TRY(db.query(Sql::selectWrappedKey, attachmentID.upper(), [&](Row& row) { key = row.blob(0); }));
        return key;
    });
}

Result<std::optional<std::int64_t>> CardRepository::attachmentByteSize(const Uuid& attachmentID)
{
    return m_queue->read([&](Database& db) { return db.scalarInt64(Sql::selectByteSize, attachmentID.upper()); });
}

} // namespace pelk
