#include "core/Search/CardSearch.h"

#include <algorithm>
#include <optional>

namespace pelk::CardSearch {

Uuid Pinned::id() const { return isField() ? field().field().id : card().id; }

std::vector<FieldHit> Listing::favoriteFields() const
{
    std::vector<FieldHit> out;
    for (const Pinned& p : pinned)
        if (p.isField())
            out.push_back(p.field());
    return out;
}

std::vector<StashCard> Listing::favorites() const
{
    std::vector<StashCard> out;
    for (const Pinned& p : pinned)
        if (p.isCard())
            out.push_back(p.card());
    return out;
}

namespace {

// A place in the card list: a card, or one of its fields.
struct Slot {
    std::size_t card;
    std::optional<std::size_t> field;
};

Pinned entryFor(const std::vector<StashCard>& cards, const Slot& slot)
{
    const StashCard& card = cards[slot.card];
    if (slot.field)
        return Pinned(FieldHit(card.id, card.fields[*slot.field]));
    return Pinned(card);
}

} // namespace

Listing listing(const std::vector<StashCard>& cards, const UsageMap& usage,
                const std::unordered_map<Uuid, Date>& opened, std::int64_t recentLimit,
                const std::unordered_map<Uuid, std::int64_t>& favoriteOrder)
{
    Listing out;

    // Favourite fields (card order, then field order) before favourite
    // cards; a stable sort by position keeps that order among equals and
    // puts every favourite without a position last.
    struct Candidate {
        std::int64_t rank;
        Slot slot;
    };
    auto rankOf = [&](const Uuid& id) {
        const auto it = favoriteOrder.find(id);
        return it == favoriteOrder.end() ? std::numeric_limits<std::int64_t>::max() : it->second;
    };
    std::vector<Candidate> favorites;
    for (std::size_t c = 0; c < cards.size(); ++c)
        for (std::size_t f = 0; f < cards[c].fields.size(); ++f)
            if (cards[c].fields[f].isFavorite)
                favorites.push_back({rankOf(cards[c].fields[f].id), {c, f}});
    for (std::size_t c = 0; c < cards.size(); ++c)
        if (cards[c].isFavorite)
            favorites.push_back({rankOf(cards[c].id), {c, std::nullopt}});
    std::stable_sort(favorites.begin(), favorites.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    out.pinned.reserve(favorites.size());
    for (const Candidate& x : favorites)
        out.pinned.push_back(entryFor(cards, x.slot));

    // At most one recent candidate per card: the card itself (when it is
    // not a favourite) at its later of opening and creation, replaced by
    // any copied field that is not a favourite and was used as late or later.
    struct Recent {
        Date at;
        Slot slot;
    };
    std::vector<Recent> recent;
    for (std::size_t c = 0; c < cards.size(); ++c) {
        const StashCard& card = cards[c];
        std::optional<Recent> candidate;
        if (!card.isFavorite) {
            Date at = card.createdAt;
            if (const auto it = opened.find(card.id); it != opened.end())
                at = std::max(at, it->second);
            candidate = Recent{at, {c, std::nullopt}};
        }
        for (std::size_t f = 0; f < card.fields.size(); ++f) {
            const StashField& field = card.fields[f];
            if (field.isFavorite)
                continue;
            const auto it = usage.find(field.id);
            if (it == usage.end() || it->second.count < 1)
                continue;
            if (!candidate || it->second.lastUsed >= candidate->at)
                candidate = Recent{it->second.lastUsed, {c, f}};
        }
        if (candidate)
            recent.push_back(*candidate);
    }
    std::stable_sort(recent.begin(), recent.end(), [](const Recent& a, const Recent& b) { return a.at > b.at; });
    const std::size_t limit = static_cast<std::size_t>(std::max<std::int64_t>(recentLimit, 0));
    if (recent.size() > limit)
        recent.resize(limit);
    out.recent.reserve(recent.size());
    for (const Recent& x : recent)
        out.recent.push_back(entryFor(cards, x.slot));
    return out;
}

} // namespace pelk::CardSearch
