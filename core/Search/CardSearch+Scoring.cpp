#include "core/Search/CardSearch+Internal.h"
#include "core/Search/SearchText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

// Scoring: every item of every chunk against the query's tokens, with the
// usage map joined to the index's fields.
namespace pelk::CardSearch::internal {

namespace {

constexpr std::uint8_t holds = SearchTextTable::holdsBit;
constexpr std::uint8_t begins = SearchTextTable::beginsBit;

// What one token adds to a field, by the match flags of its name (low two
// bits) and its value (high two bits): the best line of the table.
constexpr std::array<std::int64_t, 16> makeFieldTable()
{
    std::array<std::int64_t, 16> t{};
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned name = i & 3, value = i >> 2;
        const std::int64_t best = (name & begins)    ? nameBegins
                                  : (name & holds)   ? nameHolds
                                  : (value & begins) ? valueBegins
                                  : (value & holds)  ? valueHolds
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
    return perUse * std::clamp<std::int64_t>(u.count, 0, usesCounted) + (u.lastUsed > recentFrom ? recentUseExtra : 0);
}

} // namespace

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

namespace {

// Whether the usage map holds exactly what the scratch last saw, in the
// same order.
bool usageStillSeen(const UsageMap& usage, const Scratch& s)
{
    if (usage.size() != s.usageSeen.size())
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

// Takes the map's entries as they are now, and a table from their ids to
// their places; every chunk joins them again.
void seeUsage(const UsageMap& usage, Scratch& s)
{
    s.usageSeen.assign(usage.begin(), usage.end());
    s.usageNodes.clear();
    for (const auto& entry : usage)
        s.usageNodes.push_back(&entry);
    // At most two thirds full.
    std::size_t capacity = 16;
    while (2 * capacity < 3 * s.usageSeen.size())
        capacity *= 2;
    s.usageSlots.assign(capacity, {0, 0});
    const std::size_t mask = capacity - 1;
    for (std::size_t k = 0; k < s.usageSeen.size(); ++k) {
        const std::uint64_t h = idHash(s.usageSeen[k].first);
        std::size_t i = h & mask;
        while (s.usageSlots[i].first != 0)
            i = (i + 1) & mask;
        s.usageSlots[i] = {static_cast<std::uint32_t>(k + 1), static_cast<std::uint32_t>(h >> 32)};
    }
    s.usageIndex = 0;
    s.usageChunks.clear();
}

// Writes, for each field of the chunk, 1 + the place of its id among the
// usage entries, or 0.
void joinChunk(const Chunk& c, std::uint32_t* out, const Scratch& s)
{
    const std::size_t count = c.fields();
    if (s.usageSeen.empty()) {
        std::fill(out, out + count, 0);
        return;
    }
    const std::size_t mask = s.usageSlots.size() - 1;
    const auto* slots = s.usageSlots.data();
    // The table is fetched some fields ahead: on a large map each lookup
    // is a cache miss, and the misses then overlap.
    constexpr std::size_t ahead = 8;
    for (std::size_t g = 0; g < std::min(ahead, count); ++g)
        __builtin_prefetch(&slots[idHash(c.fieldIds[g]) & mask]);
    for (std::size_t g = 0; g < count; ++g) {
        if (g + ahead < count)
            __builtin_prefetch(&slots[idHash(c.fieldIds[g + ahead]) & mask]);
        const Uuid& id = c.fieldIds[g];
        const std::uint64_t h = idHash(id);
        const auto tag = static_cast<std::uint32_t>(h >> 32);
        std::uint32_t place = 0;
        for (std::size_t i = h & mask; slots[i].first != 0; i = (i + 1) & mask) {
            if (slots[i].second == tag && sameId(s.usageSeen[slots[i].first - 1].first, id)) {
                place = slots[i].first;
                break;
            }
        }
        out[g] = place;
    }
}

// Lays the usage join out for this index: the chunks joined before (with
// the same usage entries) keep their places, the others are joined. After a
// change of the list most chunks are the same, so the join costs what
// changed and a copy. The fields' extras, when they are current, are laid
// out the same way: those of a new chunk are worked out with the usage
// extras the others were.
void joinUsage(const Index::Data& d, Scratch& s)
{
    std::unordered_map<std::uint64_t, std::uint32_t> joined;
    joined.reserve(s.usageChunks.size());
    for (const auto& [serial, start] : s.usageChunks)
        joined.emplace(serial, start);
    const bool extrasKept = !s.extrasStale;
    thread_local std::vector<std::uint32_t> laidOut;
    thread_local std::vector<std::uint8_t> extrasLaidOut;
    laidOut.resize(d.fields());
    if (extrasKept)
        extrasLaidOut.resize(d.fields());
    std::vector<std::pair<std::uint64_t, std::uint32_t>> chunks;
    chunks.reserve(d.chunks.size());
    for (std::size_t ci = 0; ci < d.chunks.size(); ++ci) {
        const Chunk& c = *d.chunks[ci];
        const std::uint32_t start = d.bases[ci].field;
        if (const auto kept = joined.find(c.serial); kept != joined.end()) {
            std::copy_n(s.usageOf.data() + kept->second, c.fields(), laidOut.data() + start);
            if (extrasKept)
                std::copy_n(s.fieldExtras.data() + kept->second, c.fields(), extrasLaidOut.data() + start);
        } else {
            joinChunk(c, laidOut.data() + start, s);
            if (extrasKept)
                for (std::size_t g = 0; g < c.fields(); ++g)
                    extrasLaidOut[start + g] =
                        static_cast<std::uint8_t>(c.fieldFavorites[g] + s.extrasFrom[laidOut[start + g]]);
        }
        chunks.emplace_back(c.serial, start);
    }
    s.usageOf.swap(laidOut);
    if (extrasKept)
        s.fieldExtras.swap(extrasLaidOut);
    s.usageChunks = std::move(chunks);
    s.usageIndex = d.serial;
    // The next layout writes into the arrays swapped out. Grown here, with
    // the index's first search, they are faulted in by the search that paid
    // for the whole join; grown then, by the first search after a save,
    // whose cost is meant to follow what the save changed.
    laidOut.resize(d.fields());
    extrasLaidOut.resize(d.fields());
}

// Makes the scratch's usage join fit this index and map, and works out
// each used field's extra at this search's moment.
void prepareUsage(const UsageMap& usage, std::uint64_t version, const Index::Data& d, Date recentFrom, Scratch& s)
{
    // A map given with the number it was seen with last is the same map.
    const bool sameMap = (version != 0 && version == s.usageVersion) || usageStillSeen(usage, s);
    if (!sameMap) {
        seeUsage(usage, s);
        s.extrasStale = true;
    }
    if (!sameMap || s.usageIndex != d.serial)
        joinUsage(d, s);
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
    s.fieldExtras.resize(d.fields());
    for (std::size_t ci = 0; ci < d.chunks.size(); ++ci) {
        const Chunk& c = *d.chunks[ci];
        const std::uint32_t start = d.bases[ci].field;
        for (std::size_t g = 0; g < c.fields(); ++g)
            s.fieldExtras[start + g] =
                static_cast<std::uint8_t>(c.fieldFavorites[g] + s.usageExtras[s.usageOf[start + g]]);
    }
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
    // Where the chunk's entries and attachments start in the index.
    std::uint32_t entryBase, attachmentBase;
    std::size_t attachmentHits = 0, cardHits = 0;

    [[gnu::always_inline]] inline bool entry(std::uint32_t ei, const Chunk::Shape& e, const Chunk::Shape& next)
    {
        const std::uint32_t span = next.title - e.title;
        if (span > 64 || span == 0)
            return false;
        const std::uint64_t h = heldBits(held, e.title, span);
        const bool titleStarts = (begins[e.title / 64] >> (e.title % 64)) & 1;
        const std::uint32_t aliasCount = e.bits >> 2;
        const std::uint32_t hasSubtitle = (e.bits & Chunk::hasSubtitle) ? 1 : 0;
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
        const std::int64_t cardFavorite = (e.bits & Chunk::isFavorite) ? favoriteExtra : 0;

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
                const std::int64_t sum =
                    perMatchedToken + (((ab >> (2 * k)) & 3) != 0 ? attachmentBegins : attachmentHolds);
                found.attachments[attachmentHits] = {static_cast<Key>(top - (sum + bonus + cardFavorite)),
                                                     attachmentBase + e.firstAttachment + k};
                attachmentHits += holding;
            }
        }
        found.cards[cardHits] = {static_cast<Key>(top - (perMatchedToken + card + cardFavorite)), entryBase + ei};
        cardHits += card > 0;
        return true;
    }
};

// What one token adds to a field it matches, by the two bits of
// `oneTokenFields`.
constexpr std::array<std::int64_t, 4> fieldLines = {perMatchedToken + valueHolds, perMatchedToken + valueBegins,
                                                    perMatchedToken + nameHolds, perMatchedToken + nameBegins};

// The field hits of a one-token query in a chunk, in field order, written
// to `out`; returns how many. A field matches when its name or its value
// (the text after the name) holds the token, so the field name bits and the
// match bitmaps, a word at a time, name every hit; the entries' bonuses were
// set by the pass over the entries. The bitmaps have a word more than the
// texts. The hits are counted by key in `count` for `place`; `fieldBase` is
// where the chunk's fields start in the index, and `fieldExtras` the
// chunk's own.
template <class Key>
std::size_t oneTokenFields(const Chunk& d, const std::uint64_t* held, const std::uint64_t* beginning,
                           const std::uint8_t* bonuses, const std::uint8_t* fieldExtras, std::int64_t top,
                           Scored<Key>* out, std::uint32_t* count, std::uint32_t fieldBase)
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
    std::uint32_t* __restrict counted = count;
    std::size_t n = 0;
    for (std::size_t w = 0; w < words; ++w) {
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
            o[n++] = {key, fieldBase + g};
            ++counted[key];
        }
    }
    return n;
}

// How many hits of each list a search has found so far.
struct HitCounts {
    std::size_t fields = 0, attachments = 0, cards = 0;
};

// Scores the items of one chunk for the tokens and adds the hits, unranked,
// to the scratch lists after those of the chunks before. `count` receives
// the keys of a one-token query's field hits.
template <class Key>
void scoreChunk(const std::vector<std::string_view>& tokens, const Chunk& d, const Index::Data::Base& base, Scratch& s,
                HitCounts& hits, std::uint32_t* count)
{
    const std::size_t entryCount = d.entries();
    const bool several = tokens.size() > 1;
    if (several) {
        zeroed(s.entryFlags, entryCount);
        zeroed(s.cardAcc, entryCount);
        zeroed(s.fieldAcc, d.fields());
        zeroed(s.attachmentAcc, d.attachments());
    }
    Found<Key>& found = s.found<Key>();
    std::size_t fieldHits = hits.fields, attachmentHits = hits.attachments, cardHits = hits.cards;
    const std::int64_t top = static_cast<std::int64_t>(s.top);
    const Chunk::Shape* shapes = d.shapes.data();
    const std::uint8_t* fieldExtras = s.fieldExtras.data() + base.field;

    // Each token on its own: every matched token adds 1,000 and the best
    // line of its table to the item's sum. Sums run across tokens; the last
    // token's pass also settles each entry, since by then its card bonus is
    // known.
    const std::size_t words = (d.texts.size() + 63) / 64;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const bool last = t + 1 == tokens.size();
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
            const Chunk::Shape e = shapes[ei];
            const Chunk::Shape& next = shapes[ei + 1];
            const std::uint32_t aliasCount = e.bits >> 2;
            const std::uint32_t subtitle = e.title + 1 + aliasCount;
            const std::uint32_t fieldTexts = subtitle + ((e.bits & Chunk::hasSubtitle) ? 1 : 0);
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
            if ((e.bits & Chunk::hasSubtitle) && (flagsOf(subtitle) & holds))
                card = std::max(card, subtitleHolds);

            std::uint8_t entryFlags =
                static_cast<std::uint8_t>(((title & holds) ? titleHeld : 0) | (inAlias ? aliasHeld : 0));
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

            const std::int64_t bonus = (entryFlags & titleHeld)   ? titleBonus
                                       : (entryFlags & aliasHeld) ? aliasBonus
                                                                  : 0;
            const std::int64_t cardFavorite = (e.bits & Chunk::isFavorite) ? favoriteExtra : 0;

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
                out[fieldHits] = {static_cast<Key>(top - score), base.field + g};
                fieldHits += sum != 0;
            }
            for (std::uint32_t k = 0; k < attachmentsHere; ++k) {
                const std::uint32_t g = e.firstAttachment + k;
                const std::uint8_t names = flagsOf(a + 2 * k) | flagsOf(a + 2 * k + 1);
                std::int64_t sum =
                    names ? perMatchedToken + ((names & begins) ? attachmentBegins : attachmentHolds) : 0;
                if (several)
                    sum += s.attachmentAcc[g];
                if (sum)
                    found.attachments[attachmentHits++] = {static_cast<Key>(top - (sum + bonus + cardFavorite)),
                                                           base.attachment + g};
            }
            found.cards[cardHits] = {static_cast<Key>(top - (cardSum + cardFavorite)),
                                     base.entry + static_cast<std::uint32_t>(ei)};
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
        OneToken<Key> one{held, beginning, s.bonuses.data(), top, found, base.entry, base.attachment};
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
        fieldHits += oneTokenFields(d, held, beginning, s.bonuses.data(), fieldExtras, top,
                                    found.fields.data() + fieldHits, count, base.field);
    }
    hits = {fieldHits, attachmentHits, cardHits};
}

// Scores every item for the tokens and leaves the hits, unranked, in the
// scratch lists, chunk after chunk in the order of the index.
template <class Key> void scoreTokens(const std::vector<std::string_view>& tokens, const Index::Data& d, Scratch& s)
{
    Found<Key>& found = s.found<Key>();
    if (found.fields.empty()) // handed to the last search's results
        found.fields = spareArray<Key>();
    const Index::Data::Base& total = d.bases.back();
    atLeast(found.fields, total.field);
    atLeast(found.attachments, total.attachment);
    atLeast(found.cards, total.entry);
    // One token counts its field hits by key as it finds them, in parts of
    // the chunks.
    s.fieldsCounted = tokens.size() == 1;
    std::array<std::uint32_t*, ways> counts{};
    if (s.fieldsCounted)
        counts = freshCounts(keyRange(s.top), s.fieldCounts);
    HitCounts hits;
    const std::size_t chunks = d.chunks.size();
    std::size_t part = 0;
    for (std::size_t ci = 0; ci < chunks; ++ci) {
        const std::size_t q = ci * ways / chunks;
        while (part <= q)
            s.fieldParts[part++] = hits.fields;
        scoreChunk<Key>(tokens, *d.chunks[ci], d.bases[ci], s, hits, counts[q]);
    }
    while (part <= ways)
        s.fieldParts[part++] = hits.fields;
    s.fieldCount = hits.fields;
    s.attachmentCount = hits.attachments;
    s.cardCount = hits.cards;
}

} // namespace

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

} // namespace pelk::CardSearch::internal
