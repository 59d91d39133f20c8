#include "app/Model/Store.h"

#include "app/Model/StoreError.h"
#include "app/Model/StoreLists.h"

#include "core/Repository/CardRepository.h"

#include <QPointer>

#include <algorithm>

namespace pelk {

namespace {

// `from` and `to` are both positions of a list of `count` and differ.
bool validMove(int from, int to, std::size_t count)
{
    const auto inside = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < count; };
    return inside(from) && inside(to) && from != to;
}

// Takes the element at `from` out and puts it back so that `to` is its index.
template <class T> void moveElement(std::vector<T>& list, int from, int to)
{
    T moved = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(moved));
}

} // namespace

bool Store::moveCard(int from, int to)
{
    const CardList& listed = cards();
    if (!validMove(from, to, listed->size()))
        return false;
    std::vector<SharedCard> reordered = *listed;
    moveElement(reordered, from, to);
    if (!m_repository)
        return false;
    std::vector<Uuid> ids;
    ids.reserve(reordered.size());
    for (const auto& card : reordered)
        ids.push_back(card->id);
    if (!storeWrote(m_repository->setPositions(ids), "reorder the cards"))
        return false;
    if (SharedCard scratchCard = scratch())
        reordered.push_back(std::move(scratchCard));
    setLiveCards(StoreLists::listOf(std::move(reordered)));
    return true;
}

std::vector<Uuid> Store::pinnedIDs() const
{
    // The default list's favourites come from the favourite cards and the
    // cards with a favourite field alone; with no recent entries asked for,
    // the listing needs copies of those cards only.
    std::vector<StashCard> holders;
    for (const auto& card : *cards()) {
        if (card->isFavorite
            || std::any_of(card->fields.begin(), card->fields.end(), [](const StashField& f) { return f.isFavorite; }))
            holders.push_back(*card);
    }
    const CardSearch::Listing listing = CardSearch::listing(holders, m_usage, m_opened, 0, m_favoriteOrder);
    std::vector<Uuid> ids;
    ids.reserve(listing.pinned.size());
    for (const auto& entry : listing.pinned)
        ids.push_back(entry.id());
    return ids;
}

bool Store::moveFavorite(int from, int to)
{
    std::vector<Uuid> ids = pinnedIDs();
    if (!validMove(from, to, ids.size()))
        return false;
    moveElement(ids, from, to);
    if (!m_repository || !storeWrote(m_repository->setFavoritePositions(ids), "reorder the favourites"))
        return false;
    reloadFavoriteOrder();
    return true;
}

bool Store::setFavorite(bool isFavorite, const Uuid& cardID)
{
    const auto index = liveIndexOf(cardID);
    if (!index || !m_repository)
        return false;
    const auto changed = m_repository->setFavorite(isFavorite, cardID);
    if (!storeWrote(changed, "mark a card as a favourite") || *changed == 0)
        return false;
    StashCard updated = *(*m_liveCards)[*index];
    updated.isFavorite = isFavorite;
    replaceLiveCard(*index, std::move(updated));
    reloadFavoriteOrder();
    return true;
}

bool Store::setFieldFavorite(bool isFavorite, const Uuid& fieldID, const Uuid& cardID)
{
    const auto index = liveIndexOf(cardID);
    if (!index || !(*m_liveCards)[*index]->field(fieldID) || !m_repository)
        return false;
    const auto changed = m_repository->setFieldFavorite(isFavorite, fieldID);
    if (!storeWrote(changed, "mark a field as a favourite") || *changed == 0)
        return false;
    StashCard updated = *(*m_liveCards)[*index];
    for (auto& field : updated.fields) {
        if (field.id == fieldID)
            field.isFavorite = isFavorite;
    }
    replaceLiveCard(*index, std::move(updated));
    reloadFavoriteOrder();
    return true;
}

void Store::recordUse(const Uuid& fieldID)
{
    const Date at = now();
    FieldUsage& entry = m_usage[fieldID];
    entry.count += 1;
    entry.lastUsed = at;
    rankingChanged();
    // The count stays raised in memory when the drawer refuses it: the next
    // search ranks by it all the same.
    if (m_repository)
        (void)storeWrote(m_repository->recordUse(fieldID, at), "count a copied field");
}

void Store::recordOpened(const Uuid& cardID)
{
    if (cardID == StashCard::scratchID())
        return;
    const Date at = now();
    // Opened again within a minute while no other card was opened since (as
    // the editor's save opens its card again): the stored record already
    // puts it first, which is all the recent list reads of it, so the drawer
    // is spared a commit with full sync in the middle of the save.
    const auto held = m_opened.find(cardID);
    const bool stillFirst = held != m_opened.end() && at.secondsSince(held->second) < 60
                            && std::none_of(m_opened.begin(), m_opened.end(),
                                            [&](const auto& entry) { return entry.second > held->second; });
    m_opened[cardID] = at;
    rankingChanged();
    if (!m_repository || stillFirst)
        return;
    // A synchronous commit stood between the key and the card's first frame;
    // the record only orders the recent list, which memory already has.
    // Only this writes the record, so the held openings keep their order.
    m_openingsToWrite.emplace_back(cardID, at);
    if (!m_openingsWrite.isCancelled())
        return;
    m_openingsWrite = m_mainQueue->postAfter(MainQueue::Seconds(0.1), [self = QPointer<Store>(this)] {
        if (self)
            self->writeOpenings();
    });
}

void Store::writeOpenings()
{
    m_openingsWrite.cancel();
    const auto openings = std::exchange(m_openingsToWrite, {});
    if (!m_repository)
        return;
    for (const auto& [cardID, at] : openings)
        (void)storeWrote(m_repository->recordCardOpened(cardID, at), "note an opened card");
}

// A failed read keeps the order the store had.
void Store::reloadFavoriteOrder()
{
    if (!m_repository)
        return;
    if (auto order = m_repository->loadFavoriteOrder()) {
        m_favoriteOrder = std::move(*order);
        rankingChanged();
    }
}

} // namespace pelk
