#include "core/Search/CardSearch+Internal.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <vector>

// The index: the cards' normalised texts in chunks of consecutive cards, and
// how a later version of the list reuses the chunks it did not change.
namespace pelk::CardSearch {

namespace internal {

std::uint64_t nextSerial()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace internal

using internal::Chunk;
using internal::favoriteExtra;

namespace {

// Room for the texts and fields of these cards.
void reserveFor(Chunk& d, const CardRef* cards, std::size_t count)
{
    std::size_t texts = 0, bytes = 0, fields = 0;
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
    d.shapes.reserve(count + 1);
}

// Normalises the cards' texts and adds their entries after those `d` holds.
void addCards(Chunk& d, const CardRef* cards, std::size_t count)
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
        Chunk::Shape& shape = d.shapes.back(); // opened by the previous entry
        shape.title = static_cast<std::uint32_t>(d.texts.add(card.title));
        for (const auto& alias : card.aliases)
            d.texts.add(alias);
        if (card.subtitle)
            d.texts.add(*card.subtitle);
        shape.bits = static_cast<std::uint32_t>(card.aliases.size() << 2) | (card.subtitle ? Chunk::hasSubtitle : 0)
                     | (card.isFavorite ? Chunk::isFavorite : 0);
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

// The field name bits over every field `d` holds.
void markFieldNames(Chunk& d)
{
    const std::size_t words = (d.texts.size() + 63) / 64;
    d.fieldNames.assign(words + 1, 0);
    d.fieldsBefore.resize(words + 1);
    const std::size_t entries = d.shapes.size() - 1;
    for (std::size_t ei = 0; ei < entries; ++ei) {
        const Chunk::Shape& e = d.shapes[ei];
        const std::uint32_t fieldTexts = e.title + 1 + (e.bits >> 2) + ((e.bits & Chunk::hasSubtitle) ? 1 : 0);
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

// The chunk of these cards.
std::shared_ptr<const Chunk> chunkOf(const CardRef* cards, std::size_t count)
{
    auto c = std::make_shared<Chunk>();
    c->cards.assign(cards, cards + count);
    reserveFor(*c, cards, count);
    addCards(*c, cards, count);
    markFieldNames(*c);
    return c;
}

// Chunks of cards `from` to `to` of the list, `cardsPerChunk` or a little
// more each, added to `chunks`.
void addChunks(std::vector<std::shared_ptr<const Chunk>>& chunks, const std::vector<CardRef>& cards, std::size_t from,
               std::size_t to, std::size_t cardsPerChunk)
{
    const std::size_t count = to - from;
    if (count == 0)
        return;
    const std::size_t pieces = std::max<std::size_t>(1, count / cardsPerChunk);
    for (std::size_t i = 0; i < pieces; ++i)
        chunks.push_back(
            chunkOf(cards.data() + from + count * i / pieces, count * (i + 1) / pieces - count * i / pieces));
}

// The index over these chunks of the list.
std::shared_ptr<const Index::Data> assembled(std::vector<std::shared_ptr<const Chunk>> chunks,
                                             std::size_t cardsPerChunk)
{
    auto d = std::make_shared<Index::Data>();
    d->chunks = std::move(chunks);
    d->cardsPerChunk = cardsPerChunk;
    d->bases.reserve(d->chunks.size() + 1);
    for (const auto& c : d->chunks) {
        const Index::Data::Base& at = d->bases.back();
        if (c->scratchEntry != Chunk::noEntry)
            d->scratchEntry = at.entry + c->scratchEntry;
        d->bases.push_back({at.entry + static_cast<std::uint32_t>(c->entries()),
                            at.field + static_cast<std::uint32_t>(c->fields()),
                            at.attachment + static_cast<std::uint32_t>(c->attachments())});
    }
    return d;
}

} // namespace

std::size_t Index::Data::chunkOfField(std::uint32_t g) const
{
    const auto at =
        std::upper_bound(bases.begin(), bases.end(), g, [](std::uint32_t v, const Base& b) { return v < b.field; });
    return static_cast<std::size_t>(at - bases.begin()) - 1;
}

std::size_t Index::Data::chunkOfAttachment(std::uint32_t g) const
{
    const auto at = std::upper_bound(bases.begin(), bases.end(), g,
                                     [](std::uint32_t v, const Base& b) { return v < b.attachment; });
    return static_cast<std::size_t>(at - bases.begin()) - 1;
}

std::size_t Index::Data::chunkOfEntry(std::uint32_t e) const
{
    const auto at =
        std::upper_bound(bases.begin(), bases.end(), e, [](std::uint32_t v, const Base& b) { return v < b.entry; });
    return static_cast<std::size_t>(at - bases.begin()) - 1;
}

const CardRef& Index::Data::card(std::uint32_t e) const
{
    const std::size_t ci = chunkOfEntry(e);
    return chunks[ci]->cards[e - bases[ci].entry];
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

Index::Index() : Index(std::vector<StashCard>{}) { }

Index::Index(std::vector<StashCard> list, std::size_t cardsPerChunk)
    : Index(sharedCards(std::move(list)), cardsPerChunk)
{
}

Index::Index(Cards list, std::size_t cardsPerChunk)
{
    cardsPerChunk = std::max<std::size_t>(1, cardsPerChunk);
    if (!list)
        list = std::make_shared<const std::vector<CardRef>>();
    std::vector<std::shared_ptr<const Chunk>> chunks;
    addChunks(chunks, *list, 0, list->size(), cardsPerChunk);
    m_data = assembled(std::move(chunks), cardsPerChunk);
}

Index Index::updatedTo(Cards list) const
{
    const std::size_t cardsPerChunk = m_data->cardsPerChunk;
    if (!list || m_data->chunks.empty())
        return Index(std::move(list), cardsPerChunk);
    const Data& old = *m_data;
    const std::vector<CardRef>& after = *list;
    const std::size_t beforeSize = old.entries();
    const std::size_t shorter = std::min(beforeSize, after.size());
    // The cards both lists share at the front and at the back, compared
    // chunk by chunk with the cards the chunks hold.
    std::size_t head = 0;
    for (std::size_t ci = 0; ci < old.chunks.size() && head < shorter; ++ci) {
        const std::vector<CardRef>& held = old.chunks[ci]->cards;
        std::size_t k = 0;
        while (k < held.size() && head < shorter && held[k] == after[head])
            ++k, ++head;
        if (k < held.size())
            break;
    }
    std::size_t tail = 0;
    for (std::size_t ci = old.chunks.size(); ci-- > 0 && tail < shorter - head;) {
        const std::vector<CardRef>& held = old.chunks[ci]->cards;
        std::size_t k = held.size();
        while (k > 0 && tail < shorter - head && held[k - 1] == after[after.size() - 1 - tail])
            --k, ++tail;
        if (k > 0)
            break;
    }
    // Mostly new cards (a reload): built afresh.
    const std::size_t changed = after.size() - head - tail;
    if (changed > after.size() / 4 + 16)
        return Index(std::move(list), cardsPerChunk);

    // The chunks that held the cards gone, or where the new ones go, are
    // made again with their other cards; every other chunk is shared.
    const std::size_t gone = beforeSize - tail;
    std::size_t first, last;
    if (head < gone) {
        first = old.chunkOfEntry(static_cast<std::uint32_t>(head));
        last = old.chunkOfEntry(static_cast<std::uint32_t>(gone - 1));
    } else {
        first = last = head < beforeSize ? old.chunkOfEntry(static_cast<std::uint32_t>(head)) : old.chunks.size() - 1;
    }
    const auto grown = static_cast<std::ptrdiff_t>(after.size()) - static_cast<std::ptrdiff_t>(beforeSize);
    auto endAfter = [&] { return static_cast<std::size_t>(old.bases[last + 1].entry + grown); };
    // A chunk that shrank takes in a neighbour, so chunks stay few.
    if (endAfter() - old.bases[first].entry < cardsPerChunk / 2) {
        if (last + 1 < old.chunks.size())
            ++last;
        else if (first > 0)
            --first;
    }
    std::vector<std::shared_ptr<const Chunk>> chunks;
    chunks.reserve(old.chunks.size() + 2);
    chunks.insert(chunks.end(), old.chunks.begin(), old.chunks.begin() + static_cast<std::ptrdiff_t>(first));
    addChunks(chunks, after, old.bases[first].entry, endAfter(), cardsPerChunk);
    chunks.insert(chunks.end(), old.chunks.begin() + static_cast<std::ptrdiff_t>(last + 1), old.chunks.end());
    Index updated;
    updated.m_data = assembled(std::move(chunks), cardsPerChunk);
    return updated;
}

std::size_t Index::size() const { return m_data->entries(); }

const StashCard& Index::card(std::size_t entry) const { return *m_data->card(static_cast<std::uint32_t>(entry)); }

} // namespace pelk::CardSearch
