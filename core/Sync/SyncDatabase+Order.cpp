/*
 * Turns lists of ids into position numbers on rows, and rows back into lists. DerivedLists builds
 * a list from the position columns; followed prefers the list stored in syncRegister once that
 * register has a device, and otherwise takes the derived one. reorder resolves the followed list
 * against the rows present and writes the resulting indexes through assign. settleCardOrder goes
 * the other way and marks the card order unsent when the rows no longer agree with the synced
 * list. Lists carry lower-case ids while updates need the stored spelling, so the helpers keep
 * both.
 */
#include "core/Sync/SyncDatabase+Internal.h"
#include "core/Sync/SyncMerge.h"

namespace pelk {

namespace SyncSql {

// Only A to Z change, as with SQLite's built-in lower(), so an id folded here compares equal to
// one folded in a query.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The table name is pasted into the SQL because a name cannot be bound; pass a fixed name. Of two
// ids that differ only in case, the first one read keeps the entry.
Result<RowMap> rowIDs(Database& db, std::string_view table)
{
    RowMap out;
    PELK_TRY(db.query("SELECT id FROM " + std::string(table), [&](Row& row) {
        std::string id = row.text(0);
        // std::move is only a cast here: the id is moved from inside emplace, after lowered(id)
        // has been evaluated, whichever argument comes first.
        out.emplace(lowered(id), std::move(id));
    }));
    return out;
}

Result<std::optional<std::string>> cardRowID(Database& db, std::string_view lowerID)
{
    // The card table keeps ids as they were given (upper case from this
    // application and from the projection): try those through the primary
    // key before the scan that finds any other spelling.
    auto uuid = Uuid::parse(lowerID);
    // A text that is no UUID has no canonical upper-case form and goes straight to the scan.
    if (uuid) {
        PELK_TRY_ASSIGN(auto found, db.scalarText("SELECT id FROM card WHERE id IN (?, ?)", uuid->upper(), lowerID));
        if (found)
            return found;
    }
    return db.scalarText("SELECT id FROM card WHERE lower(id) = ?", lowerID);
}

// The whole SQL text is the cache key, so two updates that set different columns are two
// statements. The pointer refers to the entry in m_statements and is good only as long as that
// entry stays.
Result<Statement*> StatementCache::get(const std::string& sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        PELK_TRY_ASSIGN(Statement prepared, m_db.prepare(sql));
        it = m_statements.emplace(sql, std::move(prepared)).first;
    }
    return &it->second;
}

// Runs the query to its end but takes the value of the first row only.
template <class T, class Read>
Result<std::optional<T>> StatementCache::first(const std::string& sql, const Arguments& arguments, Read read)
{
    PELK_TRY_ASSIGN(Statement * s, get(sql));
    std::optional<T> out;
    // Kept apart from `out` because a first row holding NULL leaves `out` empty too. With rows
    // NULL and 5 the answer is nothing, not 5.
    bool seen = false;
    PELK_TRY(s->queryWith(arguments, [&](Row& row) -> Status {
        if (!seen)
            out = read(row);
        seen = true;
        return success();
    }));
    return out;
}

// An empty answer means either no row or a NULL in the first column; callers that must tell these
// apart need another query.
Result<std::optional<std::int64_t>> StatementCache::int64(const std::string& sql, const Arguments& arguments)
{
    return first<std::int64_t>(sql, arguments, [](Row& row) { return row.optionalInt64(0); });
}

Result<std::optional<std::string>> StatementCache::text(const std::string& sql, const Arguments& arguments)
{
    return first<std::string>(sql, arguments, [](Row& row) { return row.optionalText(0); });
}

DerivedLists::DerivedLists(Database& db) : m_statements(db) { }

Result<std::vector<std::string>> DerivedLists::texts(const char* sql, const Arguments& arguments)
{
    std::vector<std::string> out;
    PELK_TRY(m_statements.query(sql, arguments, [&](Row& row) { out.push_back(row.text(0)); }));
    return out;
}

// Nothing and an empty list are different answers. Nothing means the key has no derived list or
// its card has no row; an empty list means the card or vault is there without entries.
// SyncDatabase::unsent skips the register in the first case and sends an empty list in the second.
Result<std::optional<std::vector<std::string>>> DerivedLists::of(const SyncRegisterKey& key)
{
    using Answer = std::optional<std::vector<std::string>>;
    if (key.entity == SyncEntity::vault && key.id == SyncRegisterKey::vaultID) {
        if (key.name == "cardOrder") {
            // The id settles what position and createdAt leave tied, so equal rows come out in the
            // same order on every read.
            PELK_TRY_ASSIGN(auto list, texts("SELECT lower(id) AS i FROM card ORDER BY position, createdAt, i", {}));
            return Answer(std::move(list));
        }
        // Cards and fields share one favourite sequence. Rows are chosen by favoritePosition, not
        // by isFavorite, so a newly flagged row is missing here until reorder has given it a
        // number.
        if (key.name == "favoriteOrder") {
            PELK_TRY_ASSIGN(auto list,
                            texts("SELECT i FROM (\n"
                                  "    SELECT lower(id) AS i, favoritePosition AS p, createdAt AS c FROM card "
                                  "WHERE favoritePosition IS NOT NULL\n"
                                  "    UNION ALL\n"
                                  "    SELECT lower(id), favoritePosition, createdAt FROM field WHERE "
                                  "favoritePosition IS NOT NULL\n"
                                  ") ORDER BY p, c, i",
                                  {}));
            return Answer(std::move(list));
        }
        return Answer();
    }
    if (key.entity != SyncEntity::card || (key.name != "itemOrder" && key.name != "aliases"))
        return Answer();
    std::optional<std::string> row;
    // With a map supplied, a miss in it is final and no query follows. Without one, each call
    // looks the card up through cardRowID.
    if (m_cardRows) {
        auto it = m_cardRows->find(key.id);
        if (it != m_cardRows->end())
            row = it->second;
    } else {
        PELK_TRY_ASSIGN(row, cardRowID(m_statements.db(), key.id));
    }
    if (!row)
        return Answer();
    // A child's cardId is exactly its card's stored id (a foreign key), so
    // the children are found through the cardId indexes.
    if (key.name == "itemOrder") {
        // Fields and attachments of a card are numbered in one sequence, so both tables are merged
        // before sorting. ?1 appears twice but takes a single argument.
        PELK_TRY_ASSIGN(auto list, texts("SELECT i FROM (\n"
                                         "    SELECT lower(id) AS i, position AS p, createdAt AS c FROM field WHERE "
                                         "cardId = ?1\n"
                                         "    UNION ALL\n"
                                         "    SELECT lower(id), position, createdAt FROM attachment WHERE cardId = ?1\n"
                                         ") ORDER BY p, c, i",
                                         {*row}));
        return Answer(std::move(list));
    }
    PELK_TRY_ASSIGN(auto list, texts("SELECT alias FROM cardAlias WHERE cardId = ? ORDER BY position", {*row}));
    return Answer(std::move(list));
}

} // namespace SyncSql

Result<std::optional<std::vector<std::string>>> SyncDatabase::derivedList(Database& db, const SyncRegisterKey& key)
{
    SyncSql::DerivedLists lists(db);
    return lists.of(key);
}

namespace {

// The synced list of a key when one was received or sent; nothing when the
// row is missing or an unsent placeholder. A stored value that does not
// decode fails; one that is no list of texts gives `otherwise`.
Result<std::optional<std::vector<std::string>>> syncedList(SyncSql::StatementCache& statements,
                                                           const SyncRegisterKey& key,
                                                           std::optional<std::vector<std::string>> otherwise)
{
    // Stays empty when there is no such register, which the caller sees the same way as an unsent
    // one.
    std::optional<std::string> value;
    bool sent = false;
    PELK_TRY(statements.query("SELECT value, device FROM syncRegister WHERE entity = ? AND id = ? AND name = ?",
                              rawValue(key.entity), key.id, key.name, [&](Row& row) {
                                  value = row.text(0);
                                  sent = !row.isNull(1);
                              }));
    if (!value || !sent)
        return std::optional<std::vector<std::string>>();
    PELK_TRY_ASSIGN(SyncValue decoded, SyncValue::decode(*value));
    // A stored null decodes well but is no list. followed passes nothing as `otherwise` and so
    // falls back on the columns, while settleCardOrder passes an empty list and compares against
    // that.
    if (const auto* list = decoded.asStrings())
        return std::optional<std::vector<std::string>>(*list);
    return otherwise;
}

// The list to follow: the synced one, else the one derived from the columns.
Result<std::vector<std::string>> followed(SyncSql::StatementCache& statements, SyncSql::DerivedLists& lists,
                                          const SyncRegisterKey& key)
{
    // An empty synced list is still a list and is followed; the columns are asked only when there
    // is none.
    PELK_TRY_ASSIGN(auto synced, syncedList(statements, key, std::nullopt));
    if (synced)
        return std::move(*synced);
    PELK_TRY_ASSIGN(auto derived, lists.of(key));
    return derived.value_or(std::vector<std::string>());
}

using Rows = std::vector<std::pair<std::string, std::optional<std::int64_t>>>; // stored id, position

// The query must give the id first and createdAt second. A third column with the position is read
// only when `rows` is passed, which is why settleCardOrder can select two columns.
Result<std::vector<SyncOrder::Item>> items(SyncSql::StatementCache& statements, const std::string& sql,
                                           const Arguments& arguments, Rows* rows)
{
    std::vector<SyncOrder::Item> out;
    PELK_TRY(statements.query(sql, arguments, [&](Row& row) -> Status {
        std::string id = row.text(0);
        // The lower-case copy is made before the id is moved into `rows`, where the stored
        // spelling is kept for the update by primary key.
        out.push_back({SyncSql::lowered(id), row.int64(1)});
        if (rows)
            rows->emplace_back(std::move(id), row.optionalInt64(2));
        return success();
    }));
    return out;
}

// Gives each row its index in `order`. With order {b, a, c} and rows A at 0, B at 1 and C at 2, B
// becomes 0, A becomes 1 and C is not written. Ids of another table in `order` simply leave gaps
// in this one.
Status assign(SyncSql::StatementCache& statements, std::string_view table, std::string_view column, const Rows& rows,
              const std::vector<std::string>& order)
{
    // emplace keeps the first index of a repeated id: {a, b, a} gives a 0 and b 1.
    std::unordered_map<std::string, std::int64_t> number;
    for (std::size_t i = 0; i < order.size(); ++i)
        number.emplace(order[i], static_cast<std::int64_t>(i));
    const std::string update = "UPDATE " + std::string(table) + " SET " + std::string(column) + " = ? WHERE id = ?";
    for (const auto& [id, position] : rows) {
        auto it = number.find(SyncSql::lowered(id));
        // A row that `order` does not name keeps its number. A NULL position never equals an
        // index, so such a row is always written once it is named.
        if (it == number.end() || position == it->second)
            continue;
        PELK_TRY(statements.execute(update, it->second, id));
    }
    return success();
}

} // namespace

// The list is not resolved against the rows, so a synced one may name ids that have no row here.
Result<std::vector<std::string>> SyncDatabase::list(Database& db, const SyncRegisterKey& key)
{
    SyncSql::StatementCache statements(db);
    SyncSql::DerivedLists lists(db);
    return followed(statements, lists, key);
}

// `cards` holds ids exactly as the card table stores them, since they are compared with cardId
// without folding; they are lowered only to form the register key. `orders` switches the card
// order and the favourite order together.
Status SyncDatabase::reorder(Database& db, const std::set<std::string>& cards, bool orders)
{
    SyncSql::StatementCache statements(db);
    SyncSql::DerivedLists lists(db);
    const SyncRegisterKey cardOrder(SyncEntity::vault, std::string(SyncRegisterKey::vaultID), "cardOrder");
    const SyncRegisterKey favoriteOrder(SyncEntity::vault, std::string(SyncRegisterKey::vaultID), "favoriteOrder");
    if (orders) {
        Rows rows;
        PELK_TRY_ASSIGN(auto list, followed(statements, lists, cardOrder));
        PELK_TRY_ASSIGN(auto cardItems, items(statements, "SELECT id, createdAt, position FROM card", {}, &rows));
        PELK_TRY(assign(statements, "card", "position", rows, SyncOrder::resolve(list, cardItems)));
    }
    if (orders) {
        Rows cardRows;
        Rows fieldRows;
        // Read before any favoritePosition is changed below, because the fallback list is built
        // from that very column.
        PELK_TRY_ASSIGN(auto list, followed(statements, lists, favoriteOrder));
        PELK_TRY_ASSIGN(auto all, items(statements,
                                        "SELECT id, createdAt, favoritePosition AS position FROM card WHERE isFavorite",
                                        {}, &cardRows));
        PELK_TRY_ASSIGN(auto fieldItems,
                        items(statements,
                              "SELECT id, createdAt, favoritePosition AS position FROM field WHERE isFavorite", {},
                              &fieldRows));
        // Resolved as one list so that cards and fields share the numbers: for card x, field y,
        // card z the card table gets 0 and 2 and the field table gets 1.
        all.insert(all.end(), fieldItems.begin(), fieldItems.end());
        // Rows that lost their flag are in neither cardRows nor fieldRows, so assign cannot reach
        // them. Without these two updates they would keep a number, and DerivedLists would go on
        // listing them as favourites.
        PELK_TRY(db.execute(
            "UPDATE card SET favoritePosition = NULL WHERE NOT isFavorite AND favoritePosition IS NOT NULL"));
        PELK_TRY(db.execute(
            "UPDATE field SET favoritePosition = NULL WHERE NOT isFavorite AND favoritePosition IS NOT NULL"));
        const auto order = SyncOrder::resolve(list, all);
        PELK_TRY(assign(statements, "card", "favoritePosition", cardRows, order));
        PELK_TRY(assign(statements, "field", "favoritePosition", fieldRows, order));
    }
    for (const std::string& card : cards) {
        Rows fieldRows;
        Rows attachmentRows;
        PELK_TRY_ASSIGN(auto all, items(statements, "SELECT id, createdAt, position FROM field WHERE cardId = ?",
                                        {card}, &fieldRows));
        PELK_TRY_ASSIGN(auto attachmentItems,
                        items(statements, "SELECT id, createdAt, position FROM attachment WHERE cardId = ?", {card},
                              &attachmentRows));
        // A card without children has nothing to number, so its list is not even looked up.
        if (all.empty() && attachmentItems.empty())
            continue;
        all.insert(all.end(), attachmentItems.begin(), attachmentItems.end());
        PELK_TRY_ASSIGN(auto list, followed(statements, lists,
                                            SyncRegisterKey(SyncEntity::card, SyncSql::lowered(card), "itemOrder")));
        const auto order = SyncOrder::resolve(list, all);
        PELK_TRY(assign(statements, "field", "position", fieldRows, order));
        PELK_TRY(assign(statements, "attachment", "position", attachmentRows, order));
    }
    return success();
}

// Writes at most one placeholder register. It has to run before the unsent rows are read, so that
// a mark made here goes out in the same round.
Status SyncDatabase::settleCardOrder(Database& db)
{
    // Through the unsent index: by the primary key, as the planner would
    // choose, this walks every card's registers before each send.
    PELK_TRY_ASSIGN(auto newCards,
                    db.scalarInt64("SELECT EXISTS (SELECT 1 FROM syncRegister INDEXED BY syncRegister_unsent WHERE "
                                   "entity = 'card' AND name = 'createdAt' AND device IS NULL)"));
    // An unsent createdAt register stands for a card the others have not been told of; without one
    // there is nothing to settle.
    if (newCards.value_or(0) == 0)
        return success();
    const SyncRegisterKey key(SyncEntity::vault, std::string(SyncRegisterKey::vaultID), "cardOrder");
    PELK_TRY_ASSIGN(auto marked, db.scalarInt64("SELECT EXISTS (SELECT 1 FROM syncRegister WHERE entity = 'vault' AND "
                                                "id = ? AND name = ? AND device IS NULL)",
                                                key.id, key.name));
    // The order is already waiting to be sent, and marking it again would only give it a newer
    // clock.
    if (marked.value_or(0) != 0)
        return success();
    SyncSql::StatementCache statements(db);
    PELK_TRY_ASSIGN(auto synced, syncedList(statements, key, std::vector<std::string>()));
    PELK_TRY_ASSIGN(auto current, derivedList(db, key));
    // No position column is selected, since nothing is assigned here.
    PELK_TRY_ASSIGN(auto cardItems, items(statements, "SELECT lower(id) AS id, createdAt FROM card", {}, nullptr));
    const auto resolved = SyncOrder::resolve(synced.value_or(std::vector<std::string>()), cardItems);
    // Compares what the synced list yields for the present cards with the order the columns hold.
    // When they agree, sending the list would tell the others nothing new.
    if (resolved == current.value_or(std::vector<std::string>()))
        return success();
    // Must come before the insert, which takes its hlc from clockRead.
    PELK_TRY(db.execute(SyncSchema::tick()));
    // The stored null with no device is a placeholder: unsent reads the real list from the columns
    // when it sends. On conflict only value, hlc and device change, so the copy last sent stays
    // available to snapshot. WHERE 1 follows SQLite's rule for an upsert fed by a SELECT, where ON
    // could otherwise be taken for a join condition.
    return db.execute("INSERT INTO syncRegister (entity, id, name, value, hlc, device) SELECT 'vault', 'vault', "
                      "'cardOrder', 'null', "
                      + SyncSchema::clockRead()
                      + ", NULL WHERE 1 ON CONFLICT (entity, id, name) DO UPDATE SET value = excluded.value, hlc = "
                        "excluded.hlc, device = NULL;");
}

} // namespace pelk
