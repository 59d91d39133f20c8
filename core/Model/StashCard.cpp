/*
 * Answers questions about a card by scanning its fields and attachments in stored order. Lookups
 * hand back copies, so changing a result leaves the card as it was, and a miss comes back as an
 * empty optional.
 */
#include "core/Model/StashCard.h"

#include <algorithm>

namespace pelk {

const Uuid& StashCard::scratchID()
{
    // Parsed once, on the first call; later calls return a reference to the same object. The
    // literal must stay a well-formed UUID, since the parse result is dereferenced unchecked.
    static const Uuid id = *Uuid::parse("B1E5B1E5-0000-4000-8000-5C2A7C400001");
    return id;
}

bool StashCard::hasSensitiveField() const
{
    return std::any_of(fields.begin(), fields.end(), [](const StashField& f) { return f.isSensitive; });
}

std::vector<StashField> StashCard::favoriteFields() const
{
    std::vector<StashField> out;
    std::copy_if(fields.begin(), fields.end(), std::back_inserter(out),
                 [](const StashField& f) { return f.isFavorite; });
    return out;
}

std::optional<StashField> StashCard::field(const Uuid& fieldID) const
{
    auto it = std::find_if(fields.begin(), fields.end(), [&](const StashField& f) { return f.id == fieldID; });
    if (it == fields.end())
        return std::nullopt;
    return *it;
}

std::optional<StashAttachment> StashCard::soleImage() const
{
    // The size test must precede `front()`, which is undefined on an empty vector.
    if (isScratch() || !fields.empty() || attachments.size() != 1 || !attachments.front().isImage())
        return std::nullopt;
    return attachments.front();
}

} // namespace pelk
