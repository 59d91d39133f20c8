/*
 * Turns drop destinations into chip numbers and back, and filters them by what the user types. The
 * free functions hold the numbering, which depends on the number of cards and on whether the drop
 * came from the scratch section; DropChoiceIndex applies it to one card list whose titles and
 * aliases it has folded in advance. Query and titles must go through the same folded(), since they
 * are then compared byte by byte.
 */
#include "app/HUD/State/DropChips.h"

#include "core/Search/SearchText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace pelk {

namespace DropChips {

std::optional<int> scratchChip(std::size_t cardCount, bool fromScratch)
{
    if (fromScratch)
        return std::nullopt;
    return static_cast<int>(cardCount) + 1;
}

// With 2 cards this gives 3, 0, 1, 2, or 0, 1, 2 for a drop from the scratch section; the loop's
// <= takes in the new card's chip.
std::vector<int> order(std::size_t cardCount, bool fromScratch)
{
    std::vector<int> chips;
    chips.reserve(cardCount + 2);
    if (const auto scratch = scratchChip(cardCount, fromScratch))
        chips.push_back(*scratch);
    for (int chip = 0; chip <= static_cast<int>(cardCount); ++chip)
        chips.push_back(chip);
    return chips;
}

PendingDrop::Destination destination(int chip, const std::vector<SharedCard>& cards, bool fromScratch)
{
    // An empty optional equals no chip: with 3 cards, chip 4 is the scratch section, but for a
    // drop taken out of it chip 4 falls through to a new card.
    if (chip == scratchChip(cards.size(), fromScratch))
        return PendingDrop::Destination::scratch();
    if (chip >= 0 && static_cast<std::size_t>(chip) < cards.size())
        return PendingDrop::Destination::card(cards[static_cast<std::size_t>(chip)]->id);
    return PendingDrop::Destination::newCard();
}

std::optional<int> index(const std::optional<PendingDrop::Destination>& destination,
                         const std::vector<SharedCard>& cards, bool fromScratch)
{
    if (!destination)
        return std::nullopt;
    switch (destination->kind) {
    case PendingDrop::Destination::Kind::newCard:
        return static_cast<int>(cards.size());
    case PendingDrop::Destination::Kind::scratch:
        return scratchChip(cards.size(), fromScratch);
    case PendingDrop::Destination::Kind::card:
        break;
    }
    // Searched by id, since the card's position may have shifted since it was chosen.
    const auto found = std::find_if(cards.begin(), cards.end(),
                                    [&](const SharedCard& card) { return card->id == destination->cardID; });
    if (found == cards.end())
        return std::nullopt;
    return static_cast<int>(found - cards.begin());
}

std::string folded(std::string_view text)
{
    const std::string caseAndWidth = SearchText::normalized(text);
    // Plain ASCII carries no marks: the common case skips ICU.
    if (std::all_of(caseAndWidth.begin(), caseAndWidth.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return caseAndWidth;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return caseAndWidth;
    const icu::UnicodeString decomposed = nfd->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(caseAndWidth.data(), static_cast<int32_t>(caseAndWidth.size()))),
        status);
    icu::UnicodeString bare;
    // An é, for example, has become e and a combining acute, and only the e is kept. The step is
    // one or two UTF-16 units, so a surrogate pair is read as one character.
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    // Composed again, so that syllables built of jamo compare whole.
    const icu::UnicodeString composed = nfc->normalize(bare, status);
    // ICU calls do nothing once the status holds a failure, so one check covers both
    // normalizations; the text then keeps its diacritics.
    if (U_FAILURE(status))
        return caseAndWidth;
    std::string out;
    composed.toUTF8String(out);
    return out;
}

} // namespace DropChips

DropChoiceIndex::DropChoiceIndex(CardList cards) : m_cards(std::move(cards))
{
    if (!m_cards)
        return;
    m_entries.reserve(m_cards->size());
    // Each card gets its entry, in list order, so that entry i belongs to chip i.
    for (const SharedCard& card : *m_cards) {
        Entry entry{DropChips::folded(card->title), {}};
        entry.aliases.reserve(card->aliases.size());
        for (const std::string& alias : card->aliases)
            entry.aliases.push_back(DropChips::folded(alias));
        m_entries.push_back(std::move(entry));
    }
}

std::vector<int> DropChoiceIndex::choices(const QString& query, const QString& scratchTitle, bool fromScratch) const
{
    const std::size_t count = m_entries.size();
    if (query.isEmpty())
        return DropChips::order(count, fromScratch);
    // A query that folds to nothing is found at position 0 of every text and so offers the same
    // chips as a blank one.
    const std::string needle = DropChips::folded(query.toStdString());
    std::vector<int> chips;
    if (const auto scratch = DropChips::scratchChip(count, fromScratch)) {
        if (DropChips::folded(scratchTitle.toStdString()).find(needle) != std::string::npos)
            chips.push_back(*scratch);
    }
    std::vector<int> inside;
    // With the titles work, home and network, no aliases and the query wor, the cards and the new
    // card come out as 0, 2, 3. A match at the start of an alias still ranks as inside.
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& entry = m_entries[i];
        const std::size_t at = entry.title.find(needle);
        if (at == 0) {
            chips.push_back(static_cast<int>(i));
        } else if (at != std::string::npos
                   || std::any_of(entry.aliases.begin(), entry.aliases.end(),
                                  [&](const std::string& alias) { return alias.find(needle) != std::string::npos; })) {
            inside.push_back(static_cast<int>(i));
        }
    }
    chips.insert(chips.end(), inside.begin(), inside.end());
    chips.push_back(static_cast<int>(count));
    return chips;
}

} // namespace pelk
