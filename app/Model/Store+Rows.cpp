// The panel's lists over the store's state; the builders themselves live in
// HUDRows, which take everything they read as explicit inputs.
#include "app/Design/Strings.h"
#include "app/Model/HUDRows.h"
#include "app/Model/Store.h"

namespace pelk {

RowSources Store::rowSources() const
{
    return RowSources{
        m_liveCards,
        m_trashed,
        m_usage,
        m_opened,
        m_favoriteOrder,
        m_clock,
        [this]() -> const CardSearch::Index& { return searchIndex(); },
        [this] { return scratchRows(); },
        [this]() -> const DefaultEntries& { return defaultEntries(); },
        m_usageVersion,
    };
}

const DefaultEntries& Store::defaultEntries() const
{
    // Opening the panel shows the default list at once, and making it reads
    // every card: it is made again only when the cards (a new list), usage,
    // openings or the favourite order changed since.
    if (!m_defaultEntries || m_defaultEntries->liveGeneration != m_liveGeneration
        || m_defaultEntries->rankingChanges != m_rankingChanges) {
        RowSources fresh = rowSources();
        fresh.defaultEntries = {};
        m_defaultEntries = KeptDefaultEntries{m_liveGeneration, m_rankingChanges, pelk::defaultEntries(fresh)};
    }
    return m_defaultEntries->made;
}

HUDRowList Store::rows(const QString& query) const { return rowsFor(m_strings, query, rowSources()); }

HUDRows Store::defaultRows(const std::vector<RecentFile>& externalFiles) const
{
    return pelk::defaultRows(m_strings, rowSources(), externalFiles);
}

HUDRows Store::rows(const StashCard& card) const
{
    return rowsForCard(card, [this] { return scratchRows(); });
}

HUDRows Store::allCardRows() const { return pelk::allCardRows(m_liveCards); }

HUDRows Store::trashRows() const { return pelk::trashRows(m_trashed); }

} // namespace pelk
