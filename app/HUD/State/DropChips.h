#pragma once

#include "app/HUD/State/PendingDrop.h"
#include "app/Model/CardList.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// The destinations of a pending drop, named by chips: with n cards (the
// store's live cards without the scratch card, in its order), chips 0 to
// n − 1 are those cards, n is a new card and n + 1 the scratch section,
// offered unless the drop was taken out of the scratch section. A chip
// holds only for the list it was computed from.
namespace DropChips {

// The scratch section's chip; none for a drop taken out of it.
std::optional<int> scratchChip(std::size_t cardCount, bool fromScratch);
// Every chip offered, in display order: the scratch chip when offered, the
// cards, the new card.
std::vector<int> order(std::size_t cardCount, bool fromScratch);
// What a chip names; a stale chip beyond the list names a new card.
PendingDrop::Destination destination(int chip, const std::vector<SharedCard>& cards, bool fromScratch);
// The chip of a destination; none without one, for a card no longer in
// the list, or for the scratch section when it is not offered.
std::optional<int> index(const std::optional<PendingDrop::Destination>& destination,
                         const std::vector<SharedCard>& cards, bool fromScratch);

// The filter's folding: case and width as search folds them, then without
// diacritics (combining marks dropped after canonical decomposition).
std::string folded(std::string_view text);

} // namespace DropChips

// The destination filter over one card list: titles and aliases are folded
// once when the list is taken, so that a keystroke only compares.
class DropChoiceIndex {
public:
    explicit DropChoiceIndex(CardList cards);

    const CardList& cards() const { return m_cards; }

    // The chips offered for `query` (already trimmed of spaces and tabs):
    // with a blank query every chip of `DropChips::order`; otherwise the
    // scratch chip when offered and its title matches, the cards whose
    // title begins with the query, the other cards whose title or an alias
    // contains it, and the new card, always last.
    std::vector<int> choices(const QString& query, const QString& scratchTitle, bool fromScratch) const;

private:
    struct Entry {
        std::string title;
        std::vector<std::string> aliases;
    };

    CardList m_cards;
    std::vector<Entry> m_entries;
};

} // namespace pelk
