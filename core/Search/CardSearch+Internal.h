#pragma once

// What the parts of the search share: the index's packed form, the working
// memory of a search and the ranking. Private to core/Search.

#include "core/Search/CardSearch.h"
#include "core/Search/LargeArray.h"
#include "core/Search/SearchTextTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelk::CardSearch {

namespace internal {

// Score table.
constexpr std::int64_t perMatchedToken = 1000;
constexpr std::int64_t nameBegins = 500, nameHolds = 200, valueBegins = 90, valueHolds = 40;
constexpr std::int64_t attachmentBegins = 500, attachmentHolds = 200;
constexpr std::int64_t titleBegins = 500, titleHolds = 200, aliasHolds = 150, subtitleHolds = 80;
constexpr std::int64_t titleBonus = 60, aliasBonus = 40;
constexpr std::int64_t favoriteExtra = 10;
constexpr std::int64_t perUse = 5, usesCounted = 20, recentUseExtra = 15;
constexpr double recentUseSeconds = 86400;

// The lowest score any hit can have: one token held by a field's value.
constexpr std::int64_t lowestHit = perMatchedToken + valueHolds;
// What a single token, its bonus and every extra can add at most.
constexpr std::int64_t mostPerToken = perMatchedToken + nameBegins;
constexpr std::int64_t mostBesides = titleBonus + 2 * favoriteExtra + perUse * usesCounted + recentUseExtra;

// A number never handed out before and never 0, to tell indexes and their
// chunks apart for working memory kept across searches.
std::uint64_t nextSerial();

// The entries of a run of consecutive cards of an index, numbered from 0 in
// the run. An index is a row of chunks; a change of its list rebuilds only
// the chunks that held what changed, and the others are shared.
struct Chunk {
    // What scoring reads of each entry, packed small: a scan reads it for
    // every card on every keystroke. The texts of an entry run from its
    // title to the next entry's title: title, aliases, subtitle when there
    // is one, name and value of each field, file name and title of each
    // attachment. One more closes the last entry.
    struct Shape {
        std::uint32_t title; // text index
        std::uint32_t firstField;
        std::uint32_t firstAttachment;
        std::uint32_t bits; // alias count << 2 | has subtitle << 1 | is favourite
    };
    static constexpr std::uint32_t hasSubtitle = 2, isFavorite = 1;
    static constexpr std::uint32_t noEntry = std::numeric_limits<std::uint32_t>::max();

    // The chunk's cards, one per entry, shared with the list they came
    // from: read only for the hits shown, and a hit keeps its own card
    // alive. Held here, not as the whole list, so that an index that follows
    // a change lets go of no more cards than its new chunks replaced.
    std::vector<CardRef> cards;
    SearchTextTable texts;
    LargeVector<Shape> shapes{Shape{0, 0, 0, 0}}; // one per entry, and one more
    LargeVector<Uuid> fieldIds;                   // every field of every card, in entry order
    LargeVector<std::uint32_t> fieldEntries;      // entry of each field
    LargeVector<std::uint8_t> fieldFavorites;     // favourite extras of each field (field and card)
    LargeVector<std::uint32_t> attachmentEntries; // entry of each attachment
    // Where field names lie among the texts, a bit each (the value follows
    // its name), and per word of those bits the fields named before it: a
    // one-token query finds its field hits in one pass over the match
    // bitmaps, without visiting the entries one by one.
    LargeVector<std::uint64_t> fieldNames;
    LargeVector<std::uint32_t> fieldsBefore;
    // Per text that names a field, the fields named before it in its word
    // (other texts: never read), so that a hit's field is two reads away.
    LargeVector<std::uint8_t> nameRanks;
    // Texts that are neither a field's name nor its value, a bit each.
    LargeVector<std::uint64_t> cardTexts;
    std::uint32_t scratchEntry = noEntry; // the last scratch card's entry, if any
    std::uint64_t serial = nextSerial();

    std::size_t entries() const { return shapes.size() - 1; }
    std::size_t fields() const { return fieldIds.size(); }
    std::size_t attachments() const { return attachmentEntries.size(); }
};

} // namespace internal

struct Index::Data {
    // Where a chunk's entries, fields and attachments start in the index.
    struct Base {
        std::uint32_t entry;
        std::uint32_t field;
        std::uint32_t attachment;
    };

    std::vector<std::shared_ptr<const internal::Chunk>> chunks;
    std::vector<Base> bases{Base{0, 0, 0}}; // one per chunk, and the totals
    std::size_t cardsPerChunk = 0;
    // The scratch card's entry, if the list holds it: the panel lists it
    // apart, and finding it among a long hit list by its card would touch
    // every card hit.
    std::uint32_t scratchEntry = internal::Chunk::noEntry;
    // Tells indexes apart for working memory kept across searches.
    std::uint64_t serial = internal::nextSerial();

    std::size_t entries() const { return bases.back().entry; }
    std::size_t fields() const { return bases.back().field; }
    // The chunk that holds the field, the attachment or the entry.
    std::size_t chunkOfField(std::uint32_t g) const;
    std::size_t chunkOfAttachment(std::uint32_t g) const;
    std::size_t chunkOfEntry(std::uint32_t e) const;
    // The card of an entry.
    const CardRef& card(std::uint32_t e) const;
};

namespace internal {

// A hit as scoring finds it. `key` is its score counted down from the
// highest score the query can reach, so that keys ascend from the best hit
// and fit 32 bits for any query short of millions of tokens.
template <class Key> struct Scored {
    Key key;
    std::uint32_t item;
};

// Ranking counts hits by key in this many parts of a list (see `place`).
constexpr std::size_t ways = 4;

// Hits as found; only the first `...Count` of each list are live.
template <class Key> struct Found {
    using KeyType = Key;
    std::vector<Scored<Key>> fields, attachments, cards, ranked;
};

// Working memory of one search, kept per thread so that a search per
// keystroke does not allocate and fault in the same buffers again.
struct Scratch {
    std::vector<std::uint8_t> entryFlags;
    std::vector<std::int64_t> fieldAcc, attachmentAcc, cardAcc;
    Found<std::uint32_t> narrow;
    Found<std::uint64_t> wide; // for queries whose scores outgrow 32 bits
    std::size_t fieldCount = 0, attachmentCount = 0, cardCount = 0;
    std::uint64_t top = 0; // the highest score the last query could reach
    bool wideKeys = false;

    template <class Key> Found<Key>& found()
    {
        if constexpr (std::is_same_v<Key, std::uint32_t>)
            return narrow;
        else
            return wide;
    }
    std::vector<std::uint32_t> counts;
    // A one-token query counts its field hits by key as it scores them, in
    // the parts `fieldParts` bounds: a second pass over the hits only to
    // count them cost as much as placing them.
    bool fieldsCounted = false;
    std::vector<std::uint32_t> fieldCounts;
    std::array<std::size_t, ways + 1> fieldParts{};

    // The usage map as last seen, in the map's own order, with a table from
    // field id to place in it. A map that still holds exactly these entries
    // in this order needs no new join: comparing it costs one walk in step
    // with a plain array.
    // The number its owner gave with that map (see `newUsageVersion`), or 0.
    std::uint64_t usageVersion = 0;
    std::vector<std::pair<Uuid, FieldUsage>> usageSeen;
    // Where each of those entries sat in memory: only a hint for fetching
    // ahead along the map's chain, never read through.
    std::vector<const void*> usageNodes;
    // Open addressing over `usageSeen`: 1 + the place, and the high half of
    // the id's hash, so that a probe touches the id only when they agree.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> usageSlots;
    // The index `usageOf` was laid out for, and the serial of each of its
    // chunks with where the chunk's fields start there: an index that
    // follows a change keeps most chunks, and theirs are copied.
    std::uint64_t usageIndex = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> usageChunks;
    std::vector<std::uint32_t> usageOf;    // per field of the index: 1 + its place in usageSeen, or 0
    std::vector<std::int32_t> usageExtras; // per place in usageSeen, + 1; [0] is 0
    // Per field of the index: its favourite and usage extras together, as
    // they were for `extrasFrom`. Those change only when a use falls out of
    // the recent day or the map changes, so most searches reuse them.
    // Bytes: the extras come to at most 135, and a one-letter query reads
    // this for most fields of the drawer.
    static_assert(2 * favoriteExtra + perUse * usesCounted + recentUseExtra <= 255);
    std::vector<std::uint8_t> fieldExtras;
    std::vector<std::int32_t> extrasFrom;
    bool extrasStale = true;
    // The moments `recentFrom` may take without changing which uses of
    // `usageSeen` are recent, from the low one up to before the high one.
    double recentLow = 0, recentHigh = 0;
    std::vector<std::uint64_t> held;   // texts holding the token, a bit each
    std::vector<std::uint64_t> begins; // texts beginning with it, a bit each
    std::vector<std::uint8_t> bonuses; // per entry, of one token
};

Scratch& scratch();

template <class T> void zeroed(std::vector<T>& v, std::size_t n)
{
    if (v.size() < n)
        v.resize(n);
    std::fill(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n), T{});
}

template <class T> void atLeast(std::vector<T>& v, std::size_t n)
{
    if (v.size() < n)
        v.resize(n);
}

// The counting sort's lists: four parts of the hits, each counted apart, so
// that the increments of runs of equal keys (the common case) form four
// chains instead of one; each part's places for a key follow those of the
// parts before it, which keeps the sort stable.
template <class Key> struct Parts {
    std::array<const Scored<Key>*, ways> from;
    std::array<std::size_t, ways> length;
    std::array<std::uint32_t*, ways> counts; // `range` each, by key
};

// The key range of a search whose best score is `top`.
inline std::uint64_t keyRange(std::uint64_t top) { return top - static_cast<std::uint64_t>(lowestHit) + 1; }

// Zeroed counts for the parts, `range` each, in `memory`.
std::array<std::uint32_t*, ways> freshCounts(std::uint64_t range, std::vector<std::uint32_t>& memory);

// Writes the items of the counted parts to `out` by key, and by their order
// in the parts within a key. The parts' counts become places on the way.
template <class Key> void place(Parts<Key>& p, std::uint64_t range, LargeVector<std::uint32_t>& out);

// Best first; equal scores keep their order. Writes the ranked items to
// `out`.
template <class Key>
void rank(const Scored<Key>* v, std::size_t n, std::uint64_t top, LargeVector<std::uint32_t>& out, Scratch& s);

// The first `head` ranks (below `n`) of hits counted by key in `counts`,
// parts of `range` keys each: exactly what `place` would write there.
template <class Key>
LargeVector<std::uint32_t> rankedHead(const Scored<Key>* v, std::size_t n, const std::uint32_t* counts,
                                      std::uint64_t range, std::size_t head);

// An empty array of hits, a spare one when there is one.
template <class Key> std::vector<Scored<Key>> spareArray();

// The tail of a list whose hits, as scoring left them, go with it.
template <class Key>
std::shared_ptr<const DeferredRanking> deferredKeys(std::vector<Scored<Key>> hits, std::size_t count,
                                                    std::uint64_t top);

#define PELK_CARD_SEARCH_KEYS(MACRO) MACRO(std::uint32_t) MACRO(std::uint64_t)
#define PELK_CARD_SEARCH_EXTERN(Key)                                                                                   \
    extern template void place<Key>(Parts<Key>&, std::uint64_t, LargeVector<std::uint32_t>&);                          \
    extern template void rank<Key>(const Scored<Key>*, std::size_t, std::uint64_t, LargeVector<std::uint32_t>&,        \
                                   Scratch&);                                                                          \
    extern template LargeVector<std::uint32_t> rankedHead<Key>(const Scored<Key>*, std::size_t, const std::uint32_t*,  \
                                                               std::uint64_t, std::size_t);                            \
    extern template std::vector<Scored<Key>> spareArray<Key>();                                                        \
    extern template std::shared_ptr<const DeferredRanking> deferredKeys<Key>(std::vector<Scored<Key>>, std::size_t,    \
                                                                             std::uint64_t);
PELK_CARD_SEARCH_KEYS(PELK_CARD_SEARCH_EXTERN)
#undef PELK_CARD_SEARCH_EXTERN

// Scores every item for the query and leaves the hits, unranked, in the
// scratch lists; false when the query has no tokens.
bool scoreHits(std::string_view query, const Index::Data& d, const UsageMap& usage, std::uint64_t usageVersion,
               const Clock& clock, Scratch& s);

// The three lists of the last scoring, ranked, each handed to `take` with
// the ranked items and the scratch's unranked hits (for their scores).
template <class F> void rankAll(Scratch& s, F&& take)
{
    auto with = [&](auto& found) {
        LargeVector<std::uint32_t> fields, attachments, cards;
        if (s.fieldsCounted) {
            Parts<typename std::remove_reference_t<decltype(found)>::KeyType> p;
            for (std::size_t q = 0; q < ways; ++q) {
                p.from[q] = found.fields.data() + s.fieldParts[q];
                p.length[q] = s.fieldParts[q + 1] - s.fieldParts[q];
                p.counts[q] = s.fieldCounts.data() + q * keyRange(s.top);
            }
            fields.resize(s.fieldCount);
            place(p, keyRange(s.top), fields);
        } else {
            rank(found.fields.data(), s.fieldCount, s.top, fields, s);
        }
        rank(found.attachments.data(), s.attachmentCount, s.top, attachments, s);
        rank(found.cards.data(), s.cardCount, s.top, cards, s);
        take(found, std::move(fields), std::move(attachments), std::move(cards));
    };
    if (s.wideKeys)
        with(s.wide);
    else
        with(s.narrow);
}

} // namespace internal

// The tail of a hit list, ranked in full and once when first read.
class DeferredRanking {
public:
    virtual ~DeferredRanking() = default;

    // The item at rank `i` of the whole list; the first call ranks it.
    std::uint32_t item(std::size_t i) const
    {
        std::call_once(m_once, [this] { m_ranked = rankAll(); });
        return m_ranked[i];
    }

private:
    virtual LargeVector<std::uint32_t> rankAll() const = 0;

    mutable std::once_flag m_once;
    mutable LargeVector<std::uint32_t> m_ranked;
};

} // namespace pelk::CardSearch
