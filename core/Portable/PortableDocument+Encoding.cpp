/*
 * Writes a PortableDocument as the JSON text that decode() reads back, and offers the lists, sums
 * and digest that other steps take from a document. encoded() validates first, then appends the
 * text piece by piece to an Output that enforces the size cap: fixed parts as literals, records
 * through small builder functions and dumped(). Because the pieces are joined by hand, each one
 * has to bring the commas and brackets that its neighbours expect.
 */
#include "core/Portable/PortableDocument.h"

#include "core/Archive/PortableArchive.h"
#include "core/Model/PortableError.h"
#include "core/Model/PortableLimits.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Json.h"

#ifndef PELK_PRODUCER_VERSION
// Used only when the build has not defined a version.
#define PELK_PRODUCER_VERSION "development"
#endif

namespace pelk {

namespace {

// Compact, in insertion order, solidus as is, non-ASCII as UTF-8; a stray
// byte becomes U+FFFD rather than failing the write.
std::string dumped(const OrderedJson& value)
{
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Writes an explicit null, unlike the card and field builders, which leave an empty optional out.
// The decoder reads both the same way.
OrderedJson optionalInteger(const std::optional<std::int64_t>& value)
{
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

// Holds the card without its fields and attachments, which encoded() adds one at a time. It is
// never an empty object, so the comma that follows it there is valid.
OrderedJson cardMetadata(const PortableDocument::Card& card)
{
    OrderedJson j = OrderedJson::object();
    j["id"] = card.id.upper();
    j["title"] = card.title;
    if (card.subtitle)
        j["subtitle"] = *card.subtitle;
    j["aliases"] = card.aliases;
    j["isFavorite"] = card.isFavorite;
    j["createdAt"] = card.createdAt;
    j["updatedAt"] = card.updatedAt;
    if (card.deletedAt)
        j["deletedAt"] = *card.deletedAt;
    return j;
}

// The type goes out as its rawValue, the text that the decoder hands to parseFieldType.
OrderedJson fieldObject(const PortableDocument::Field& field)
{
    OrderedJson j = OrderedJson::object();
    j["id"] = field.id.upper();
    j["name"] = field.name;
    j["value"] = field.value;
    j["type"] = std::string(rawValue(field.type));
    j["isSensitive"] = field.isSensitive;
    j["isFavorite"] = field.isFavorite;
    if (field.sourceAttachmentId)
        j["sourceAttachmentId"] = field.sourceAttachmentId->upper();
    j["createdAt"] = field.createdAt;
    j["updatedAt"] = field.updatedAt;
    if (field.deletedAt)
        j["deletedAt"] = *field.deletedAt;
    return j;
}

OrderedJson attachmentObject(const PortableDocument::Attachment& attachment)
{
    OrderedJson j = OrderedJson::object();
    j["id"] = attachment.id.upper();
    j["title"] = attachment.title;
    j["fileName"] = attachment.fileName;
    j["contentType"] = attachment.contentType;
    j["byteSize"] = attachment.byteSize;
    j["createdAt"] = attachment.createdAt;
    j["updatedAt"] = attachment.updatedAt;
    // Always written: the reader requires "sha256" on every attachment.
    j["deletedAt"] = optionalInteger(attachment.deletedAt);
    j["contentState"] = attachment.contentState;
    // Null goes with the missing state, for which validate() forbids a digest; a present
    // attachment has one.
    j["sha256"] = attachment.sha256 ? OrderedJson(*attachment.sha256) : OrderedJson(nullptr);
    return j;
}

// The one buffer of "data.json", refusing any append past 64 MiB before it
// is made.
class Output {
public:
    Status append(std::string_view piece)
    {
        // A total of exactly 64 MiB is allowed, and a refused piece leaves the buffer unchanged.
        if (m_bytes.size() + piece.size() > static_cast<std::size_t>(PortableLimits::jsonBytes))
            return PortableError::limit("JSON larger than 64 MiB");
        m_bytes.insert(m_bytes.end(), piece.begin(), piece.end());
        return success();
    }
    Bytes take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

} // namespace

PortableDocument::Producer PortableDocument::defaultProducer() { return {"pelk", PELK_PRODUCER_VERSION}; }

// Copies in document order, card by card, whatever the content state.
std::vector<PortableDocument::Attachment> PortableDocument::attachments() const
{
    std::vector<Attachment> all;
    for (const Card& card : cards)
        all.insert(all.end(), card.attachments.begin(), card.attachments.end());
    return all;
}

// The order is part of the format: verify() expects the archive's attachment entries in just this
// sequence, after "data.json".
std::vector<PortableDocument::Attachment> PortableDocument::present() const
{
    std::vector<Attachment> list;
    for (const Card& card : cards)
        for (const Attachment& a : card.attachments)
            if (a.isPresent())
                list.push_back(a);
    return list;
}

// In a document that passed validate(), the sum stays within the limit for total bytes, so it
// cannot overflow.
std::int64_t PortableDocument::presentBytes() const
{
    std::int64_t total = 0;
    for (const Card& card : cards)
        for (const Attachment& a : card.attachments)
            if (a.isPresent())
                total += a.byteSize;
    return total;
}

std::set<Uuid> PortableDocument::allIDs() const
{
    std::set<Uuid> ids;
    for (const Card& card : cards) {
        ids.insert(card.id);
        for (const Field& f : card.fields)
            ids.insert(f.id);
        for (const Attachment& a : card.attachments)
            ids.insert(a.id);
    }
    return ids;
}

// An empty string means that the hash could not be finished.
std::string PortableDocument::digest(ByteView data)
{
    Sha256 hash;
    hash.update(data);
    auto sum = hash.finish();
    return sum ? hexEncode(*sum) : std::string();
}

// A document with no cards, no scratch order, no producer and an exportedAt of 0 comes out as
// {"format":"pelk.portable","dataFormatVersion":1,"exportedAt":0,"requiredCapabilities":[],"cards":[],"favoriteOrder":[],"fieldUsage":[]}.
Result<Bytes> PortableDocument::encoded() const
{
    // Rules are checked before any text is made, so a document that decode() would refuse in its
    // own validate() is not written.
    PELK_TRY(validate());
    Output out;
    // The format and version in this literal must agree with formatName and the version 1 that
    // decode() demands.
    PELK_TRY(out.append(R"({"format":"pelk.portable","dataFormatVersion":1,"exportedAt":)"));
    PELK_TRY(out.append(std::to_string(exportedAt)));
    PELK_TRY(out.append(R"(,"requiredCapabilities":[],"cards":[)"));
    for (std::size_t c = 0; c < cards.size(); ++c) {
        const Card& card = cards[c];
        if (c > 0)
            PELK_TRY(out.append(","));
        // With the brace removed, {"id":"X"} becomes {"id":"X", and the literals below continue
        // the same object up to the closing "]}".
        std::string metadata = dumped(cardMetadata(card));
        metadata.pop_back(); // its closing brace: "fields" and "attachments" follow
        PELK_TRY(out.append(metadata));
        PELK_TRY(out.append(R"(,"fields":[)"));
        for (std::size_t i = 0; i < card.fields.size(); ++i) {
            if (i > 0)
                PELK_TRY(out.append(","));
            PELK_TRY(out.append(dumped(fieldObject(card.fields[i]))));
        }
        PELK_TRY(out.append(R"(],"attachments":[)"));
        for (std::size_t i = 0; i < card.attachments.size(); ++i) {
            if (i > 0)
                PELK_TRY(out.append(","));
            PELK_TRY(out.append(dumped(attachmentObject(card.attachments[i]))));
        }
        PELK_TRY(out.append("]}"));
    }
    OrderedJson favorites = OrderedJson::array();
    // A braced list of pairs that each start with a string becomes a JSON object, not an array of
    // arrays.
    for (const Favorite& f : favoriteOrder)
        favorites.push_back(OrderedJson{{"kind", f.kind}, {"id", f.id.upper()}});
    PELK_TRY(out.append(R"(],"favoriteOrder":)"));
    PELK_TRY(out.append(dumped(favorites)));
    OrderedJson usage = OrderedJson::array();
    for (const Usage& u : fieldUsage)
        usage.push_back(OrderedJson{{"fieldId", u.fieldId.upper()}, {"count", u.count}, {"lastUsed", u.lastUsed}});
    PELK_TRY(out.append(R"(,"fieldUsage":)"));
    PELK_TRY(out.append(dumped(usage)));
    // Left out when unset. A set but empty order does not get this far, as validate() refuses it.
    if (scratchOrder) {
        OrderedJson order = OrderedJson::array();
        for (const Uuid& id : *scratchOrder)
            order.push_back(id.upper());
        PELK_TRY(out.append(R"(,"scratchOrder":)"));
        PELK_TRY(out.append(dumped(order)));
    }
    // Optional parts carry their own leading comma, so leaving one out needs no change to its
    // neighbours.
    if (producer) {
        PELK_TRY(out.append(R"(,"producer":)"));
        PELK_TRY(out.append(dumped(OrderedJson{{"app", producer->app}, {"version", producer->version}})));
    }
    PELK_TRY(out.append("}"));
    return out.take();
}

} // namespace pelk

// The next source of a unity unit starts without it.
#undef PELK_PRODUCER_VERSION
