#pragma once

#include "core/Model/FieldUsage.h"
#include "core/Model/StashAttachment.h"
#include "core/Model/StashCard.h"
#include "core/Model/StashField.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Search/LargeArray.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace pelk {

// A field found by search or pinned at home, with the card that holds it.
// An immutable value. The field is shared, not copied: a one-letter query
// can hit every field of the drawer, and each hit must stay cheap.
class FieldHit {
public:
    FieldHit(Uuid cardID, StashField field);
    FieldHit(Uuid cardID, std::shared_ptr<const StashField> field);

    const Uuid& cardID() const { return m_cardID; }
    const StashField& field() const { return *m_field; }

    // Every stored value counts: the card id and the whole field record.
    friend bool operator==(const FieldHit& a, const FieldHit& b)
    {
        return a.m_cardID == b.m_cardID && (a.m_field == b.m_field || *a.m_field == *b.m_field);
    }

private:
    Uuid m_cardID;
    std::shared_ptr<const StashField> m_field;
};

// An attachment found by search, with the card that holds it.
class AttachmentHit {
public:
    AttachmentHit(Uuid cardID, StashAttachment attachment);
    AttachmentHit(Uuid cardID, std::shared_ptr<const StashAttachment> attachment);

    const Uuid& cardID() const { return m_cardID; }
    const StashAttachment& attachment() const { return *m_attachment; }

    friend bool operator==(const AttachmentHit& a, const AttachmentHit& b)
    {
        return a.m_cardID == b.m_cardID && (a.m_attachment == b.m_attachment || *a.m_attachment == *b.m_attachment);
    }

private:
    Uuid m_cardID;
    std::shared_ptr<const StashAttachment> m_attachment;
};

// Ranks what the user types against the cards: pure functions over values,
// no state, no failures; any thread may call them with any index.
namespace CardSearch {

using UsageMap = std::unordered_map<Uuid, FieldUsage>;
// A card as search hands it out: shared with the index it came from.
using CardRef = std::shared_ptr<const StashCard>;

// The normalised texts of a list of cards, built once per change of that
// list (normalisation is the costly step) and never changed afterwards.
// Copies share the same immutable data, so passing one around is cheap.
class Index {
public:
    // The cards of an index as the application holds them, each shared.
    using Cards = std::shared_ptr<const std::vector<CardRef>>;

    // The texts are kept in chunks of about this many consecutive cards: a
    // change of the list makes again only the chunks that held what changed,
    // and a search reads the chunks one after another. Smaller chunks make a
    // change cheaper and a search a little dearer.
    static constexpr std::size_t defaultCardsPerChunk = 1024;

    Index(); // no cards
    explicit Index(std::vector<StashCard> cards, std::size_t cardsPerChunk = defaultCardsPerChunk);
    // Shares the cards rather than copying them: the build then reads the
    // cards where they are, and hits point into them. The list itself is not
    // kept, so letting go of an index releases only its chunks' cards.
    explicit Index(Cards cards, std::size_t cardsPerChunk = defaultCardsPerChunk);

    // The index of `cards`, a later version of this index's list: the
    // chunks of cards both share (the same objects) before and after the
    // changed ones are shared with this index, and only the chunks that held
    // changed cards are made again, so the cost follows the change, not the
    // list. Finds what a new index of `cards` finds.
    Index updatedTo(Cards cards) const;

    // One entry per card of the list it was built from, in that order.
    std::size_t size() const;
    const StashCard& card(std::size_t entry) const;

    // The packed form the scoring reads; defined with the search itself.
    struct Data;
    const std::shared_ptr<const Data>& data() const { return m_data; }

private:
    std::shared_ptr<const Data> m_data;
};

// The tail of a hit list, put in rank order only when a hit past the list's
// ranked head is first read; defined with the search itself.
class DeferredRanking;

// Hits in rank order, best first. A one-letter query can hit most of a
// drawer while the HUD shows a screenful, so the list keeps only positions
// into the index it came from (keeping that index alive) and makes each hit
// when it is read. For the same reason a long list may come with only its
// head ranked: the rest is ranked, in full and once, when first read (from
// any thread, copies sharing the work), and reads the same as if it had
// been ranked at once. `Hit` is `FieldHit`, `AttachmentHit` or `CardRef`.
template <class Hit> class HitList {
public:
    using value_type = Hit;

    class const_iterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = Hit;
        using difference_type = std::ptrdiff_t;
        using reference = Hit;

        const_iterator() = default;
        Hit operator*() const { return (*m_list)[m_at]; }
        Hit operator[](difference_type n) const { return (*m_list)[m_at + static_cast<std::size_t>(n)]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto t = *this;
            ++m_at;
            return t;
        }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int)
        {
            auto t = *this;
            --m_at;
            return t;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_at += static_cast<std::size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_at -= static_cast<std::size_t>(n);
            return *this;
        }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.m_at) - static_cast<difference_type>(b.m_at);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_at <=> b.m_at; }

    private:
        friend class HitList;
        const_iterator(const HitList* list, std::size_t at) : m_list(list), m_at(at) { }
        const HitList* m_list = nullptr;
        std::size_t m_at = 0;
    };

    // Positions into the index, best first. Made without zeroing: ranking
    // writes every one.
    using Items = LargeVector<std::uint32_t>;

    HitList() = default;
    HitList(std::shared_ptr<const Index::Data> index, Items items)
        : m_index(std::move(index)), m_items(std::move(items)), m_size(m_items.size())
    {
    }
    // `size` hits whose first `head.size()` are `head`; `rest` ranks them all.
    HitList(std::shared_ptr<const Index::Data> index, Items head, std::shared_ptr<const DeferredRanking> rest,
            std::size_t size)
        : m_index(std::move(index)), m_items(std::move(head)), m_rest(std::move(rest)), m_size(size)
    {
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The hit at a rank; `i` is below `size()`.
    Hit operator[](std::size_t i) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }
    std::vector<Hit> toVector() const { return std::vector<Hit>(begin(), end()); }
    // Where the scratch card ranks among these cards, if it is one of them;
    // reads no card.
    std::optional<std::size_t> scratchRank() const
        requires std::same_as<Hit, CardRef>;

    // Equal when they hold equal hits in the same order (cards by value).
    template <class H> friend bool operator==(const HitList<H>& a, const HitList<H>& b);

private:
    std::shared_ptr<const Index::Data> m_index;
    Items m_items; // the ranked head: every hit when there is no `m_rest`
    std::shared_ptr<const DeferredRanking> m_rest;
    std::size_t m_size = 0;
};

struct Results {
    HitList<FieldHit> fields;
    HitList<AttachmentHit> attachments;
    HitList<CardRef> cards;

    bool isEmpty() const { return fields.empty() && attachments.empty() && cards.empty(); }
};

// A number no call returned before, for the owner of a usage map to take at
// every change of its map (any number of changes between two searches may
// share one). Searches of one index given the map with the same number skip
// comparing it with the map they saw last, a walk over all its entries.
std::uint64_t newUsageVersion();

// The three lists for one query, each best first, nothing cut. The query is
// taken as typed; `usage` maps a field id to how it has been copied (a field
// without an entry counts as never used); "now" is read once from `clock`.
// `usageVersion` is the map's number from `newUsageVersion`, taken after its
// last change, or 0 for a map that keeps none.
Results results(std::string_view query, const Index& index, const UsageMap& usage, const Clock& clock,
                std::uint64_t usageVersion = 0);
// The same for a one-off search without a cached index.
Results results(std::string_view query, std::vector<StashCard> cards, const UsageMap& usage, const Clock& clock);

// The same search with each hit's score, as the ranking saw it; for tests
// and diagnostics.
struct ScoredResults {
    std::vector<std::pair<std::int64_t, FieldHit>> fields;
    std::vector<std::pair<std::int64_t, AttachmentHit>> attachments;
    std::vector<std::pair<std::int64_t, CardRef>> cards;
};
ScoredResults scoredResults(std::string_view query, const Index& index, const UsageMap& usage, const Clock& clock,
                            std::uint64_t usageVersion = 0);

// One entry of the home list: a field (with its card's id) or a whole card.
class Pinned {
public:
    explicit Pinned(FieldHit field) : m_value(std::move(field)) { }
    explicit Pinned(StashCard card) : m_value(std::move(card)) { }

    bool isField() const { return std::holds_alternative<FieldHit>(m_value); }
    bool isCard() const { return std::holds_alternative<StashCard>(m_value); }
    // Only for the case the entry holds.
    const FieldHit& field() const { return std::get<FieldHit>(m_value); }
    const StashCard& card() const { return std::get<StashCard>(m_value); }

    // The field's id for a field, the card's id for a card.
    Uuid id() const;

    const std::variant<FieldHit, StashCard>& value() const { return m_value; }

private:
    std::variant<FieldHit, StashCard> m_value;
};

struct Listing {
    std::vector<Pinned> pinned; // favourite fields and cards, in favourite order
    std::vector<Pinned> recent; // at most the recent limit, latest first

    std::vector<FieldHit> favoriteFields() const; // the field entries of `pinned`
    std::vector<StashCard> favorites() const;     // the card entries of `pinned`
};

// The home list's share that comes from the cards, for an empty query.
// `opened` maps a card id to when it was last opened; `favoriteOrder` maps a
// card or field id to its favourite position (lower first); ids that belong
// to no given card or field are ignored. A negative limit counts as 0.
Listing listing(const std::vector<StashCard>& cards, const UsageMap& usage,
                const std::unordered_map<Uuid, Date>& opened = {}, std::int64_t recentLimit = 6,
                const std::unordered_map<Uuid, std::int64_t>& favoriteOrder = {});

template <class H> bool operator==(const HitList<H>& a, const HitList<H>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if constexpr (std::is_same_v<H, CardRef>) {
            if (*a[i] != *b[i])
                return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

extern template class HitList<FieldHit>;
extern template class HitList<AttachmentHit>;
extern template class HitList<CardRef>;

} // namespace CardSearch
} // namespace pelk

template <> struct std::hash<pelk::FieldHit> {
    std::size_t operator()(const pelk::FieldHit& hit) const noexcept;
};
template <> struct std::hash<pelk::AttachmentHit> {
    std::size_t operator()(const pelk::AttachmentHit& hit) const noexcept;
};
