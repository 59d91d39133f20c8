/*
 * Converts draft fields, content rows and whole contents to JSON and back, and defines when two
 * contents are equal. Each reader first checks that it was given an object, then reads member by
 * member and returns at the first error, so a caller gets either a complete value or a
 * DecodingError. Writers and readers use the same literal member names, which have to change
 * together or stashed drafts stop loading. Files travel as URLs rather than raw paths.
 */
#include "app/HUD/State/DraftField.h"
#include "app/HUD/State/EditDraft.h"

#include "core/Platform/DecodingError.h"
#include "core/Platform/Unicode.h"

#include <QFile>
#include <QString>
#include <QUrl>

// The coded forms kept in the draft stash. A draft field is a content row
// with its identity added, so both share the row's members.

namespace pelk {

namespace {

// The error has an empty path because the value itself is at fault, not one of its members.
Status requireJsonObject(const Json& value)
{
    if (!value.is_object())
        return DecodingError::typeMismatch({}, "an object");
    return success();
}

Result<FieldType> codedFieldType(const Json& value, std::string_view key)
{
    PELK_TRY_ASSIGN(const std::string raw, JsonMember::text(value, key));
    // An unknown type name fails the read instead of falling back to plain text, so a field's type
    // is not changed silently.
    if (const auto type = parseFieldType(raw))
        return *type;
    return DecodingError::dataCorrupted(std::string(key), "not a field type: \"" + raw + "\"");
}

// Absolute file URLs, as the platform writes them ("file:///a/My%20File.pdf").
std::string fileURLText(const std::filesystem::path& path)
{
    // Full encoding matters because the reader parses strictly: a file named "100%.txt" is written
    // as "100%25.txt" and comes back with its percent sign.
    return QUrl::fromLocalFile(QFile::decodeName(path.c_str())).toString(QUrl::FullyEncoded).toStdString();
}

Result<std::filesystem::path> fileURL(const Json& value, std::string_view key)
{
    PELK_TRY_ASSIGN(const std::string text, JsonMember::text(value, key));
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString local = url.isValid() && url.isLocalFile() ? url.toLocalFile() : QString();
    // One test covers every refusal: an invalid URL or one of another scheme left the string
    // empty, and a relative path such as "notes.txt" lacks the leading slash.
    if (!local.startsWith(u'/'))
        return DecodingError::dataCorrupted(std::string(key), "not a file URL: \"" + text + "\"");
    return std::filesystem::path(QFile::encodeName(local).toStdString());
}

// Adds to an object the caller made, so DraftField can put its own members beside these. The raw
// value of the type has to be one that parseFieldType accepts.
void writeRowMembers(Json& object, const EditDraft::Content::Row& row)
{
    object["name"] = row.name;
    object["value"] = row.value;
    object["type"] = std::string(rawValue(row.type));
    object["isSensitive"] = row.isSensitive;
    object["isFavorite"] = row.isFavorite;
}

Result<EditDraft::Content::Row> readRowMembers(const Json& object)
{
    EditDraft::Content::Row row;
    PELK_TRY_ASSIGN(row.name, JsonMember::required(object, "name", JsonMember::text));
    PELK_TRY_ASSIGN(row.value, JsonMember::required(object, "value", JsonMember::text));
    PELK_TRY_ASSIGN(row.type, JsonMember::required(object, "type", codedFieldType));
    PELK_TRY_ASSIGN(row.isSensitive, JsonMember::required(object, "isSensitive", JsonMember::boolean));
    PELK_TRY_ASSIGN(row.isFavorite, JsonMember::required(object, "isFavorite", JsonMember::boolean));
    return row;
}

} // namespace

Json DraftField::json() const
{
    Json object = Json::object();
    writeRowMembers(object,
                    {.name = name, .value = value, .type = type, .isSensitive = isSensitive, .isFavorite = isFavorite});
    object["id"] = id.upper();
    // Left out when there is no source; fromJson reads the member as optional to match.
    if (sourceAttachmentID)
        object["sourceAttachmentID"] = sourceAttachmentID->upper();
    object["typeIsSettled"] = typeIsSettled;
    return object;
}

Result<DraftField> DraftField::fromJson(const Json& object)
{
    PELK_TRY(requireJsonObject(object));
    DraftField field;
    PELK_TRY_ASSIGN(field.id, JsonMember::required(object, "id", JsonMember::uuid));
    // The shared members are read into a temporary row, whose strings are then moved into the
    // field and whose type and flags are copied.
    PELK_TRY_ASSIGN(EditDraft::Content::Row row, readRowMembers(object));
    field.name = std::move(row.name);
    field.value = std::move(row.value);
    field.type = row.type;
    field.isSensitive = row.isSensitive;
    field.isFavorite = row.isFavorite;
    PELK_TRY_ASSIGN(field.sourceAttachmentID, JsonMember::optional(object, "sourceAttachmentID", JsonMember::uuid));
    PELK_TRY_ASSIGN(field.typeIsSettled, JsonMember::required(object, "typeIsSettled", JsonMember::boolean));
    return field;
}

Json EditDraft::Content::Row::json() const
{
    Json object = Json::object();
    writeRowMembers(object, *this);
    return object;
}

Result<EditDraft::Content::Row> EditDraft::Content::Row::fromJson(const Json& object)
{
    PELK_TRY(requireJsonObject(object));
    return readRowMembers(object);
}

// The plain comparisons run before the Unicode ones, which have to look at the text. An "é" typed
// as one code point equals an "e" with a combining accent, so that difference alone does not count
// as an edit.
bool operator==(const EditDraft::Content::Row& a, const EditDraft::Content::Row& b)
{
    return a.type == b.type && a.isSensitive == b.isSensitive && a.isFavorite == b.isFavorite
           && Unicode::canonicallyEquivalent(a.name, b.name) && Unicode::canonicallyEquivalent(a.value, b.value);
}

Json EditDraft::Content::json() const
{
    Json object = Json::object();
    object["title"] = title;
    object["keywords"] = keywords;
    object["isFavorite"] = isFavorite;
    Json coded = Json::array();
    for (const Row& row : rows)
        coded.push_back(row.json());
    object["rows"] = std::move(coded);
    // Tests presence, not emptiness: a present but empty list is written as an empty array and
    // keeps its difference from an absent one.
    if (files) {
        Json urls = Json::array();
        for (const std::filesystem::path& file : *files)
            urls.push_back(fileURLText(file));
        object["files"] = std::move(urls);
    }
    return object;
}

Result<EditDraft::Content> EditDraft::Content::fromJson(const Json& object)
{
    PELK_TRY(requireJsonObject(object));
    Content content;
    PELK_TRY_ASSIGN(content.title, JsonMember::required(object, "title", JsonMember::text));
    PELK_TRY_ASSIGN(content.keywords, JsonMember::required(object, "keywords", JsonMember::text));
    PELK_TRY_ASSIGN(content.isFavorite, JsonMember::required(object, "isFavorite", JsonMember::boolean));
    PELK_TRY_ASSIGN(const Json* rows, JsonMember::required(object, "rows"));
    if (!rows->is_array())
        return DecodingError::typeMismatch("rows", "an array");
    for (const Json& row : *rows) {
        // Checked here rather than through Row::fromJson, so that the error names "rows" instead
        // of having an empty path.
        if (!row.is_object())
            return DecodingError::typeMismatch("rows", "an object");
        PELK_TRY_ASSIGN(Row read, readRowMembers(row));
        content.rows.push_back(std::move(read));
    }
    if (const Json* files = JsonMember::optional(object, "files")) {
        if (!files->is_array())
            return DecodingError::typeMismatch("files", "an array");
        // Made before the loop, so an empty array still yields a present list.
        content.files.emplace();
        for (const Json& file : *files) {
            PELK_TRY_ASSIGN(std::filesystem::path url, fileURL(file, "files"));
            content.files->push_back(std::move(url));
        }
    }
    return content;
}

bool operator==(const EditDraft::Content& a, const EditDraft::Content& b)
{
    // Rows compare in order, so moving a field makes the contents differ. Files compare as paths,
    // without the canonical equivalence used for the texts.
    return a.isFavorite == b.isFavorite && a.rows == b.rows && a.files == b.files
           && Unicode::canonicallyEquivalent(a.title, b.title)
           && Unicode::canonicallyEquivalent(a.keywords, b.keywords);
}

} // namespace pelk
