#include "app/Model/HUDRows.h"

#include "app/Design/Strings.h"
#include "app/Model/DefaultList.h"

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>

namespace pelk {

namespace {

const std::vector<SharedCard>& cardsOf(const CardList& list)
{
    static const std::vector<SharedCard> none;
    return list ? *list : none;
}

// Spaces (every space separator, the ideographic space of CJK input too)
// and tabs; never a line break.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// Two ids compared as two words: the library's comparison is a call per id,
// and the default list compares one for every field of the drawer.
bool sameID(const Uuid& a, const Uuid& b)
{
    std::uint64_t x[2], y[2];
    std::memcpy(x, a.bytes().data(), 16);
    std::memcpy(y, b.bytes().data(), 16);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

bool isScratch(const StashCard& card)
{
    static const Uuid scratch = StashCard::scratchID();
    return sameID(card.id, scratch);
}

// A set of ids asked about once for every field of the drawer and holding
// few. A bit per hashed id answers almost every question with one load and
// no branch the processor guesses wrong, which keeps the loads of the
// fields ahead in flight; the rare hit is confirmed among the sorted ids.
class IdSet {
public:
    explicit IdSet(std::vector<Uuid> ids) : m_ids(std::move(ids))
    {
        std::sort(m_ids.begin(), m_ids.end());
        std::size_t bits = 4096;
        while (bits < 32 * m_ids.size())
            bits *= 2;
        m_shift = 64 - std::countr_zero(bits);
        m_bits.assign(bits / 64, 0);
        for (const Uuid& id : m_ids) {
            const std::uint64_t bit = hashOf(id);
            m_bits[bit / 64] |= std::uint64_t(1) << (bit % 64);
        }
    }

    bool contains(const Uuid& id) const
    {
        const std::uint64_t bit = hashOf(id);
        if (((m_bits[bit / 64] >> (bit % 64)) & 1) == 0)
            return false;
        return std::binary_search(m_ids.begin(), m_ids.end(), id);
    }

private:
    std::uint64_t hashOf(const Uuid& id) const
    {
        std::uint64_t high, low;
        std::memcpy(&high, id.bytes().data(), 8);
        std::memcpy(&low, id.bytes().data() + 8, 8);
        return ((high + 0x9E3779B97F4A7C15ULL * low) * 0xD6E8FEB86659FD93ULL) >> m_shift;
    }

    std::vector<Uuid> m_ids;
    std::vector<std::uint64_t> m_bits;
    int m_shift = 0;
};

// What the listing needs of a drawer, without reading or copying all of it:
// a large drawer's cards lie all over the heap, and the listing reads cards
// by value. Outlines hold what the listing reads (ids, favourite flags and
// creation dates), and only of the cards and fields that can show: every
// favourite, and what may rank among the recent entries.
//
// An entry's recent date is the latest of its card's creation, its card's
// opening (both only for a card that is not a favourite) and the last copy
// of the field. Once `recentRowLimit` cards are known to lie at or after a
// date by their creation alone, no card or field that was neither made,
// opened nor copied at or after it can make the list, and leaving it out
// moves no other entry.
struct Shortlist {
    std::vector<StashCard> outlines;
    std::vector<std::size_t> places; // of each outline's card in `live`
    int cardCount = 0;               // live cards but the scratch card
};

Shortlist shortlist(const std::vector<SharedCard>& live, const CardSearch::UsageMap& usage, const OpenedMap& opened)
{
    // The cards' blocks are fetched some cards ahead so that their misses
    // overlap.
    constexpr std::size_t ahead = 8;
    auto fetchCard = [&](std::size_t i) {
        if (i < live.size())
            __builtin_prefetch(live[i].get());
    };
    auto fetchFields = [&](std::size_t i) {
        if (i >= live.size())
            return;
        const auto* from = reinterpret_cast<const char*>(live[i]->fields.data());
        const auto* to = reinterpret_cast<const char*>(live[i]->fields.data() + live[i]->fields.size());
        for (; from < to; from += 64)
            __builtin_prefetch(from);
    };

    Shortlist out;
    constexpr Date never{-std::numeric_limits<double>::infinity()};
    std::vector<Date> made;
    made.reserve(live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        fetchCard(i + ahead);
        const StashCard& card = *live[i];
        if (isScratch(card))
            continue;
        ++out.cardCount;
        if (!card.isFavorite)
            made.push_back(card.createdAt);
    }
    Date cut = never;
    if (made.size() >= std::size_t(recentRowLimit)) {
        const auto nth = made.begin() + (recentRowLimit - 1);
        std::nth_element(made.begin(), nth, made.end(), std::greater<>());
        cut = *nth;
    }

    // Cards opened and fields copied at or after the cut.
    std::vector<Uuid> late;
    for (const auto& [id, at] : opened)
        if (at >= cut)
            late.push_back(id);
    for (const auto& [id, use] : usage)
        if (use.count >= 1 && use.lastUsed >= cut)
            late.push_back(id);
    const IdSet touched(std::move(late));

    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
        fetchCard(i + ahead);
        fetchFields(i + ahead / 2);
        const StashCard& card = *live[i];
        if (isScratch(card))
            continue;
        kept.clear();
        for (std::size_t f = 0; f < card.fields.size(); ++f)
            if (card.fields[f].isFavorite || touched.contains(card.fields[f].id))
                kept.push_back(f);
        if (kept.empty() && !card.isFavorite && card.createdAt < cut && !touched.contains(card.id))
            continue;
        StashCard outline{.id = card.id, .isFavorite = card.isFavorite, .createdAt = card.createdAt};
        outline.fields.reserve(kept.size());
        for (std::size_t f : kept)
            outline.fields.push_back(StashField{.id = card.fields[f].id, .isFavorite = card.fields[f].isFavorite});
        out.outlines.push_back(std::move(outline));
        out.places.push_back(i);
    }
    return out;
}

// The listing's entries as rows of the whole cards they stand for.
class EntryRows {
public:
    EntryRows(const std::vector<SharedCard>& live, const std::vector<std::size_t>& places) : m_live(live)
    {
        m_byID.reserve(places.size());
        for (std::size_t i : places)
            m_byID.emplace_back(live[i]->id, i);
        std::sort(m_byID.begin(), m_byID.end());
    }

    HUDRows operator()(const std::vector<CardSearch::Pinned>& entries) const
    {
        HUDRows rows;
        rows.reserve(entries.size());
        for (const CardSearch::Pinned& entry : entries) {
            if (entry.isCard()) {
                rows.push_back(HUDRow{HUDRow::Card{card(entry.card().id)}});
                continue;
            }
            const FieldHit& hit = entry.field();
            const StashCard& holder = *card(hit.cardID());
            const auto field = std::find_if(holder.fields.begin(), holder.fields.end(),
                                            [&](const StashField& f) { return sameID(f.id, hit.field().id); });
            rows.push_back(HUDRow{HUDRow::Field{hit.cardID(), *field}});
        }
        return rows;
    }

private:
    // Every entry comes from a card of the shortlist.
    const SharedCard& card(const Uuid& id) const
    {
        const auto it = std::lower_bound(m_byID.begin(), m_byID.end(), std::pair(id, std::size_t(0)));
        return m_live[it->second];
    }

    const std::vector<SharedCard>& m_live;
    std::vector<std::pair<Uuid, std::size_t>> m_byID; // by id
};

} // namespace

QString trimmedQuery(const QString& query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    while (start < end && isBlank(query[start]))
        ++start;
    while (end > start && isBlank(query[end - 1]))
        --end;
    return query.mid(start, end - start);
}

HUDRowList rowsFor(const Strings& strings, const QString& query, const RowSources& sources)
{
    const QString trimmed = trimmedQuery(query);
    if (trimmed.isEmpty())
        return HUDRowList(defaultRows(strings, sources, {}));
    const QByteArray text = trimmed.toUtf8();
    CardSearch::Results results =
        CardSearch::results(std::string_view(text.constData(), std::size_t(text.size())), sources.searchIndex(),
                            sources.usage, sources.clock, sources.usageVersion);
    return HUDRowList::searchSections(
        std::move(results), {strings.say("sectionFields"), strings.say("sectionFiles"), strings.say("sectionCards")});
}

DefaultEntries defaultEntries(const RowSources& sources)
{
    const std::vector<SharedCard>& live = cardsOf(sources.live);
    const Shortlist shortlisted = shortlist(live, sources.usage, sources.opened);
    const CardSearch::Listing listing =
        CardSearch::listing(shortlisted.outlines, sources.usage, sources.opened, recentRowLimit, sources.favoriteOrder);
    const EntryRows rowsOf(live, shortlisted.places);
    return DefaultEntries{{rowsOf(listing.pinned), rowsOf(listing.recent)}, shortlisted.cardCount};
}

HUDRows defaultRows(const Strings& strings, const RowSources& sources, const std::vector<RecentFile>& externalFiles)
{
    DefaultList::Entries entries;
    int cardCount = 0;
    if (sources.defaultEntries) {
        const DefaultEntries& kept = sources.defaultEntries();
        entries = kept.entries;
        cardCount = kept.cardCount;
    } else {
        DefaultEntries made = defaultEntries(sources);
        entries = std::move(made.entries);
        cardCount = made.cardCount;
    }
    const HUDRows scratch = sources.scratchRows ? sources.scratchRows() : HUDRows{};
    const int trashCount = sources.trashed ? int(sources.trashed->size()) : 0;
    return DefaultList::rows(strings, std::move(entries), scratch, externalFiles, cardCount, trashCount);
}

HUDRows rowsForCard(const StashCard& card, const std::function<HUDRows()>& scratchRows)
{
    if (card.isScratch())
        return scratchRows ? scratchRows() : HUDRows{};
    HUDRows rows;
    rows.reserve(card.fields.size() + card.attachments.size());
    for (const StashField& field : card.fields)
        rows.push_back(HUDRow{HUDRow::Field{card.id, field}});
    for (const StashAttachment& attachment : card.attachments)
        rows.push_back(HUDRow{HUDRow::Attachment{card.id, attachment}});
    return rows;
}

HUDRows allCardRows(const CardList& live)
{
    HUDRows rows;
    rows.reserve(cardsOf(live).size());
    for (const SharedCard& card : cardsOf(live))
        if (!isScratch(*card))
            rows.push_back(HUDRow{HUDRow::Card{card}});
    return rows;
}

HUDRows trashRows(const TrashList& trashed)
{
    HUDRows rows;
    if (!trashed)
        return rows;
    rows.reserve(trashed->size());
    for (const SharedTrashedCard& entry : *trashed)
        rows.push_back(HUDRow{HUDRow::Trashed{entry}});
    return rows;
}

} // namespace pelk
