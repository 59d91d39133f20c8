/*
 * Runs a query against an index and hands out what it finds as hits. `results` has the scoring
 * fill a scratch with keyed hits, turns those into ranked lists of positions, and wraps the lists
 * with the index's data, so no hit object is built until a list is read. Reading a rank maps its
 * position back to the card, field or attachment through the overloads of `hitAt`. `scoredResults`
 * takes the same path but makes every hit at once and pairs it with its score.
 */
#include "core/Search/CardSearch.h"

#include "core/Model/Hashing.h"
#include "core/Search/CardSearch+Internal.h"

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <unordered_map>

// The hits and the lists the search hands out; the index is in
// CardSearch+Index.cpp, the scoring in CardSearch+Scoring.cpp and the
// ranking in CardSearch+Ranking.cpp.
namespace pelk {

FieldHit::FieldHit(Uuid cardID, StashField field)
    : m_cardID(cardID), m_field(std::make_shared<const StashField>(std::move(field)))
{
}

// Takes a share in an existing field. The pointer may own more than the field itself: `hitAt`
// passes one that keeps the whole card alive.
FieldHit::FieldHit(Uuid cardID, std::shared_ptr<const StashField> field) : m_cardID(cardID), m_field(std::move(field))
{
}

AttachmentHit::AttachmentHit(Uuid cardID, StashAttachment attachment)
    : m_cardID(cardID), m_attachment(std::make_shared<const StashAttachment>(std::move(attachment)))
{
}

AttachmentHit::AttachmentHit(Uuid cardID, std::shared_ptr<const StashAttachment> attachment)
    : m_cardID(cardID), m_attachment(std::move(attachment))
{
}

namespace CardSearch {

namespace {

// The last parameter carries no data; it only picks the overload, since a field and an attachment
// are both named by a plain number.
FieldHit hitAt(const Index::Data& d, std::uint32_t g, std::type_identity<FieldHit>)
{
    const std::size_t ci = d.chunkOfField(g);
    const internal::Chunk& c = *d.chunks[ci];
    // Field numbers run through the whole index, while a chunk's tables start at 0. With a base of
    // 500, `g` = 520 gives local 20; if `fieldEntries[20]` is 3 and entry 3 has `firstField` 18,
    // the hit is `fields[2]` of the chunk's card 3.
    const std::uint32_t local = g - d.bases[ci].field;
    const std::uint32_t entry = c.fieldEntries[local];
    const CardRef& card = c.cards[entry];
    // The pointer aims at the field but shares ownership of the card, so nothing is copied and the
    // hit stays valid after the index is gone.
    return FieldHit(card->id,
                    std::shared_ptr<const StashField>(card, &card->fields[local - c.shapes[entry].firstField]));
}

AttachmentHit hitAt(const Index::Data& d, std::uint32_t g, std::type_identity<AttachmentHit>)
{
    const std::size_t ci = d.chunkOfAttachment(g);
    const internal::Chunk& c = *d.chunks[ci];
    const std::uint32_t local = g - d.bases[ci].attachment;
    const std::uint32_t entry = c.attachmentEntries[local];
    const CardRef& card = c.cards[entry];
    return AttachmentHit(card->id, std::shared_ptr<const StashAttachment>(
                                       card, &card->attachments[local - c.shapes[entry].firstAttachment]));
}

// Here `entry` counts cards across the whole index, unlike the chunk-local `entry` in the
// overloads above.
CardRef hitAt(const Index::Data& d, std::uint32_t entry, std::type_identity<CardRef>) { return d.card(entry); }

} // namespace

template <class Hit> Hit HitList<Hit>::operator[](std::size_t i) const
{
    // The tail is asked for the full rank `i`, not `i` less the head's length, because it ranks
    // all the hits. A list without a tail has a null `m_rest`, so `i` must stay below `size()`.
    return hitAt(*m_index, i < m_items.size() ? m_items[i] : m_rest->item(i), std::type_identity<Hit>{});
}

template <class Hit>
std::optional<std::size_t> HitList<Hit>::scratchRank() const
    requires std::same_as<Hit, CardRef>
{
    // A default-made list has no index, so that is tested before the index is read.
    if (!m_index || m_index->scratchEntry == internal::Chunk::noEntry)
        return std::nullopt;
    const std::uint32_t entry = m_index->scratchEntry;
    const auto found = std::find(m_items.begin(), m_items.end(), entry);
    if (found != m_items.end())
        return static_cast<std::size_t>(found - m_items.begin());
    // Continues where the head ended. Without a tail `m_size` equals the head's length, so the
    // loop never touches the null `m_rest`.
    for (std::size_t i = m_items.size(); i < m_size; ++i)
        if (m_rest->item(i) == entry)
            return i;
    return std::nullopt;
}

// The header declares these instantiations `extern`, and the member bodies above are visible only
// here, so a new hit type needs its own line. `scratchRank` is made only for `CardRef`, as its
// constraint demands.
template class HitList<FieldHit>;
template class HitList<AttachmentHit>;
template class HitList<CardRef>;

namespace {

// Ranks this many field hits of a one-token query before handing them out,
// the rest when read: more than a panel shows on the largest screen.
constexpr std::size_t rankedAtOnce = 256;

} // namespace

std::uint64_t newUsageVersion()
{
    static std::atomic<std::uint64_t> last{0};
    // Counting up before returning makes the first number 1, which leaves 0 free to mean a map
    // without a number. The atomic step gives concurrent callers different numbers.
    return ++last;
}

Results results(std::string_view query, const Index& index, const UsageMap& usage, const Clock& clock,
                std::uint64_t usageVersion)
{
    internal::Scratch& s = internal::scratch();
    if (!scoreHits(query, *index.data(), usage, usageVersion, clock, s))
        return {};
    // Exactly 256 field hits still take the full ranking below; 257 give a ranked head of 256 and
    // one hit left to the tail.
    if (s.fieldsCounted && s.fieldCount > rankedAtOnce) {
        auto with = [&](auto& found) {
            using Key = typename std::remove_reference_t<decltype(found)>::KeyType;
            // Must come before the hits are moved into `rest`, since it reads them in place.
            LargeVector<std::uint32_t> head = rankedHead(found.fields.data(), s.fieldCount, s.fieldCounts.data(),
                                                         internal::keyRange(s.top), rankedAtOnce);
            LargeVector<std::uint32_t> attachments, cards;
            // Only fields are deferred; attachments and cards are ranked in full here.
            rank(found.attachments.data(), s.attachmentCount, s.top, attachments, s);
            rank(found.cards.data(), s.cardCount, s.top, cards, s);
            // The hits go with the list; the next search scores into a spare array.
            auto rest = deferredKeys<Key>(std::move(found.fields), s.fieldCount, s.top);
            found.fields = {};
            return Results{HitList<FieldHit>(index.data(), std::move(head), std::move(rest), s.fieldCount),
                           HitList<AttachmentHit>(index.data(), std::move(attachments)),
                           HitList<CardRef>(index.data(), std::move(cards))};
        };
        // The scores lie in either the wide or the narrow arrays, whose key types differ, hence
        // the generic lambda.
        return s.wideKeys ? with(s.wide) : with(s.narrow);
    }
    Results r;
    internal::rankAll(s, [&](auto&, LargeVector<std::uint32_t> fields, LargeVector<std::uint32_t> attachments,
                             LargeVector<std::uint32_t> cards) {
        r = Results{HitList<FieldHit>(index.data(), std::move(fields)),
                    HitList<AttachmentHit>(index.data(), std::move(attachments)),
                    HitList<CardRef>(index.data(), std::move(cards))};
    });
    return r;
}

Results results(std::string_view query, std::vector<StashCard> cards, const UsageMap& usage, const Clock& clock)
{
    // The temporary index ends with this call, but each list shares its data, so the hits remain
    // readable.
    return results(query, Index(std::move(cards)), usage, clock);
}

ScoredResults scoredResults(std::string_view query, const Index& index, const UsageMap& usage, const Clock& clock,
                            std::uint64_t usageVersion)
{
    internal::Scratch& s = internal::scratch();
    ScoredResults out;
    if (!scoreHits(query, *index.data(), usage, usageVersion, clock, s))
        return out;
    internal::rankAll(s, [&](auto& found, LargeVector<std::uint32_t> fields, LargeVector<std::uint32_t> attachments,
                             LargeVector<std::uint32_t> cards) {
        // Scores by item, read back in rank order.
        auto scores = [&](const auto& hits, std::size_t n) {
            std::unordered_map<std::uint32_t, std::int64_t> score;
            // Keys count down from `s.top`, so a smaller key is a better hit: with a top of 1000,
            // key 40 gives back score 960.
            for (std::size_t i = 0; i < n; ++i)
                score[hits[i].item] = static_cast<std::int64_t>(s.top - hits[i].key);
            return score;
        };
        auto fieldScores = scores(found.fields, s.fieldCount);
        // A one-item list turns the position into a hit by the same route as `results`.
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
    // Hashes the values that `operator==` compares, not the pointer, so equal hits holding
    // separate copies of a field land in the same bucket.
    std::size_t seed = std::hash<pelk::Uuid>()(hit.cardID());
    pelk::hashCombine(seed, std::hash<pelk::StashField>()(hit.field()));
    return seed;
}

std::size_t std::hash<pelk::AttachmentHit>::operator()(const pelk::AttachmentHit& hit) const noexcept
{
    // As for fields, the attachment's value is hashed rather than its address, in keeping with
    // `operator==`.
    std::size_t seed = std::hash<pelk::Uuid>()(hit.cardID());
    pelk::hashCombine(seed, std::hash<pelk::StashAttachment>()(hit.attachment()));
    return seed;
}
