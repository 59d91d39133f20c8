/*
 * Checks the rules that a document must keep as a whole, and its agreement with an archive's entry
 * list. validate() makes one pass over the cards while a Checker adds up text, bytes and IDs and
 * gathers the favorite flags and field IDs; the favorite order, scratch order and usage list are
 * compared with those results afterwards, so they must come after the pass. verify() is a separate
 * step for reading, matching the present attachments one to one with the entries. Both stop at the
 * first violation.
 */
#include "core/Portable/PortableDocument.h"

#include "core/Archive/PortableArchive.h"
#include "core/Attachments/AttachmentLimits.h"
#include "core/Model/PortableError.h"
#include "core/Model/PortableLimits.h"
#include "core/Model/StashCard.h"
#include "core/Model/VaultTextLimits.h"

#include <algorithm>
#include <unordered_set>

namespace pelk {

namespace {

// One pass's running state over a document.
class Checker {
public:
    Status string(std::string_view text)
    {
        // Sizes are taken from encodedSize, not from the length of the string.
        const std::int64_t n = VaultTextLimits::encodedSize(text);
        if (n > PortableLimits::stringBytes)
            return PortableError::limit("JSON string larger than 1 MiB");
        // Cannot overflow: n has just been capped, and the total was within its own limit after
        // the previous call.
        m_text += n;
        if (m_text > PortableLimits::jsonBytes)
            return PortableError::limit("JSON text total");
        return success();
    }

    // Cards, fields and attachments share one ID space, so a field may not reuse the ID of a card
    // either. The set's size therefore doubles as the record count.
    Status id(const Uuid& id)
    {
        if (!m_ids.insert(id).second)
            return PortableError::invalid("duplicate entity ID");
        if (static_cast<std::int64_t>(m_ids.size()) > PortableLimits::records)
            return PortableError::limit("too many records");
        return success();
    }

    // Replaces the running total instead of adding to it, so it must be called before the first
    // string().
    void startText(std::int64_t total) { m_text = total; }

    // These three are filled by validate() during its pass: the favorites found by flag, all field
    // IDs, and the declared attachment bytes so far.
    std::set<PortableDocument::Favorite> flagged;
    std::unordered_set<Uuid> fieldIDs;
    std::int64_t bytes = 0;

private:
    std::unordered_set<Uuid> m_ids;
    std::int64_t m_text = 0;
};

} // namespace

bool PortableDocument::validDigest(std::string_view digest) { return VaultArchive::isHexDigest(digest); }

Status PortableDocument::validate() const
{
    Checker check;
    // The producer's two strings are measured here and become the starting value of the text
    // total.
    if (producer) {
        const std::int64_t app = VaultTextLimits::encodedSize(producer->app);
        const std::int64_t version = VaultTextLimits::encodedSize(producer->version);
        if (app > PortableLimits::stringBytes || version > PortableLimits::stringBytes)
            return PortableError::limit("JSON string larger than 1 MiB");
        if (app + version > PortableLimits::jsonBytes)
            return PortableError::limit("JSON text total");
        check.startText(app + version);
    }

    for (const Card& card : cards) {
        PELK_TRY(check.id(card.id));
        PELK_TRY(check.string(card.title));
        if (card.subtitle)
            PELK_TRY(check.string(*card.subtitle));
        // Aliases have no ID and so are not counted as records; they need a limit of their own.
        if (static_cast<std::int64_t>(card.aliases.size()) > PortableLimits::records)
            return PortableError::limit("alias count");
        for (const std::string& alias : card.aliases)
            PELK_TRY(check.string(alias));
        {
            // Byte for byte: "Bank" and "bank" are two aliases.
            std::unordered_set<std::string_view> aliases;
            for (const std::string& alias : card.aliases)
                if (!aliases.insert(alias).second)
                    return PortableError::invalid("duplicate alias within a card");
        }
        // Deleted cards and fields with the flag count too; deletedAt plays no part here.
        if (card.isFavorite)
            check.flagged.insert({"card", card.id});

        for (const Field& field : card.fields) {
            PELK_TRY(check.id(field.id));
            check.fieldIDs.insert(field.id);
            PELK_TRY(check.string(field.name));
            PELK_TRY(check.string(field.value));
            if (field.isFavorite)
                check.flagged.insert({"field", field.id});
            // The source must be among this card's own attachments, in any content state. A card
            // without attachments fails, since none_of is true for an empty range.
            if (field.sourceAttachmentId
                && std::none_of(card.attachments.begin(), card.attachments.end(),
                                [&](const Attachment& a) { return a.id == *field.sourceAttachmentId; }))
                return PortableError::invalid("field refers to an attachment outside its card");
        }

        for (const Attachment& attachment : card.attachments) {
            PELK_TRY(check.id(attachment.id));
            PELK_TRY(check.string(attachment.title));
            PELK_TRY(check.string(attachment.fileName));
            if (!AttachmentFileName::isValid(attachment.fileName))
                return PortableError::invalid("unsafe attachment file name");
            PELK_TRY(check.string(attachment.contentType));
            if (attachment.byteSize < 0)
                return PortableError::invalid("negative attachment size");
            // The order of the tests keeps the sum from overflowing: the size is known to be
            // non-negative and within the per-file limit before it is added. With 255 GiB counted
            // so far, another 2 GiB would make 257 and is refused.
            if (attachment.byteSize > PortableLimits::attachmentBytes
                || check.bytes + attachment.byteSize > PortableLimits::totalBytes)
                return PortableError::limit("attachment metadata exceeds 4 GiB per file or 256 GiB in total");
            // Present needs a valid digest and missing must have none, which lets verify() and the
            // writer rely on the pairing. Any other state is a newer error, not an invalid one.
            if (attachment.contentState == presentState) {
                if (!attachment.sha256 || !validDigest(*attachment.sha256))
                    return PortableError::invalid("attachment checksum");
            } else if (attachment.contentState == missingState) {
                if (attachment.sha256)
                    return PortableError::invalid("missing attachment has a checksum");
            } else {
                return PortableError::newer("unknown attachment state");
            }
            // Missing attachments count towards the total as well.
            check.bytes += attachment.byteSize;
        }
    }

    // The sets must be equal in both directions: each flagged item is listed and each listed item
    // is flagged. Equality alone would miss duplicates: for one flagged item listed twice, the
    // sets match, but 1 is less than 2.
    const std::set<Favorite> listed(favoriteOrder.begin(), favoriteOrder.end());
    if (listed != check.flagged || listed.size() < favoriteOrder.size())
        return PortableError::invalid("favorite order differs from favorite flags");

    // When given, the order must name each field and attachment of the scratch card exactly once.
    // With one field F and one attachment A, the order A, F passes, A alone differs from the
    // items, and A, F, F fails because its set has 2 members for 3 entries. An empty scratch area
    // is expressed by leaving the order unset.
    if (scratchOrder) {
        const auto differs = [] { return PortableError::invalid("scratch order differs from the scratch area"); };
        if (scratchOrder->empty())
            return differs();
        const auto scratch =
            std::find_if(cards.begin(), cards.end(), [](const Card& c) { return c.id == StashCard::scratchID(); });
        if (scratch == cards.end())
            return differs();
        const std::set<Uuid> order(scratchOrder->begin(), scratchOrder->end());
        std::set<Uuid> items;
        for (const Field& f : scratch->fields)
            items.insert(f.id);
        for (const Attachment& a : scratch->attachments)
            items.insert(a.id);
        if (order.size() != scratchOrder->size() || order != items)
            return differs();
    }

    if (static_cast<std::int64_t>(fieldUsage.size()) > PortableLimits::records)
        return PortableError::limit("field usage count");
    std::unordered_set<Uuid> used;
    for (const Usage& usage : fieldUsage) {
        // A field may appear once at most, and only if some card holds it. The lookup comes first,
        // so unknown IDs never enter used.
        if (!check.fieldIDs.count(usage.fieldId) || !used.insert(usage.fieldId).second || usage.count < 0)
            return PortableError::invalid("field usage reference or count");
    }
    return success();
}

// Needs one entry for "data.json" plus one for each present attachment: with three attachments,
// one of them missing, that is 3 entries.
Status PortableDocument::verify(const std::vector<VaultArchive::Entry>& entries) const
{
    const std::vector<Attachment> list = present();
    // The size test also guards front(): a matching list has at least one entry.
    if (entries.size() != list.size() + 1 || entries.front().name != VaultArchive::documentName)
        return PortableError::invalid("entry list must start with data.json and match attachments");
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Attachment& attachment = list[k];
        const VaultArchive::Entry& entry = entries[k + 1];
        const std::string_view name = entry.name;
        const auto differs = [] { return PortableError::invalid("attachment entry order or metadata differs"); };
        if (name.substr(0, VaultArchive::attachmentPrefix.size()) != VaultArchive::attachmentPrefix)
            return differs();
        // The prefix test above guarantees that the name is long enough for this substr, which
        // would otherwise throw. The rest of the name must be the attachment's UUID and nothing
        // more.
        const auto id = Uuid::parse(name.substr(VaultArchive::attachmentPrefix.size()));
        if (!id || *id != attachment.id || entry.size != attachment.byteSize || !attachment.sha256)
            return differs();
        // Only the entry's digest is lowercased here, because decode() has already done so for the
        // document's.
        if (VaultArchive::lowercaseDigest(entry.digest) != *attachment.sha256)
            return differs();
    }
    return success();
}

} // namespace pelk
