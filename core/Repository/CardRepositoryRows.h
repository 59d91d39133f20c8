#pragma once

// Row-reading helpers shared by the repository's sources; not part of its
// interface.

#include "core/Database/Database.h"
#include "core/Database/DatabaseError.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Repository/VaultDataError.h"

#include <array>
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

// The statements of a card's save run through statements kept prepared on
// the connection: a save runs a dozen, and preparing one again costs more
// than running it (the programs of the triggers it fires are made with it).
template <class... A> Status keptExecute(Database& db, const char* sql, A&&... args)
{
    PELK_TRY_ASSIGN(Statement* statement, db.kept(sql));
    return statement->execute(std::forward<A>(args)...);
}

inline Status keptQueryWith(Database& db, const char* sql, const Arguments& arguments, const RowHandler& body)
{
    PELK_TRY_ASSIGN(Statement* statement, db.kept(sql));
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

template <class T> std::vector<T> takeList(std::unordered_map<Uuid, std::vector<T>>& map, const Uuid& owner)
{
    auto it = map.find(owner);
    if (it == map.end())
        return {};
    return std::move(it->second);
}

// Rows owned by a card, gathered per owner as they stream in. The rows come
// ordered by the owner's text, so a run of rows of one owner costs one text
// comparison each and one parse and map lookup in all. Two texts of one
// UUID (upper and lower case) are two runs that end in the same list.
template <class T> class OwnedRows {
public:
    OwnedRows(const char* table, const char* column) : m_table(table), m_column(column) {}

    // The list of the owner named by `ownerText`, parsed as a UUID.
    Result<std::vector<T>*> listFor(std::string_view ownerText)
    {
        if (m_list && ownerText == m_ownerText)
            return m_list;
        PELK_TRY_ASSIGN(const Uuid owner, parseStoredID(ownerText, m_table, m_column));
        if (m_list)
            m_lastRun = m_list->size();
        m_list = &m_map[owner];
        // Cards tend to look alike: the last owner's count is a fair guess
        // that saves the doublings of a growing list.
        if (m_list->empty())
            m_list->reserve(m_lastRun);
        m_ownerText.assign(ownerText);
        return m_list;
    }

    std::vector<T> take(const Uuid& owner) { return takeList(m_map, owner); }
    std::size_t ownerCount() const { return m_map.size(); }

private:
    const char* m_table;
    const char* m_column;
    std::unordered_map<Uuid, std::vector<T>> m_map;
    std::vector<T>* m_list = nullptr; // stable: the map's nodes never move
    std::string m_ownerText;
    std::size_t m_lastRun = 0;
};

} // namespace pelk::CardRepositoryRows
