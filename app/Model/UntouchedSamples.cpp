/*
 * Picks out of a list of card ids those whose cards still equal a built-in sample. `find` builds
 * the sample definitions afresh, looks each id up among the given cards, drops cards carrying a
 * file outside `fileIDs`, and lets sameSample compare the rest with each definition until one
 * matches. As ids differ between a definition and a seeded card, links are compared by attachment
 * position instead. No state is kept between calls.
 */
#include "app/Model/UntouchedSamples.h"

#include "app/Model/SampleCards.h"

#include "core/Platform/Unicode.h"

#include <algorithm>
#include <optional>

namespace pelk {

namespace UntouchedSamples {

namespace {

// Byte-equal texts skip the normalising; otherwise an "é" of one code point equals an "e" with a
// combining accent.
bool sameText(const std::string& a, const std::string& b) { return a == b || Unicode::nfc(a) == Unicode::nfc(b); }

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    // An absent text differs from an empty one. The texts are dereferenced only when both are
    // present.
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

// Where a field's link points in its card's attachments: none without a
// link; a link to no attachment of the card is one position of its own.
using LinkPosition = std::optional<std::ptrdiff_t>;

LinkPosition linkPosition(const StashField& field, const StashCard& card)
{
    if (!field.sourceAttachmentID)
        return std::nullopt;
    const auto found = std::find_if(card.attachments.begin(), card.attachments.end(),
                                    [&](const StashAttachment& a) { return a.id == *field.sourceAttachmentID; });
    // With two attachments, a link to the second gives 1 and a link to no attachment of the card
    // gives 2; a missing link gives nullopt, equal to neither.
    return found - card.attachments.begin(); // the end: no attachment of the card
}

StashAttachment referenceAttachment(const SampleAssets::Blob& file)
{
    // The random id keeps the two reference files apart as link targets; the zero size does not
    // matter, as sizes are not compared.
    return StashAttachment{.id = Uuid::random(),
                           .title = file.title,
                           .fileName = file.fileName,
                           .contentType = file.contentType,
                           .byteSize = 0};
}

} // namespace

bool sameSample(const StashCard& reference, const StashCard& candidate)
{
    if (!sameText(reference.title, candidate.title) || !sameText(reference.subtitle, candidate.subtitle))
        return false;
    if (!std::equal(reference.aliases.begin(), reference.aliases.end(), candidate.aliases.begin(),
                    candidate.aliases.end(), [](const std::string& a, const std::string& b) { return sameText(a, b); }))
        return false;
    // Must come before the loops, which index the candidate by the reference's counts. Equal
    // attachment counts also give a dangling link the same position on both sides.
    if (reference.attachments.size() != candidate.attachments.size()
        || reference.fields.size() != candidate.fields.size())
        return false;
    for (std::size_t i = 0; i < reference.attachments.size(); ++i) {
        const StashAttachment& a = reference.attachments[i];
        const StashAttachment& b = candidate.attachments[i];
        if (!sameText(a.title, b.title) || !sameText(a.fileName, b.fileName) || a.contentType != b.contentType)
            return false;
    }
    for (std::size_t i = 0; i < reference.fields.size(); ++i) {
        const StashField& a = reference.fields[i];
        const StashField& b = candidate.fields[i];
        if (!sameText(a.name, b.name) || !sameText(a.value, b.value) || a.type != b.type
            || a.isSensitive != b.isSensitive)
            return false;
        if (linkPosition(a, reference) != linkPosition(b, candidate))
            return false;
    }
    return true;
}

std::vector<Uuid> find(const std::vector<Uuid>& cardIDs, const std::unordered_set<Uuid>& fileIDs,
                       const std::vector<const StashCard*>& cards)
{
    // Built once for all ids. The default date will do because sameSample ignores dates.
    const std::vector<StashCard> references =
        SampleCards::make(referenceAttachment(SampleAssets::companyRegistrationFile()),
                          referenceAttachment(SampleAssets::passportScanFile()), Date{});
    std::vector<Uuid> untouched;
    for (const Uuid& id : cardIDs) {
        // An id without a card is skipped, not reported as an error.
        const auto found = std::find_if(cards.begin(), cards.end(), [&](const StashCard* c) { return c->id == id; });
        if (found == cards.end())
            continue;
        const StashCard& card = **found;
        // Judged by id, so a user's own file that copies a sample's title and name still rules the
        // card out. A card without attachments passes.
        const bool onlySampleFiles = std::all_of(card.attachments.begin(), card.attachments.end(),
                                                 [&](const StashAttachment& a) { return fileIDs.contains(a.id); });
        if (!onlySampleFiles)
            continue;
        if (std::any_of(references.begin(), references.end(),
                        [&](const StashCard& reference) { return sameSample(reference, card); }))
            untouched.push_back(id);
    }
    return untouched;
}

std::vector<Uuid> find(const std::vector<Uuid>& cardIDs, const std::unordered_set<Uuid>& fileIDs,
                       const std::vector<StashCard>& cards)
{
    // The pointers borrow from `cards` for this call alone; the result holds ids, not pointers.
    std::vector<const StashCard*> pointers;
    pointers.reserve(cards.size());
    for (const auto& card : cards)
        pointers.push_back(&card);
    return find(cardIDs, fileIDs, pointers);
}

} // namespace UntouchedSamples

} // namespace pelk
