/*
 * Scans each text of a card and sums the bytes it would take as a JSON string, without building
 * the encoded copy; each text is judged alone, so a card with many texts near the limit still
 * passes.
 */
#include "core/Model/VaultTextLimits.h"

namespace pelk {

std::string VaultTextLimitError::description() const
{
    return "Each text value must fit within 1 MiB when encoded as JSON. Shorten the text before saving.";
}

namespace VaultTextLimits {

std::int64_t encodedSize(std::string_view text)
{
    // Starts with the two quotes, so an empty text measures 2, and a line feed followed by one
    // letter measures 2 + 2 + 1 = 5.
    std::int64_t size = 2;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case 0x08:
        case 0x09:
        case 0x0A:
        case 0x0C:
        case 0x0D:
        case 0x22:
        case 0x5C:
            size += 2;
            break;
        default:
            size += byte < 0x20 ? 6 : 1;
        }
    }
    return size;
}

bool fits(std::string_view text) { return encodedSize(text) <= encodedStringBytes; }

Status validate(const StashCard& card)
{
    // Once `ok` turns false, the loop conditions below stop the scan, so no later text is
    // measured.
    bool ok = fits(card.title) && (!card.subtitle || fits(*card.subtitle));
    for (std::size_t i = 0; ok && i < card.aliases.size(); ++i)
        ok = fits(card.aliases[i]);
    for (std::size_t i = 0; ok && i < card.fields.size(); ++i)
        ok = fits(card.fields[i].name) && fits(card.fields[i].value);
    for (std::size_t i = 0; ok && i < card.attachments.size(); ++i) {
        const StashAttachment& a = card.attachments[i];
        ok = fits(a.title) && fits(a.fileName) && fits(a.contentType.identifier());
    }
    if (!ok)
        return VaultTextLimitError::tooLarge();
    return success();
}

} // namespace VaultTextLimits

} // namespace pelk
