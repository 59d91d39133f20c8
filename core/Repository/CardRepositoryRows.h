#pragma once

// Row-reading helpers shared by the repository's sources; not part of its
// interface.

#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Repository/VaultDataError.h"
#include "core/Vault/Database.h"
#include "core/Vault/DatabaseError.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelk::CardRepositoryRows {

// A stored identifier: any text standard UUID parsing accepts, in either
// case; anything else names the table and column it came from.
inline Result<Uuid> parseStoredID(std::string text, const char* table, const char* column)
{
    if (auto id = Uuid::parse(text))
        return *id;
    return VaultDataError::malformedUUID(table, column, std::move(text));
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

} // namespace pelk::CardRepositoryRows
