#pragma once

// Row-reading helpers shared by the repository's sources; not part of its
// interface.

#include "core/Database/Database.h"
#include "core/Database/DatabaseError.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Repository/VaultDataError.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelk::CardRepositoryRows {

// A stored identifier: any text standard UUID parsing accepts, in either
// case; anything else names the table and column it came from.
inline Result<Uuid> parseStoredID(std::string_view text, const char* table, const char* column)
{
    if (auto id = Uuid::parse(text))
        return *id;
    return VaultDataError::malformedUUID(table, column, std::string(text));
}

// Only ids stored in the writers' form are followed row by row by the memo
// of the favourites: a row read back by its canonical text then is the row
// the memo holds.
inline bool isCanonical(std::string_view text, const Uuid& id) { return text == id.upper(); }

// The statements of a card's save run through statements kept prepared on
// the connection: a save runs a dozen, and preparing one again costs more
// than running it (the programs of the triggers it fires are made with it).
template <class... A> Status keptExecute(Database& db, const char* sql, A&&... args)
{
    PELK_TRY_ASSIGN(Statement * statement, db.kept(sql));
    return statement->execute(std::forward<A>(args)...);
}

inline Status keptQueryWith(Database& db, const char* sql, const Arguments& arguments, const RowHandler& body)
{
    PELK_TRY_ASSIGN(Statement * statement, db.kept(sql));
    return statement->queryWith(arguments, body);
}

template <class... T> Status keptQuery(Database& db, const char* sql, T&&... argsThenBody)
{
    auto [arguments, body] = detail::splitQuery(argsThenBody...);
    return keptQueryWith(db, sql, arguments, body);
}

// Column positions of a "SELECT *" looked up by name once, on the first row,
// so the per-row reads are by index.
template <std::size_t N> class ColumnIndexes {
public:
    ColumnIndexes(const char* sql, std::initializer_list<std::string_view> names) : m_sql(sql)
    {
        std::size_t i = 0;
        for (auto name : names)
            m_names[i++] = name;
    }

    Status resolve(Row& row)
    {
        if (m_resolved)
            return success();
        for (std::size_t i = 0; i < N; ++i) {
            auto index = row.columnIndex(m_names[i]);
            if (!index)
                return DatabaseError(DatabaseError::Code::range, static_cast<int>(DatabaseError::Code::range),
                                     "no such column: " + std::string(m_names[i]), m_sql);
            m_indexes[i] = *index;
        }
        m_resolved = true;
        return success();
    }

    int operator[](std::size_t i) const { return m_indexes[i]; }

private:
    const char* m_sql;
    std::array<std::string_view, N> m_names{};
    std::array<int, N> m_indexes{};
    bool m_resolved = false;
};

// Owner to slot, for the lists of a full load: open addressing over the
// identifier's own bits. A card's rows are looked up twice (when their run
// starts and when the card takes them), ten thousand times each in a large
// drawer, where a node map's lookups (a hash over sixteen bytes, a node
// apart from its neighbours) were a tenth of the load.
class OwnerIndex {
public:
    static constexpr std::uint32_t none = 0xffffffffu;

    std::uint32_t find(const Uuid& owner) const
    {
        if (m_keys.empty())
            return none;
        for (std::size_t i = home(owner);; i = (i + 1) & mask()) {
            if (m_slots[i] == none)
                return none;
            if (m_keys[i] == owner)
                return m_slots[i];
        }
    }

    // Room for `count` owners without growing on the way.
    void reserve(std::size_t count)
    {
        while ((count + 1) * 2 > m_keys.size())
            grow();
    }

    // The slot of `owner`, which must not be in the index yet.
    void insert(const Uuid& owner, std::uint32_t slot)
    {
        if ((m_count + 1) * 2 > m_keys.size())
            grow();
        place(owner, slot);
        ++m_count;
    }

private:
    std::size_t mask() const { return m_keys.size() - 1; }

    // Stored identifiers are random (version 4) or written by other builds;
    // a multiplicative mix of both halves spreads either kind.
    std::size_t home(const Uuid& owner) const
    {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, owner.bytes().data(), 8);
        std::memcpy(&b, owner.bytes().data() + 8, 8);
        const std::uint64_t mixed = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(mixed >> 32) & mask();
    }

    void place(const Uuid& owner, std::uint32_t slot)
    {
        std::size_t i = home(owner);
        while (m_slots[i] != none)
            i = (i + 1) & mask();
        m_keys[i] = owner;
        m_slots[i] = slot;
    }

    void grow()
    {
        std::vector<Uuid> keys = std::move(m_keys);
        std::vector<std::uint32_t> slots = std::move(m_slots);
        const std::size_t size = keys.empty() ? 64 : keys.size() * 2;
        m_keys.assign(size, Uuid());
        m_slots.assign(size, none);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (slots[i] != none)
                place(keys[i], slots[i]);
        }
    }

    std::vector<Uuid> m_keys;
    std::vector<std::uint32_t> m_slots;
    std::size_t m_count = 0;
};

// Where a row stands among its owner's rows as the ordered statements
// ("ORDER BY cardId, position") put them: first by the spelling of the
// owner's id (two spellings of one UUID are two texts, and the upper-case
// letters sort first), then by position.
struct RowOrder {
    std::uint32_t spelling = 0;
    std::int64_t position = 0;

    friend auto operator<=>(const RowOrder&, const RowOrder&) = default;
};

// The spelling of a stored id text that parsed as a UUID (36 characters):
// one bit per hex digit, set for a lower-case letter, the first digit
// highest, so two spellings of one UUID compare as their texts do.
inline std::uint32_t spellingOf(std::string_view idText)
{
    std::uint32_t bits = 0;
    for (const char c : idText) {
        if (c == '-')
            continue;
        bits = (bits << 1) | static_cast<std::uint32_t>(c >= 'a' && c <= 'f');
    }
    return bits;
}

// Rows owned by a card, gathered per owner as they stream in. A run of rows
// of one owner costs one text comparison each and one parse and index
// lookup in all. Two texts of one UUID (upper and lower case) end in the
// same list.
//
// Rows that come in table order carry their `RowOrder`; a list whose rows
// came in that order already (the rule: rows are inserted in position
// order) is left as it is, and `sort` puts the others in order, keeping
// rows of equal order as they came, or, with `TieByValue`, ordered by
// their values (as an index over the value column would have yielded
// them).
template <class T, bool TieByValue = false> class OwnedRows {
public:
    OwnedRows(const char* table, const char* column) : m_table(table), m_column(column) { }

    // The list of the owner named by `ownerText`, parsed as a UUID; valid
    // until the next call. For rows in the statement's order.
    Result<std::vector<T>*> listFor(std::string_view ownerText)
    {
        PELK_TRY(select(ownerText));
        return &m_lists[m_current];
    }

    // The same for a row in table order, which stands at `position` among
    // its owner's rows.
    Result<std::vector<T>*> listFor(std::string_view ownerText, std::int64_t position)
    {
        PELK_TRY(select(ownerText));
        const RowOrder order{.spelling = m_spelling, .position = position};
        Slot& slot = m_slots[m_current];
        if (m_lists[m_current].empty())
            slot.first = order;
        else if (comesBefore(order, slot.last)) {
            slot.outOfOrder = true;
            m_outOfOrder = true;
        }
        slot.last = order;
        m_arrivals.push_back(Arrival{.slot = m_current, .order = order});
        return &m_lists[m_current];
    }

    // Puts every list that did not come in order in order.
    void sort()
    {
        if (!m_outOfOrder)
            return;
        // The orders of the rows of each such list, in the order they came.
        std::vector<std::vector<RowOrder>> orders(m_lists.size());
        for (const Arrival& arrival : m_arrivals) {
            if (m_slots[arrival.slot].outOfOrder)
                orders[arrival.slot].push_back(arrival.order);
        }
        std::vector<std::uint32_t> places;
        for (std::size_t slot = 0; slot < m_lists.size(); ++slot) {
            if (!m_slots[slot].outOfOrder)
                continue;
            std::vector<T>& list = m_lists[slot];
            const std::vector<RowOrder>& order = orders[slot];
            places.resize(list.size());
            for (std::uint32_t i = 0; i < places.size(); ++i)
                places[i] = i;
            std::stable_sort(places.begin(), places.end(), [&](std::uint32_t a, std::uint32_t b) {
                if (order[a] != order[b])
                    return order[a] < order[b];
                if constexpr (TieByValue)
                    return list[a] < list[b];
                return false;
            });
            std::vector<T> sorted;
            sorted.reserve(list.size());
            for (const std::uint32_t i : places)
                sorted.push_back(std::move(list[i]));
            list = std::move(sorted);
        }
        m_outOfOrder = false;
    }

    // Takes the rows `later` gathered in table order from the rows that
    // follow this one's, as if they had come here one by one after them:
    // a stretch of a table read on another thread joins the stretches
    // before it. An owner's list that only one stretch holds moves whole.
    void append(OwnedRows&& later)
    {
        m_index.reserve(m_lists.size() + later.m_lists.size());
        std::vector<std::uint32_t> slotOf(later.m_lists.size());
        for (std::uint32_t from = 0; from < later.m_lists.size(); ++from) {
            const Uuid& owner = later.m_owners[from];
            std::uint32_t to = m_index.find(owner);
            if (to == OwnerIndex::none) {
                to = static_cast<std::uint32_t>(m_lists.size());
                m_index.insert(owner, to);
                m_lists.emplace_back();
                m_slots.emplace_back();
                m_owners.push_back(owner);
            }
            slotOf[from] = to;
            std::vector<T>& list = m_lists[to];
            std::vector<T>& more = later.m_lists[from];
            if (more.empty())
                continue;
            Slot& slot = m_slots[to];
            const Slot& moreSlot = later.m_slots[from];
            if (list.empty()) {
                list = std::move(more);
                slot = moreSlot;
            } else {
                if (comesBefore(moreSlot.first, slot.last) || moreSlot.outOfOrder) {
                    slot.outOfOrder = true;
                    m_outOfOrder = true;
                }
                slot.last = moreSlot.last;
                list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
            }
        }
        m_outOfOrder = m_outOfOrder || later.m_outOfOrder;
        for (const Arrival& arrival : later.m_arrivals)
            m_arrivals.push_back(Arrival{.slot = slotOf[arrival.slot], .order = arrival.order});
        // Another owner's run may follow: the next row parses its owner anew.
        m_current = OwnerIndex::none;
    }

    // Room for `owners` owners and `rows` rows in table order, so that
    // joining stretches (`append`) grows nothing on the way.
    void reserve(std::size_t owners, std::size_t rows)
    {
        m_index.reserve(owners);
        m_lists.reserve(owners);
        m_slots.reserve(owners);
        m_owners.reserve(owners);
        m_arrivals.reserve(rows);
    }
    std::size_t rowCount() const { return m_arrivals.size(); }

    std::vector<T> take(const Uuid& owner)
    {
        const std::uint32_t slot = m_index.find(owner);
        return slot == OwnerIndex::none ? std::vector<T>() : std::move(m_lists[slot]);
    }
    std::size_t ownerCount() const { return m_lists.size(); }

private:
    struct Slot {
        RowOrder first;
        RowOrder last;
        bool outOfOrder = false;
    };
    struct Arrival {
        std::uint32_t slot;
        RowOrder order;
    };

    Status select(std::string_view ownerText)
    {
        if (m_current != OwnerIndex::none && ownerText == m_ownerText)
            return success();
        PELK_TRY_ASSIGN(const Uuid owner, parseStoredID(ownerText, m_table, m_column));
        const std::size_t lastRun = m_current != OwnerIndex::none ? m_lists[m_current].size() : 0;
        m_current = m_index.find(owner);
        if (m_current == OwnerIndex::none) {
            m_current = static_cast<std::uint32_t>(m_lists.size());
            m_index.insert(owner, m_current);
            // Cards tend to look alike: the last owner's count is a fair
            // guess that saves the doublings of a growing list.
            m_lists.emplace_back().reserve(lastRun);
            m_slots.emplace_back();
            m_owners.push_back(owner);
        }
        m_ownerText.assign(ownerText);
        m_spelling = spellingOf(ownerText);
        return success();
    }

    // A row that stands before the last one of its list puts the list out
    // of order; with `TieByValue`, so does one of the same order, as the
    // values then decide.
    static bool comesBefore(const RowOrder& order, const RowOrder& last)
    {
        return order < last || (TieByValue && order == last);
    }

    const char* m_table;
    const char* m_column;
    OwnerIndex m_index;
    std::vector<Uuid> m_owners; // by slot
    std::vector<std::vector<T>> m_lists;
    std::vector<Slot> m_slots;
    std::vector<Arrival> m_arrivals;
    bool m_outOfOrder = false;
    std::uint32_t m_current = OwnerIndex::none;
    std::uint32_t m_spelling = 0;
    std::string m_ownerText;
};

} // namespace pelk::CardRepositoryRows
