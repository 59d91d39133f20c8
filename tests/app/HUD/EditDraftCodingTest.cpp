/*
 * Checks the JSON form of draft fields and of a draft's content in both directions. Good values
 * are coded, mostly dumped to text and parsed again, then compared with what went in; a few
 * members are also compared literally, because a round trip alone would not notice a key renamed
 * on both sides. Bad documents run through a table in which each must fail with a DecodingError of
 * a given code and key. The helpers at the top separate a broken test document, which parsed()
 * reports, from a decoding failure, which is the subject here.
 */
#include "app/HUD/State/DraftField.h"
#include "app/HUD/State/EditDraft.h"

#include "core/Platform/DecodingError.h"

#include <gtest/gtest.h>

namespace editDraftCodingTest {

using namespace pelk;

namespace {

using Code = DecodingError::Code;

// Reports text that is not JSON without ending the test. ASSERT macros cannot be used in a
// function that returns a value, so a default Json is handed back and the caller goes on.
Json parsed(std::string_view text)
{
    auto json = parseJson(text);
    EXPECT_TRUE(json.ok()) << text;
    return json.ok() ? *json : Json();
}

// Expects a failed result whose error is a DecodingError with this code and key. An ASSERT here
// returns only from this helper, so the caller's remaining cases still run.
template <class T> void expectDecodingError(const Result<T>& read, Code code, std::string_view key)
{
    ASSERT_FALSE(read.ok());
    const DecodingError* error = read.error().template as<DecodingError>();
    ASSERT_NE(error, nullptr) << read.error().description();
    EXPECT_EQ(error->code, code) << error->description();
    EXPECT_EQ(error->key, key) << error->description();
}

// A document with one thing wrong, and the error it must give.
struct Malformed {
    // Shown in the trace when the case fails; it plays no part in the check.
    const char* why;
    std::string document;
    Code code;
    // The member at fault. It is empty when the document as a whole is of the wrong kind and there
    // is no member to name.
    const char* key;
};

// Read can be any callable that takes a Json and returns a Result, which lets the static fromJson
// functions be passed as they are.
template <class Read> void expectEachFails(const std::vector<Malformed>& cases, Read read)
{
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.why);
        expectDecodingError(read(parsed(c.document)), c.code, c.key);
    }
}

// Written in upper case because the coded ids are compared with these strings character by
// character.
const char* const fieldID = "6F9619FF-8B86-D011-B42D-00CF4FC964FF";
const char* const attachmentID = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";

TEST(EditDraftCodingTest, ADraftFieldRoundTrips)
{
    // The value holds a comma, quotes, a line break and a non-ASCII letter, so escaping is tested
    // on the way through text. The sensitive and favourite flags differ, so exchanging them would
    // show.
    const DraftField field{.id = *Uuid::parse(fieldID),
                           .name = "IBAN",
                           .value = "DE00 1234, \"quoted\"\n\u00E9",
                           .type = FieldType::accountNumber,
                           .isSensitive = true,
                           .isFavorite = false,
                           .sourceAttachmentID = *Uuid::parse(attachmentID),
                           .typeIsSettled = true};
    const Json coded = field.json();
    // These literal checks pin the key names and the spelling of the type, which reading back with
    // the matching decoder cannot do.
    EXPECT_EQ(coded["id"], fieldID);
    EXPECT_EQ(coded["sourceAttachmentID"], attachmentID);
    EXPECT_EQ(coded["type"], "accountNumber");
    EXPECT_EQ(coded["isSensitive"], true);
    auto read = DraftField::fromJson(parsed(dumpJson(coded)));
    ASSERT_TRUE(read.ok()) << read.error().description();
    EXPECT_EQ(*read, field);

    // Without a source attachment the key is left out.
    DraftField plain = field;
    plain.sourceAttachmentID.reset();
    EXPECT_FALSE(plain.json().contains("sourceAttachmentID"));
    // Reads the Json directly, without passing through text. The missing key must come back as an
    // unset id for the two fields to be equal.
    read = DraftField::fromJson(plain.json());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, plain);
}

TEST(EditDraftCodingTest, ContentRoundTripsWithAndWithoutFiles)
{
    // Each row sets a different flag and leaves the other at its default, so a mix-up between the
    // two fails the comparison.
    EditDraft::Content content{
        .title = "Bank",
        .keywords = "savings, ACME",
        .isFavorite = true,
        .rows = {{.name = "PIN", .value = "1234", .type = FieldType::identifier, .isSensitive = true},
                 {.name = "Mail", .value = "me@example.com", .type = FieldType::email, .isFavorite = true}}};
    // Unset files leave no key at all rather than a null.
    EXPECT_FALSE(content.json().contains("files"));
    auto read = EditDraft::Content::fromJson(parsed(dumpJson(content.json())));
    ASSERT_TRUE(read.ok()) << read.error().description();
    EXPECT_EQ(*read, content);
    EXPECT_EQ(read->files, std::nullopt);

    // The paths contain a space, accented letters and a '#'. In a URL a bare '#' would begin a
    // fragment and cut the path short, so it has to be encoded.
    content.files = std::vector<std::filesystem::path>{"/tmp/My File.pdf", "/home/me/\u00E9t\u00E9 #1.png"};
    const Json coded = content.json();
    // Files are coded as file URLs: "/tmp/My File.pdf" gains the scheme and its space becomes %20.
    // The second path is checked only by reading it back.
    EXPECT_EQ(coded["files"][0], "file:///tmp/My%20File.pdf");
    read = EditDraft::Content::fromJson(parsed(dumpJson(coded)));
    ASSERT_TRUE(read.ok()) << read.error().description();
    EXPECT_EQ(read->files, content.files);
    EXPECT_EQ(*read, content);
}

TEST(EditDraftCodingTest, AbsentNullAndEmptyOptionalMembers)
{
    // Rows of a content carry no id, source attachment or settled mark, unlike a DraftField.
    const std::string row = R"({"name":"PIN","value":"1","type":"text","isSensitive":false,"isFavorite":false})";
    // Left without its closing brace, so that each variant below can add its own "files" member or
    // none before closing.
    const std::string content = R"({"title":"T","keywords":"","isFavorite":false,"rows":[)" + row + "]";

    auto absent = EditDraft::Content::fromJson(parsed(content + "}"));
    auto null = EditDraft::Content::fromJson(parsed(content + R"(,"files":null})"));
    auto empty = EditDraft::Content::fromJson(parsed(content + R"(,"files":[]})"));
    // All three must have succeeded before any is dereferenced below.
    ASSERT_TRUE(absent.ok() && null.ok() && empty.ok());
    EXPECT_EQ(absent->files, std::nullopt);
    EXPECT_EQ(null->files, std::nullopt);
    ASSERT_TRUE(empty->files.has_value());
    EXPECT_TRUE(empty->files->empty());
    // Null reads like an absent member, but an empty list stays a list, and that difference counts
    // when contents are compared.
    EXPECT_NE(*empty, *absent);
    ASSERT_EQ(absent->rows.size(), 1u);
    EXPECT_EQ(absent->rows[0].name, "PIN");

    auto field =
        DraftField::fromJson(parsed(std::string(R"({"id":")") + fieldID
                                    + R"(","name":"","value":"","type":"url","isSensitive":false,"isFavorite":true,)"
                                      R"("typeIsSettled":false,"sourceAttachmentID":null})"));
    ASSERT_TRUE(field.ok()) << field.error().description();
    // A null source attachment is accepted as none, although null for a required member counts as
    // missing.
    EXPECT_EQ(field->sourceAttachmentID, std::nullopt);
    EXPECT_EQ(field->type, FieldType::url);
}

// Three codes divide the faults. A missing or null member gives keyNotFound, and a wrong JSON kind
// gives typeMismatch: 1 is not accepted for true. Text that cannot be read as its type gives
// dataCorrupted, which covers "Email", since type names are case-sensitive, and a UUID in braces.
TEST(EditDraftCodingTest, MalformedDraftFieldsFailWithADecodingError)
{
    // Each document is a good field with one thing wrong.
    expectEachFails(
        {
            {"no typeIsSettled",
             R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","name":"a","value":"b","type":"text","isSensitive":false,"isFavorite":false})",
             Code::keyNotFound, "typeIsSettled"},
            {"a null name counts as missing",
             R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","name":null,"value":"b","type":"text","isSensitive":false,"isFavorite":false,"typeIsSettled":true})",
             Code::keyNotFound, "name"},
            {"a malformed id",
             R"({"id":"6F9619FF-8B86-D011-B42D","name":"a","value":"b","type":"text","isSensitive":false,"isFavorite":false,"typeIsSettled":true})",
             Code::dataCorrupted, "id"},
            {"an unknown type",
             R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","name":"a","value":"b","type":"password","isSensitive":false,"isFavorite":false,"typeIsSettled":true})",
             Code::dataCorrupted, "type"},
            {"a type in the wrong case",
             R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","name":"a","value":"b","type":"Email","isSensitive":false,"isFavorite":false,"typeIsSettled":true})",
             Code::dataCorrupted, "type"},
            {"a flag as text",
             R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","name":"a","value":"b","type":"text","isSensitive":"yes","isFavorite":false,"typeIsSettled":true})",
             Code::typeMismatch, "isSensitive"},
            {"a flag as a number",
             R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","name":"a","value":"b","type":"text","isSensitive":false,"isFavorite":1,"typeIsSettled":true})",
             Code::typeMismatch, "isFavorite"},
            {"a value as a number",
             R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","name":"a","value":5,"type":"text","isSensitive":false,"isFavorite":false,"typeIsSettled":true})",
             Code::typeMismatch, "value"},
            {"a malformed source attachment",
             R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","name":"a","value":"b","type":"text","isSensitive":false,"isFavorite":false,"typeIsSettled":true,"sourceAttachmentID":"{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}"})",
             Code::dataCorrupted, "sourceAttachmentID"},
            {"a list, not an object", R"([1,2])", Code::typeMismatch, ""},
        },
        DraftField::fromJson);
}

TEST(EditDraftCodingTest, MalformedContentFailsWithADecodingError)
{
    // A valid row for the case whose fault lies elsewhere, so that the row cannot be what fails.
    const std::string row = R"({"name":"PIN","value":"1","type":"text","isSensitive":false,"isFavorite":false})";
    // Ends after a comma: each case supplies its rows and closes the object itself.
    const std::string head = R"({"title":"T","keywords":"k","isFavorite":false,)";
    // A fault inside a row is reported under the row's own member, such as "isFavorite", while a
    // row that is not an object is reported under "rows". For files, a wrong kind is a
    // typeMismatch; text that is not a file URL, whether a bare path or a web address, is
    // dataCorrupted.
    expectEachFails(
        {
            {"no title", R"({"keywords":"k","isFavorite":false,"rows":[]})", Code::keyNotFound, "title"},
            {"no rows", R"({"title":"T","keywords":"k","isFavorite":false})", Code::keyNotFound, "rows"},
            {"rows as an object", head + R"("rows":{}})", Code::typeMismatch, "rows"},
            {"a row that is text", head + R"("rows":["PIN"]})", Code::typeMismatch, "rows"},
            {"a row without its favourite flag",
             head + R"("rows":[{"name":"PIN","value":"1","type":"text","isSensitive":false}]})", Code::keyNotFound,
             "isFavorite"},
            {"a row of an unknown type",
             head + R"("rows":[{"name":"PIN","value":"1","type":"pin","isSensitive":false,"isFavorite":false}]})",
             Code::dataCorrupted, "type"},
            {"files as one text", head + R"("rows":[)" + row + R"(],"files":"file:///tmp/a"})", Code::typeMismatch,
             "files"},
            {"a file as a number", head + R"("rows":[],"files":[3]})", Code::typeMismatch, "files"},
            {"a file as a path", head + R"("rows":[],"files":["/tmp/a.pdf"]})", Code::dataCorrupted, "files"},
            {"a file on the web", head + R"("rows":[],"files":["https://example.com/a.pdf"]})", Code::dataCorrupted,
             "files"},
            {"a keywords flag", R"({"title":"T","keywords":true,"isFavorite":false,"rows":[]})", Code::typeMismatch,
             "keywords"},
            {"text, not an object", R"("content")", Code::typeMismatch, ""},
        },
        EditDraft::Content::fromJson);
    // Null in place of a whole row is a wrong kind with no key, not a missing member.
    expectDecodingError(EditDraft::Content::Row::fromJson(parsed("null")), Code::typeMismatch, "");
}

} // namespace

} // namespace editDraftCodingTest
