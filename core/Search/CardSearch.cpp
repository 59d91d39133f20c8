#include "core/Search/CardSearch.h"

#include "core/Model/Hashing.h"
#include "core/Search/LargeArray.h"
#include "core/Search/SearchText.h"
#include "core/Search/SearchTextTable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <mutex>
#include <limits>
#include <unordered_map>
#include <cstring>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelk {

FieldHit::FieldHit(Uuid cardID, StashField field)
    : m_cardID(cardID)
    , m_field(std::make_shared<const StashField>(std::move(field)))
{
}

FieldHit::FieldHit(Uuid cardID, std::shared_ptr<const StashField> field)
    : m_cardID(cardID)
    , m_field(std::move(field))
{
}

AttachmentHit::AttachmentHit(Uuid cardID, StashAttachment attachment)
    : m_cardID(cardID)
    , m_attachment(std::make_shared<const StashAttachment>(std::move(attachment)))
{
}

AttachmentHit::AttachmentHit(Uuid cardID, std::shared_ptr<const StashAttachment> attachment)
    : m_cardID(cardID)
    , m_attachment(std::move(attachment))
{
}

namespace CardSearch {

namespace {

// Score table.
constexpr std::int64_t perMatchedToken = 1000;
constexpr std::int64_t nameBegins = 500, nameHolds = 200, valueBegins = 90, valueHolds = 40;
constexpr std::int64_t attachmentBegins = 500, attachmentHolds = 200;
constexpr std::int64_t titleBegins = 500, titleHolds = 200, aliasHolds = 150, subtitleHolds = 80;
constexpr std::int64_t titleBonus = 60, aliasBonus = 40;
constexpr std::int64_t favoriteExtra = 10;
constexpr std::int64_t perUse = 5, usesCounted = 20, recentUseExtra = 15;
constexpr double recentUseSeconds = 86400;

constexpr std::uint8_t holds = SearchTextTable::holdsBit;
constexpr std::uint8_t begins = SearchTextTable::beginsBit;

// What one token adds to a field, by the match flags of its name (low two
// bits) and its value (high two bits): the best line of the table.
constexpr std::array<std::int64_t, 16> makeFieldTable()
{
    std::array<std::int64_t, 16> t{};
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned name = i & 3, value = i >> 2;
        const std::int64_t best = (name & begins) ? nameBegins
            : (name & holds)                      ? nameHolds
            : (value & begins)                    ? valueBegins
            : (value & holds)                     ? valueHolds
                                                  : 0;
        t[i] = best ? perMatchedToken + best : 0;
    }
    return t;
}
constexpr std::array<std::int64_t, 16> fieldTable = makeFieldTable();

// Per entry, across tokens: some token is held by the title / by an alias.
constexpr std::uint8_t titleHeld = 1, aliasHeld = 2;

std::uint64_t idHash(const Uuid& id)
{
    std::uint64_t a, b;
    std::memcpy(&a, id.bytes().data(), 8);
    std::memcpy(&b, id.bytes().data() + 8, 8);
    std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    return h ^ (h >> 31);
}

bool sameId(const Uuid& x, const Uuid& y)
{
    std::uint64_t a[2], b[2];
    std::memcpy(a, x.bytes().data(), 16);
    std::memcpy(b, y.bytes().data(), 16);
    return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
}

std::int64_t usageExtra(const FieldUsage& u, Date recentFrom)
{
    return perUse * std::clamp<std::int64_t>(u.count, 0, usesCounted)
        + (u.lastUsed > recentFrom ? recentUseExtra : 0);
}

// The lowest score any hit can have: one token held by a field's value.
constexpr std::int64_t lowestHit = perMatchedToken + valueHolds;
// What a single token, its bonus and every extra can add at most.
constexpr std::int64_t mostPerToken = perMatchedToken + nameBegins;
constexpr std::int64_t mostBesides = titleBonus + 2 * favoriteExtra + perUse * usesCounted + recentUseExtra;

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

    // The usage map as last seen with the index `usageIndex`, in the map's
    // own order, and where each of its entries lands in that index. A map
    // that still holds exactly these entries in this order needs no new
    // join with the index: comparing it costs one walk in step with a plain
    // array, where the join costs several cache misses per entry.
    std::uint64_t usageIndex = 0;
    // The number its owner gave with that map (see `newUsageVersion`), or 0.
    std::uint64_t usageVersion = 0;
    std::vector<std::pair<Uuid, FieldUsage>> usageSeen;
    // Where each of those entries sat in memory: only a hint for fetching
    // ahead along the map's chain, never read through.
    std::vector<const void*> usageNodes;
    std::vector<std::uint32_t> usageOf;  // per field of the index: 1 + its place in usageSeen, or 0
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

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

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
std::uint64_t keyRange(std::uint64_t top)
{
    return top - static_cast<std::uint64_t>(lowestHit) + 1;
}

// Zeroed counts for the parts, `range` each, in `memory`.
std::array<std::uint32_t*, ways> freshCounts(std::uint64_t range, std::vector<std::uint32_t>& memory)
{
    memory.assign(ways * range, 0);
    std::array<std::uint32_t*, ways> counts;
    for (std::size_t q = 0; q < ways; ++q)
        counts[q] = memory.data() + q * range;
    return counts;
}

// Writes the items of the counted parts to `out` by key, and by their order
// in the parts within a key. The parts' counts become places on the way.
template <class Key> void place(Parts<Key>& p, std::uint64_t range, LargeVector<std::uint32_t>& out)
{
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < range; ++k) {
        for (std::size_t q = 0; q < ways; ++q) {
            const std::uint32_t c = p.counts[q][k];
            p.counts[q][k] = sum;
            sum += c;
        }
    }
    const std::size_t common = *std::min_element(p.length.begin(), p.length.end());
    std::uint32_t* o = out.data();
    for (std::size_t i = 0; i < common; ++i)
        for (std::size_t q = 0; q < ways; ++q)
            o[p.counts[q][p.from[q][i].key]++] = p.from[q][i].item;
    for (std::size_t q = 0; q < ways; ++q)
        for (std::size_t i = common; i < p.length[q]; ++i)
            o[p.counts[q][p.from[q][i].key]++] = p.from[q][i].item;
}

// Best first; equal scores keep their order. Writes the ranked items to
// `out`. Scores of one search sit in a narrow band, so a counting sort beats
// a comparison sort on large lists.
template <class Key>
void rank(const Scored<Key>* v, std::size_t n, std::uint64_t top, LargeVector<std::uint32_t>& out, Scratch& s)
{
    out.resize(n);
    if (n == 0)
        return;
    const std::uint64_t range = keyRange(top);
    if (n < 64 || range > 4 * n + 4096) {
        auto& ranked = s.found<Key>().ranked;
        ranked.assign(v, v + n);
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Scored<Key>& a, const Scored<Key>& b) { return a.key < b.key; });
        for (std::size_t i = 0; i < n; ++i)
            out[i] = ranked[i].item;
        return;
    }
    const std::size_t quarter = (n + ways - 1) / ways;
    Parts<Key> p;
    p.counts = freshCounts(range, s.counts);
    for (std::size_t q = 0; q < ways; ++q) {
        p.from[q] = v + std::min(n, q * quarter);
        p.length[q] = std::min(n, (q + 1) * quarter) - std::min(n, q * quarter);
    }
    for (std::size_t i = 0; i < p.length[ways - 1]; ++i)
        for (std::size_t q = 0; q < ways; ++q)
            ++p.counts[q][p.from[q][i].key];
    for (std::size_t q = 0; q + 1 < ways; ++q)
        for (std::size_t i = p.length[ways - 1]; i < p.length[q]; ++i)
            ++p.counts[q][p.from[q][i].key];
    place(p, range, out);
}

// The first `head` ranks (below `n`) of hits counted by key in `counts`,
// parts of `range` keys each: exactly what `place` would write there. The
// counts say which key the head ends in; one walk over the hits in their
// order then writes those of lower keys by key, and the first of that key,
// which keeps equal scores in order.
template <class Key>
LargeVector<std::uint32_t> rankedHead(const Scored<Key>* v, std::size_t n, const std::uint32_t* counts,
                                      std::uint64_t range, std::size_t head)
{
    thread_local std::vector<std::uint32_t> places;
    places.clear();
    std::size_t below = 0;
    std::uint64_t last = 0;
    for (;; ++last) {
        std::size_t c = 0;
        for (std::size_t q = 0; q < ways; ++q)
            c += counts[q * range + last];
        if (below + c >= head)
            break;
        places.push_back(static_cast<std::uint32_t>(below));
        below += c;
    }
    LargeVector<std::uint32_t> out(head);
    std::uint32_t* o = out.data();
    std::uint32_t* place = places.data();
    std::size_t atLast = below, written = 0;
    const auto end = static_cast<Key>(last);
    auto take = [&](const Scored<Key>& hit) {
        if (hit.key < end) {
            o[place[hit.key]++] = hit.item;
            ++written;
        } else if (hit.key == end && atLast < head) {
            o[atLast++] = hit.item;
            ++written;
        }
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<Key, std::uint32_t>) {
        // The head is a small share of the hits: eight at a time are passed
        // over when none of their keys is `end` or less.
        static_assert(sizeof(Scored<Key>) == 8);
        const __m128i flip = _mm_set1_epi32(std::numeric_limits<std::int32_t>::min()); // unsigned order
        const __m128i bound = _mm_xor_si128(_mm_set1_epi32(static_cast<std::int32_t>(end)), flip);
        auto above = [&](const Scored<Key>* p) { // a bit per byte; keys are bytes 0-3 and 8-11
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            return _mm_movemask_epi8(_mm_cmpgt_epi32(_mm_xor_si128(x, flip), bound));
        };
        for (; i + 8 <= n && written < head; i += 8) {
            const int keysAbove = above(v + i) & above(v + i + 2) & above(v + i + 4) & above(v + i + 6);
            if ((keysAbove & 0x0F0F) == 0x0F0F)
                continue;
            for (std::size_t k = i; k < i + 8; ++k)
                take(v[k]);
        }
    }
#endif
    for (; i < n && written < head; ++i)
        take(v[i]);
    return out;
}

} // namespace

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

namespace {

// Arrays of hits that lists handed back when they were dropped, for the next
// searches to score into: a search per keystroke then writes to memory that
// is in place, where a fresh array of a large drawer's hits faults in page
// by page. A few are enough, since only lists still held keep theirs.
template <class Key> struct SpareHits {
    static constexpr std::size_t most = 4;
    std::mutex lock;
    std::vector<std::vector<Scored<Key>>> arrays;
};

template <class Key> SpareHits<Key>& spareHits()
{
    static auto* spare = new SpareHits<Key>; // never destroyed: lists may outlive static destruction
    return *spare;
}

// An empty array of hits, a spare one when there is one.
template <class Key> std::vector<Scored<Key>> spareArray()
{
    SpareHits<Key>& spare = spareHits<Key>();
    std::lock_guard guard(spare.lock);
    if (spare.arrays.empty())
        return {};
    std::vector<Scored<Key>> array = std::move(spare.arrays.back());
    spare.arrays.pop_back();
    return array;
}

// Hits as scoring left them, kept by the list they were found for until its
// tail is read. Ranking them all costs as much again as finding them, and
// the panel mostly reads a screenful.
template <class Key> class DeferredKeys final : public DeferredRanking {
public:
    DeferredKeys(std::vector<Scored<Key>> hits, std::size_t count, std::uint64_t top)
        : m_hits(std::move(hits)), m_count(count), m_top(top)
    {
    }
    ~DeferredKeys() override
    {
        SpareHits<Key>& spare = spareHits<Key>();
        std::lock_guard guard(spare.lock);
        if (spare.arrays.size() < SpareHits<Key>::most)
            spare.arrays.push_back(std::move(m_hits));
    }

private:
    LargeVector<std::uint32_t> rankAll() const override
    {
        // Its own working memory: any thread may read the list, and one
        // may be in the middle of a search.
        Scratch own;
        LargeVector<std::uint32_t> out;
        rank(m_hits.data(), m_count, m_top, out, own);
        return out;
    }

    std::vector<Scored<Key>> m_hits;
    std::size_t m_count;
    std::uint64_t m_top;
};

std::uint64_t nextSerial()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

struct Index::Data {
    // What scoring reads of each entry, packed small: a scan reads it for
    // every card on every keystroke. The texts of an entry run from its
    // title to the next entry's title: title, aliases, subtitle when there
    // is one, name and value of each field, file name and title of each
    // attachment. One more closes the last entry.
    struct Shape {
        std::uint32_t title;           // text index
        std::uint32_t firstField;
        std::uint32_t firstAttachment;
        std::uint32_t bits;            // alias count << 2 | has subtitle << 1 | is favourite
    };
    static constexpr std::uint32_t hasSubtitle = 2, isFavorite = 1;

    // A field id lookup slot: the field's position + 1 (0 for an empty
    // slot) and the high half of its id's hash, so that a probe touches the
    // id itself only when the hashes agree.
    struct Slot {
        std::uint32_t field;
        std::uint32_t tag;
    };

    // The cards as given, one entry each, read only for the hits shown; a
    // hit keeps its own card alive.
    Index::Cards cards;
    SearchTextTable texts;
    LargeVector<Shape> shapes{Shape{0, 0, 0, 0}}; // one per entry, and one more
    LargeVector<Uuid> fieldIds;                   // every field of every card, in index order
    LargeVector<std::uint32_t> fieldEntries;      // entry of each field
    LargeVector<std::uint8_t> fieldFavorites;     // favourite extras of each field (field and card)
    LargeVector<std::uint32_t> attachmentEntries; // entry of each attachment
    LargeVector<Slot> idSlots;                    // open addressing, linear probing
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
    // The scratch card's entry, if the list holds it: the panel lists it
    // apart, and finding it among a long hit list by its card would touch
    // every card hit.
    static constexpr std::uint32_t noEntry = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t scratchEntry = noEntry;
    // Tells indexes apart for working memory kept across searches; never 0
    // and never reused, unlike an address.
    std::uint64_t serial = nextSerial();
};

Index::Index()
    : Index(std::vector<StashCard>{})
{
}

namespace {

// Cards given by value are kept in one block, each entry sharing it.
Index::Cards sharedCards(std::vector<StashCard> list)
{
    auto block = std::make_shared<const std::vector<StashCard>>(std::move(list));
    auto shared = std::make_shared<std::vector<CardRef>>();
    shared->reserve(block->size());
    for (const StashCard& card : *block)
        shared->push_back(CardRef(block, &card));
    return shared;
}

} // namespace

Index::Index(std::vector<StashCard> list)
    : Index(sharedCards(std::move(list)))
{
}

namespace {

// Room for the texts and fields of these cards, on top of `texts`, `bytes`
// and `fields` more.
void reserveFor(Index::Data& d, const CardRef* cards, std::size_t count, std::size_t texts = 0,
                std::size_t bytes = 0, std::size_t fields = 0)
{
    // On a large drawer each card and its field records are cache misses:
    // fetched some cards ahead so that they overlap.
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 2 * ahead < count)
            __builtin_prefetch(cards[i + 2 * ahead].get());
        if (i + ahead < count) {
            const StashCard& next = *cards[i + ahead];
            for (const auto* f = reinterpret_cast<const char*>(next.fields.data());
                 f < reinterpret_cast<const char*>(next.fields.data() + next.fields.size()); f += 64)
                __builtin_prefetch(f);
        }
        const StashCard& c = *cards[i];
        texts += 1 + c.aliases.size() + (c.subtitle ? 1 : 0) + 2 * c.fields.size() + 2 * c.attachments.size();
        bytes += c.title.size() + (c.subtitle ? c.subtitle->size() : 0);
        for (const auto& a : c.aliases)
            bytes += a.size();
        for (const auto& f : c.fields)
            bytes += f.name.size() + f.value.size();
        for (const auto& a : c.attachments)
            bytes += a.fileName.size() + a.title.size();
        fields += c.fields.size();
    }
    d.texts.reserve(texts, bytes);
    d.fieldIds.reserve(fields);
    d.fieldEntries.reserve(fields);
    d.fieldFavorites.reserve(fields);
}

// Normalises the cards' texts and adds their entries after those `d` holds.
void addCards(Index::Data& d, const CardRef* cards, std::size_t count)
{
    // The cards' texts lie in blocks of their own all over the heap; on a
    // large drawer each is a cache miss. They are fetched a card ahead, the
    // field records (which say where the texts are) two cards ahead.
    auto fetchFields = [](const StashCard& c) {
        const auto* from = reinterpret_cast<const char*>(c.fields.data());
        const auto* to = reinterpret_cast<const char*>(c.fields.data() + c.fields.size());
        for (; from < to; from += 64)
            __builtin_prefetch(from);
    };
    auto fetchTexts = [](const StashCard& c) {
        __builtin_prefetch(c.title.data());
        for (const StashField& f : c.fields) {
            __builtin_prefetch(f.name.data());
            __builtin_prefetch(f.value.data());
        }
    };
    for (std::size_t i = 0; i < std::min<std::size_t>(2, count); ++i)
        fetchFields(*cards[i]);
    if (count)
        fetchTexts(*cards[0]);
    for (std::size_t ci = 0; ci < count; ++ci) {
        if (ci + 4 < count)
            __builtin_prefetch(cards[ci + 4].get());
        if (ci + 2 < count)
            fetchFields(*cards[ci + 2]);
        if (ci + 1 < count)
            fetchTexts(*cards[ci + 1]);
        const StashCard& card = *cards[ci];
        const auto entry = static_cast<std::uint32_t>(d.shapes.size() - 1);
        if (card.isScratch())
            d.scratchEntry = entry;
        Index::Data::Shape& shape = d.shapes.back(); // opened by the previous entry
        shape.title = static_cast<std::uint32_t>(d.texts.add(card.title));
        for (const auto& alias : card.aliases)
            d.texts.add(alias);
        if (card.subtitle)
            d.texts.add(*card.subtitle);
        shape.bits = static_cast<std::uint32_t>(card.aliases.size() << 2)
            | (card.subtitle ? Index::Data::hasSubtitle : 0) | (card.isFavorite ? Index::Data::isFavorite : 0);
        for (const StashField& f : card.fields) {
            d.texts.add(f.name);
            d.texts.add(f.value);
            d.fieldIds.push_back(f.id);
            d.fieldEntries.push_back(entry);
            d.fieldFavorites.push_back(
                static_cast<std::uint8_t>((f.isFavorite ? favoriteExtra : 0) + (card.isFavorite ? favoriteExtra : 0)));
        }
        for (const StashAttachment& a : card.attachments) {
            d.texts.add(a.fileName);
            d.texts.add(a.title);
            d.attachmentEntries.push_back(entry);
        }
        d.shapes.push_back({static_cast<std::uint32_t>(d.texts.size()), static_cast<std::uint32_t>(d.fieldIds.size()),
                             static_cast<std::uint32_t>(d.attachmentEntries.size()), 0});
    }
}

// Copies the entries `from` to `to` of another index after those `d` holds,
// texts and filters as they are.
void copyEntries(Index::Data& d, const Index::Data& other, std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    const Index::Data::Shape& first = other.shapes[from];
    const Index::Data::Shape& end = other.shapes[to];
    // Offsets wrap when entries move down; the sums come out right.
    const std::uint32_t entries = static_cast<std::uint32_t>(d.shapes.size() - 1 - from);
    const std::uint32_t texts = static_cast<std::uint32_t>(d.texts.size() - first.title);
    const std::uint32_t fields = static_cast<std::uint32_t>(d.fieldIds.size() - first.firstField);
    const std::uint32_t attachments = static_cast<std::uint32_t>(d.attachmentEntries.size() - first.firstAttachment);
    d.texts.appendFrom(other.texts, first.title, end.title - first.title);
    if (other.scratchEntry >= from && other.scratchEntry < to)
        d.scratchEntry = other.scratchEntry + entries;
    d.shapes.reserve(d.shapes.size() + (to - from));
    for (std::size_t e = from; e < to; ++e) {
        d.shapes.back().bits = other.shapes[e].bits;
        const Index::Data::Shape& next = other.shapes[e + 1];
        d.shapes.push_back({next.title + texts, next.firstField + fields, next.firstAttachment + attachments, 0});
    }
    const auto f0 = static_cast<std::ptrdiff_t>(first.firstField), f1 = static_cast<std::ptrdiff_t>(end.firstField);
    d.fieldIds.insert(d.fieldIds.end(), other.fieldIds.begin() + f0, other.fieldIds.begin() + f1);
    d.fieldFavorites.insert(d.fieldFavorites.end(), other.fieldFavorites.begin() + f0, other.fieldFavorites.begin() + f1);
    for (std::ptrdiff_t g = f0; g < f1; ++g)
        d.fieldEntries.push_back(other.fieldEntries[static_cast<std::size_t>(g)] + entries);
    for (std::size_t g = first.firstAttachment; g < end.firstAttachment; ++g)
        d.attachmentEntries.push_back(other.attachmentEntries[g] + entries);
}

// The field name bits over every field `d` holds.
void markFieldNames(Index::Data& d)
{
    const std::size_t words = (d.texts.size() + 63) / 64;
    d.fieldNames.assign(words + 1, 0);
    d.fieldsBefore.resize(words + 1);
    const std::size_t entries = d.shapes.size() - 1;
    for (std::size_t ei = 0; ei < entries; ++ei) {
        const Index::Data::Shape& e = d.shapes[ei];
        const std::uint32_t fieldTexts
            = e.title + 1 + (e.bits >> 2) + ((e.bits & Index::Data::hasSubtitle) ? 1 : 0);
        const std::uint32_t fields = d.shapes[ei + 1].firstField - e.firstField;
        for (std::uint32_t k = 0; k < fields; ++k) {
            const std::size_t t = fieldTexts + 2 * k;
            d.fieldNames[t / 64] |= std::uint64_t{1} << (t % 64);
        }
    }
    d.cardTexts.resize(words + 1);
    for (std::size_t w = 0; w <= words; ++w) {
        const std::uint64_t carried = w > 0 ? d.fieldNames[w - 1] >> 63 : 0;
        d.cardTexts[w] = ~(d.fieldNames[w] | (d.fieldNames[w] << 1) | carried);
    }
    d.nameRanks.resize(64 * words); // left as it comes: only the places of names are read
    std::uint32_t before = 0;
    for (std::size_t w = 0; w <= words; ++w) {
        d.fieldsBefore[w] = before;
        std::uint8_t rank = 0;
        for (std::uint64_t m = d.fieldNames[w]; m; m &= m - 1)
            d.nameRanks[64 * w + static_cast<std::size_t>(std::countr_zero(m))] = rank++;
        before += rank;
    }
}

// The field id table over every field `d` holds.
void buildIdSlots(Index::Data& d)
{
    if (!d.fieldIds.empty()) {
        // At most two thirds full: a sparser table of a large drawer no
        // longer fits the processor's caches, and its inserts and lookups
        // miss on every slot.
        std::size_t capacity = 16;
        while (2 * capacity < 3 * d.fieldIds.size())
            capacity *= 2;
        d.idSlots.assign(capacity, Index::Data::Slot{0, 0});
        const std::size_t mask = capacity - 1;
        // On a large drawer each insertion lands on a cache miss: the home
        // slots are fetched some ids ahead so that the misses overlap.
        constexpr std::size_t ahead = 16;
        const std::size_t count = d.fieldIds.size();
        for (std::size_t g = 0; g < std::min(ahead, count); ++g)
            __builtin_prefetch(&d.idSlots[idHash(d.fieldIds[g]) & mask], 1);
        for (std::size_t g = 0; g < count; ++g) {
            if (g + ahead < count)
                __builtin_prefetch(&d.idSlots[idHash(d.fieldIds[g + ahead]) & mask], 1);
            const std::uint64_t h = idHash(d.fieldIds[g]);
            std::size_t i = h & mask;
            while (d.idSlots[i].field != 0)
                i = (i + 1) & mask;
            d.idSlots[i] = {static_cast<std::uint32_t>(g + 1), static_cast<std::uint32_t>(h >> 32)};
        }
    }
}

} // namespace

Index::Index(Cards list)
{
    auto d = std::make_shared<Data>();
    d->cards = list ? std::move(list) : std::make_shared<const std::vector<CardRef>>();
    d->shapes.reserve(d->cards->size() + 1);
    reserveFor(*d, d->cards->data(), d->cards->size());
    addCards(*d, d->cards->data(), d->cards->size());
    buildIdSlots(*d);
    markFieldNames(*d);
    m_data = std::move(d);
}

Index Index::updatedTo(Cards list) const
{
    if (!list)
        return Index(std::move(list));
    const std::vector<CardRef>& before = *m_data->cards;
    const std::vector<CardRef>& after = *list;
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // Mostly new cards (a reload): built afresh.
    const std::size_t changed = after.size() - head - tail;
    if (changed > after.size() / 4 + 16)
        return Index(std::move(list));
    auto d = std::make_shared<Data>();
    d->cards = std::move(list);
    // Everything the copied entries hold, reserved at once.
    const Data& old = *m_data;
    const Data::Shape& kept = old.shapes[head];
    const Data::Shape& rest = old.shapes[before.size() - tail];
    const Data::Shape& all = old.shapes[before.size()];
    const std::size_t copiedTexts = kept.title + (all.title - rest.title);
    const std::size_t copiedBytes = old.texts.byteSize(0, kept.title) + old.texts.byteSize(rest.title, all.title);
    d->shapes.reserve(head + changed + tail + 1);
    d->attachmentEntries.reserve(kept.firstAttachment + (all.firstAttachment - rest.firstAttachment) + changed);
    reserveFor(*d, d->cards->data() + head, changed, copiedTexts, copiedBytes,
               kept.firstField + (all.firstField - rest.firstField));
    copyEntries(*d, *m_data, 0, head);
    addCards(*d, d->cards->data() + head, changed);
    copyEntries(*d, *m_data, before.size() - tail, before.size());
    buildIdSlots(*d);
    markFieldNames(*d);
    Index updated;
    updated.m_data = std::move(d);
    return updated;
}

std::size_t Index::size() const
{
    return m_data->cards->size();
}

const StashCard& Index::card(std::size_t entry) const
{
    return *(*m_data->cards)[entry];
}

namespace {

FieldHit hitAt(const Index::Data& d, std::uint32_t g, std::type_identity<FieldHit>)
{
    const std::uint32_t entry = d.fieldEntries[g];
    const CardRef& card = (*d.cards)[entry];
    return FieldHit(card->id, std::shared_ptr<const StashField>(card, &card->fields[g - d.shapes[entry].firstField]));
}

AttachmentHit hitAt(const Index::Data& d, std::uint32_t g, std::type_identity<AttachmentHit>)
{
    const std::uint32_t entry = d.attachmentEntries[g];
    const CardRef& card = (*d.cards)[entry];
    return AttachmentHit(card->id, std::shared_ptr<const StashAttachment>(
                                       card, &card->attachments[g - d.shapes[entry].firstAttachment]));
}

CardRef hitAt(const Index::Data& d, std::uint32_t entry, std::type_identity<CardRef>)
{
    return (*d.cards)[entry];
}

} // namespace

template <class Hit> Hit HitList<Hit>::operator[](std::size_t i) const
{
    return hitAt(*m_index, i < m_items.size() ? m_items[i] : m_rest->item(i), std::type_identity<Hit>{});
}

template <class Hit>
std::optional<std::size_t> HitList<Hit>::scratchRank() const
    requires std::same_as<Hit, CardRef>
{
    if (!m_index || m_index->scratchEntry == Index::Data::noEntry)
        return std::nullopt;
    const std::uint32_t entry = m_index->scratchEntry;
    const auto found = std::find(m_items.begin(), m_items.end(), entry);
    if (found != m_items.end())
        return static_cast<std::size_t>(found - m_items.begin());
    for (std::size_t i = m_items.size(); i < m_size; ++i)
        if (m_rest->item(i) == entry)
            return i;
    return std::nullopt;
}

template class HitList<FieldHit>;
template class HitList<AttachmentHit>;
template class HitList<CardRef>;

namespace {

// Whether the usage map holds exactly what the scratch last joined with this
// index, in the same order.
bool usageStillSeen(const UsageMap& usage, const Index::Data& d, const Scratch& s)
{
    if (s.usageIndex != d.serial || usage.size() != s.usageSeen.size())
        return false;
    // The map is a chain of nodes, each found only through the one before;
    // the addresses of the last walk let the walk fetch ahead.
    constexpr std::size_t ahead = 16;
    const std::size_t n = s.usageSeen.size();
    std::size_t k = 0;
    for (const auto& entry : usage) {
        if (k + ahead < n)
            __builtin_prefetch(s.usageNodes[k + ahead]);
        if (!sameId(entry.first, s.usageSeen[k].first) || !(entry.second == s.usageSeen[k].second))
            return false;
        ++k;
    }
    return true;
}

// Finds the fields of the index that each usage entry belongs to, through
// the index's own id table, which is cheaper per entry than a lookup in the
// map per field.
void joinUsage(const UsageMap& usage, const Index::Data& d, Scratch& s)
{
    s.usageIndex = d.serial;
    s.extrasStale = true;
    s.usageSeen.assign(usage.begin(), usage.end());
    s.usageNodes.clear();
    for (const auto& entry : usage)
        s.usageNodes.push_back(&entry);
    s.usageOf.assign(d.fieldIds.size(), 0);
    if (d.idSlots.empty())
        return;
    // In batches, prefetching each step's memory for the whole batch before
    // the step reads it: on a large drawer every lookup is a cache miss, and
    // a batch lets the misses overlap.
    constexpr std::size_t batch = 32;
    struct Pending {
        std::uint32_t seen;
        std::uint64_t hash;
    };
    std::array<Pending, batch> pending;
    std::array<std::uint32_t, batch> found;
    std::array<std::uint32_t, batch> foundSeen;
    std::size_t waiting = 0;
    const std::size_t mask = d.idSlots.size() - 1;
    auto settle = [&] {
        std::size_t matches = 0;
        for (std::size_t p = 0; p < waiting; ++p) {
            const auto tag = static_cast<std::uint32_t>(pending[p].hash >> 32);
            for (std::size_t i = pending[p].hash & mask; d.idSlots[i].field != 0; i = (i + 1) & mask) {
                if (d.idSlots[i].tag != tag)
                    continue;
                const std::uint32_t g = d.idSlots[i].field - 1;
                if (matches == batch) {
                    // More tag matches than room (repeated ids): settle
                    // this one at once.
                    if (sameId(d.fieldIds[g], s.usageSeen[pending[p].seen].first))
                        s.usageOf[g] = pending[p].seen + 1;
                    continue;
                }
                __builtin_prefetch(&d.fieldIds[g]);
                __builtin_prefetch(&s.usageOf[g], 1);
                found[matches] = g;
                foundSeen[matches] = pending[p].seen;
                ++matches;
            }
        }
        for (std::size_t m = 0; m < matches; ++m)
            if (sameId(d.fieldIds[found[m]], s.usageSeen[foundSeen[m]].first))
                s.usageOf[found[m]] = foundSeen[m] + 1;
        waiting = 0;
    };
    for (std::size_t k = 0; k < s.usageSeen.size(); ++k) {
        const std::uint64_t h = idHash(s.usageSeen[k].first);
        __builtin_prefetch(&d.idSlots[h & mask]);
        pending[waiting++] = {static_cast<std::uint32_t>(k), h};
        if (waiting == batch)
            settle();
    }
    settle();
}

// Makes the scratch's usage join fit this index and map, and works out
// each used field's extra at this search's moment.
void prepareUsage(const UsageMap& usage, std::uint64_t version, const Index::Data& d, Date recentFrom, Scratch& s)
{
    const bool unchanged = version != 0 && version == s.usageVersion && s.usageIndex == d.serial;
    if (!unchanged && !usageStillSeen(usage, d, s))
        joinUsage(usage, d, s);
    s.usageVersion = version;
    // The same entries count as recent for any moment up to the next use
    // that leaves the recent day and after the last that left it.
    const double from = recentFrom.secondsSince1970;
    if (!s.extrasStale && s.recentLow <= from && from < s.recentHigh)
        return;
    s.usageExtras.resize(s.usageSeen.size() + 1);
    s.usageExtras[0] = 0;
    s.recentLow = -std::numeric_limits<double>::infinity();
    s.recentHigh = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < s.usageSeen.size(); ++k) {
        const FieldUsage& u = s.usageSeen[k].second;
        s.usageExtras[k + 1] = static_cast<std::int32_t>(usageExtra(u, recentFrom));
        if (u.lastUsed > recentFrom)
            s.recentHigh = std::min(s.recentHigh, u.lastUsed.secondsSince1970);
        else if (u.lastUsed.secondsSince1970 > s.recentLow)
            s.recentLow = u.lastUsed.secondsSince1970;
    }
    if (!s.extrasStale && s.usageExtras == s.extrasFrom)
        return;
    const std::size_t fieldCount = d.fieldIds.size();
    s.fieldExtras.resize(fieldCount);
    for (std::size_t g = 0; g < fieldCount; ++g)
        s.fieldExtras[g] = static_cast<std::uint8_t>(d.fieldFavorites[g] + s.usageExtras[s.usageOf[g]]);
    s.extrasFrom = s.usageExtras;
    s.extrasStale = false;
}

// Bits `from` to `from + count` of the bitmap, lowest first; `count` is 1
// to 64 and the bits lie within the bitmap, which has one word more than
// its bits need. Without branches: whether the bits straddle two words is
// a coin toss per entry.
[[gnu::always_inline]] inline std::uint64_t heldBits(const std::uint64_t* held, std::size_t from, std::size_t count)
{
    const std::size_t w = from / 64, offset = from % 64;
    const std::uint64_t bits = (held[w] >> offset) | ((held[w + 1] << 1) << (63 - offset));
    return bits & (~std::uint64_t{0} >> (64 - count));
}

// Scores the cards and attachments of a one-token query's entries whose
// texts take at most 64 bits: every match of the entry is read from one
// window of each bitmap. Returns false, having done nothing, for a longer
// entry.
template <class Key> struct OneToken {
    const std::uint64_t* held;
    const std::uint64_t* begins;
    std::uint8_t* bonuses; // per entry
    std::int64_t top;
    Found<Key>& found;
    std::size_t attachmentHits = 0, cardHits = 0;

    [[gnu::always_inline]] inline bool entry(std::uint32_t ei, const Index::Data::Shape& e,
                                             const Index::Data::Shape& next)
    {
        const std::uint32_t span = next.title - e.title;
        if (span > 64 || span == 0)
            return false;
        const std::uint64_t h = heldBits(held, e.title, span);
        const bool titleStarts = (begins[e.title / 64] >> (e.title % 64)) & 1;
        const std::uint32_t aliasCount = e.bits >> 2;
        const std::uint32_t hasSubtitle = (e.bits & Index::Data::hasSubtitle) ? 1 : 0;
        const std::uint32_t fieldsAt = 1 + aliasCount + hasSubtitle;
        const std::uint32_t fieldsHere = next.firstField - e.firstField;
        const std::uint32_t attachmentsHere = next.firstAttachment - e.firstAttachment;

        // Fewer than 64 aliases here, since the title takes a bit too.
        const bool inAlias = ((h >> 1) & ((std::uint64_t{1} << aliasCount) - 1)) != 0;
        std::int64_t card = titleStarts ? titleBegins : (h & 1) ? titleHolds : 0;
        if (inAlias)
            card = std::max(card, aliasHolds);
        if (hasSubtitle && ((h >> (1 + aliasCount)) & 1))
            card = std::max(card, subtitleHolds);
        const std::int64_t bonus = (h & 1) ? titleBonus : inAlias ? aliasBonus : 0;
        const std::int64_t cardFavorite = (e.bits & Index::Data::isFavorite) ? favoriteExtra : 0;

        // Fields are scored apart, by `oneTokenFields`, with this bonus.
        bonuses[ei] = static_cast<std::uint8_t>(bonus);
        // Attachments and the card are written unconditionally and kept only
        // when matched: whether each matches is as good as random, and a
        // branch on it costs more than the write.
        if (attachmentsHere != 0) {
            const std::uint64_t b = heldBits(begins, e.title, span);
            const std::uint32_t at0 = fieldsAt + 2 * fieldsHere; // below 64: an attachment follows
            const std::uint64_t ah = h >> at0, ab = b >> at0;
            for (std::uint32_t k = 0; k < attachmentsHere; ++k) {
                const bool holding = ((ah >> (2 * k)) & 3) != 0;
                const std::int64_t sum
                    = perMatchedToken + (((ab >> (2 * k)) & 3) != 0 ? attachmentBegins : attachmentHolds);
                found.attachments[attachmentHits]
                    = {static_cast<Key>(top - (sum + bonus + cardFavorite)), e.firstAttachment + k};
                attachmentHits += holding;
            }
        }
        found.cards[cardHits] = {static_cast<Key>(top - (perMatchedToken + card + cardFavorite)), ei};
        cardHits += card > 0;
        return true;
    }
};

// What one token adds to a field it matches, by the two bits of
// `oneTokenFields`.
constexpr std::array<std::int64_t, 4> fieldLines = {perMatchedToken + valueHolds, perMatchedToken + valueBegins,
                                                     perMatchedToken + nameHolds, perMatchedToken + nameBegins};

// The field hits of a one-token query, in field order, written to `out`;
// returns how many. A field matches when its name or its value (the text
// after the name) holds the token, so the field name bits and the match
// bitmaps, a word at a time, name every hit; the entries' bonuses were set
// by the pass over the entries. The bitmaps have a word more than the texts.
// The hits are counted by key for `place`, in parts of the bitmaps' words
// whose first hits `parts` receives (and the end last).
template <class Key>
std::size_t oneTokenFields(const Index::Data& d, const std::uint64_t* held, const std::uint64_t* beginning,
                           const std::uint8_t* bonuses, const std::uint8_t* fieldExtras, std::int64_t top,
                           Scored<Key>* out, const std::array<std::uint32_t*, ways>& counts,
                           std::array<std::size_t, ways + 1>& parts)
{
    const std::size_t words = (d.texts.size() + 63) / 64;
    const std::uint64_t* names = d.fieldNames.data();
    const std::uint32_t* before = d.fieldsBefore.data();
    const std::uint32_t* entries = d.fieldEntries.data();
    // Each line's key before the entry's bonus and the field's extras.
    std::array<Key, 4> lineKeys;
    for (std::size_t line = 0; line < 4; ++line)
        lineKeys[line] = static_cast<Key>(top - fieldLines[line]);
    // Everything the loop reads stays in registers: it runs once per hit,
    // and a store through `out` could otherwise be taken to change it.
    Scored<Key>* __restrict o = out;
    std::size_t n = 0;
    for (std::size_t q = 0; q < ways; ++q) {
        parts[q] = n;
        std::uint32_t* __restrict count = counts[q];
        for (std::size_t w = words * q / ways; w < words * (q + 1) / ways; ++w) {
            // Bit j of `values` is the text after text j, the value of a name.
            const std::uint64_t h = held[w], values = (h >> 1) | (held[w + 1] << 63);
            std::uint64_t m = names[w] & (h | values);
            if (m == 0)
                continue;
            // The best line of each field by two bits: the name begins with the
            // token (500) or holds it (200), else the value begins with it (90),
            // else it holds it (40). `high` is the first two, `odd` 500 and 90.
            const std::uint64_t b = beginning[w], valueStarts = (b >> 1) | (beginning[w + 1] << 63);
            const std::uint64_t high = h, odd = b | (valueStarts & ~h);
            const std::uint8_t* rank = d.nameRanks.data() + 64 * w;
            const std::uint32_t first = before[w];
            for (; m; m &= m - 1) {
                const auto j = static_cast<unsigned>(std::countr_zero(m));
                const std::uint32_t g = first + rank[j];
                const auto line = static_cast<unsigned>(((odd >> j) & 1) | (((high >> j) & 1) << 1));
                const auto key = static_cast<Key>(lineKeys[line] - bonuses[entries[g]] - fieldExtras[g]);
                o[n++] = {key, g};
                ++count[key];
            }
        }
    }
    parts[ways] = n;
    return n;
}

// Scores every item for the tokens and leaves the hits, unranked, in the
// scratch lists.
template <class Key> void scoreTokens(const std::vector<std::string_view>& tokens, const Index::Data& d, Scratch& s)
{
    const std::size_t entryCount = d.cards->size();
    const std::size_t fieldCount = d.fieldIds.size();
    const std::size_t attachmentCount = d.attachmentEntries.size();
    const bool several = tokens.size() > 1;
    if (several) {
        zeroed(s.entryFlags, entryCount);
        zeroed(s.cardAcc, entryCount);
        zeroed(s.fieldAcc, fieldCount);
        zeroed(s.attachmentAcc, attachmentCount);
    }
    Found<Key>& found = s.found<Key>();
    if (found.fields.empty()) // handed to the last search's results
        found.fields = spareArray<Key>();
    atLeast(found.fields, fieldCount);
    atLeast(found.attachments, attachmentCount);
    atLeast(found.cards, entryCount);
    std::size_t fieldHits = 0, attachmentHits = 0, cardHits = 0;
    s.fieldsCounted = false;
    const std::int64_t top = static_cast<std::int64_t>(s.top);
    const Index::Data::Shape* shapes = d.shapes.data();
    const std::uint8_t* fieldExtras = s.fieldExtras.data();

    // Each token on its own: every matched token adds 1,000 and the best
    // line of its table to the item's sum. Sums run across tokens; the last
    // token's pass also settles each entry, since by then its card bonus is
    // known.
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const bool last = t + 1 == tokens.size();
        const std::size_t words = (d.texts.size() + 63) / 64;
        zeroed(s.held, words + 1); // a word more for `heldBits`
        zeroed(s.begins, words + 1);
        d.texts.match(tokens[t], s.held.data(), s.begins.data());
        const std::uint64_t* held = s.held.data();
        const std::uint64_t* beginning = s.begins.data();
        // A text's match bits as `holds` and `begins`.
        auto flagsOf = [&](std::size_t i) {
            return static_cast<std::uint8_t>(((held[i / 64] >> (i % 64)) & 1)
                                             | (((beginning[i / 64] >> (i % 64)) & 1) << 1));
        };
        // One entry's items, any number of tokens, any length: what is
        // left of an entry when one token's faster path does not apply.
        auto scoreEntry = [&](std::size_t ei) {
            const Index::Data::Shape e = shapes[ei];
            const Index::Data::Shape& next = shapes[ei + 1];
            const std::uint32_t aliasCount = e.bits >> 2;
            const std::uint32_t subtitle = e.title + 1 + aliasCount;
            const std::uint32_t fieldTexts = subtitle + ((e.bits & Index::Data::hasSubtitle) ? 1 : 0);
            const std::uint32_t fieldsHere = next.firstField - e.firstField;
            const std::uint32_t attachmentsHere = next.firstAttachment - e.firstAttachment;

            const std::uint8_t title = flagsOf(e.title);
            std::uint8_t aliases = 0;
            for (std::uint32_t a = 1; a <= aliasCount; ++a)
                aliases |= flagsOf(e.title + a);
            const bool inAlias = (aliases & holds) != 0;
            std::int64_t card = (title & begins) ? titleBegins : (title & holds) ? titleHolds : 0;
            if (inAlias)
                card = std::max(card, aliasHolds);
            if ((e.bits & Index::Data::hasSubtitle) && (flagsOf(subtitle) & holds))
                card = std::max(card, subtitleHolds);

            std::uint8_t entryFlags = static_cast<std::uint8_t>(((title & holds) ? titleHeld : 0) | (inAlias ? aliasHeld : 0));
            std::int64_t cardSum = card > 0 ? perMatchedToken + card : 0;
            if (several) {
                entryFlags |= s.entryFlags[ei];
                cardSum += s.cardAcc[ei];
            }
            const std::size_t f = fieldTexts;
            const std::size_t a = f + 2 * fieldsHere;

            if (!last) {
                s.entryFlags[ei] = entryFlags;
                s.cardAcc[ei] = cardSum;
                std::int64_t* acc = s.fieldAcc.data() + e.firstField;
                for (std::uint32_t k = 0; k < fieldsHere; ++k)
                    acc[k] += fieldTable[flagsOf(f + 2 * k) | (flagsOf(f + 2 * k + 1) << 2)];
                std::int64_t* aacc = s.attachmentAcc.data() + e.firstAttachment;
                for (std::uint32_t k = 0; k < attachmentsHere; ++k) {
                    const std::uint8_t names = flagsOf(a + 2 * k) | flagsOf(a + 2 * k + 1);
                    if (names)
                        aacc[k] += perMatchedToken + ((names & begins) ? attachmentBegins : attachmentHolds);
                }
                return;
            }

            const std::int64_t bonus = (entryFlags & titleHeld) ? titleBonus : (entryFlags & aliasHeld) ? aliasBonus : 0;
            const std::int64_t cardFavorite = (e.bits & Index::Data::isFavorite) ? favoriteExtra : 0;

            Scored<Key>* out = found.fields.data();
            const std::int64_t* acc = several ? s.fieldAcc.data() + e.firstField : nullptr;
            // One token: fields are scored apart, by `oneTokenFields`.
            if (!several)
                s.bonuses[ei] = static_cast<std::uint8_t>(bonus);
            const std::uint32_t fieldsScored = several ? fieldsHere : 0;
            // Written unconditionally and kept only when matched, so the
            // loop has no branch on the match itself.
            for (std::uint32_t k = 0; k < fieldsScored; ++k) {
                const std::uint32_t g = e.firstField + k;
                std::int64_t sum = fieldTable[flagsOf(f + 2 * k) | (flagsOf(f + 2 * k + 1) << 2)];
                if (acc)
                    sum += acc[k];
                const std::int64_t score = sum + bonus + fieldExtras[g];
                out[fieldHits] = {static_cast<Key>(top - score), g};
                fieldHits += sum != 0;
            }
            for (std::uint32_t k = 0; k < attachmentsHere; ++k) {
                const std::uint32_t g = e.firstAttachment + k;
                const std::uint8_t names = flagsOf(a + 2 * k) | flagsOf(a + 2 * k + 1);
                std::int64_t sum = names ? perMatchedToken + ((names & begins) ? attachmentBegins : attachmentHolds) : 0;
                if (several)
                    sum += s.attachmentAcc[g];
                if (sum)
                    found.attachments[attachmentHits++] = {static_cast<Key>(top - (sum + bonus + cardFavorite)), g};
            }
            found.cards[cardHits] = {static_cast<Key>(top - (cardSum + cardFavorite)), static_cast<std::uint32_t>(ei)};
            cardHits += cardSum != 0;
        };

        if (several) {
            for (std::size_t ei = 0; ei < entryCount; ++ei)
                scoreEntry(ei);
            continue;
        }
        // One token: only an entry whose title, alias, subtitle or an
        // attachment holds it has a card or attachment hit or gives its
        // fields a bonus; the others are never visited, and their fields
        // are scored with no bonus.
        zeroed(s.bonuses, entryCount);
        OneToken<Key> one{held, beginning, s.bonuses.data(), top, found};
        const std::uint64_t* cardTexts = d.cardTexts.data();
        std::size_t from = 0, ei = 0;
        for (;;) {
            std::size_t w = from / 64;
            if (w >= words)
                break;
            std::uint64_t m = held[w] & cardTexts[w] & (~std::uint64_t{0} << (from % 64));
            while (m == 0 && ++w < words)
                m = held[w] & cardTexts[w];
            if (m == 0)
                break;
            const std::size_t text = w * 64 + static_cast<std::size_t>(std::countr_zero(m));
            while (shapes[ei + 1].title <= text)
                ++ei;
            one.attachmentHits = attachmentHits;
            one.cardHits = cardHits;
            if (one.entry(static_cast<std::uint32_t>(ei), shapes[ei], shapes[ei + 1])) {
                attachmentHits = one.attachmentHits;
                cardHits = one.cardHits;
            } else {
                scoreEntry(ei);
            }
            from = shapes[ei + 1].title;
            ++ei;
        }
        fieldHits = oneTokenFields(d, held, beginning, s.bonuses.data(), fieldExtras, top, found.fields.data(),
                                   freshCounts(keyRange(s.top), s.fieldCounts), s.fieldParts);
        s.fieldsCounted = true;
    }
    s.fieldCount = fieldHits;
    s.attachmentCount = attachmentHits;
    s.cardCount = cardHits;
}

// Scores every item for the query and leaves the hits, unranked, in the
// scratch lists; false when the query has no tokens.
bool scoreHits(std::string_view query, const Index::Data& d, const UsageMap& usage, std::uint64_t usageVersion,
               const Clock& clock, Scratch& s)
{
    const std::string folded = SearchText::normalized(query);
    const std::vector<std::string_view> tokens = SearchText::tokens(folded);
    if (tokens.empty())
        return false;
    const Date recentFrom = clock.now().addingSeconds(-recentUseSeconds);
    prepareUsage(usage, usageVersion, d, recentFrom, s);
    s.top = tokens.size() * static_cast<std::uint64_t>(mostPerToken) + mostBesides;
    s.wideKeys = s.top > std::numeric_limits<std::uint32_t>::max();
    if (s.wideKeys)
        scoreTokens<std::uint64_t>(tokens, d, s);
    else
        scoreTokens<std::uint32_t>(tokens, d, s);
    return true;
}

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

// Ranks this many field hits of a one-token query before handing them out,
// the rest when read: more than a panel shows on the largest screen.
constexpr std::size_t rankedAtOnce = 256;

} // namespace

std::uint64_t newUsageVersion()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

Results results(std::string_view query, const Index& index, const UsageMap& usage, const Clock& clock,
                std::uint64_t usageVersion)
{
    Scratch& s = scratch();
    if (!scoreHits(query, *index.data(), usage, usageVersion, clock, s))
        return {};
    if (s.fieldsCounted && s.fieldCount > rankedAtOnce) {
        auto with = [&](auto& found) {
            using Key = typename std::remove_reference_t<decltype(found)>::KeyType;
            LargeVector<std::uint32_t> head = rankedHead(found.fields.data(), s.fieldCount, s.fieldCounts.data(),
                                                         keyRange(s.top), rankedAtOnce);
            LargeVector<std::uint32_t> attachments, cards;
            rank(found.attachments.data(), s.attachmentCount, s.top, attachments, s);
            rank(found.cards.data(), s.cardCount, s.top, cards, s);
            // The hits go with the list; the next search scores into a spare array.
            auto rest = std::make_shared<const DeferredKeys<Key>>(std::move(found.fields), s.fieldCount, s.top);
            found.fields = {};
            return Results{HitList<FieldHit>(index.data(), std::move(head), std::move(rest), s.fieldCount),
                           HitList<AttachmentHit>(index.data(), std::move(attachments)),
                           HitList<CardRef>(index.data(), std::move(cards))};
        };
        return s.wideKeys ? with(s.wide) : with(s.narrow);
    }
    Results r;
    rankAll(s, [&](auto&, LargeVector<std::uint32_t> fields, LargeVector<std::uint32_t> attachments,
                   LargeVector<std::uint32_t> cards) {
        r = Results{HitList<FieldHit>(index.data(), std::move(fields)),
                    HitList<AttachmentHit>(index.data(), std::move(attachments)),
                    HitList<CardRef>(index.data(), std::move(cards))};
    });
    return r;
}

Results results(std::string_view query, std::vector<StashCard> cards, const UsageMap& usage, const Clock& clock)
{
    return results(query, Index(std::move(cards)), usage, clock);
}

ScoredResults scoredResults(std::string_view query, const Index& index, const UsageMap& usage, const Clock& clock,
                            std::uint64_t usageVersion)
{
    Scratch& s = scratch();
    ScoredResults out;
    if (!scoreHits(query, *index.data(), usage, usageVersion, clock, s))
        return out;
    rankAll(s, [&](auto& found, LargeVector<std::uint32_t> fields, LargeVector<std::uint32_t> attachments,
                   LargeVector<std::uint32_t> cards) {
        // Scores by item, read back in rank order.
        auto scores = [&](const auto& hits, std::size_t n) {
            std::unordered_map<std::uint32_t, std::int64_t> score;
            for (std::size_t i = 0; i < n; ++i)
                score[hits[i].item] = static_cast<std::int64_t>(s.top - hits[i].key);
            return score;
        };
        auto fieldScores = scores(found.fields, s.fieldCount);
        for (std::uint32_t item : fields)
            out.fields.emplace_back(fieldScores[item], HitList<FieldHit>(index.data(), {item})[0]);
        auto attachmentScores = scores(found.attachments, s.attachmentCount);
        for (std::uint32_t item : attachments)
            out.attachments.emplace_back(attachmentScores[item], HitList<AttachmentHit>(index.data(), {item})[0]);
        auto cardScores = scores(found.cards, s.cardCount);
        for (std::uint32_t item : cards)
            out.cards.emplace_back(cardScores[item], HitList<CardRef>(index.data(), {item})[0]);
    });
    return out;
}

} // namespace CardSearch
} // namespace pelk

std::size_t std::hash<pelk::FieldHit>::operator()(const pelk::FieldHit& hit) const noexcept
{
    std::size_t seed = std::hash<pelk::Uuid>()(hit.cardID());
    pelk::hashCombine(seed, std::hash<pelk::StashField>()(hit.field()));
    return seed;
}

std::size_t std::hash<pelk::AttachmentHit>::operator()(const pelk::AttachmentHit& hit) const noexcept
{
    std::size_t seed = std::hash<pelk::Uuid>()(hit.cardID());
    pelk::hashCombine(seed, std::hash<pelk::StashAttachment>()(hit.attachment()));
    return seed;
}
