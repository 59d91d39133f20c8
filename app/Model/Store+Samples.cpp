/*
 * Gathers plain pointers to the live and the trashed cards, copying none, and leaves the choice to
 * `UntouchedSamples::find`; the store's lists keep those cards alive during the call.
 */
#include "app/Model/Store.h"

#include "app/Model/UntouchedSamples.h"

namespace pelk {

std::vector<Uuid> Store::untouchedSamples(const std::vector<Uuid>& cardIDs,
                                          const std::unordered_set<Uuid>& fileIDs) const
{
    // A sample moved to the trash unchanged still counts.
    std::vector<const StashCard*> cards;
    cards.reserve(m_liveCards->size() + m_trashed->size());
    for (const auto& card : *m_liveCards)
        cards.push_back(card.get());
    for (const auto& trashed : *m_trashed)
        cards.push_back(&trashed->card);
    return UntouchedSamples::find(cardIDs, fileIDs, cards);
}

} // namespace pelk
