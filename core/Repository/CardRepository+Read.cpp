#include "core/Repository/CardRepository.h"

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/SyncValue.h"
#include "core/Repository/CardOpenedRecord.h"
#include "core/Repository/CardRepositoryRows.h"
#include "core/Repository/CardRepositorySql.h"
#include "core/Repository/VaultDataError.h"
#include "core/Vault/VaultSchema.h"

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <utility>

namespace pelk {

using namespace CardRepositoryRows;
namespace Sql = CardRepositorySql;

namespace {

    // Aliases that tie on position keep the order of the alias texts, as the
    // ordered statement reads them through the (cardId, alias) key.
    using AliasRows = OwnedRows<std::string, true>;
    using FieldRows = OwnedRows<StashField>;
    using AttachmentRows = OwnedRows<StashAttachment>;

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
            if (!isCanonical(idText, id))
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
    constexpr CardStatements ofOneCard{Sql::selectAliasRowsOfCard, Sql::selectFieldsOfCard,
                                       Sql::selectAttachmentsOfCard, Sql::selectCardRow, false};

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
    Result<std::vector<T>*> listOf(OwnedRows<T, TieByValue>& rows, const Row& row, int owner, int position,
                                   bool tableOrder)
    {
        if (!tableOrder)
            return rows.listFor(row.textView(owner));
        const auto at = row.storedInteger(position);
        if (!at)
            return static_cast<std::vector<T>*>(nullptr);
        return rows.listFor(row.textView(owner), *at);
    }

} // namespace

// Every card row in card order with its aliases, fields and attachments,
// handed to `emit` with its deletion time: four statements in all, the owned
// rows grouped by owner in memory and attached in one pass. Texts are read in
// place and copied once, into the value that keeps them. Before the first
// card, `expect` learns a lower bound of the number of cards (every owner of
// a row is a card), so a caller can size its list once. With `favorites`,
// the favourite positions of every card and field row are gathered on the
// way.
//
// False, with nothing emitted, when a read in table order met a position
// not stored as an integer.
using CardSink = std::function<void(StashCard&&, std::optional<Date>)>;
static Result<bool> readCardsWith(Database& db, const CardStatements& sql, const Arguments& arguments,
                                  const std::function<void(std::size_t)>& expect, const CardSink& emit,
                                  FavoritesMet* favorites)
{
    const bool tableOrder = sql.tableOrder;
    bool unordered = false;

    AliasRows aliasRows("cardAlias", "ownerId");
    {
        enum { ownerId, alias, position };
        ColumnIndexes<3> columns(sql.aliases, {"ownerId", "alias", "position"});
        if (Status read = keptQueryWith(db, sql.aliases, arguments, [&](Row& row) -> Status {
            PELK_TRY(columns.resolve(row));
            PELK_TRY_ASSIGN(auto* list, listOf(aliasRows, row, columns[ownerId], columns[position], tableOrder));
            if (!list) {
                unordered = true;
                return success();
            }
            list->emplace_back(row.textView(columns[alias]));
            return success();
        }); !read)
            return std::move(read).error();
    }

    FieldRows fieldRows("field", "cardId");
    {
        enum { cardId, id, name, value, type, isSensitive, isFavorite, sourceAttachmentId, favoritePosition, position };
        ColumnIndexes<10> columns(sql.fields, {"cardId", "id", "name", "value", "type", "isSensitive", "isFavorite",
                                               "sourceAttachmentId", "favoritePosition", "position"});
        if (Status read = keptQueryWith(db, sql.fields, arguments, [&](Row& row) -> Status {
            PELK_TRY(columns.resolve(row));
            PELK_TRY_ASSIGN(auto* list, listOf(fieldRows, row, columns[cardId], columns[position], tableOrder));
            if (!list) {
                unordered = true;
                return success();
            }
            const std::string_view idText = row.textView(columns[id]);
            PELK_TRY_ASSIGN(const Uuid fieldID, parseStoredID(idText, "field", "id"));
            if (favorites)
                favorites->add(favorites->fields, row, columns[favoritePosition], idText, fieldID);
            const std::string_view typeText = row.textView(columns[type]);
            const auto fieldType = parseFieldType(typeText);
            if (!fieldType)
                return VaultDataError::unknownFieldType(std::string(typeText));
            std::optional<Uuid> source;
            if (const auto sourceText = row.optionalTextView(columns[sourceAttachmentId])) {
                PELK_TRY_ASSIGN(source, parseStoredID(*sourceText, "field", "sourceAttachmentId"));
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
        }); !read)
            return std::move(read).error();
    }

    AttachmentRows attachmentRows("attachment", "cardId");
    {
        enum { cardId, id, title, fileName, contentType, byteSize, position };
        ColumnIndexes<7> columns(sql.attachments,
                                 {"cardId", "id", "title", "fileName", "contentType", "byteSize", "position"});
        if (Status read = keptQueryWith(db, sql.attachments, arguments, [&](Row& row) -> Status {
            PELK_TRY(columns.resolve(row));
            PELK_TRY_ASSIGN(auto* list, listOf(attachmentRows, row, columns[cardId], columns[position], tableOrder));
            if (!list) {
                unordered = true;
                return success();
            }
            PELK_TRY_ASSIGN(const Uuid attachmentID, parseStoredID(row.textView(columns[id]), "attachment", "id"));
            list->push_back(StashAttachment{
                .id = attachmentID,
                .title = std::string(row.textView(columns[title])),
                .fileName = std::string(row.textView(columns[fileName])),
                // An identifier this build does not know reads as generic data.
                .contentType = ContentType::fromIdentifier(row.textView(columns[contentType])),
                .byteSize = row.int64(columns[byteSize]),
            });
            return success();
        }); !read)
            return std::move(read).error();
    }
    if (unordered)
        return false;
    aliasRows.sort();
    fieldRows.sort();
    attachmentRows.sort();

    const std::size_t owners = std::max({aliasRows.ownerCount(), fieldRows.ownerCount(), attachmentRows.ownerCount()});
    expect(owners);
    std::vector<ReadCard> cards;
    cards.reserve(owners);
    bool inPositionOrder = true;
    {
        enum { id, title, subtitle, isFavorite, createdAt, deletedAt, favoritePosition, position };
        ColumnIndexes<8> columns(sql.cards, {"id", "title", "subtitle", "isFavorite", "createdAt", "deletedAt",
                                             "favoritePosition", "position"});
        if (Status read = keptQueryWith(db, sql.cards, arguments, [&](Row& row) -> Status {
            PELK_TRY(columns.resolve(row));
            std::int64_t at = 0;
            if (tableOrder) {
                const auto stored = row.storedInteger(columns[position]);
                if (!stored) {
                    unordered = true;
                    return success();
                }
                at = *stored;
                if (!cards.empty() && at < cards.back().position)
                    inPositionOrder = false;
            }
            const std::string_view idText = row.textView(columns[id]);
            PELK_TRY_ASSIGN(const Uuid cardID, parseStoredID(idText, "card", "id"));
            if (favorites)
                favorites->add(favorites->cards, row, columns[favoritePosition], idText, cardID);
            std::optional<Date> deleted;
            if (auto ms = row.optionalInt64(columns[deletedAt]))
                deleted = Date::fromMillis(*ms);
            std::optional<std::string> subtitleText;
            if (const auto text = row.optionalTextView(columns[subtitle]))
                subtitleText.emplace(*text);
            cards.push_back(ReadCard{
                .card = StashCard{
                    .id = cardID,
                    .title = std::string(row.textView(columns[title])),
                    .subtitle = std::move(subtitleText),
                    .isFavorite = row.boolean(columns[isFavorite]),
                    .aliases = aliasRows.take(cardID),
                    .fields = fieldRows.take(cardID),
                    .attachments = attachmentRows.take(cardID),
                    .createdAt = Date::fromMillis(row.int64(columns[createdAt])),
                },
                .deletedAt = deleted,
                .position = at,
            });
            return success();
        }); !read)
            return std::move(read).error();
    }
    if (unordered)
        return false;
    if (!inPositionOrder) {
        // Stable: cards of one position keep their row order, as the engine's
        // sort of the ordered statement keeps it.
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
    return true;
}

// Every card row in card order with its aliases, fields and attachments (see
// `readCardsWith`): in table order, or through the ordered statements for a
// drawer whose positions are not all integers. With `onlyCard`, the stored id
// text of one card, the same for that card alone.
static Status readCards(Database& db, const std::function<void(std::size_t)>& expect, const CardSink& emit,
                        const std::optional<std::string>& onlyCard = std::nullopt, FavoritesMet* favorites = nullptr)
{
    if (onlyCard) {
        PELK_TRY(readCardsWith(db, ofOneCard, detail::makeArguments(*onlyCard), expect, emit, favorites));
        return success();
    }
    const Arguments none = detail::makeArguments();
    PELK_TRY_ASSIGN(const bool read, readCardsWith(db, inTableOrder, none, expect, emit, favorites));
    if (read)
        return success();
    if (favorites)
        *favorites = {};
    PELK_TRY(readCardsWith(db, ordered, none, expect, emit, favorites));
    return success();
}

Result<std::vector<CardRepository::StoredCard>> CardRepository::allCards(Database& db)
{
    std::vector<StoredCard> result;
    const auto reserve = [&](std::size_t n) { result.reserve(n); };
    PELK_TRY(readCards(db, reserve, [&](StashCard&& card, std::optional<Date> deletedAt) {
        result.push_back(StoredCard{.card = std::move(card), .deletedAt = deletedAt});
    }));
    return result;
}

Result<std::optional<CardRepository::StoredCard>> CardRepository::storedCard(Database& db, const Uuid& cardID)
{
    std::optional<StoredCard> found;
    std::vector<std::string> texts;
    // The writers store the canonical upper-case text, which the primary
    // key finds at once; only a drawer that holds another spelling needs
    // the scan over every card.
    const std::string canonical = cardID.upper();
    PELK_TRY(keptQuery(db, Sql::selectCardIDTextExactly, canonical, [&](Row& row) { texts.push_back(row.text(0)); }));
    if (texts.empty())
        PELK_TRY(keptQuery(db, Sql::selectCardIDText, canonical, [&](Row& row) { texts.push_back(row.text(0)); }));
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
    PELK_TRY(keptQuery(db, Sql::selectRevision, [&](Row& row) { text = row.optionalText(0); }));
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
    PELK_TRY(readCards(db, reserve, [&](StashCard&& card, std::optional<Date> deletedAt) {
        if (!deletedAt) {
            if (live)
                set.live.push_back(std::move(card));
        } else if (trashed) {
            set.trashed.push_back(TrashedCard{.card = std::move(card), .deletedAt = *deletedAt});
        }
    }, std::nullopt, favorites));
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

Result<CardRepository::DrawerLoad> CardRepository::loadCardsTrashAndFavorites()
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
        return load;
    });
}

Result<std::unordered_map<Uuid, FieldUsage>> CardRepository::loadUsage()
{
    return m_queue->read([](Database& db) -> Result<std::unordered_map<Uuid, FieldUsage>> {
        std::unordered_map<Uuid, FieldUsage> usage;
        ColumnIndexes<3> columns(Sql::selectUsage, {"fieldId", "count", "lastUsed"});
        if (Status read = db.query(Sql::selectUsage, [&](Row& row) -> Status {
            PELK_TRY(columns.resolve(row));
            PELK_TRY_ASSIGN(const Uuid id, parseStoredID(row.text(columns[0]), "fieldUsage", "fieldId"));
            usage[id] = FieldUsage{.count = row.int64(columns[1]), .lastUsed = Date::fromMillis(row.int64(columns[2]))};
            return success();
        }); !read)
            return std::move(read).error();
        return usage;
    });
}

Result<std::vector<Uuid>> CardRepository::loadScratchOrder()
{
    return m_queue->read([](Database& db) -> Result<std::vector<Uuid>> {
        std::vector<Uuid> ids;
        if (Status read = db.query(Sql::selectScratchOrder, StashCard::scratchID().upper(), [&](Row& row) -> Status {
            PELK_TRY_ASSIGN(const Uuid id, parseStoredID(row.textView(0), "scratch", "id"));
            ids.push_back(id);
            return success();
        }); !read)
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
        if (Status read = db.query(Sql::selectAttachmentIDs, [&](Row& row) -> Status {
            PELK_TRY_ASSIGN(const Uuid id, parseStoredID(row.textView(0), "attachment", "id"));
            ids.insert(id);
            return success();
        }); !read)
            return std::move(read).error();
        return ids;
    });
}

Result<std::unordered_map<Uuid, std::optional<Bytes>>> CardRepository::attachmentDigests()
{
    return m_queue->read([](Database& db) -> Result<std::unordered_map<Uuid, std::optional<Bytes>>> {
        std::unordered_map<Uuid, std::optional<Bytes>> digests;
        if (Status read = db.query(Sql::selectAttachmentDigests, [&](Row& row) -> Status {
            PELK_TRY_ASSIGN(const Uuid id, parseStoredID(row.textView(0), "attachment", "id"));
            digests[id] = row.optionalBlob(1);
            return success();
        }); !read)
            return std::move(read).error();
        return digests;
    });
}

Result<std::vector<Uuid>> CardRepository::attachmentsWithoutDigest()
{
    return m_queue->read([](Database& db) -> Result<std::vector<Uuid>> {
        std::vector<Uuid> ids;
        if (Status read = db.query(Sql::selectAttachmentsWithoutDigest, [&](Row& row) -> Status {
            PELK_TRY_ASSIGN(const Uuid id, parseStoredID(row.textView(0), "attachment", "id"));
            ids.push_back(id);
            return success();
        }); !read)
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
