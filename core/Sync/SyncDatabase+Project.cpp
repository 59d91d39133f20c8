/*
 * Carries the merged registers over into the card, field and attachment tables.
 * SyncDatabase::project runs one Projection: cards first, then fields and attachments, because a
 * child can only be inserted once its card has a row. For each id the registers are decoded into
 * Values, the row is found through RowIndex, and the row is then deleted, inserted or updated.
 * What cannot be completed yet is counted as waiting and recorded as pending; handing that set
 * back as `known` next time replaces the search through all registers. New rows are placed at the
 * end, and the result names the cards whose items need ordering.
 */
#include "core/Model/FieldType.h"
#include "core/Platform/Base64.h"
#include "core/Sync/SyncDatabase+Internal.h"

#include <algorithm>
#include <variant>

namespace pelk {

namespace {

// Upper bound on the byteSize a received attachment may claim; a larger one is left waiting.
constexpr std::int64_t largestAttachment = 4'294'967'296; // 4 GiB
// Upper bound on the sum of byteSize over all attachments, checked before each insert.
constexpr std::int64_t largestDrawer = 274'877'906'944;   // 256 GiB

// Absent, null or a value of the asked kind.
struct Absent { };
// Three states are needed because a missing register must leave a column alone while a null one
// must clear it.
template <class T> using Optional = std::variant<Absent, std::nullptr_t, T>;

// Every register of one entity, decoded.
struct Values {
    // Empty when the entity has no registers at all, which the projection takes as nothing to do.
    std::unordered_map<std::string, SyncValue> values;
    // Names of the registers that have no device yet; aliases uses it to keep a local edit.
    std::set<std::string> unsent;
    // The encoded text is kept beside the decoded value so that it can be compared with a quoted
    // row id, as the search in Projection::pending does in SQL.
    std::optional<std::string> cardIdText; // the "cardId" register as stored

    // Gives a null pointer for a missing name, so that absence can be told from a stored null.
    const SyncValue* operator[](const std::string& name) const
    {
        auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }
    // A value of another kind reads as missing, so a malformed register never reaches a column.
    std::optional<std::string> string(const std::string& name) const
    {
        const SyncValue* v = (*this)[name];
        return v && v->asString() ? std::optional<std::string>(*v->asString()) : std::nullopt;
    }
    std::optional<std::int64_t> integer(const std::string& name) const
    {
        const SyncValue* v = (*this)[name];
        return v && v->asInt() ? std::optional<std::int64_t>(*v->asInt()) : std::nullopt;
    }
    std::optional<bool> boolean(const std::string& name) const
    {
        const SyncValue* v = (*this)[name];
        return v && v->asBool() ? std::optional<bool>(*v->asBool()) : std::nullopt;
    }
    // Missing, null and non-boolean values all count as false, so a terminal takes effect only on
    // an explicit true.
    bool isTrue(const std::string& name) const { return boolean(name).value_or(false); }
    // A value that is neither null nor text counts as absent and leaves the column as it was.
    Optional<std::string> optionalString(const std::string& name) const
    {
        const SyncValue* v = (*this)[name];
        if (v && v->isNull())
            return nullptr;
        if (v && v->asString())
            return *v->asString();
        return Absent{};
    }
    Optional<std::int64_t> optionalInt(const std::string& name) const
    {
        const SyncValue* v = (*this)[name];
        if (v && v->isNull())
            return nullptr;
        if (v && v->asInt())
            return *v->asInt();
        return Absent{};
    }
};

using Column = std::pair<std::string, DatabaseValue>;

// Absent and null both become NULL. That is right for an insert; for an update isPresent has to be
// asked first, or a missing register would clear the column.
template <class T> DatabaseValue orNull(const Optional<T>& v)
{
    if (const T* value = std::get_if<T>(&v))
        return DatabaseValue(*value);
    return DatabaseValue();
}
template <class T> bool isPresent(const Optional<T>& v) { return !std::holds_alternative<Absent>(v); }

// The stored ids of one card table by their lower-case form. A projection
// of the whole drawer reads them all at once; one that starts from what the
// last projection left looks up only the ids it meets, through the primary
// key, by the two spellings rows are written in.
class RowIndex {
public:
    RowIndex(SyncSql::StatementCache& sql, std::string table) : m_sql(sql), m_table(std::move(table)) { }

    Status loadAll();
    // Whether every row read by `loadAll` is found by a look-up: its id
    // is spelled all in upper or all in lower case, and no two share one.
    bool isCanonical() const { return m_canonical; }
    const SyncSql::RowMap& all() const { return m_rows; }
    Result<std::optional<std::string>> find(const std::string& id);
    // `id` is the lower-case register id and `stored` the spelling in the table.
    void insert(const std::string& id, std::string stored)
    {
        m_absent.erase(id);
        m_rows[id] = std::move(stored);
    }
    // After loadAll a missing entry already means there is no row. In look-up mode the absence has
    // to be noted, or find would ask the database again.
    void erase(const std::string& id)
    {
        m_rows.erase(id);
        if (!m_all)
            m_absent.insert(id);
    }

private:
    SyncSql::StatementCache& m_sql;
    std::string m_table;
    bool m_all = false;
    bool m_canonical = true;
    SyncSql::RowMap m_rows;
    // Ids looked up without success, so that each costs one query at most.
    std::set<std::string> m_absent;
};

Status RowIndex::loadAll()
{
    PELK_TRY(m_sql.db().query("SELECT id FROM " + m_table, [&](Row& row) {
        std::string id = row.text(0);
        std::string lower = SyncSql::lowered(id);
        // "AB12" differs from its lower form but has no lower-case letter, so it is not mixed;
        // "Ab12" is.
        const bool mixed =
            lower != id && std::any_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        // When two rows differ only in case the first keeps the entry and the index stops being
        // canonical, since a look-up could answer with either.
        const bool added = m_rows.emplace(std::move(lower), std::move(id)).second;
        m_canonical = m_canonical && added && !mixed;
    }));
    m_all = true;
    return success();
}

// Expects the lower-case id. The answer comes from the rows known, then from the known absences,
// and only then from a query whose outcome is remembered either way. A row stored in mixed case is
// not found by that query.
Result<std::optional<std::string>> RowIndex::find(const std::string& id)
{
    if (auto it = m_rows.find(id); it != m_rows.end())
        return std::optional<std::string>(it->second);
    if (m_all || m_absent.count(id))
        return std::optional<std::string>();
    std::string upper = id;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    PELK_TRY_ASSIGN(auto stored, m_sql.text("SELECT id FROM " + m_table + " WHERE id IN (?, ?)", {upper, id}));
    if (stored)
        m_rows.emplace(id, *stored);
    else
        m_absent.insert(id);
    return stored;
}

// The statements of one projection, prepared once. Without `known` it reads
// every register and row to find the entities to project; with it, what
// the last projection left pending stands for that search, and only those
// entities and the touched ones are read.
class Projection {
public:
    // Ids in both sets count twice: 1,500 touched and 600 known make 2,100, which is over the
    // limit, so all rows are read. Even then `known` still decides which entities are projected;
    // only the way rows and purges are found changes.
    Projection(Database& db, const SyncDatabase::Touched& touched, const SyncDatabase::Touched* known,
               const SyncAttachmentKeys& keys, std::int64_t now, SyncApplyResult& into)
        : m_db(db)
        , m_sql(db)
        , m_touched(touched)
        , m_known(known)
        , m_keys(keys)
        , m_now(now)
        , m_into(into)
        , m_readAll(!known || count(touched) + count(*known) > lookUpsAtMost)
    {
        // Past that many entities one read of every row costs less than a
        // look-up each; the orders are then resolved again without asking
        // whether a favourite flag moved.
        if (m_readAll)
            m_ordersAffected = true;
    }

    // To be called once, since it moves the collected sets into its result.
    Result<SyncDatabase::Projected> run();

private:
    Result<Values> values(SyncEntity entity, const std::string& id);
    Result<std::vector<std::string>> pending(SyncEntity entity, const RowIndex& rows,
                                             const std::vector<const SyncDatabase::Touched*>& touched);
    Status update(std::string_view table, const std::string& id, const std::vector<Column>& columns);
    Result<std::int64_t> nextItemPosition(const std::string& card);
    Status countErasure() { return m_sql.execute(SyncSchema::countErasure()); }
    Result<bool> isPurged(const std::string& card);
    void leavePending(SyncEntity entity, const std::string& id) { m_pending.ids[entity].insert(id); }
    static constexpr std::size_t lookUpsAtMost = 2'000;
    static std::size_t count(const SyncDatabase::Touched& t)
    {
        std::size_t n = 0;
        for (const auto& [entity, ids] : t.ids)
            n += ids.size();
        return n;
    }

    Status cards();
    Status aliases(const std::string& row, const Values& values);
    Status children(SyncEntity entity, const std::vector<const SyncDatabase::Touched*>& touched);
    Status child(SyncEntity entity, const std::string& id);

    Database& m_db;
    SyncSql::StatementCache m_sql; // the statements run per entity
    // Borrowed from the caller for the whole run, like m_known, m_keys and m_into.
    const SyncDatabase::Touched& m_touched;
    const SyncDatabase::Touched* m_known;
    const SyncAttachmentKeys& m_keys;
    std::int64_t m_now;
    SyncApplyResult& m_into;
    const bool m_readAll; // every row and purge read at once, not looked up

    RowIndex m_cards{m_sql, "card"};
    RowIndex m_fields{m_sql, "field"};
    RowIndex m_attachments{m_sql, "attachment"};
    // Filled by run after the cards are done, and only when m_readAll is set.
    std::set<std::string> m_purged;              // card register ids whose "purged" is true
    std::map<std::string, bool> m_purgedLookups; // the same, asked one by one
    SyncDatabase::Touched m_pending;
    bool m_ordersAffected = false;
    // Stored card ids, not the lower-case register ids.
    std::set<std::string> m_toOrder;
    // Read when the first new card is inserted and counted up from there.
    std::optional<std::int64_t> m_nextCardPosition;
    // Sum of byteSize over the attachment rows, empty until a new attachment needs it or after one
    // was deleted.
    std::optional<std::int64_t> m_attachmentBytes;
};

// A value that does not decode fails the whole projection, unlike one that decodes to an
// unexpected kind, which the accessors of Values treat as missing.
Result<Values> Projection::values(SyncEntity entity, const std::string& id)
{
    Values out;
    PELK_TRY(m_sql.query("SELECT name, value, device FROM syncRegister WHERE entity = ? AND id = ?", rawValue(entity),
                         id, [&](Row& row) -> Status {
                             std::string name = row.text(0);
                             PELK_TRY_ASSIGN(SyncValue value, SyncValue::decode(row.textView(1)));
                             if (row.isNull(2))
                                 out.unsent.insert(name);
                             // Tested before the name is moved into the map below.
                             if (name == "cardId")
                                 out.cardIdText = row.text(1);
                             out.values.emplace(std::move(name), std::move(value));
                             return success();
                         }));
    return out;
}

// Gathers the ids to project: the touched ones plus either those in `known` or, without it, those
// a search finds. The set removes duplicates and hands the ids out sorted, so new cards get their
// positions in id order.
Result<std::vector<std::string>> Projection::pending(SyncEntity entity, const RowIndex& rows,
                                                     const std::vector<const SyncDatabase::Touched*>& touched)
{
    std::set<std::string> ids;
    for (const auto* t : touched) {
        if (const auto* mine = t->of(entity))
            ids.insert(mine->begin(), mine->end());
    }
    // No search follows, so an entity missing from both sets is not looked at in this run.
    if (m_known) {
        if (const auto* left = m_known->of(entity))
            ids.insert(left->begin(), left->end());
        return std::vector<std::string>(ids.begin(), ids.end());
    }
    // One pass over the entity's registers in key order: the ids that carry
    // no true terminal. The same set as a DISTINCT with a NOT IN subquery,
    // without reading the registers twice.
    PELK_TRY(m_db.query("SELECT id FROM syncRegister WHERE entity = ? GROUP BY id\n"
                        "HAVING max(name IN ('purged', 'deleted') AND value = 'true') = 0",
                        rawValue(entity), [&](Row& row) {
                            // An id whose only terminal is false gives a max of 0 and is kept; one
                            // with a true terminal gives 1 and is dropped. Ids that already have a
                            // row are left out here, since a row needs projecting again only when
                            // touched or when it is on the wrong card.
                            std::string id = row.text(0);
                            if (!rows.all().count(id))
                                ids.insert(std::move(id));
                        }));
    // Also finds rows that sit on another card than their register names. The register holds the
    // id in quotes, so a row with cardId AB1 is compared with "ab1", quotes included.
    if (entity == SyncEntity::field || entity == SyncEntity::attachment) {
        const std::string table = entity == SyncEntity::field ? "field" : "attachment";
        // CROSS JOIN keeps the card table outside: each row finds its register
        // through the key, where the other way round would scan the table
        // once per register.
        PELK_TRY(m_db.query(
            "SELECT r.id FROM " + table
                + " t CROSS JOIN syncRegister r ON r.entity = ? AND r.id = lower(t.id) AND r.name = 'cardId' "
                  "WHERE r.value != '\"' || lower(t.cardId) || '\"'",
            rawValue(entity), [&](Row& row) { ids.insert(row.text(0)); }));
    }
    return std::vector<std::string>(ids.begin(), ids.end());
}

// Writes only if some column really differs, so an unchanged row keeps its updatedAt. For title
// and isFavorite the arguments are title, isFavorite, updatedAt, id, title, isFavorite, in the
// order of the question marks: the values are bound once to set and once to compare.
Status Projection::update(std::string_view table, const std::string& id, const std::vector<Column>& columns)
{
    // Without columns the statement would have an empty comparison and not parse.
    if (columns.empty())
        return success();
    std::string sql = "UPDATE " + std::string(table) + " SET ";
    std::string differs;
    Arguments arguments;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + columns[i].first + " = ?";
        // IS NOT compares NULL as a value; != would yield NULL for it, and a change to or from
        // NULL would be missed.
        differs += (i ? " OR " : "") + columns[i].first + " IS NOT ?";
        arguments.push_back(columns[i].second);
    }
    sql += ", updatedAt = ? WHERE id = ? AND (" + differs + ")";
    arguments.emplace_back(m_now);
    arguments.emplace_back(id);
    for (const Column& c : columns)
        arguments.push_back(c.second);
    // A favourite flag that moves changes the favourite order.
    const auto favorite =
        std::find_if(columns.begin(), columns.end(), [](const Column& c) { return c.first == "isFavorite"; });
    // Has to be asked before the update runs, since afterwards the column equals the new value.
    // Once the orders are known to be affected the question is skipped.
    if (favorite != columns.end() && !m_ordersAffected) {
        PELK_TRY_ASSIGN(auto moves,
                        m_sql.int64("SELECT isFavorite IS NOT ? FROM " + std::string(table) + " WHERE id = ?",
                                    {favorite->second, id}));
        m_ordersAffected = moves.value_or(0) != 0;
    }
    PELK_TRY_ASSIGN(Statement * statement, m_sql.get(sql));
    return statement->executeWith(arguments);
}

// `card` is the lower-case register id. The answer comes from the registers and not the card
// table, so a purged card that never had a row is recognised as well.
Result<bool> Projection::isPurged(const std::string& card)
{
    if (m_readAll)
        return m_purged.count(card) > 0;
    if (auto it = m_purgedLookups.find(card); it != m_purgedLookups.end())
        return it->second;
    PELK_TRY_ASSIGN(auto purged, m_sql.int64("SELECT EXISTS (SELECT 1 FROM syncRegister WHERE entity = 'card' AND "
                                             "id = ? AND name = 'purged' AND value = 'true')",
                                             {card}));
    const bool answer = purged.value_or(0) != 0;
    m_purgedLookups.emplace(card, answer);
    return answer;
}

// One past the highest position among fields and attachments together: fields up to 3 and
// attachments up to 4 give 5, and a card without items gives 0. The reorder that follows may
// change it.
Result<std::int64_t> Projection::nextItemPosition(const std::string& card)
{
    PELK_TRY_ASSIGN(auto next, m_sql.int64("SELECT COALESCE(MAX(position), -1) + 1 FROM (\n"
                                           "    SELECT position FROM field WHERE cardId = ?1 UNION ALL SELECT "
                                           "position FROM attachment WHERE cardId = ?1\n)",
                                           {card}));
    return next.value_or(0);
}

// Replaces the aliases of `row` with the synced list. While the register is unsent the cardAlias
// table is the source of the list, so the table is left alone.
Status Projection::aliases(const std::string& row, const Values& values)
{
    const SyncValue* v = values["aliases"];
    if (!v || !v->asStrings() || values.unsent.count("aliases"))
        return success();
    std::vector<std::string> stored;
    PELK_TRY(m_sql.query("SELECT alias FROM cardAlias WHERE cardId = ? ORDER BY position", row,
                         [&](Row& r) { stored.push_back(r.text(0)); }));
    const std::vector<std::string>& wanted = *v->asStrings();
    // Equal lists return before the delete, so an unchanged card is not rewritten.
    if (stored == wanted)
        return success();
    PELK_TRY(m_sql.execute("DELETE FROM cardAlias WHERE cardId = ?", row));
    std::set<std::string> inserted;
    std::int64_t position = 0;
    for (const std::string& alias : wanted) {
        // A repeated alias is skipped without using up a position: {x, y, x} is stored as x at 0
        // and y at 1.
        if (!inserted.insert(alias).second)
            continue;
        PELK_TRY(
            m_sql.execute("INSERT INTO cardAlias (cardId, alias, position) VALUES (?, ?, ?)", row, alias, position));
        ++position;
    }
    return success();
}

// Must finish before any child is projected: children look their card up in m_cards, which this
// fills, and depend on purges having been carried out.
Status Projection::cards()
{
    if (m_readAll) {
        PELK_TRY(m_cards.loadAll());
    }
    PELK_TRY_ASSIGN(auto ids, pending(SyncEntity::card, m_cards, {&m_touched}));
    for (const std::string& id : ids) {
        PELK_TRY_ASSIGN(Values v, values(SyncEntity::card, id));
        if (v.values.empty())
            continue;
        PELK_TRY_ASSIGN(auto row, m_cards.find(id));
        if (v.isTrue("purged")) {
            if (row) {
                // The attachment ids are collected before the card is deleted, because their rows
                // go with it. The caller receives them in removedAttachments.
                PELK_TRY(m_sql.query("SELECT id FROM attachment WHERE cardId = ?", *row, [&](Row& r) {
                    if (auto uuid = Uuid::parse(r.textView(0)))
                        m_into.removedAttachments.push_back(*uuid);
                }));
                PELK_TRY(m_sql.execute("DELETE FROM card WHERE id = ?", *row));
                PELK_TRY(countErasure());
                m_cards.erase(id);
                m_ordersAffected = true;
            }
            // A purged card without a row needs nothing and is not left pending.
            continue;
        }
        std::string stored;
        if (!row) {
            auto title = v.string("title");
            auto createdAt = v.integer("createdAt");
            auto uuid = Uuid::parse(id);
            // Title, creation time and a valid id are the least a row needs. Subtitle, favourite
            // flag and trash time have defaults, so their absence does not hold the card back.
            if (!title || !createdAt || !uuid) {
                ++m_into.waiting;
                leavePending(SyncEntity::card, id);
                continue;
            }
            // The card table has no index on position: read the end once and
            // count on from there. A purge within this loop only lowers the
            // true end, so the new cards still follow every other card.
            if (!m_nextCardPosition) {
                PELK_TRY_ASSIGN(auto end, m_sql.int64("SELECT COALESCE(MAX(position), -1) + 1 FROM card", {}));
                m_nextCardPosition = end.value_or(0);
            }
            const std::int64_t position = (*m_nextCardPosition)++;
            // Rows are written in upper case, one of the two spellings RowIndex::find tries.
            stored = uuid->upper();
            PELK_TRY(m_sql.execute("INSERT INTO card (id, title, subtitle, isFavorite, position, createdAt, updatedAt, "
                                   "deletedAt)\nVALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                   stored, *title, orNull(v.optionalString("subtitle")), v.isTrue("isFavorite"),
                                   position, *createdAt, m_now, orNull(v.optionalInt("trashedAt"))));
            // Makes the new card visible to the fields and attachments projected later in this
            // run.
            m_cards.insert(id, stored);
            m_toOrder.insert(stored);
            m_ordersAffected = true;
        } else {
            stored = *row;
            // Holds only what the registers supply; columns without a usable register keep their
            // value. createdAt is not updated once the row exists.
            std::vector<Column> columns;
            if (auto title = v.string("title"))
                columns.emplace_back("title", *title);
            if (auto subtitle = v.optionalString("subtitle"); isPresent(subtitle))
                columns.emplace_back("subtitle", orNull(subtitle));
            if (auto favorite = v.boolean("isFavorite"))
                columns.emplace_back("isFavorite", *favorite);
            if (auto trashed = v.optionalInt("trashedAt"); isPresent(trashed))
                columns.emplace_back("deletedAt", orNull(trashed));
            PELK_TRY(update("card", stored, columns));
        }
        // Comes after the insert because alias rows refer to the card row.
        PELK_TRY(aliases(stored, v));
    }
    return success();
}

// Projects one field or attachment in three cases: a deleted or orphaned child loses its row, a
// child without a row gets one if its registers are complete, and an existing row is updated or
// moved.
Status Projection::child(SyncEntity entity, const std::string& id)
{
    const bool isField = entity == SyncEntity::field;
    const std::string table = isField ? "field" : "attachment";
    RowIndex& rows = isField ? m_fields : m_attachments;
    PELK_TRY_ASSIGN(Values v, values(entity, id));
    if (v.values.empty())
        return success();
    PELK_TRY_ASSIGN(auto row, rows.find(id));
    std::optional<std::string> current;
    if (row) {
        // The card the row sits on now is noted before any move, since its items need numbering
        // again as much as those of the card the child goes to.
        PELK_TRY_ASSIGN(current, m_sql.text("SELECT cardId FROM " + table + " WHERE id = ?", {*row}));
        if (current)
            m_toOrder.insert(*current);
    }
    const auto cardRef = v.string("cardId");
    std::optional<std::string> cardRow;
    if (cardRef) {
        PELK_TRY_ASSIGN(cardRow, m_cards.find(*cardRef));
        if (cardRow)
            m_toOrder.insert(*cardRow);
    }
    const bool deleted = v.isTrue("deleted");
    bool orphaned = false;
    // A child that is deleted anyway is not checked for a purged card, which saves a look-up.
    if (cardRef && !deleted) {
        PELK_TRY_ASSIGN(orphaned, isPurged(*cardRef));
    }
    if (deleted || orphaned) {
        if (row) {
            // Fields that name this attachment as their source let go of it before the row
            // disappears.
            if (!isField) {
                PELK_TRY(
                    m_sql.execute("UPDATE field SET sourceAttachmentId = NULL WHERE sourceAttachmentId = ?", *row));
            }
            PELK_TRY(m_sql.execute("DELETE FROM " + table + " WHERE id = ?", *row));
            PELK_TRY(countErasure());
            // The size of the deleted row was not read, so the sum is dropped and taken afresh
            // when next needed.
            if (!isField)
                m_attachmentBytes.reset();
            if (!isField) {
                if (auto uuid = Uuid::parse(*row))
                    m_into.removedAttachments.push_back(*uuid);
            }
            // The field may have been a favourite. Attachments do not appear in the favourite
            // order, so they leave it alone.
            if (isField)
                m_ordersAffected = true;
            rows.erase(id);
        }
        // A child of a purged card keeps its registers and gets no row. It is
        // not replaced by a terminal of this drawer's own making: no other
        // device would ever receive that register, and a later move of the
        // child to a live card would be lost here but kept elsewhere. Until
        // such a move arrives (touching it) projecting it again does nothing,
        // so it is not left pending.
        return success();
    }
    if (!row) {
        auto uuid = Uuid::parse(id);
        auto createdAt = v.integer("createdAt");
        if (isField) {
            auto name = v.string("name");
            auto value = v.string("value");
            auto typeText = v.string("type");
            // A type this program cannot parse leaves a new field waiting instead of storing it
            // under another type.
            const bool validType = typeText && parseFieldType(*typeText).has_value();
            if (!cardRow || !name || !value || !validType || !createdAt || !uuid) {
                ++m_into.waiting;
                leavePending(entity, id);
                return success();
            }
            std::optional<std::string> source;
            // A source that is missing or no UUID is stored as NULL and does not hold the field
            // back. The attachment is not looked up here, as attachments are projected after the
            // fields.
            if (auto text = v.string("sourceAttachmentId")) {
                if (auto parsed = Uuid::parse(*text))
                    source = parsed->upper();
            }
            PELK_TRY_ASSIGN(auto position, nextItemPosition(*cardRow));
            PELK_TRY(m_sql.execute("INSERT INTO field (id, cardId, name, value, type, isSensitive, isFavorite,\n"
                                   "    sourceAttachmentId, position, createdAt, updatedAt)\n"
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                   uuid->upper(), *cardRow, *name, *value, *typeText, v.isTrue("isSensitive"),
                                   v.isTrue("isFavorite"), source, position, *createdAt, m_now));
            rows.insert(id, uuid->upper());
            m_ordersAffected = true;
            return success();
        }
        auto title = v.string("title");
        auto fileName = v.string("fileName");
        auto contentType = v.string("contentType");
        auto byteSize = v.integer("byteSize");
        auto keyText = v.string("contentKey");
        auto digestText = v.string("blobDigest");
        std::optional<Bytes> sealed = keyText ? base64Decode(*keyText) : std::nullopt;
        std::optional<Bytes> digest = digestText ? base64Decode(*digestText) : std::nullopt;
        // Everything the row needs must be there, with the key and digest decoded and the digest
        // exactly 32 bytes long. The card must already have a row, so a child that arrives before
        // its card waits.
        bool acceptable = cardRow && title && fileName && contentType && uuid && createdAt && byteSize && sealed
                          && digest && digest->size() == 32;
        if (acceptable) {
            // Summed once and kept up to date, not once per new attachment.
            if (!m_attachmentBytes) {
                PELK_TRY_ASSIGN(auto total, m_sql.int64("SELECT COALESCE(SUM(byteSize), 0) FROM attachment", {}));
                m_attachmentBytes = total.value_or(0);
            }
            const std::int64_t size = *byteSize;
            // Subtracting avoids overflow: size is known to lie between 0 and largestAttachment by
            // then, whereas adding it to the sum could exceed the type. With 274,877,906,000 bytes
            // stored, a size of 944 is accepted and 945 is not.
            acceptable = size >= 0 && size <= largestAttachment && *m_attachmentBytes <= largestDrawer - size;
        }
        if (!acceptable) {
            ++m_into.waiting;
            leavePending(entity, id);
            return success();
        }
        // One member's bad key must not stop the rest of what arrived: the
        // attachment waits for a register that opens.
        auto imported = m_keys.importKey(*sealed, *uuid);
        // Besides waiting, the id is reported in unusableKeys so that the caller can tell this
        // case from registers that have not arrived.
        if (!imported) {
            ++m_into.waiting;
            m_into.unusableKeys.insert(*uuid);
            leavePending(entity, id);
            return success();
        }
        // The row gets the key as importKey returned it, not the sealed form that travelled in the
        // register.
        const Bytes wrapped = std::move(*imported);
        PELK_TRY_ASSIGN(auto position, nextItemPosition(*cardRow));
        PELK_TRY(
            m_sql.execute("INSERT INTO attachment (id, cardId, title, fileName, contentType, byteSize, wrappedKey, "
                          "blobDigest,\n    position, createdAt, updatedAt)\n"
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          uuid->upper(), *cardRow, *title, *fileName, *contentType, *byteSize, wrapped, *digest,
                          position, *createdAt, m_now));
        *m_attachmentBytes += *byteSize;
        rows.insert(id, uuid->upper());
        return success();
    }
    std::vector<Column> columns;
    // If the register names card b, which has no row, while the row sits on card a, the row stays
    // on a, counts as waiting and is left pending because "b" differs from "a". Once b has a row
    // the same call moves the child there, and nothing is left pending.
    if (cardRow)
        columns.emplace_back("cardId", *cardRow);
    else if (cardRef)
        ++m_into.waiting;
    // A row left on another card than its register names is searched for
    // again by the next projection.
    if (v.cardIdText && *v.cardIdText != "\"" + SyncSql::lowered(cardRow ? *cardRow : current.value_or("")) + "\"")
        leavePending(entity, id);
    if (isField) {
        if (auto name = v.string("name"))
            columns.emplace_back("name", *name);
        if (auto value = v.string("value"))
            columns.emplace_back("value", *value);
        // An unknown type is passed over and the row keeps the one it has.
        if (auto type = v.string("type"); type && parseFieldType(*type))
            columns.emplace_back("type", *type);
        if (auto sensitive = v.boolean("isSensitive"))
            columns.emplace_back("isSensitive", *sensitive);
        if (auto favorite = v.boolean("isFavorite"))
            columns.emplace_back("isFavorite", *favorite);
        // Unlike the other columns, any present value that is not a UUID text clears the source,
        // null included. Only a missing register leaves it alone.
        if (const SyncValue* source = v["sourceAttachmentId"]) {
            std::optional<Uuid> parsed = source->asString() ? Uuid::parse(*source->asString()) : std::nullopt;
            columns.emplace_back("sourceAttachmentId", parsed ? DatabaseValue(parsed->upper()) : DatabaseValue());
        }
    } else {
        // Size, key and digest are not among these: later registers for them do not change an
        // attachment that already has a row.
        for (const char* name : {"title", "fileName", "contentType"}) {
            if (auto text = v.string(name))
                columns.emplace_back(name, *text);
        }
    }
    return update(table, *row, columns);
}

Status Projection::children(SyncEntity entity, const std::vector<const SyncDatabase::Touched*>& touched)
{
    // The ids are settled before the first child is projected, so the rows changed in the loop do
    // not alter which ones are visited.
    PELK_TRY_ASSIGN(auto ids, pending(entity, entity == SyncEntity::field ? m_fields : m_attachments, touched));
    for (const std::string& id : ids)
        PELK_TRY(child(entity, id));
    return success();
}

// The sequence matters: cards, then the purged set and the child indexes, then fields, then
// attachments.
Result<SyncDatabase::Projected> Projection::run()
{
    PELK_TRY(cards());
    if (m_readAll) {
        PELK_TRY(m_db.query("SELECT id FROM syncRegister WHERE entity = 'card' AND name = 'purged' AND value = 'true'",
                            [&](Row& row) { m_purged.insert(row.text(0)); }));
        // Loaded only after the cards, so that rows which went with a purged card are not in the
        // index.
        PELK_TRY(m_fields.loadAll());
        PELK_TRY(m_attachments.loadAll());
    }

    // Children of cards purged by this operation, found in one pass over the
    // "cardId" registers rather than one scan per card. Starting from what
    // was left pending they need no search: those whose rows went with the
    // card would be projected to no effect, and any other is pending already.
    SyncDatabase::Touched orphans;
    std::set<std::string> purgedNow;
    // Without `known` everything is read at once, so m_purged is already filled here.
    if (const auto* cards = m_known ? nullptr : m_touched.of(SyncEntity::card)) {
        // The ids are kept in encoded form, so the query below can compare each register's raw
        // text without decoding it.
        for (const std::string& id : *cards) {
            if (m_purged.count(id))
                purgedNow.insert(SyncValue::string(id).encode());
        }
    }
    if (!purgedNow.empty()) {
        PELK_TRY(m_db.query("SELECT entity, id, value FROM syncRegister WHERE entity IN ('field', 'attachment') AND "
                            "name = 'cardId'",
                            [&](Row& row) {
                                if (!purgedNow.count(row.text(2)))
                                    return;
                                if (auto entity = syncEntity(row.textView(0)))
                                    orphans.insert(SyncRegisterKey(*entity, row.text(1), "cardId"));
                            }));
    }
    const std::vector<const SyncDatabase::Touched*> touched = {&m_touched, &orphans};
    PELK_TRY(children(SyncEntity::field, touched));
    PELK_TRY(children(SyncEntity::attachment, touched));
    // A touched card is ordered even if none of its children changed, since the register that
    // arrived may be its item order. A card without a row, purged ones included, is skipped.
    if (const auto* cards = m_touched.of(SyncEntity::card)) {
        for (const std::string& id : *cards) {
            PELK_TRY_ASSIGN(auto row, m_cards.find(id));
            if (row)
                m_toOrder.insert(*row);
        }
    }
    SyncDatabase::Projected out;
    out.toOrder = std::move(m_toOrder);
    out.ordersAffected = m_ordersAffected;
    out.pending = std::move(m_pending);
    // A run that began from `known` can be continued the same way. A full one can only if every
    // index is canonical, because the next run may look rows up by the two plain spellings and
    // would miss any other.
    out.resumable = m_known || (m_cards.isCanonical() && m_fields.isCanonical() && m_attachments.isCanonical());
    return out;
}

} // namespace

// Does not order anything itself: toOrder and ordersAffected in the result match the `cards` and
// `orders` parameters of reorder. Counts and ids are added to `into`, which is not cleared first.
Result<SyncDatabase::Projected> SyncDatabase::project(Database& db, const Touched& touched, const Touched* known,
                                                      const SyncAttachmentKeys& keys, std::int64_t now,
                                                      SyncApplyResult& into)
{
    Projection projection(db, touched, known, keys, now, into);
    return projection.run();
}

} // namespace pelk
