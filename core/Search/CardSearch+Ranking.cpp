#include "core/Search/CardSearch+Internal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Ranking: hits put in order of their keys, best first, equal keys in the
// order scoring found them.
namespace pelk::CardSearch::internal {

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

} // namespace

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

template <class Key>
std::shared_ptr<const DeferredRanking> deferredKeys(std::vector<Scored<Key>> hits, std::size_t count, std::uint64_t top)
{
    return std::make_shared<const DeferredKeys<Key>>(std::move(hits), count, top);
}

#define PELK_CARD_SEARCH_INSTANCE(Key)                                                                                 \
    template void place<Key>(Parts<Key>&, std::uint64_t, LargeVector<std::uint32_t>&);                                 \
    template void rank<Key>(const Scored<Key>*, std::size_t, std::uint64_t, LargeVector<std::uint32_t>&, Scratch&);    \
    template LargeVector<std::uint32_t> rankedHead<Key>(const Scored<Key>*, std::size_t, const std::uint32_t*,         \
                                                        std::uint64_t, std::size_t);                                   \
    template std::vector<Scored<Key>> spareArray<Key>();                                                               \
    template std::shared_ptr<const DeferredRanking> deferredKeys<Key>(std::vector<Scored<Key>>, std::size_t,           \
                                                                      std::uint64_t);
PELK_CARD_SEARCH_KEYS(PELK_CARD_SEARCH_INSTANCE)
#undef PELK_CARD_SEARCH_INSTANCE

} // namespace pelk::CardSearch::internal
