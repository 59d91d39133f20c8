/*
 * Builds the store, publishes its lists and looks cards and fields up. A new live list goes
 * through `takeLiveCards`, which counts it and drops or marks stale what was derived from the old
 * one; then the byte totals are set, and `announce` emits the signals last. Lookups rebuild the
 * derived data on demand: `livePlaces` gives positions by id, `cards` the list without the scratch
 * card. Both stay until a later list resets them.
 */
#include "app/Model/Store.h"

#include "app/Model/StoreLists.h"
#include "app/Platform/QtMainQueue.h"

#include "core/Attachments/AttachmentStore.h"
#include "core/Repository/CardRepository.h"

#include <algorithm>

namespace pelk {

Store::Store(const Clock& clock, const Strings& strings, QObject* parent)
    : Store(clock, strings, nullptr, nullptr, ThumbnailCache::none(), parent)
{
}

Store::Store(const Clock& clock, const Strings& strings, AttachmentActivityRegistry* activities,
             ThumbnailCache::Factory thumbnails, QObject* parent)
    : Store(clock, strings, nullptr, activities, std::move(thumbnails), parent)
{
}

Store::Store(const Clock& clock, const Strings& strings, MainQueue& mainQueue, AttachmentActivityRegistry* activities,
             ThumbnailCache::Factory thumbnails, QObject* parent)
    : Store(clock, strings, &mainQueue, activities, std::move(thumbnails), parent)
{
}

// Each owned object is made only when the caller passed none, and the raw pointer beside it names
// whichever is in use. Members are initialised in the order the class declares them, so each owner
// must stay declared before its pointer. Both lists start empty, not null, so they can be read
// before a load.
Store::Store(const Clock& clock, const Strings& strings, MainQueue* mainQueue, AttachmentActivityRegistry* activities,
             ThumbnailCache::Factory thumbnails, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_strings(strings)
    , m_ownMainQueue(mainQueue ? nullptr : std::make_unique<QtMainQueue>(this))
    , m_mainQueue(mainQueue ? mainQueue : m_ownMainQueue.get())
    , m_ownActivities(activities ? nullptr : AttachmentActivityRegistry::none())
    , m_activities(activities ? activities : m_ownActivities.get())
    , m_makeThumbnails(thumbnails ? std::move(thumbnails) : ThumbnailCache::none())
    , m_liveCards(StoreLists::empty<StashCard>())
    , m_trashed(StoreLists::empty<TrashedCard>())
{
}

Store::~Store()
{
    // A store let go without a close still records its openings.
    writeOpenings();
}

void Store::setSeeding(Seeding seeding) { m_seeding = std::move(seeding); }

void Store::setCaptureSessionValidity(SessionValidity capture) { m_captureSessionValidity = std::move(capture); }

Store::ValidityCheck Store::captureSessionValidity() const
{
    if (!m_captureSessionValidity)
        return [] { return true; };
    return m_captureSessionValidity();
}

// --- Publication

void Store::setLiveCards(CardList cards)
{
    const std::int64_t bytes = StoreLists::attachmentBytes(cards);
    setLiveCards(std::move(cards), bytes);
}

void Store::replaceLiveCard(std::size_t index, StashCard card)
{
    // Only the changed card is measured: with 1000 bytes in all, a card going from 300 to 120
    // leaves 820. This must come first, as the old card is read through the list moved away below.
    const std::int64_t bytes =
        m_liveBytes - StoreLists::attachmentBytes(*(*m_liveCards)[index]) + StoreLists::attachmentBytes(card);
    const bool samePlaces = (*m_liveCards)[index]->id == card.id;
    // Moved, not copied, so that `StoreLists::replace` can change the list in place when nobody
    // else holds it. Until `takeLiveCards` runs, `m_liveCards` must not be read.
    CardList cards = std::move(m_liveCards);
    StoreLists::replace(cards, index, std::move(card));
    takeLiveCards(std::move(cards), samePlaces);
    m_liveBytes = bytes;
    announce({&Store::liveCardsChanged});
}

void Store::appendLiveCard(StashCard card)
{
    const std::int64_t bytes = m_liveBytes + StoreLists::attachmentBytes(card);
    setLiveCards(StoreLists::appending(m_liveCards, std::move(card)), bytes);
}

void Store::setLiveCards(CardList cards, std::int64_t attachmentBytes)
{
    takeLiveCards(std::move(cards));
    m_liveBytes = attachmentBytes;
    announce({&Store::liveCardsChanged});
}

void Store::takeLiveCards(CardList cards, bool samePlaces)
{
    m_liveCards = std::move(cards);
    ++m_liveGeneration;
    if (!samePlaces)
        m_livePlaces.reset();
    m_searchIndexCurrent = false;
    // An empty list (a closed drawer) keeps no earlier card in memory.
    if (m_liveCards->empty()) {
        m_searchIndex.reset();
        letIndexAheadGo();
        m_defaultEntries.reset();
    }
    m_cardsWithoutScratch.reset();
}

void Store::setTrashed(TrashList trashed)
{
    m_trashed = std::move(trashed);
    m_trashedBytes = StoreLists::attachmentBytes(m_trashed);
    announce({&Store::trashedChanged});
}

void Store::setCardLists(CardList cards, TrashList trashed)
{
    takeLiveCards(std::move(cards));
    m_liveBytes = StoreLists::attachmentBytes(m_liveCards);
    m_trashed = std::move(trashed);
    m_trashedBytes = StoreLists::attachmentBytes(m_trashed);
    announce({&Store::liveCardsChanged, &Store::trashedChanged});
}

void Store::announce(std::initializer_list<void (Store::*)()> listsChanged)
{
    // Moving a file between two live cards changes the list but not the total, so only
    // `liveCardsChanged` goes out. The total is refreshed before the signals, so listeners of a
    // list read the new one.
    const std::int64_t before = m_attachmentBytes;
    refreshAttachmentBytes();
    for (const auto changed : listsChanged)
        Q_EMIT(this->*changed)();
    if (m_attachmentBytes != before)
        Q_EMIT attachmentBytesChanged();
}

void Store::setOverwritten(OverwrittenMap overwritten)
{
    m_overwritten = std::move(overwritten);
    Q_EMIT overwrittenChanged();
}

// --- Lookups

SharedCard Store::card(const Uuid& id) const
{
    const auto index = liveIndexOf(id);
    return index ? (*m_liveCards)[*index] : nullptr;
}

const Store::LivePlaces& Store::livePlaces() const
{
    if (!m_livePlaces) {
        LivePlaces places;
        places.byID.reserve(m_liveCards->size());
        for (std::size_t i = 0; i < m_liveCards->size(); ++i) {
            const StashCard& card = *(*m_liveCards)[i];
            places.byID.emplace_back(card.id, i);
            if (card.isScratch()) {
                // The first scratch card is the one looked up, but all are counted, because
                // `cards` leaves out every one of them.
                if (!places.scratch)
                    places.scratch = i;
                ++places.scratchCards;
            }
        }
        // Pairs sort by id, then position, so cards sharing an id stay in list order.
        std::sort(places.byID.begin(), places.byID.end());
        m_livePlaces = std::move(places);
    }
    return *m_livePlaces;
}

// The first card of the id, as a scan in order finds it.
std::optional<std::size_t> Store::liveIndexOf(const Uuid& id) const
{
    const auto& byID = livePlaces().byID;
    // Position 0 sorts before any other, so the search lands on the id's first card: among (A, 2),
    // (B, 1), (B, 3), looking for (B, 0) finds (B, 1). An absent id lands on the next larger one
    // or the end, hence the check.
    const auto found = std::lower_bound(byID.begin(), byID.end(), std::pair(id, std::size_t(0)));
    if (found == byID.end() || found->first != id)
        return std::nullopt;
    return found->second;
}

std::optional<Store::FoundField> Store::field(const Uuid& fieldID) const
{
    // The places know cards alone, so this scans the fields. The result holds a copy of the field
    // and a share of the card, and outlasts a new list.
    for (const auto& card : *m_liveCards) {
        for (const auto& field : card->fields) {
            if (field.id == fieldID)
                return FoundField{.card = card, .field = field};
        }
    }
    return std::nullopt;
}

const CardList& Store::cards() const
{
    if (!m_cardsWithoutScratch) {
        std::vector<SharedCard> cards;
        cards.reserve(m_liveCards->size());
        for (const auto& card : *m_liveCards) {
            if (!card->isScratch())
                cards.push_back(card);
        }
        m_cardsWithoutScratch = StoreLists::listOf(std::move(cards));
    }
    return m_cardsWithoutScratch;
}

std::size_t Store::cardCount() const { return m_liveCards->size() - livePlaces().scratchCards; }

bool Store::holdsNothing() const
{
    if (cardCount() > 0)
        return false;
    const SharedCard scratchCard = scratch();
    return !scratchCard || (scratchCard->fields.empty() && scratchCard->attachments.empty());
}

} // namespace pelk

std::size_t std::hash<pelk::Store::Overwritten>::operator()(const pelk::Store::Overwritten& record) const noexcept
{
    // Uses the same three members as the equality, so equal records hash alike; the multiplication
    // by 31 makes their order count.
    std::size_t h = std::hash<pelk::Uuid>()(record.field);
    h = h * 31 + std::hash<std::string>()(record.name);
    return h * 31 + std::hash<std::string>()(record.value);
}
