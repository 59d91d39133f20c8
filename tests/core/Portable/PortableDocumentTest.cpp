/*
 * Checks the JSON document of a portable export: its exact bytes, the limits and rules it has to
 * keep, and how decoding reports bad text. Most tests start from golden(), a small valid document,
 * or from JSON fragments that withCards() closes into a full text. Tables change one thing at a
 * time and name the error code and detail expected. The rules are reached by three ways:
 * validate() on a document in memory, decode() on text, and verify() against the entry list of an
 * archive.
 */
#include "core/Model/PortableError.h"
#include "core/Model/PortableLimits.h"
#include "core/Model/StashCard.h"
#include "core/Portable/PortableDocument.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

namespace portableDocumentTest {

using namespace pelk;

namespace {

// Fixed ids, because they appear in the golden bytes; random ones would change the output from run
// to run.
const Uuid cardID = *Uuid::parse("11111111-1111-4111-8111-111111111111");
const Uuid fieldID = *Uuid::parse("22222222-2222-4222-8222-222222222222");
const Uuid presentID = *Uuid::parse("33333333-3333-4333-8333-333333333333");
const Uuid missingID = *Uuid::parse("44444444-4444-4444-8444-444444444444");
// The digest of zero bytes, in the lower-case form that decoding produces.
const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Keeps state and digest in step: a present attachment gets a digest and a missing one gets none,
// as validation refuses other pairings. The digest does not depend on size, because the document
// holds no contents to compare it with.
PortableDocument::Attachment attachment(Uuid id, std::int64_t size, bool present)
{
    PortableDocument::Attachment a;
    a.id = id;
    a.title = "Scan";
    a.fileName = "scan.pdf";
    a.contentType = "com.adobe.pdf";
    a.byteSize = size;
    a.createdAt = 10;
    a.updatedAt = 20;
    a.contentState = present ? "present" : "missing";
    if (present)
        a.sha256 = emptyDigest;
    return a;
}

// The fixed document of the golden file: control character, quotation
// mark, solidus and non-ASCII text, a favourite field, a copy count and a
// missing attachment.
PortableDocument golden()
{
    PortableDocument d;
    d.exportedAt = 1700000000123;
    d.producer = PortableDocument::Producer{"pelk", "9.9"};
    PortableDocument::Card card;
    card.id = cardID;
    // The hex escapes are followed by a space or the closing quotation mark. A hex digit right
    // after one would be read as part of the escape.
    card.title = "Bank \"Nord\" a/b \x01 caf\xC3\xA9 \xE6\x97\xA5";
    // Aliases that differ in case count as different; an exact repeat is refused.
    card.aliases = {"nord", "Nord"};
    // Times may be negative, so a date before the epoch survives the round trip.
    card.createdAt = -5;
    card.updatedAt = 7;
    PortableDocument::Field field;
    field.id = fieldID;
    field.name = "PIN";
    field.value = "line\nnext\ttab\\";
    field.type = FieldType::accountNumber;
    field.isSensitive = true;
    field.isFavorite = true;
    // Has to name an attachment of the same card, which is why presentID is added to this card
    // below.
    field.sourceAttachmentId = presentID;
    field.createdAt = 1;
    field.updatedAt = 2;
    // A field with a deletion time still counts for the favourite order and the usage list, both
    // of which name it below.
    field.deletedAt = 3;
    card.fields.push_back(field);
    card.attachments.push_back(attachment(presentID, 0, true));
    card.attachments.push_back(attachment(missingID, 12, false));
    d.cards.push_back(card);
    // The favourite order has to list exactly what is flagged as favourite, which here is the one
    // field and not the card.
    d.favoriteOrder.push_back({"field", fieldID});
    d.fieldUsage.push_back({fieldID, 4, 99});
    return d;
}

std::string goldenPath() { return std::string(PELK_TEST_DATA_DIR) + "/portable/golden-data.json"; }

Error decodeError(std::string_view text)
{
    auto decoded = PortableDocument::decode(asBytes(text));
    EXPECT_FALSE(decoded.ok()) << text;
    // ASSERT cannot be used in a function that returns a value. If decoding succeeds by mistake, a
    // GenericError goes back instead, and the caller's check for a PortableError then fails
    // cleanly.
    return decoded ? Error(GenericError("decoded")) : decoded.error();
}

void expectPortable(const Error& error, PortableError::Code code, const std::string& detail)
{
    const PortableError* e = error.as<PortableError>();
    // Without this stop a wrong error type would lead to a null pointer being read. The
    // description is printed to show which error came instead.
    ASSERT_NE(e, nullptr) << error.description();
    EXPECT_EQ(e->code, code) << error.description();
    EXPECT_EQ(e->detail, detail);
}

// A document around one card object (or none).
std::string withCards(const std::string& cards, const std::string& rest = "")
{
    // The rest lands behind the closing bracket of the cards, so it has to bring its own leading
    // comma. An empty cards text gives an empty array.
    return R"({"format":"pelk.portable","dataFormatVersion":1,"exportedAt":5,"cards":[)" + cards + "]" + rest + "}";
}

// Left without its closing brace, so a test can add further keys and then close the object itself.
const std::string card = R"({"id":"11111111-1111-4111-8111-111111111111","title":"T","createdAt":1,"updatedAt":2)";

} // namespace

TEST(PortableDocumentTest, EncodedMatchesGoldenBytesAndDecodesBack)
{
    const PortableDocument document = golden();
    auto encoded = document.encoded();
    ASSERT_OK(encoded);
    const std::string expected = test::readFile(goldenPath());
    // A comparison of bytes, so the order of keys, the escapes and the spacing are all part of the
    // contract. A change to any of them needs a new golden file.
    EXPECT_EQ(asText(*encoded), expected);

    auto decoded = PortableDocument::decode(*encoded);
    ASSERT_OK(decoded);
    // Equality covers the producer, so it has to be cleared in the copy before the comparison.
    PortableDocument back = document;
    back.producer.reset(); // read and dropped
    EXPECT_EQ(*decoded, back);
}

TEST(PortableDocumentTest, EmptyDocumentIsTheFixedFrame)
{
    PortableDocument d;
    d.exportedAt = -3;
    d.producer.reset();
    // The writer ignores these two members: the output below has its own format name and an empty
    // capability list. An unset producer or scratch order leaves its key out, while empty lists
    // are still written.
    d.format = "other";
    d.requiredCapabilities = {"x"};
    auto encoded = d.encoded();
    ASSERT_OK(encoded);
    EXPECT_EQ(
        asText(*encoded),
        R"({"format":"pelk.portable","dataFormatVersion":1,"exportedAt":-3,"requiredCapabilities":[],"cards":[],"favoriteOrder":[],"fieldUsage":[]})");
}

TEST(PortableDocumentTest, WriterGuardAllowsExactly64MiB)
{
    PortableDocument d;
    d.producer.reset();
    auto frame = d.encoded();
    ASSERT_OK(frame);
    // One card whose title fills the rest; titles are cut into strings under
    // 1 MiB by spreading the text over aliases.
    PortableDocument::Card c;
    c.id = cardID;
    c.createdAt = 0;
    c.updatedAt = 0;
    d.cards.push_back(c);
    auto withCard = d.encoded();
    ASSERT_OK(withCard);
    const std::size_t base = withCard->size() - 2; // "[]" of the empty alias list
    // The brackets stay in the output, so their two bytes are taken off and added again. What is
    // left is the limit minus the size of the document with one empty card.
    std::size_t left = static_cast<std::size_t>(PortableLimits::jsonBytes) - base - 2;
    std::vector<std::string> aliases;
    int n = 0;
    while (left > 0) {
        // Each alias costs its text, two quotes and, after the first, a comma.
        const std::size_t overhead = aliases.empty() ? 2 : 3;
        // The first alias costs 1000002 bytes and later full ones 1000003, so 67 of them use
        // 67000200 of the 67108864. The 68th takes what remains, and left ends at exactly 0.
        std::size_t take = std::min<std::size_t>(1000000, left - overhead);
        // The running number makes the aliases differ, as "0-aaa" and "1-aaa" do; equal ones would
        // be refused as duplicates.
        std::string text = std::to_string(n++) + "-";
        text.resize(take, 'a');
        aliases.push_back(text);
        left -= take + overhead;
    }
    d.cards[0].aliases = aliases;
    auto exact = d.encoded();
    ASSERT_OK(exact);
    EXPECT_EQ(exact->size(), static_cast<std::size_t>(PortableLimits::jsonBytes));

    // The last alias is far below the 1 MiB limit for strings, so one more byte breaks the
    // document limit and no other.
    d.cards[0].aliases.back() += "b";
    auto over = d.encoded();
    ASSERT_FALSE(over.ok());
    expectPortable(over.error(), PortableError::Code::limit, "JSON larger than 64 MiB");
}

TEST(PortableDocumentTest, ValidationRules)
{
    using C = PortableError::Code;
    // The change is applied to a fresh golden document, and no code means that the result must
    // still pass.
    struct Case {
        const char* name;
        std::function<void(PortableDocument&)> change;
        std::optional<C> code;
        std::string detail;
    };
    // An id that nothing in the golden document has, for references that lead nowhere.
    const Uuid other = Uuid::random();
    // String limits count the encoded form with its quotes: 1048574 letters and 2 quotes are
    // exactly 1048576. With 1048573 letters and one quotation mark, which is written as two
    // characters, the sum is 1048577 and is refused. An unknown attachment state gives newer, not
    // invalid, since a later format might define it.
    const std::vector<Case> cases = {
        {"golden passes", [](PortableDocument&) {}, std::nullopt, ""},
        {"card and field share an id", [](PortableDocument& d) { d.cards[0].fields[0].id = cardID; }, C::invalid,
         "duplicate entity ID"},
        {"title of exactly 1 MiB encoded", [](PortableDocument& d) { d.cards[0].title = std::string(1048574, 't'); },
         std::nullopt, ""},
        {"title one byte over", [](PortableDocument& d) { d.cards[0].title = std::string(1048575, 't'); }, C::limit,
         "JSON string larger than 1 MiB"},
        {"a quotation mark counts twice",
         [](PortableDocument& d) { d.cards[0].title = std::string(1048573, 't') + "\""; }, C::limit,
         "JSON string larger than 1 MiB"},
        {"duplicate alias",
         [](PortableDocument& d) {
             d.cards[0].aliases = {"Bank", "Bank"};
         },
         C::invalid, "duplicate alias within a card"},
        {"source outside the card", [&](PortableDocument& d) { d.cards[0].fields[0].sourceAttachmentId = other; },
         C::invalid, "field refers to an attachment outside its card"},
        {"unsafe file name", [](PortableDocument& d) { d.cards[0].attachments[0].fileName = "a/b"; }, C::invalid,
         "unsafe attachment file name"},
        {"negative size", [](PortableDocument& d) { d.cards[0].attachments[1].byteSize = -1; }, C::invalid,
         "negative attachment size"},
        {"4 GiB passes",
         [](PortableDocument& d) { d.cards[0].attachments[1].byteSize = PortableLimits::attachmentBytes; },
         std::nullopt, ""},
        {"4 GiB and a byte",
         [](PortableDocument& d) { d.cards[0].attachments[1].byteSize = PortableLimits::attachmentBytes + 1; },
         C::limit, "attachment metadata exceeds 4 GiB per file or 256 GiB in total"},
        {"upper-case digest passes",
         [](PortableDocument& d) {
             std::string upper = emptyDigest;
             // The cast to unsigned char comes first because toupper is undefined for negative
             // values other than EOF.
             for (char& ch : upper)
                 ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
             d.cards[0].attachments[0].sha256 = upper;
         },
         std::nullopt, ""},
        {"63 digits", [](PortableDocument& d) { d.cards[0].attachments[0].sha256 = emptyDigest.substr(1); }, C::invalid,
         "attachment checksum"},
        {"present without digest", [](PortableDocument& d) { d.cards[0].attachments[0].sha256.reset(); }, C::invalid,
         "attachment checksum"},
        {"missing with empty digest", [](PortableDocument& d) { d.cards[0].attachments[1].sha256 = ""; }, C::invalid,
         "missing attachment has a checksum"},
        {"unknown state", [](PortableDocument& d) { d.cards[0].attachments[0].contentState = "Present"; }, C::newer,
         "unknown attachment state"},
        {"favourite twice", [](PortableDocument& d) { d.favoriteOrder.push_back(d.favoriteOrder.front()); }, C::invalid,
         "favorite order differs from favorite flags"},
        {"favourite flag without order", [](PortableDocument& d) { d.cards[0].isFavorite = true; }, C::invalid,
         "favorite order differs from favorite flags"},
        {"scratch order without scratch card", [](PortableDocument& d) { d.scratchOrder = std::vector<Uuid>{fieldID}; },
         C::invalid, "scratch order differs from the scratch area"},
        {"empty scratch order", [](PortableDocument& d) { d.scratchOrder = std::vector<Uuid>{}; }, C::invalid,
         "scratch order differs from the scratch area"},
        {"scratch card in any order",
         [](PortableDocument& d) {
             // Giving the card the scratch id turns its contents into the scratch area. The order
             // then has to name the field and both attachments, the missing one included, in
             // whatever sequence.
             d.cards[0].id = StashCard::scratchID();
             d.scratchOrder = std::vector<Uuid>{missingID, fieldID, presentID};
         },
         std::nullopt, ""},
        {"scratch order missing one",
         [](PortableDocument& d) {
             // The present attachment is left out, so two of three ids are listed and the order is
             // refused.
             d.cards[0].id = StashCard::scratchID();
             d.scratchOrder = std::vector<Uuid>{missingID, fieldID};
         },
         C::invalid, "scratch order differs from the scratch area"},
        {"usage of no field", [&](PortableDocument& d) { d.fieldUsage[0].fieldId = other; }, C::invalid,
         "field usage reference or count"},
        {"negative count", [](PortableDocument& d) { d.fieldUsage[0].count = -1; }, C::invalid,
         "field usage reference or count"},
        {"usage twice", [](PortableDocument& d) { d.fieldUsage.push_back(d.fieldUsage[0]); }, C::invalid,
         "field usage reference or count"},
        {"negative last use passes", [](PortableDocument& d) { d.fieldUsage[0].lastUsed = -1; }, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each row keeps one change from leaking into the next.
        PortableDocument d = golden();
        c.change(d);
        Status status = d.validate();
        if (!c.code) {
            EXPECT_OK(status);
            continue;
        }
        ASSERT_FALSE(status.ok());
        expectPortable(status.error(), *c.code, c.detail);
    }
}

TEST(PortableDocumentTest, RecordLimitCountsEveryKind)
{
    PortableDocument d;
    for (int i = 0; i < PortableLimits::records; ++i) {
        PortableDocument::Card c;
        // The ids have to differ, or the duplicate check would refuse the document before the
        // count matters.
        c.id = Uuid::random();
        d.cards.push_back(c);
    }
    EXPECT_OK(d.validate());
    PortableDocument::Field f;
    f.id = Uuid::random();
    // One field on top of a full set of cards is enough, so cards and fields draw on the same
    // limit.
    d.cards.back().fields.push_back(f);
    Status over = d.validate();
    ASSERT_FALSE(over.ok());
    expectPortable(over.error(), PortableError::Code::limit, "too many records");

    // The reader refuses the same document at the card that crosses the line.
    d.cards.back().fields.clear();
    auto text = d.encoded();
    ASSERT_OK(text);
    EXPECT_OK(PortableDocument::decode(*text));
    std::string crossing(asText(*text));
    const std::string marker = R"("fields":[])";
    // The search runs from the end to find the last card. With the extra field placed there, the
    // limit is crossed at the very last record and not before.
    const auto at = crossing.rfind(marker);
    // Replacing at npos would throw, so a changed spelling of the empty list has to stop the test
    // here.
    ASSERT_NE(at, std::string::npos);
    crossing.replace(at, marker.size(),
                     R"("fields":[{"id":")" + f.id.upper()
                         + R"(","name":"","value":"","type":"text","createdAt":0,"updatedAt":0}])");
    expectPortable(decodeError(crossing), PortableError::Code::limit, "too many records");
}

// Texts that decode() must accept or refuse. The code separates damaged input, which is invalid,
// from input that a later format might allow, which is newer.
TEST(PortableDocumentTest, DecodingRules)
{
    using C = PortableError::Code;
    // Open at the end and without a type, so a row can add the type it wants to test and close the
    // object.
    const std::string field =
        R"({"id":"22222222-2222-4222-8222-222222222222","name":"n","value":"v","createdAt":1,"updatedAt":2)";
    // Lacks the sha256 key on purpose. A missing attachment needs the key with the value null;
    // leaving the key out is an error of its own.
    const std::string att =
        R"({"id":"33333333-3333-4333-8333-333333333333","title":"t","fileName":"f","contentType":"public.data","byteSize":0,"createdAt":1,"updatedAt":2,"contentState":"missing")";
    struct Case {
        const char* name;
        std::string text;
        std::optional<C> code;
        std::string detail;
    };
    // Integers are judged by value and not by spelling: 1e3 is accepted as 1000, while 1.5 and
    // 9007199254740992, the first value past the exact range, are refused. Null stands for absence
    // in subtitle but not in title, extensions or scratchOrder. The row with lists before the
    // card's own keys has no title either, yet the unknown field type is reported, which fixes the
    // order of the checks.
    const std::vector<Case> cases = {
        {"minimal", withCards(""), std::nullopt, ""},
        {"one card", withCards(card + "}"), std::nullopt, ""},
        {"format case", R"({"format":"Pelk.portable","dataFormatVersion":1,"exportedAt":5,"cards":[]})", C::invalid,
         "unknown document identifier"},
        {"version 2", R"({"format":"pelk.portable","dataFormatVersion":2,"exportedAt":5,"cards":[]})", C::newer,
         "unsupported data format"},
        {"version 0", R"({"format":"pelk.portable","dataFormatVersion":0,"exportedAt":5,"cards":[]})", C::newer,
         "unsupported data format"},
        {"capabilities", withCards("", R"(,"requiredCapabilities":["a","b"])"), C::newer,
         "required capabilities: a, b"},
        {"no cards", R"({"format":"pelk.portable","dataFormatVersion":1,"exportedAt":5})", C::invalid,
         "cards is required"},
        {"unknown key", withCards(card + R"(,"colour":1})"), C::newer, "unknown data fields"},
        {"empty extensions", withCards(card + R"(,"extensions":{}})", R"(,"extensions":{})"), std::nullopt, ""},
        {"extensions with a member", withCards(card + R"(,"extensions":{"a":1}})"), C::newer,
         "extensions are not supported"},
        {"null extensions", withCards("", R"(,"extensions":null)"), C::newer, "extensions are not supported"},
        {"extensions in producer", withCards("", R"(,"producer":{"app":"a","version":"v","extensions":{}})"), C::newer,
         "unknown data fields"},
        {"producer without version", withCards("", R"(,"producer":{"app":"a"})"), C::invalid,
         "version must be a string"},
        {"unknown field type", withCards(card + R"(,"fields":[)" + field + R"(,"type":"colour"}]})"), C::newer,
         "unknown field type colour"},
        {"lists before the card's own keys",
         R"({"format":"pelk.portable","dataFormatVersion":1,"exportedAt":5,"cards":[{"id":"11111111-1111-4111-8111-111111111111","createdAt":1,"updatedAt":2,"fields":[)"
             + field + R"(,"type":"colour"}]}]})",
         C::newer, "unknown field type colour"},
        {"missing title", withCards(R"({"id":"11111111-1111-4111-8111-111111111111","createdAt":1,"updatedAt":2})"),
         C::invalid, "title must be a string"},
        {"null title",
         withCards(R"({"id":"11111111-1111-4111-8111-111111111111","title":null,"createdAt":1,"updatedAt":2})"),
         C::invalid, "title must be a string"},
        {"null subtitle", withCards(card + R"(,"subtitle":null})"), std::nullopt, ""},
        {"number as boolean", withCards(card + R"(,"isFavorite":1})"), C::invalid, "isFavorite must be a boolean"},
        {"fractional time", R"({"format":"pelk.portable","dataFormatVersion":1,"exportedAt":1.5,"cards":[]})",
         C::invalid, "exportedAt must be an exact integer"},
        {"2^53", R"({"format":"pelk.portable","dataFormatVersion":1,"exportedAt":9007199254740992,"cards":[]})",
         C::invalid, "exportedAt must be an exact integer"},
        {"exponent", R"({"format":"pelk.portable","dataFormatVersion":1,"exportedAt":1e3,"cards":[]})", std::nullopt,
         ""},
        {"bad UUID", withCards(R"({"id":"1111","title":"T","createdAt":1,"updatedAt":2})"), C::invalid,
         "id must be a UUID"},
        {"attachment without sha256 key", withCards(card + R"(,"attachments":[)" + att + "}]}"), C::invalid,
         "attachment checksum is absent"},
        {"attachment with null sha256", withCards(card + R"(,"attachments":[)" + att + R"(,"sha256":null}]})"),
         std::nullopt, ""},
        {"favourite without id", withCards("", R"(,"favoriteOrder":[{"kind":"card"}])"), C::invalid,
         "id must be a string"},
        {"favourite kind number", withCards("", R"(,"favoriteOrder":[{"kind":1,"id":"x"}])"), C::invalid,
         "kind must be a string"},
        {"scratch order text", withCards("", R"(,"scratchOrder":["nope"])"), C::invalid,
         "scratchOrder must contain UUIDs"},
        {"scratch order null", withCards("", R"(,"scratchOrder":null)"), C::invalid, "scratchOrder must be an array"},
        {"empty scratch order", withCards("", R"(,"scratchOrder":[])"), C::invalid,
         "scratch order differs from the scratch area"},
        {"not an object", "[]", C::invalid, "expected an object"},
        {"trailing data", withCards("") + " x", C::invalid, "JSON trailing data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is passed as a view of bytes, so the row has to stay alive during the call.
        auto decoded = PortableDocument::decode(asBytes(c.text));
        if (!c.code) {
            EXPECT_OK(decoded);
            continue;
        }
        ASSERT_FALSE(decoded.ok());
        // The detail matters here, because rows with the same code differ in nothing else.
        expectPortable(decoded.error(), *c.code, c.detail);
    }
}

TEST(PortableDocumentTest, ArraysOverTheRecordLimitFailBeforeTheirElements)
{
    std::string aliases = "[";
    // Runs up to and including the limit, which gives one element too many.
    for (int i = 0; i <= PortableLimits::records; ++i)
        aliases += (i ? ",1" : "1"); // not even strings
    aliases += "]";
    // The elements are numbers, so reading even the first as an alias would give a type error.
    // Getting the count error proves that the length is checked before any element is taken.
    expectPortable(decodeError(withCards(card + R"(,"aliases":)" + aliases + "}")), PortableError::Code::limit,
                   "too many aliases");
}

TEST(PortableDocumentTest, DecodingNormalisesCase)
{
    // The same digest as emptyDigest in capitals; validation lets it pass, and decoding turns it
    // into lower case.
    const std::string upper = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";
    const std::string text = withCards(
        R"({"id":"aaaaaaaa-1111-4111-8111-111111111111","title":"T","createdAt":1,"updatedAt":2,"attachments":[{"id":"33333333-3333-4333-8333-333333333333","title":"t","fileName":"f","contentType":"c","byteSize":0,"createdAt":1,"updatedAt":2,"contentState":"present","sha256":")"
        + upper + R"("}]})");
    auto decoded = PortableDocument::decode(asBytes(text));
    ASSERT_OK(decoded);
    // The text spells this id in lower case. Uuid compares equal across case, so callers need not
    // normalise ids themselves.
    EXPECT_EQ(decoded->cards[0].id, *Uuid::parse("AAAAAAAA-1111-4111-8111-111111111111"));
    EXPECT_EQ(decoded->cards[0].attachments[0].sha256, emptyDigest);
}

TEST(PortableDocumentTest, VerifyMatchesEntriesToPresentAttachments)
{
    const PortableDocument d = golden();
    using E = VaultArchive::Entry;
    // The size of 10 is not the length of the encoded golden document, and verify() accepts it:
    // the document's own size is not compared.
    const E document{"data.json", 10, emptyDigest};
    // Lower-case id and upper-case digest, both the reverse of the usual spelling, so a plain text
    // comparison would wrongly refuse this entry.
    const E attachmentEntry{"attachments/" + presentID.lower(), 0,
                            "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"};
    EXPECT_OK(d.verify({document, attachmentEntry}));

    struct Case {
        const char* name;
        std::vector<E> entries;
        std::string detail;
    };
    // The golden document has one present attachment, so two entries are expected. A wrong count
    // or a wrong first entry gives the first message. Lists of two that begin with data.json get
    // past that check and fail on id, size, digest or folder with the second.
    const std::vector<Case> cases = {
        {"document second", {attachmentEntry, document}, "entry list must start with data.json and match attachments"},
        {"one entry fewer", {document}, "entry list must start with data.json and match attachments"},
        {"missing one listed",
         {document, attachmentEntry, {"attachments/" + missingID.upper(), 12, emptyDigest}},
         "entry list must start with data.json and match attachments"},
        {"other id",
         {document, {"attachments/" + missingID.upper(), 0, emptyDigest}},
         "attachment entry order or metadata differs"},
        {"other size",
         {document, {"attachments/" + presentID.upper(), 1, emptyDigest}},
         "attachment entry order or metadata differs"},
        {"other digest",
         {document, {"attachments/" + presentID.upper(), 0, std::string(64, '0')}},
         "attachment entry order or metadata differs"},
        {"other folder",
         {document, {"attachment/" + presentID.upper(), 0, emptyDigest}},
         "attachment entry order or metadata differs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status status = d.verify(c.entries);
        ASSERT_FALSE(status.ok());
        expectPortable(status.error(), PortableError::Code::invalid, c.detail);
    }
}

TEST(PortableDocumentTest, DerivedListsAndDigest)
{
    PortableDocument d = golden();
    PortableDocument::Card second;
    second.id = Uuid::random();
    // A second card is needed to show that the derived lists run across cards, in the order of the
    // cards.
    second.attachments.push_back(attachment(Uuid::random(), 5, true));
    d.cards.push_back(second);
    const auto all = d.attachments();
    ASSERT_EQ(all.size(), 3u);
    // The full list keeps missing attachments in their place, between the present ones.
    EXPECT_EQ(all[1].id, missingID);
    const auto present = d.present();
    ASSERT_EQ(present.size(), 2u);
    // The missing attachment is skipped, so the attachment of the second card moves up to index 1.
    // Archive entries follow this list and not the full one.
    EXPECT_EQ(present[0].id, presentID);
    EXPECT_EQ(present[1].id, second.attachments[0].id);
    // 0 bytes from the first card and 5 from the second. The 12 bytes of the missing attachment
    // are left out, or the sum would be 17.
    EXPECT_EQ(d.presentBytes(), 5);
    // Card, field and two attachments from the golden document make 4, and the second card with
    // its attachment makes 6. Missing attachments count here.
    EXPECT_EQ(d.allIDs().size(), 6u);

    EXPECT_EQ(PortableDocument::digest({}), emptyDigest);
    EXPECT_TRUE(PortableDocument::validDigest(emptyDigest));
    // Dropping one character and adding "g" keeps the length at 64, so the letter alone is at
    // fault. The next check has valid digits but 65 of them.
    EXPECT_FALSE(PortableDocument::validDigest(emptyDigest.substr(1) + "g"));
    EXPECT_FALSE(PortableDocument::validDigest(emptyDigest + "0"));
}

} // namespace portableDocumentTest
