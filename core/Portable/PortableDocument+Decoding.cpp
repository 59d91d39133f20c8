/*
 * Decodes the bytes of "data.json" into a PortableDocument and refuses what it does not know
 * instead of passing over it. StrictJSON parses the bytes into one tree; each record in it is
 * wrapped in an Object, which checks the keys against that record's list and hands out typed
 * values. decode() walks the tree from the top, uses readField and readAttachment for the rows of
 * a card, and ends with validate() for the rules between records. Malformed data gives an invalid
 * error, unknown features a newer error and excess size a limit error; the first one ends the
 * decode.
 */
#include "core/Portable/PortableDocument.h"

#include "core/Archive/PortableArchive.h"
#include "core/Model/PortableError.h"
#include "core/Model/PortableLimits.h"
#include "core/Model/StrictJSON.h"
#include "core/Platform/Json.h"

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

// Keys are separated by exactly one space. Where a list is split over two literals, the space at
// the seam is needed, or the two neighbouring keys would merge into one.
constexpr std::string_view documentKeys =
    "format dataFormatVersion exportedAt producer requiredCapabilities cards favoriteOrder fieldUsage scratchOrder "
    "extensions";
constexpr std::string_view cardKeys =
    "id title subtitle aliases isFavorite createdAt updatedAt deletedAt fields attachments extensions";
constexpr std::string_view fieldKeys = "id name value type isSensitive isFavorite sourceAttachmentId searchLabel "
                                       "createdAt updatedAt deletedAt extensions";
constexpr std::string_view attachmentKeys =
    "id title fileName contentType byteSize createdAt updatedAt deletedAt contentState sha256 extensions";
constexpr std::string_view favoriteKeys = "kind id";
constexpr std::string_view usageKeys = "fieldId count lastUsed";
constexpr std::string_view producerKeys = "app version";

// Up to this magnitude a double holds every integer exactly; beyond it neighbouring integers can
// share one double, so a value could change unnoticed.
constexpr double largestExact = 9007199254740991.0; // 2^53 - 1

// Compares whole words, so "id" does not match inside "fieldId". With the list "kind id" and the
// key "id", the first word ends at 4 and differs, the second starts at 5, finds no further space
// and ends at the list's size, 7. For an unlisted key, at then becomes 8 and the loop stops.
bool listed(std::string_view list, std::string_view key)
{
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t space = std::min(list.find(' ', at), list.size());
        if (list.substr(at, space - at) == key)
            return true;
        at = space + 1;
    }
    return false;
}

// One parsed JSON object whose keys were checked against its record's list;
// every value is read through the accessors, which name the key on failure.
class Object {
public:
    // The returned Object refers to value and does not copy it, so the parsed tree must outlive
    // it.
    static Result<Object> read(const Json& value, std::string_view allowed)
    {
        if (!value.is_object())
            return PortableError::invalid("expected an object");
        for (const auto& [key, member] : value.items()) {
            if (!listed(allowed, key))
                return PortableError::newer("unknown data fields");
        }
        // An empty "extensions" object is accepted and ignored; null, another type or any content
        // is refused. Records whose key list lacks "extensions" were already turned away by the
        // loop above.
        if (const auto ext = value.find("extensions"); ext != value.end()) {
            if (!ext->is_object() || !ext->empty())
                return PortableError::newer("extensions are not supported");
        }
        return Object(value);
    }

    // True for a key whose value is null as well, which the optional accessors cannot tell from an
    // absent one.
    bool has(const char* key) const { return m_json.contains(key); }

    Result<std::string> string(const char* key) const
    {
        const Json* v = find(key);
        if (!v || !v->is_string())
            return PortableError::invalid(std::string(key) + " must be a string");
        return v->get<std::string>();
    }

    // Absent and null both read as no value; any other type is still an error, reported by
    // string().
    Result<std::optional<std::string>> optionalString(const char* key) const
    {
        const Json* v = find(key);
        if (!v || v->is_null())
            return std::optional<std::string>();
        PELK_TRY_ASSIGN(std::string text, string(key));
        return std::optional<std::string>(std::move(text));
    }

    // Accepts any JSON number with an integral value within 2^53 - 1 of zero: 1000 and 1e3 both
    // give 1000, while 1.5 and 9007199254740992 are refused.
    Result<std::int64_t> integer(const char* key) const
    {
        const Json* v = find(key);
        const auto refuse = [&] { return PortableError::invalid(std::string(key) + " must be an exact integer"); };
        if (!v || !v->is_number())
            return refuse();
        // Must come before the is_number_integer test, which is also true for unsigned values:
        // read as signed, a huge one could wrap to a negative number and pass the range check.
        if (v->is_number_unsigned()) {
            const auto n = v->get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(largestExact))
                return refuse();
            return static_cast<std::int64_t>(n);
        }
        if (v->is_number_integer()) {
            const auto n = v->get<std::int64_t>();
            if (n > static_cast<std::int64_t>(largestExact) || n < -static_cast<std::int64_t>(largestExact))
                return refuse();
            return n;
        }
        const double d = v->get<double>();
        // Range and finiteness are settled before the cast, because converting a double that does
        // not fit into an int64 is undefined behaviour.
        if (!std::isfinite(d) || std::fabs(d) > largestExact || std::nearbyint(d) != d)
            return refuse();
        return static_cast<std::int64_t>(d);
    }

    Result<std::optional<std::int64_t>> optionalInteger(const char* key) const
    {
        const Json* v = find(key);
        if (!v || v->is_null())
            return std::optional<std::int64_t>();
        PELK_TRY_ASSIGN(const std::int64_t n, integer(key));
        return std::optional<std::int64_t>(n);
    }

    // Absent reads as false; a number is never a boolean.
    Result<bool> boolean(const char* key) const
    {
        // Only absence gives the default; an explicit null is refused like any other wrong type.
        const Json* v = find(key);
        if (!v)
            return false;
        if (!v->is_boolean())
            return PortableError::invalid(std::string(key) + " must be a boolean");
        return v->get<bool>();
    }

    Result<Uuid> uuid(const char* key) const
    {
        PELK_TRY_ASSIGN(const std::string text, string(key));
        const auto id = Uuid::parse(text);
        if (!id)
            return PortableError::invalid(std::string(key) + " must be a UUID");
        return *id;
    }

    // An empty array stands in for an absent key that is not required.
    Result<const Json*> array(const char* key, bool required) const
    {
        // Static, because a pointer to it is returned and must stay valid after the call.
        // Otherwise the pointer leads into the parsed tree and lives as long as that does.
        static const Json empty = Json::array();
        const Json* v = find(key);
        if (!v) {
            if (required)
                return PortableError::invalid(std::string(key) + " is required");
            return &empty;
        }
        if (!v->is_array())
            return PortableError::invalid(std::string(key) + " must be an array");
        // Checked here so that callers can reserve space for size() elements without trusting the
        // input's length.
        if (static_cast<std::int64_t>(v->size()) > PortableLimits::records)
            return PortableError::limit("too many " + std::string(key));
        return v;
    }

    Result<std::vector<std::string>> strings(const char* key) const
    {
        PELK_TRY_ASSIGN(const Json* list, array(key, false));
        std::vector<std::string> out;
        out.reserve(list->size());
        for (const Json& item : *list) {
            if (!item.is_string())
                return PortableError::invalid(std::string(key) + " must contain strings");
            out.push_back(item.get<std::string>());
        }
        return out;
    }

private:
    explicit Object(const Json& json) : m_json(json) { }
    // Returns null for an absent key; a JSON null comes back as a pointer to a null value.
    const Json* find(const char* key) const
    {
        const auto it = m_json.find(key);
        return it == m_json.end() ? nullptr : &*it;
    }
    const Json& m_json;
};

Result<PortableDocument::Field> readField(const Json& value)
{
    PELK_TRY_ASSIGN(const Object o, Object::read(value, fieldKeys));
    PortableDocument::Field f;
    // "searchLabel" is checked for its type, but its value is not kept.
    PELK_TRY(o.optionalString("searchLabel"));
    PELK_TRY_ASSIGN(const std::string type, o.string("type"));
    // An unknown type is a newer error, not an invalid one, and is reported before the other
    // members are looked at.
    const auto parsed = parseFieldType(type);
    if (!parsed)
        return PortableError::newer("unknown field type " + type);
    f.type = *parsed;
    PELK_TRY_ASSIGN(f.id, o.uuid("id"));
    PELK_TRY_ASSIGN(f.name, o.string("name"));
    PELK_TRY_ASSIGN(f.value, o.string("value"));
    PELK_TRY_ASSIGN(f.isSensitive, o.boolean("isSensitive"));
    PELK_TRY_ASSIGN(f.isFavorite, o.boolean("isFavorite"));
    // The first read only tells whether there is a value; uuid() then reads the same key again to
    // parse it and to name it in an error.
    PELK_TRY_ASSIGN(const auto source, o.optionalString("sourceAttachmentId"));
    if (source) {
        PELK_TRY_ASSIGN(f.sourceAttachmentId, o.uuid("sourceAttachmentId"));
    }
    PELK_TRY_ASSIGN(f.createdAt, o.integer("createdAt"));
    PELK_TRY_ASSIGN(f.updatedAt, o.integer("updatedAt"));
    PELK_TRY_ASSIGN(f.deletedAt, o.optionalInteger("deletedAt"));
    return f;
}

Result<PortableDocument::Attachment> readAttachment(const Json& value)
{
    PELK_TRY_ASSIGN(const Object o, Object::read(value, attachmentKeys));
    // The key itself is required, though its value may be null. optionalString() below treats both
    // cases alike, so absence has to be caught here.
    if (!o.has("sha256"))
        return PortableError::invalid("attachment checksum is absent");
    PortableDocument::Attachment a;
    PELK_TRY_ASSIGN(a.id, o.uuid("id"));
    PELK_TRY_ASSIGN(a.title, o.string("title"));
    PELK_TRY_ASSIGN(a.fileName, o.string("fileName"));
    PELK_TRY_ASSIGN(a.contentType, o.string("contentType"));
    PELK_TRY_ASSIGN(a.byteSize, o.integer("byteSize"));
    PELK_TRY_ASSIGN(a.createdAt, o.integer("createdAt"));
    PELK_TRY_ASSIGN(a.updatedAt, o.integer("updatedAt"));
    PELK_TRY_ASSIGN(a.deletedAt, o.optionalInteger("deletedAt"));
    PELK_TRY_ASSIGN(a.contentState, o.string("contentState"));
    PELK_TRY_ASSIGN(a.sha256, o.optionalString("sha256"));
    // verify() compares this digest with the lowercased one of the archive entry, so upper-case
    // hex in the document must not make them differ. Whether it is a digest at all is left to
    // validate().
    if (a.sha256)
        a.sha256 = VaultArchive::lowercaseDigest(*a.sha256);
    return a;
}

} // namespace

// Returns a document only if every record was read and validate() accepted the whole; nothing
// partial gets out.
Result<PortableDocument> PortableDocument::decode(ByteView data)
{
    PELK_TRY_ASSIGN(const Json root, StrictJSON::object(data, PortableLimits::jsonBytes));
    PELK_TRY_ASSIGN(const Object top, Object::read(root, documentKeys));

    PELK_TRY_ASSIGN(const std::string formatText, top.string("format"));
    if (formatText != formatName)
        return PortableError::invalid("unknown document identifier");
    // The version must be exactly 1; any other integer, lower or higher, gives a newer error.
    PELK_TRY_ASSIGN(const std::int64_t version, top.integer("dataFormatVersion"));
    if (version != 1)
        return PortableError::newer("unsupported data format");
    // An absent or empty list passes. Any entry stops the read, since this reader offers no
    // capabilities; two of them are reported as "a, b".
    PELK_TRY_ASSIGN(const std::vector<std::string> required, top.strings("requiredCapabilities"));
    if (!required.empty()) {
        std::string names;
        for (const std::string& name : required)
            names += (names.empty() ? "" : ", ") + name;
        return PortableError::newer("required capabilities: " + names);
    }

    PortableDocument document;
    // Clears whatever a new document starts out with. Nothing below sets it again, so a decoded
    // document has no producer.
    document.producer.reset();
    PELK_TRY_ASSIGN(const Json* cards, top.array("cards", true));
    document.cards.reserve(cards->size());
    // Counts cards, fields and attachments together: a card with two fields and one attachment
    // adds 4. The cap in array() covers one array at a time, so many cards of moderate size could
    // exceed the limit only in this sum, and the check stops them before the whole tree is
    // converted.
    std::int64_t records = 0;
    for (const Json& item : *cards) {
        PELK_TRY_ASSIGN(const Object o, Object::read(item, cardKeys));
        Card card;
        PELK_TRY_ASSIGN(const Json* fields, o.array("fields", false));
        card.fields.reserve(fields->size());
        for (const Json& field : *fields) {
            PELK_TRY_ASSIGN(Field f, readField(field));
            card.fields.push_back(std::move(f));
        }
        PELK_TRY_ASSIGN(const Json* attachments, o.array("attachments", false));
        card.attachments.reserve(attachments->size());
        for (const Json& attachment : *attachments) {
            PELK_TRY_ASSIGN(Attachment a, readAttachment(attachment));
            card.attachments.push_back(std::move(a));
        }
        records += 1 + static_cast<std::int64_t>(card.fields.size() + card.attachments.size());
        if (records > PortableLimits::records)
            return PortableError::limit("too many records");
        PELK_TRY_ASSIGN(card.id, o.uuid("id"));
        PELK_TRY_ASSIGN(card.title, o.string("title"));
        PELK_TRY_ASSIGN(card.subtitle, o.optionalString("subtitle"));
        PELK_TRY_ASSIGN(card.aliases, o.strings("aliases"));
        PELK_TRY_ASSIGN(card.isFavorite, o.boolean("isFavorite"));
        PELK_TRY_ASSIGN(card.createdAt, o.integer("createdAt"));
        PELK_TRY_ASSIGN(card.updatedAt, o.integer("updatedAt"));
        PELK_TRY_ASSIGN(card.deletedAt, o.optionalInteger("deletedAt"));
        document.cards.push_back(std::move(card));
    }

    // Only shape and types are checked here; validate() compares the list with the favorite flags
    // of the cards and fields.
    PELK_TRY_ASSIGN(const Json* favorites, top.array("favoriteOrder", false));
    for (const Json& item : *favorites) {
        PELK_TRY_ASSIGN(const Object o, Object::read(item, favoriteKeys));
        Favorite f;
        PELK_TRY_ASSIGN(f.kind, o.string("kind"));
        PELK_TRY_ASSIGN(f.id, o.uuid("id"));
        document.favoriteOrder.push_back(std::move(f));
    }

    PELK_TRY_ASSIGN(const Json* usage, top.array("fieldUsage", false));
    for (const Json& item : *usage) {
        PELK_TRY_ASSIGN(const Object o, Object::read(item, usageKeys));
        Usage u;
        PELK_TRY_ASSIGN(u.fieldId, o.uuid("fieldId"));
        PELK_TRY_ASSIGN(u.count, o.integer("count"));
        PELK_TRY_ASSIGN(u.lastUsed, o.integer("lastUsed"));
        document.fieldUsage.push_back(u);
    }

    // Absent and empty differ: without the key scratchOrder stays unset, while [] becomes an empty
    // list, which validate() refuses. An explicit null fails as a non-array.
    if (top.has("scratchOrder")) {
        PELK_TRY_ASSIGN(const std::vector<std::string> order, top.strings("scratchOrder"));
        std::vector<Uuid> ids;
        ids.reserve(order.size());
        for (const std::string& text : order) {
            const auto id = Uuid::parse(text);
            if (!id)
                return PortableError::invalid("scratchOrder must contain UUIDs");
            ids.push_back(*id);
        }
        document.scratchOrder = std::move(ids);
    }

    // "app" and "version" must be strings if a producer is given, but neither is stored.
    if (top.has("producer")) {
        PELK_TRY_ASSIGN(const Object o, Object::read(*root.find("producer"), producerKeys));
        PELK_TRY(o.string("app"));
        PELK_TRY(o.string("version"));
    }

    PELK_TRY_ASSIGN(document.exportedAt, top.integer("exportedAt"));
    // Last, because favorites, usage and the scratch order can only be checked against the
    // complete set of cards.
    PELK_TRY(document.validate());
    return document;
}

} // namespace pelk
