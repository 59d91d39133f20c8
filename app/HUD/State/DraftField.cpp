/*
 * Makes blank draft fields and gives fields an equality and a hash that agree, so that they can
 * serve as keys in hashed containers: texts that differ only in their Unicode composition count as
 * the same.
 */
#include "app/HUD/State/DraftField.h"

#include "core/Model/Hashing.h"
#include "core/Platform/Unicode.h"

namespace pelk {

DraftField DraftField::blank() { return DraftField{.id = Uuid::random()}; }

bool operator==(const DraftField& a, const DraftField& b)
{
    // The exact members go first, so that the texts are compared only when these already agree.
    return a.id == b.id && a.type == b.type && a.isSensitive == b.isSensitive && a.isFavorite == b.isFavorite
           && a.sourceAttachmentID == b.sourceAttachmentID && a.typeIsSettled == b.typeIsSettled
           && Unicode::canonicallyEquivalent(a.name, b.name) && Unicode::canonicallyEquivalent(a.value, b.value);
}

} // namespace pelk

std::size_t std::hash<pelk::DraftField>::operator()(const pelk::DraftField& field) const noexcept
{
    // Over the composed texts, so that equal fields hash alike.
    std::size_t seed = std::hash<pelk::Uuid>{}(field.id);
    pelk::hashCombine(seed, std::hash<std::string>{}(pelk::Unicode::nfc(field.name)));
    pelk::hashCombine(seed, std::hash<std::string>{}(pelk::Unicode::nfc(field.value)));
    pelk::hashCombine(seed, static_cast<std::size_t>(field.type));
    // One bit a flag: a field that is sensitive and settled but no favorite gives 1 | 4 = 5.
    pelk::hashCombine(seed,
                      (field.isSensitive ? 1U : 0U) | (field.isFavorite ? 2U : 0U) | (field.typeIsSettled ? 4U : 0U));
    if (field.sourceAttachmentID)
        pelk::hashCombine(seed, std::hash<pelk::Uuid>{}(*field.sourceAttachmentID));
    return seed;
}
