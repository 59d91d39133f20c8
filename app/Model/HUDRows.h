#pragma once

#include "app/Model/CardList.h"
#include "app/Model/DefaultList.h"
#include "app/Model/HUDRow.h"
#include "app/Model/HUDRowList.h"
#include "app/Model/RecentFile.h"

#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Search/CardSearch.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace pelk {

class Strings;

// When each card was last opened, by card id.
using OpenedMap = std::unordered_map<Uuid, Date>;
// The favourite position of each favourite card or field, by its id.
using FavoriteOrder = std::unordered_map<Uuid, std::int64_t>;

// The most recent entries the default list shows.
inline constexpr int recentRowLimit = 6;

// The share of the default list that follows from the cards, their usage,
// their openings and the favourite order: the favourite and recent entries
// as rows, and how many cards there are (the scratch card left out).
struct DefaultEntries {
    DefaultList::Entries entries;
    int cardCount = 0;
};

// What the panel's lists are built from: the store's state, borrowed for
// one call. The functions are called only when a list needs them, so
// the index is built by the first query that searches, and the scratch
// card's rows are made only for the lists that show them.
struct RowSources {
    const CardList& live;     // every live card, the scratch card included, in card order
    const TrashList& trashed; // in the trash's order
    const CardSearch::UsageMap& usage;
    const OpenedMap& opened;
    const FavoriteOrder& favoriteOrder;
    const Clock& clock;                                    // "now" for the search's ranking
    std::function<const CardSearch::Index&()> searchIndex; // over `live`
    std::function<HUDRows()> scratchRows;
    // The default entries of these sources as their owner keeps them; none:
    // made afresh for each default list.
    std::function<const DefaultEntries&()> defaultEntries = {};
    // `usage`'s version from `CardSearch::newUsageVersion`, taken after its
    // last change; 0: none, the search compares the map with the last one.
    std::uint64_t usageVersion = 0;
};

// The query with spaces and tabs cut from both ends; a line break is kept,
// so a query of line breaks alone is searched for.
QString trimmedQuery(const QString& query);

// The search results for a query as sections of fields, files and cards;
// the default list without files when the query is blank. The headers are
// in the language of `strings`.
HUDRowList rowsFor(const Strings& strings, const QString& query, const RowSources& sources);

// The default list: favourites, the scratch card's rows, the recent
// entries, the given files, and the links to all cards and to the trash.
HUDRows defaultRows(const Strings& strings, const RowSources& sources, const std::vector<RecentFile>& externalFiles);

// The default entries of the sources, made afresh: a pass over every card.
DefaultEntries defaultEntries(const RowSources& sources);

// A card's fields, then its attachments; for the scratch card, its rows.
HUDRows rowsForCard(const StashCard& card, const std::function<HUDRows()>& scratchRows);

// One row per live card in card order, the scratch card left out.
HUDRows allCardRows(const CardList& live);

// One row per trashed card in the trash's order.
HUDRows trashRows(const TrashList& trashed);

} // namespace pelk
