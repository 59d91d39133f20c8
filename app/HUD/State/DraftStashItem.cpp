/*
 * Converts unsaved panel work to and from one JSON document. Writing goes down from document()
 * through draftJson to the field helpers; reading mirrors it from fromDocument, where a reader's
 * first failure travels up through the PELK_TRY macros and ends the whole parse. Optional members
 * are left out when unset and read back as unset, while the others must be present, so the keys
 * and value forms of the two sides have to change together. The constructors and card() copy
 * between these types and the live EditDraft and StashCard.
 */
#include "app/HUD/State/DraftStashItem.h"

#include "core/Platform/DecodingError.h"
#include "core/Platform/Json.h"

namespace pelk {

namespace {

// Run before a reader looks up members, so that the error names the key that held the wrong kind
// of value.
Status requireObject(const Json& value, std::string_view key)
{
    if (!value.is_object())
        return DecodingError::typeMismatch(std::string(key), "an object");
    return success();
}

// Any JSON number passes, so a whole value written without a fraction, such as 0, reads as 0.0.
Result<double> seconds(const Json& value, std::string_view key)
{
    if (!value.is_number())
        return DecodingError::typeMismatch(std::string(key), "a number");
    return value.get<double>();
}

// The inverse of the toReference() calls in the writers: a stored 60 is one minute after the start
// of 2001.
Result<Date> time(const Json& value, std::string_view key)
{
    PELK_TRY_ASSIGN(const double since2001, seconds(value, key));
    return Date::fromReference(since2001);
}

// Goes by the type's name and not by the enum's number, so reordering the enum leaves stored
// documents readable, while renaming a type does not. An unknown name is an error instead of
// falling back to plain text.
Result<FieldType> fieldType(const Json& value, std::string_view key)
{
    PELK_TRY_ASSIGN(const std::string raw, JsonMember::text(value, key));
    if (const auto type = parseFieldType(raw))
        return *type;
    return DecodingError::dataCorrupted(std::string(key), "not a field type: \"" + raw + "\"");
}

// The required array member `key`, each element read by `read`.
template <class Read>
auto list(const Json& object, std::string_view key, Read read)
    -> Result<std::vector<typename decltype(read(object, key))::ValueType>>
{
    using Value = typename decltype(read(object, key))::ValueType;
    // A missing array is an error even where an empty one would mean the same; the writers here
    // put theirs in at all times.
    PELK_TRY_ASSIGN(const Json* member, JsonMember::required(object, key));
    if (!member->is_array())
        return DecodingError::typeMismatch(std::string(key), "an array");
    std::vector<Value> out;
    out.reserve(member->size());
    for (const Json& element : *member) {
        // The reader gets the array's own key, as elements have none, so an error about an
        // element's kind names the list and not the position. The first bad element discards those
        // already read.
        auto read_ = read(element, key);
        if (!read_)
            return std::move(read_).error();
        out.push_back(std::move(read_).value());
    }
    return out;
}

// Fits fromJson to the two-argument form that list() calls; the key goes unused.
Result<DraftField> draftField(const Json& value, std::string_view) { return DraftField::fromJson(value); }

Result<EditDraft::Content> content(const Json& value, std::string_view key)
{
    PELK_TRY(requireObject(value, key));
    return EditDraft::Content::fromJson(value);
}

// The set has no fixed order, so two equal drafts may give documents that differ in the order of
// these ids. Compare items, not their text.
Json upperCase(const std::unordered_set<Uuid>& ids)
{
    Json out = Json::array();
    for (const Uuid& id : ids)
        out.push_back(id.upper());
    return out;
}

// Mirrored by openedField(): a required key renamed here alone would make every document with such
// a field unreadable.
Json openedFieldJson(const DraftStashItem::OpenedCard::Field& field)
{
    Json object = Json::object();
    object["id"] = field.id.upper();
    object["name"] = field.name;
    object["value"] = field.value;
    object["type"] = std::string(rawValue(field.type));
    object["isSensitive"] = field.isSensitive;
    object["isFavorite"] = field.isFavorite;
    if (field.sourceAttachmentID)
        object["sourceAttachmentID"] = field.sourceAttachmentID->upper();
    return object;
}

Result<DraftStashItem::OpenedCard::Field> openedField(const Json& object, std::string_view key)
{
    PELK_TRY(requireObject(object, key));
    // Filled member by member, but returned only once all have been read, so a half-filled field
    // never leaves this function.
    DraftStashItem::OpenedCard::Field field;
    PELK_TRY_ASSIGN(field.id, JsonMember::required(object, "id", JsonMember::uuid));
    PELK_TRY_ASSIGN(field.name, JsonMember::required(object, "name", JsonMember::text));
    PELK_TRY_ASSIGN(field.value, JsonMember::required(object, "value", JsonMember::text));
    PELK_TRY_ASSIGN(field.type, JsonMember::required(object, "type", fieldType));
    PELK_TRY_ASSIGN(field.isSensitive, JsonMember::required(object, "isSensitive", JsonMember::boolean));
    PELK_TRY_ASSIGN(field.isFavorite, JsonMember::required(object, "isFavorite", JsonMember::boolean));
    // Absence is fine here, but a malformed UUID still fails the field and with it the document.
    PELK_TRY_ASSIGN(field.sourceAttachmentID, JsonMember::optional(object, "sourceAttachmentID", JsonMember::uuid));
    return field;
}

Json openedCardJson(const DraftStashItem::OpenedCard& card)
{
    Json object = Json::object();
    object["id"] = card.id.upper();
    object["title"] = card.title;
    if (card.subtitle)
        object["subtitle"] = *card.subtitle;
    object["isFavorite"] = card.isFavorite;
    object["aliases"] = card.aliases;
    Json fields = Json::array();
    for (const auto& field : card.fields)
        fields.push_back(openedFieldJson(field));
    object["fields"] = std::move(fields);
    object["createdAt"] = card.createdAt.toReference();
    return object;
}

Result<DraftStashItem::OpenedCard> openedCard(const Json& object, std::string_view key)
{
    PELK_TRY(requireObject(object, key));
    DraftStashItem::OpenedCard card;
    PELK_TRY_ASSIGN(card.id, JsonMember::required(object, "id", JsonMember::uuid));
    PELK_TRY_ASSIGN(card.title, JsonMember::required(object, "title", JsonMember::text));
    PELK_TRY_ASSIGN(card.subtitle, JsonMember::optional(object, "subtitle", JsonMember::text));
    PELK_TRY_ASSIGN(card.isFavorite, JsonMember::required(object, "isFavorite", JsonMember::boolean));
    PELK_TRY_ASSIGN(card.aliases, list(object, "aliases", JsonMember::text));
    PELK_TRY_ASSIGN(card.fields, list(object, "fields", openedField));
    PELK_TRY_ASSIGN(card.createdAt, JsonMember::required(object, "createdAt", time));
    return card;
}

Json draftJson(const DraftStashItem::Draft& draft)
{
    Json object = Json::object();
    if (draft.cardID)
        object["cardID"] = draft.cardID->upper();
    object["title"] = draft.title;
    object["keywords"] = draft.keywords;
    if (draft.subtitle)
        object["subtitle"] = *draft.subtitle;
    object["isFavorite"] = draft.isFavorite;
    if (draft.createdAt)
        object["createdAt"] = draft.createdAt->toReference();
    Json fields = Json::array();
    for (const DraftField& field : draft.fields)
        fields.push_back(field.json());
    object["fields"] = std::move(fields);
    // This and the next member are written even for a draft without a card, because draft()
    // requires both.
    object["openedAs"] = draft.openedAs.json();
    object["openedFieldIDs"] = upperCase(draft.openedFieldIDs);
    if (draft.capturedFrom)
        object["capturedFrom"] = *draft.capturedFrom;
    if (draft.scratchFieldID)
        object["scratchFieldID"] = draft.scratchFieldID->upper();
    if (draft.openedCard)
        object["openedCard"] = openedCardJson(*draft.openedCard);
    return object;
}

Result<DraftStashItem::Draft> draft(const Json& object, std::string_view key)
{
    PELK_TRY(requireObject(object, key));
    DraftStashItem::Draft draft;
    PELK_TRY_ASSIGN(draft.cardID, JsonMember::optional(object, "cardID", JsonMember::uuid));
    PELK_TRY_ASSIGN(draft.title, JsonMember::required(object, "title", JsonMember::text));
    PELK_TRY_ASSIGN(draft.keywords, JsonMember::required(object, "keywords", JsonMember::text));
    PELK_TRY_ASSIGN(draft.subtitle, JsonMember::optional(object, "subtitle", JsonMember::text));
    PELK_TRY_ASSIGN(draft.isFavorite, JsonMember::required(object, "isFavorite", JsonMember::boolean));
    PELK_TRY_ASSIGN(draft.createdAt, JsonMember::optional(object, "createdAt", time));
    PELK_TRY_ASSIGN(draft.fields, list(object, "fields", draftField));
    PELK_TRY_ASSIGN(draft.openedAs, JsonMember::required(object, "openedAs", content));
    // Read as a list first and then put into the set, so an id repeated in the document collapses
    // into one instead of failing.
    PELK_TRY_ASSIGN(const std::vector<Uuid> opened, list(object, "openedFieldIDs", JsonMember::uuid));
    draft.openedFieldIDs.insert(opened.begin(), opened.end());
    PELK_TRY_ASSIGN(draft.capturedFrom, JsonMember::optional(object, "capturedFrom", JsonMember::text));
    PELK_TRY_ASSIGN(draft.scratchFieldID, JsonMember::optional(object, "scratchFieldID", JsonMember::uuid));
    // Only an absent or null opened card is let through; one that is present but malformed fails
    // the whole draft.
    PELK_TRY_ASSIGN(draft.openedCard, JsonMember::optional(object, "openedCard", openedCard));
    return draft;
}

// All three members are required: a scratch edit is there whole or not at all.
Result<DraftStashItem::ScratchEdit> scratchEdit(const Json& object, std::string_view key)
{
    PELK_TRY(requireObject(object, key));
    DraftStashItem::ScratchEdit edit;
    PELK_TRY_ASSIGN(edit.fieldID, JsonMember::required(object, "fieldID", JsonMember::uuid));
    PELK_TRY_ASSIGN(edit.original, JsonMember::required(object, "original", JsonMember::text));
    PELK_TRY_ASSIGN(edit.cameFromScratch, JsonMember::required(object, "cameFromScratch", JsonMember::boolean));
    return edit;
}

} // namespace

// Copies the card's own values, so later changes to the stored card do not reach this picture of
// it.
DraftStashItem::OpenedCard::OpenedCard(const StashCard& card)
    : id(card.id)
    , title(card.title)
    , subtitle(card.subtitle)
    , isFavorite(card.isFavorite)
    , aliases(card.aliases)
    , createdAt(card.createdAt)
{
    fields.reserve(card.fields.size());
    // Designated initializers must follow the order in which Field declares its members, so a
    // member moved there has to move here too.
    for (const StashField& field : card.fields)
        fields.push_back({.id = field.id,
                          .name = field.name,
                          .value = field.value,
                          .type = field.type,
                          .isSensitive = field.isSensitive,
                          .isFavorite = field.isFavorite,
                          .sourceAttachmentID = field.sourceAttachmentID});
}

// Whatever is not assigned here keeps StashCard's default, the attachments among them. A member
// added to OpenedCard therefore has to be added in the constructor, here and in both JSON helpers,
// or it is lost on the way.
StashCard DraftStashItem::OpenedCard::card() const
{
    StashCard card;
    card.id = id;
    card.title = title;
    card.subtitle = subtitle;
    card.isFavorite = isFavorite;
    card.aliases = aliases;
    for (const Field& field : fields)
        card.fields.push_back({.id = field.id,
                               .name = field.name,
                               .value = field.value,
                               .type = field.type,
                               .isSensitive = field.isSensitive,
                               .isFavorite = field.isFavorite,
                               .sourceAttachmentID = field.sourceAttachmentID});
    card.createdAt = createdAt;
    return card;
}

DraftStashItem::Draft::Draft(const EditDraft& draft)
    : cardID(draft.cardID)
    , title(draft.title)
    , keywords(draft.keywords)
    , subtitle(draft.subtitle)
    , isFavorite(draft.isFavorite)
    , createdAt(draft.createdAt)
    , fields(draft.fields)
    , openedAs(draft.openedAs)
    , openedFieldIDs(draft.openedFieldIDs)
    , capturedFrom(draft.capturedFrom)
    , scratchFieldID(draft.scratchFieldID)
{
    // OpenedCard is built from a card and not from an optional one, so the conversion waits for
    // the check that there is a card.
    if (draft.openedCard)
        openedCard = OpenedCard(*draft.openedCard);
}

// An item with nothing set gives {"interruptedFiles":[]}, the smallest document that fromDocument
// accepts. A capture text that is set but empty is still written, so it stays distinct from none.
std::string DraftStashItem::document() const
{
    Json object = Json::object();
    if (draft)
        object["draft"] = draftJson(*draft);
    if (capture)
        object["capture"] = *capture;
    if (scratchEdit) {
        object["scratchEdit"] = Json{{"fieldID", scratchEdit->fieldID.upper()},
                                     {"original", scratchEdit->original},
                                     {"cameFromScratch", scratchEdit->cameFromScratch}};
    }
    if (destination)
        object["destination"] = *destination;
    // Written even when empty, because the reader requires the array.
    object["interruptedFiles"] = interruptedFiles;
    return dumpJson(object);
}

Result<DraftStashItem> DraftStashItem::fromDocument(std::string_view document)
{
    Result<Json> parsed = JsonMember::parseObject(document);
    // Text that is no JSON is one more unreadable document to the reader,
    // which sets every such file aside alike.
    if (!parsed && !parsed.error().is<DecodingError>())
        return Error(DecodingError::dataCorrupted({}, "not valid JSON"), std::move(parsed).error());
    if (!parsed)
        return std::move(parsed).error();
    // Refers into `parsed`, which has to live until the last member is read.
    const Json& object = parsed.value();
    DraftStashItem item;
    // The qualifier is needed: inside the class the plain name finds the member `draft`, not the
    // reader function. The same goes for scratchEdit below.
    PELK_TRY_ASSIGN(item.draft, JsonMember::optional(object, "draft", pelk::draft));
    PELK_TRY_ASSIGN(item.capture, JsonMember::optional(object, "capture", JsonMember::text));
    PELK_TRY_ASSIGN(item.scratchEdit, JsonMember::optional(object, "scratchEdit", pelk::scratchEdit));
    PELK_TRY_ASSIGN(item.destination, JsonMember::optional(object, "destination", JsonMember::text));
    PELK_TRY_ASSIGN(item.interruptedFiles, list(object, "interruptedFiles", JsonMember::text));
    return item;
}

} // namespace pelk
