// The favourite positions a write hands out. The next one is one more than
// the largest of both tables, which the tables answer only by reading every
// card and field row; a save would pay that twice (the next position, then
// the order the lists show). The repository keeps the positions in memory
// instead, tied to the drawer's revision: every change of a card or field
// row moves the revision, so a memo taken at the revision the drawer still
// holds is exact, and one taken before any other change (another writer's,
// sync's, a write this memo did not follow) is simply read again.
#include "core/Repository/CardRepository.h"

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Repository/CardRepositoryRows.h"
#include "core/Repository/CardRepositorySql.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace pelk {

namespace Sql = CardRepositorySql;

Result<std::unordered_map<Uuid, std::int64_t>> CardRepository::scanFavorites(Database& db, bool* canonical)
{
    std::unordered_map<Uuid, std::int64_t> order;
    const std::array<std::pair<const char*, const char*>, 2> sources{{
        {"card", Sql::selectCardFavorites},
        {"field", Sql::selectFieldFavorites},
    }};
    for (const auto& [table, sql] : sources) {
        if (Status read = CardRepositoryRows::keptQuery(
                db, sql,
                [&, table = table](Row& row) -> Status {
                    PELK_TRY_ASSIGN(const Uuid id, CardRepositoryRows::parseStoredID(row.textView(0), table, "id"));
                    if (canonical && !CardRepositoryRows::isCanonical(row.textView(0), id))
                        *canonical = false;
                    order[id] = row.int64(1);
                    return success();
                });
            !read)
            return std::move(read).error();
    }
    return order;
}

Result<std::int64_t> CardRepository::nextFavorite(Database& db, std::int64_t revision)
{
    {
        std::lock_guard guard(m_favorites->lock);
        if (m_favorites->revision == revision) {
            std::int64_t largest = -1;
            for (const auto& [id, position] : m_favorites->order)
                largest = std::max(largest, position);
            return largest + 1;
        }
    }
    // Read inside this write, before it changed anything: what the drawer
    // holds at `revision`, committed.
    bool canonical = true;
    auto scanned = scanFavorites(db, &canonical);
    if (!scanned)
        return nextFavoritePosition(db); // an unreadable id: the tables answer
    auto order = std::move(*scanned);
    std::int64_t largest = -1;
    for (const auto& [id, position] : order)
        largest = std::max(largest, position);
    if (canonical) {
        std::lock_guard guard(m_favorites->lock);
        m_favorites->order = std::move(order);
        m_favorites->revision = revision;
    }
    return largest + 1;
}

Status CardRepository::writeFavorites(const std::function<Status(Database&, std::int64_t, FavoriteRows&)>& body,
                                      bool handsOut)
{
    // Called from the queue itself, the write is part of a caller's
    // transaction that may still roll back: the memo is not told.
    std::int64_t before = 0, after = 0;
    std::vector<std::pair<Uuid, std::optional<std::int64_t>>> rows;
    bool readBack = false;
    bool follows = !m_queue->isCurrent();
    const Status written = m_queue->write([&](Database& db) -> Status {
        // A drawer without its revision is followed by no memo.
        auto revisionBefore = revision(db);
        follows = follows && revisionBefore.ok();
        std::int64_t next = 0;
        if (revisionBefore)
            before = *revisionBefore;
        if (handsOut && revisionBefore) {
            PELK_TRY_ASSIGN(next, nextFavorite(db, before));
        } else if (handsOut) {
            PELK_TRY_ASSIGN(next, nextFavoritePosition(db));
        }
        FavoriteRows touched;
        PELK_TRY(body(db, next, touched));
        if (!follows)
            return success();
        // What the changed rows hold now; a row gone holds no position.
        readBack = true;
        auto readRows = [&](const char* sql, const char* table, const Uuid& key) -> Status {
            return CardRepositoryRows::keptQuery(db, sql, key.upper(), [&](Row& row) -> Status {
                PELK_TRY_ASSIGN(const Uuid id, CardRepositoryRows::parseStoredID(row.textView(0), table, "id"));
                readBack = readBack && CardRepositoryRows::isCanonical(row.textView(0), id);
                rows.emplace_back(id, row.optionalInt64(1));
                return success();
            });
        };
        if (touched.card) {
            rows.emplace_back(*touched.card, std::nullopt);
            PELK_TRY(readRows(Sql::selectCardFavoriteByID, "card", *touched.card));
            if (touched.withFields)
                PELK_TRY(readRows(Sql::selectFieldFavoritesOfCard, "field", *touched.card));
        }
        for (const Uuid& field : touched.fields) {
            rows.emplace_back(field, std::nullopt);
            PELK_TRY(readRows(Sql::selectFieldFavoriteByID, "field", field));
        }
        PELK_TRY_ASSIGN(after, revision(db));
        return success();
    });
    if (!written)
        return written;
    // Committed. The memo follows only from the revision it was taken at.
    std::lock_guard guard(m_favorites->lock);
    if (!follows || m_favorites->revision != before)
        return success();
    if (!readBack) {
        m_favorites->revision.reset();
        return success();
    }
    // A row first named without a position and then read back with one
    // ends with the position: entries apply in order.
    for (const auto& [id, position] : rows) {
        if (position)
            m_favorites->order[id] = *position;
        else
            m_favorites->order.erase(id);
    }
    m_favorites->revision = after;
    return success();
}

Result<std::unordered_map<Uuid, std::int64_t>> CardRepository::loadFavoriteOrder()
{
    return m_queue->read([&](Database& db) -> Result<std::unordered_map<Uuid, std::int64_t>> {
        const auto now = revision(db);
        if (now) {
            std::lock_guard guard(m_favorites->lock);
            if (m_favorites->revision == *now)
                return m_favorites->order;
        }
        bool canonical = now.ok();
        PELK_TRY_ASSIGN(auto order, scanFavorites(db, &canonical));
        if (canonical) {
            std::lock_guard guard(m_favorites->lock);
            m_favorites->order = order;
            m_favorites->revision = *now;
        }
        return order;
    });
}

} // namespace pelk
