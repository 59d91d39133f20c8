#include "core/Search/CardSearch.h"

#include "core/Model/Hashing.h"
#include "core/Search/SearchText.h"
#include "core/Search/SearchTextTable.h"

#include <algorithm>
#include <cstring>
#include <string>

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

std::int64_t usageExtra(const FieldUsage& u, Date recentFrom)
{
    return perUse * std::clamp<std::int64_t>(u.count, 0, usesCounted)
        + (u.lastUsed > recentFrom ? recentUseExtra : 0);
}

struct Scored {
    std::int64_t score;
    std::uint32_t item;
};

// Working memory of one search, kept per thread so that a search per
// keystroke does not allocate and fault in the same buffers again.
struct Scratch {
    std::vector<std::uint8_t> flags;
    std::vector<std::uint8_t> entryFlags;
    std::vector<std::int64_t> fieldAcc, attachmentAcc, cardAcc;
    std::vector<Scored> fields, attachments, cards, ranked;
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> stamps;
    std::vector<std::int64_t> extras;
    std::uint32_t generation = 0;
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

template <class T> void zeroed(std::vector<T>& v, std::size_t n)
{
    v.resize(n);
    std::fill(v.begin(), v.end(), T{});
}

// Best first; equal scores keep their order. Scores of one search sit in a
// narrow band, so a counting sort beats a comparison sort on large lists.
void rank(std::vector<Scored>& v, Scratch& s)
{
    if (v.size() < 2)
        return;
    auto [lo, hi] = std::minmax_element(v.begin(), v.end(),
                                        [](const Scored& a, const Scored& b) { return a.score < b.score; });
    const std::uint64_t range = static_cast<std::uint64_t>(hi->score - lo->score) + 1;
    if (v.size() < 64 || range > 4 * v.size() + 4096) {
        std::stable_sort(v.begin(), v.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
        return;
    }
    const std::int64_t top = hi->score;
    s.counts.assign(range, 0);
    for (const Scored& x : v)
        ++s.counts[static_cast<std::size_t>(top - x.score)];
    std::uint32_t sum = 0;
    for (auto& c : s.counts) {
        const std::uint32_t n = c;
        c = sum;
        sum += n;
    }
    s.ranked.resize(v.size());
    for (const Scored& x : v)
        s.ranked[s.counts[static_cast<std::size_t>(top - x.score)]++] = x;
    v.swap(s.ranked);
}

} // namespace

struct Index::Data {
    struct Entry {
        CardRef card;
        Uuid cardID;
        bool isFavorite;
        std::uint32_t title;          // text index; the aliases follow, then the subtitle
        std::uint32_t aliasCount;
        std::uint32_t subtitle;       // text index, or `none`
        std::uint32_t fieldTexts;     // name of the first field; each field takes two texts
        std::uint32_t attachmentTexts; // file name of the first attachment; two texts each
        std::uint32_t firstField;     // into the per-field arrays
        std::uint32_t fieldCount;
        std::uint32_t firstAttachment;
        std::uint32_t attachmentCount;
    };
    static constexpr std::uint32_t none = ~std::uint32_t{0};

    SearchTextTable texts;
    std::vector<Entry> entries;
    std::vector<Uuid> fieldIds;               // every field of every card, in index order
    std::vector<std::uint32_t> fieldEntries;  // entry of each field
    std::vector<std::int64_t> fieldFavorites; // favourite extras of each field (field and card)
    std::vector<std::uint32_t> attachmentEntries; // entry of each attachment
    std::vector<std::uint32_t> idSlots;       // field id lookup: open addressing, index + 1, 0 empty

    template <class F> void forEachField(const Uuid& id, F&& f) const
    {
        if (idSlots.empty())
            return;
        const std::size_t mask = idSlots.size() - 1;
        for (std::size_t i = idHash(id) & mask; idSlots[i] != 0; i = (i + 1) & mask) {
            const std::uint32_t g = idSlots[i] - 1;
            if (fieldIds[g] == id)
                f(g);
        }
    }
};

Index::Index()
    : m_data(std::make_shared<const Data>())
{
}

Index::Index(std::vector<StashCard> cards)
{
    auto d = std::make_shared<Data>();
    std::size_t texts = 0, bytes = 0, fields = 0;
    for (const StashCard& c : cards) {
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
    d->texts.reserve(texts, bytes);
    d->entries.reserve(cards.size());
    d->fieldIds.reserve(fields);
    d->fieldEntries.reserve(fields);
    d->fieldFavorites.reserve(fields);

    for (StashCard& c : cards) {
        CardRef card = std::make_shared<const StashCard>(std::move(c));
        Data::Entry e{};
        e.title = static_cast<std::uint32_t>(d->texts.add(card->title));
        for (const auto& alias : card->aliases)
            d->texts.add(alias);
        e.aliasCount = static_cast<std::uint32_t>(card->aliases.size());
        e.subtitle = card->subtitle ? static_cast<std::uint32_t>(d->texts.add(*card->subtitle)) : Data::none;
        e.fieldTexts = static_cast<std::uint32_t>(d->texts.size());
        e.firstField = static_cast<std::uint32_t>(d->fieldIds.size());
        e.fieldCount = static_cast<std::uint32_t>(card->fields.size());
        const auto entry = static_cast<std::uint32_t>(d->entries.size());
        for (const StashField& f : card->fields) {
            d->texts.add(f.name);
            d->texts.add(f.value);
            d->fieldIds.push_back(f.id);
            d->fieldEntries.push_back(entry);
            d->fieldFavorites.push_back((f.isFavorite ? favoriteExtra : 0) + (card->isFavorite ? favoriteExtra : 0));
        }
        e.attachmentTexts = static_cast<std::uint32_t>(d->texts.size());
        e.firstAttachment = static_cast<std::uint32_t>(d->attachmentEntries.size());
        e.attachmentCount = static_cast<std::uint32_t>(card->attachments.size());
        for (const StashAttachment& a : card->attachments) {
            d->texts.add(a.fileName);
            d->texts.add(a.title);
            d->attachmentEntries.push_back(entry);
        }
        e.cardID = card->id;
        e.isFavorite = card->isFavorite;
        e.card = std::move(card);
        d->entries.push_back(std::move(e));
    }

    if (!d->fieldIds.empty()) {
        std::size_t capacity = 16;
        while (capacity < 2 * d->fieldIds.size())
            capacity *= 2;
        d->idSlots.assign(capacity, 0);
        const std::size_t mask = capacity - 1;
        for (std::size_t g = 0; g < d->fieldIds.size(); ++g) {
            std::size_t i = idHash(d->fieldIds[g]) & mask;
            while (d->idSlots[i] != 0)
                i = (i + 1) & mask;
            d->idSlots[i] = static_cast<std::uint32_t>(g + 1);
        }
    }
    m_data = std::move(d);
}

std::size_t Index::size() const
{
    return m_data->entries.size();
}

const StashCard& Index::card(std::size_t entry) const
{
    return *m_data->entries[entry].card;
}

Results results(std::string_view query, std::vector<StashCard> cards, const UsageMap& usage, const Clock& clock)
{
    return results(query, Index(std::move(cards)), usage, clock);
}

namespace {

// Scores every item for the query and leaves the hits ranked in the
// scratch lists; false when the query has no tokens.
bool rankHits(std::string_view query, const Index::Data& d, const UsageMap& usage, const Clock& clock, Scratch& s)
{
    const std::string folded = SearchText::normalized(query);
    const std::vector<std::string_view> tokens = SearchText::tokens(folded);
    if (tokens.empty())
        return false;
    const Date recentFrom = clock.now().addingSeconds(-recentUseSeconds);
    const std::size_t entryCount = d.entries.size();
    zeroed(s.entryFlags, entryCount);
    zeroed(s.cardAcc, entryCount);
    zeroed(s.fieldAcc, d.fieldIds.size());
    zeroed(s.attachmentAcc, d.attachmentEntries.size());

    // Each token on its own: every matched token adds 1,000 and the best
    // line of its table to the item's sum.
    for (std::string_view token : tokens) {
        zeroed(s.flags, d.texts.size());
        d.texts.match(token, s.flags.data());
        const std::uint8_t* flags = s.flags.data();

        for (std::size_t ei = 0; ei < entryCount; ++ei) {
            const Index::Data::Entry& e = d.entries[ei];

            const std::uint8_t title = flags[e.title];
            bool inAlias = false;
            for (std::uint32_t a = 1; a <= e.aliasCount && !inAlias; ++a)
                inAlias = (flags[e.title + a] & holds) != 0;
            s.entryFlags[ei] |= ((title & holds) ? titleHeld : 0) | (inAlias ? aliasHeld : 0);

            std::int64_t card = (title & begins) ? titleBegins : (title & holds) ? titleHolds : 0;
            if (inAlias)
                card = std::max(card, aliasHolds);
            if (e.subtitle != Index::Data::none && (flags[e.subtitle] & holds))
                card = std::max(card, subtitleHolds);
            if (card > 0)
                s.cardAcc[ei] += perMatchedToken + card;

            const std::uint8_t* f = flags + e.fieldTexts;
            std::int64_t* acc = s.fieldAcc.data() + e.firstField;
            for (std::uint32_t k = 0; k < e.fieldCount; ++k) {
                const std::uint8_t name = f[2 * k], value = f[2 * k + 1];
                if ((name | value) == 0)
                    continue;
                acc[k] += perMatchedToken
                    + ((name & begins)    ? nameBegins
                       : (name & holds)   ? nameHolds
                       : (value & begins) ? valueBegins
                                          : valueHolds);
            }

            const std::uint8_t* a = flags + e.attachmentTexts;
            std::int64_t* aacc = s.attachmentAcc.data() + e.firstAttachment;
            for (std::uint32_t k = 0; k < e.attachmentCount; ++k) {
                const std::uint8_t names = a[2 * k] | a[2 * k + 1];
                if (names)
                    aacc[k] += perMatchedToken + ((names & begins) ? attachmentBegins : attachmentHolds);
            }
        }
    }

    s.fields.clear();
    s.attachments.clear();
    s.cards.clear();
    for (std::size_t ei = 0; ei < entryCount; ++ei) {
        const Index::Data::Entry& e = d.entries[ei];
        const std::int64_t cardFavorite = e.isFavorite ? favoriteExtra : 0;
        const std::int64_t bonus = (s.entryFlags[ei] & titleHeld) ? titleBonus
            : (s.entryFlags[ei] & aliasHeld)                       ? aliasBonus
                                                                   : 0;
        for (std::uint32_t k = 0; k < e.fieldCount; ++k) {
            const std::uint32_t g = e.firstField + k;
            if (const std::int64_t acc = s.fieldAcc[g])
                s.fields.push_back({acc + bonus + d.fieldFavorites[g], g});
        }
        for (std::uint32_t k = 0; k < e.attachmentCount; ++k) {
            const std::uint32_t g = e.firstAttachment + k;
            if (const std::int64_t acc = s.attachmentAcc[g])
                s.attachments.push_back({acc + bonus + cardFavorite, g});
        }
        if (s.cardAcc[ei] > 0)
            s.cards.push_back({s.cardAcc[ei] + cardFavorite, static_cast<std::uint32_t>(ei)});
    }

    // Usage extras. With few hits, look each one up; with many, walk the
    // usage map once through the index's own id table instead.
    if (!usage.empty() && !s.fields.empty()) {
        if (s.fields.size() <= usage.size()) {
            for (Scored& x : s.fields) {
                const auto it = usage.find(d.fieldIds[x.item]);
                if (it != usage.end())
                    x.score += usageExtra(it->second, recentFrom);
            }
        } else {
            if (s.stamps.size() < d.fieldIds.size()) {
                s.stamps.resize(d.fieldIds.size(), 0);
                s.extras.resize(d.fieldIds.size(), 0);
            }
            if (++s.generation == 0) {
                std::fill(s.stamps.begin(), s.stamps.end(), 0);
                s.generation = 1;
            }
            for (const auto& [id, u] : usage) {
                const std::int64_t extra = usageExtra(u, recentFrom);
                d.forEachField(id, [&](std::uint32_t g) {
                    s.stamps[g] = s.generation;
                    s.extras[g] = extra;
                });
            }
            for (Scored& x : s.fields)
                if (s.stamps[x.item] == s.generation)
                    x.score += s.extras[x.item];
        }
    }

    rank(s.fields, s);
    rank(s.attachments, s);
    rank(s.cards, s);
    return true;
}

// Hands out the ranked hits, sharing the index's cards.
template <class Out> void emit(const Index::Data& d, const Scratch& s, Out& out)
{
    out.fields.reserve(s.fields.size());
    for (const Scored& x : s.fields) {
        const Index::Data::Entry& e = d.entries[d.fieldEntries[x.item]];
        out.add(x.score, FieldHit(e.cardID, std::shared_ptr<const StashField>(
                                                e.card, &e.card->fields[x.item - e.firstField])));
    }
    out.attachments.reserve(s.attachments.size());
    for (const Scored& x : s.attachments) {
        const Index::Data::Entry& e = d.entries[d.attachmentEntries[x.item]];
        out.add(x.score, AttachmentHit(e.cardID, std::shared_ptr<const StashAttachment>(
                                                     e.card, &e.card->attachments[x.item - e.firstAttachment])));
    }
    out.cards.reserve(s.cards.size());
    for (const Scored& x : s.cards)
        out.add(x.score, d.entries[x.item].card);
}

struct PlainOut : Results {
    void add(std::int64_t, FieldHit&& h) { fields.push_back(std::move(h)); }
    void add(std::int64_t, AttachmentHit&& h) { attachments.push_back(std::move(h)); }
    void add(std::int64_t, const CardRef& c) { cards.push_back(c); }
};

struct ScoredOut : ScoredResults {
    void add(std::int64_t score, FieldHit&& h) { fields.emplace_back(score, std::move(h)); }
    void add(std::int64_t score, AttachmentHit&& h) { attachments.emplace_back(score, std::move(h)); }
    void add(std::int64_t score, const CardRef& c) { cards.emplace_back(score, c); }
};

} // namespace

Results results(std::string_view query, const Index& index, const UsageMap& usage, const Clock& clock)
{
    Scratch& s = scratch();
    PlainOut out;
    if (rankHits(query, index.data(), usage, clock, s))
        emit(index.data(), s, out);
    return std::move(static_cast<Results&>(out));
}

ScoredResults scoredResults(std::string_view query, const Index& index, const UsageMap& usage, const Clock& clock)
{
    Scratch& s = scratch();
    ScoredOut out;
    if (rankHits(query, index.data(), usage, clock, s))
        emit(index.data(), s, out);
    return std::move(static_cast<ScoredResults&>(out));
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
