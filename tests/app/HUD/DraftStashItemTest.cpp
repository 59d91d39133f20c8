/*
 * Pins the JSON form of DraftStashItem in both directions. Golden documents are read with
 * fromDocument() and written back with document(), so the same strings fix what the reader accepts
 * and the exact bytes the writer produces. Further tests build an item from an EditDraft, feed in
 * lenient input, or damage a golden document at one spot and check which DecodingError code comes
 * back. The golden strings are shared, and the damage is done by text search, so an edit to one of
 * them can also move or break a pattern in the fault table.
 */
#include "app/HUD/State/DraftStashItem.h"

#include "core/Platform/DecodingError.h"
#include "core/Platform/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace draftStashItemTest {

using namespace pelk;

namespace {

// The ids are in upper case because document() writes them so. A lower-case id in a golden string
// would still be read, but the byte comparison would fail.
const char* const cardID = "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3";
const char* const fieldID = "11111111-2222-4333-8444-555555555555";
// Has letters in each group, unlike fieldID, which is digits alone. The lower-case test needs such
// an id, since upper and lower case would otherwise look the same.
const char* const otherFieldID = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
const char* const attachmentID = "99999999-8888-4777-8666-555555555555";

// Documents as a build writes them: compact, keys sorted, optional members
// left out.
const std::string filesOnly = R"({"interruptedFiles":["a.pdf","b.png"]})";

// interruptedFiles is written even when it is empty, while the draft, which is absent here, gets
// no key at all.
const std::string captureWithScratch = R"({"capture":"Wifi: hunter2","destination":"Home","interruptedFiles":[],)"
                                       R"("scratchEdit":{"cameFromScratch":true,"fieldID":")"
                                       + std::string(fieldID) + R"(","original":"old"}})";

// The draft differs from the state it was opened in: its field is a phone with value 1 against
// text with value 0, and its title is Bank 2 against Bank. A reader that mixed up fields, openedAs
// and openedCard would therefore be noticed. The \n stands in a raw string, so it is a JSON escape
// and not a line break in the document.
const std::string storedDraft =
    R"({"draft":{"capturedFrom":"Bank\nPIN: 1","cardID":")" + std::string(cardID)
    + R"(","createdAt":700000000.5,)"
      R"("fields":[{"id":")"
    + std::string(fieldID)
    + R"(","isFavorite":true,"isSensitive":false,"name":"PIN",)"
      R"("sourceAttachmentID":")"
    + std::string(attachmentID)
    + R"(","type":"phone","typeIsSettled":false,"value":"1"}],)"
      R"("isFavorite":false,"keywords":"bank, money",)"
      R"("openedAs":{"files":["file:///home/ann/My%20File.pdf"],"isFavorite":false,"keywords":"bank",)"
      R"("rows":[{"isFavorite":true,"isSensitive":false,"name":"PIN","type":"text","value":"0"}],"title":"Bank"},)"
      R"("openedCard":{"aliases":["bank"],"createdAt":700000000.5,"fields":[{"id":")"
    + std::string(fieldID)
    + R"(",)"
      R"("isFavorite":true,"isSensitive":false,"name":"PIN","sourceAttachmentID":")"
    + std::string(attachmentID)
    + R"(",)"
      R"("type":"text","value":"0"}],"id":")"
    + std::string(cardID)
    + R"(","isFavorite":false,"subtitle":"Main",)"
      R"("title":"Bank"},"openedFieldIDs":[")"
    + std::string(fieldID) + R"("],"scratchFieldID":")" + otherFieldID
    + R"(",)"
      R"("subtitle":"Main","title":"Bank 2"},"interruptedFiles":["scan.pdf"]})";

// A draft without cardID, createdAt and openedCard. The empty title, keywords and rows in openedAs
// are still written, but its files are left out, which reads as no list and not as an empty one.
const std::string newCardDraft =
    R"({"draft":{"fields":[],"isFavorite":true,"keywords":"","openedAs":{"isFavorite":false,"keywords":"",)"
    R"("rows":[],"title":""},"openedFieldIDs":[],"title":"New"},"interruptedFiles":[]})";

TEST(DraftStashItemTest, GoldenDocumentsRoundTrip)
{
    for (const std::string& golden : {filesOnly, captureWithScratch, storedDraft, newCardDraft}) {
        SCOPED_TRACE(golden);
        const Result<DraftStashItem> read = DraftStashItem::fromDocument(golden);
        ASSERT_TRUE(read) << read.error().description();
        // Compares bytes, not JSON values: another key order, an added space or an absent member
        // written as null would fail here.
        EXPECT_EQ(read.value().document(), golden);
    }
}

TEST(DraftStashItemTest, GoldenDocumentsReadTheirValues)
{
    // The results are unwrapped without a check, because the round-trip test already reports the
    // error of a golden document that does not read.
    const DraftStashItem files = DraftStashItem::fromDocument(filesOnly).value();
    EXPECT_FALSE(files.draft || files.capture || files.scratchEdit || files.destination);
    EXPECT_EQ(files.interruptedFiles, (std::vector<std::string>{"a.pdf", "b.png"}));

    const DraftStashItem capture = DraftStashItem::fromDocument(captureWithScratch).value();
    EXPECT_EQ(capture.capture, "Wifi: hunter2");
    EXPECT_EQ(capture.destination, "Home");
    // An assertion and not an expectation, since the next lines dereference the optional.
    ASSERT_TRUE(capture.scratchEdit);
    EXPECT_EQ(capture.scratchEdit->fieldID, *Uuid::parse(fieldID));
    EXPECT_TRUE(capture.scratchEdit->cameFromScratch);

    const DraftStashItem stored = DraftStashItem::fromDocument(storedDraft).value();
    ASSERT_TRUE(stored.draft);
    const DraftStashItem::Draft& draft = *stored.draft;
    EXPECT_EQ(draft.cardID, Uuid::parse(cardID));
    // A fraction of .5 is exact in binary floating point, so the times can be compared without a
    // tolerance.
    EXPECT_EQ(draft.createdAt, Date::fromReference(700000000.5));
    ASSERT_EQ(draft.fields.size(), 1u);
    EXPECT_EQ(draft.fields[0].type, FieldType::phone);
    EXPECT_EQ(draft.fields[0].sourceAttachmentID, Uuid::parse(attachmentID));
    // The file URL is read into a plain path, with %20 decoded to a space.
    EXPECT_EQ(draft.openedAs.files, (std::vector<std::filesystem::path>{"/home/ann/My File.pdf"}));
    EXPECT_EQ(draft.openedFieldIDs, (std::unordered_set<Uuid>{*Uuid::parse(fieldID)}));
    ASSERT_TRUE(draft.openedCard);
    // The opened card keeps the old value 0, while the draft's own field holds 1.
    EXPECT_EQ(draft.openedCard->card().fields.at(0).value, "0");
    EXPECT_TRUE(draft.openedCard->card().attachments.empty());

    const DraftStashItem fresh = DraftStashItem::fromDocument(newCardDraft).value();
    ASSERT_TRUE(fresh.draft);
    EXPECT_FALSE(fresh.draft->cardID);
    EXPECT_FALSE(fresh.draft->openedCard);
    EXPECT_FALSE(fresh.draft->openedAs.files);
}

TEST(DraftStashItemTest, DraftKeepsThePersistentPartOfAnEditDraft)
{
    StashCard card;
    card.title = "Bank";
    card.aliases = {"money"};
    card.fields = {StashField{.name = "PIN", .value = "1234", .sourceAttachmentID = Uuid::random()}};
    card.attachments = {StashAttachment{}};
    // 12.25 is exact in binary, so the time can survive being written as decimal text and read
    // again without rounding.
    card.createdAt = Date::fromReference(12.25);
    EditDraft edit(card);
    edit.openedCard = card;
    edit.openedFieldIDs = {card.fields[0].id};
    edit.openedAs = edit.content();
    // Neither pending attachments nor an armed delete has a key in the golden documents. Were
    // Draft to carry one of them and compare it, the item read back below would no longer equal
    // this one.
    edit.pendingAttachments = {PendingAttachment{}};
    edit.deleteArmed = true;
    edit.scratchFieldID = Uuid::random();

    DraftStashItem item;
    item.draft = DraftStashItem::Draft(edit);
    // The opened card is kept without its attachments. The expected card is a copy with just that
    // list emptied, so the rest is compared as one value.
    EXPECT_EQ(item.draft->openedCard->card(), [&] {
        StashCard bare = card;
        bare.attachments.clear();
        return bare;
    }());

    const Result<DraftStashItem> read = DraftStashItem::fromDocument(item.document());
    ASSERT_TRUE(read) << read.error().description();
    // Whole items are compared, so a member that Draft holds but document() forgets shows up as a
    // difference.
    EXPECT_EQ(read.value(), item);
}

TEST(DraftStashItemTest, LowerCaseUuidsReadAndAreWrittenBackUpperCase)
{
    const std::string lower = R"({"interruptedFiles":[],"scratchEdit":{"cameFromScratch":false,)"
                              R"("fieldID":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","original":""}})";
    const Result<DraftStashItem> read = DraftStashItem::fromDocument(lower);
    ASSERT_TRUE(read) << read.error().description();
    EXPECT_EQ(read.value().scratchEdit->fieldID, *Uuid::parse(otherFieldID));
    // find() is case-sensitive, so only the upper-case spelling satisfies it, although the input
    // held the lower-case one.
    EXPECT_NE(read.value().document().find(otherFieldID), std::string::npos);
}

TEST(DraftStashItemTest, NullOptionalsAndUnknownMembersAreIgnored)
{
    const Result<DraftStashItem> read = DraftStashItem::fromDocument(
        R"({"capture":null,"draft":null,"later":{"x":1},"interruptedFiles":["a"],"destination":null})");
    ASSERT_TRUE(read) << read.error().description();
    EXPECT_EQ(read.value(), DraftStashItem{.interruptedFiles = {"a"}});
    // The nulls and the unknown member are gone after writing, so such a document is accepted but
    // does not round-trip byte for byte.
    EXPECT_EQ(read.value().document(), R"({"interruptedFiles":["a"]})");
}

// `document` with the first occurrence of `from` replaced by `to`.
std::string replaced(std::string document, std::string_view from, std::string_view to)
{
    const std::size_t at = document.find(from);
    // Without this check a pattern that no longer matches would leave the document undamaged, and
    // the fault test would fail with a misleading message. It is an EXPECT because gtest's ASSERT
    // macros can't be used in a function that returns a value.
    EXPECT_NE(at, std::string::npos) << from;
    // std::string::replace throws when the position is npos.
    if (at != std::string::npos)
        document.replace(at, from.size(), to);
    return document;
}

TEST(DraftStashItemTest, AnyFaultFailsTheWholeDocument)
{
    using Code = DecodingError::Code;
    // Only the first match is replaced, which decides what gets damaged. In storedDraft the first
    // "type":"text" is the row in openedAs, and the first createdAt is the draft's own; to reach
    // the opened card's, the pattern starts at "aliases". Renaming openedAs turns it into an
    // unknown member, which is ignored, so the required one counts as missing.
    const struct {
        const char* label;
        std::string document;
        // keyNotFound covers a required member that is absent or null, typeMismatch a value of the
        // wrong JSON type, and dataCorrupted broken JSON or a string that does not parse as an id,
        // field type or URL.
        Code code;
    } faults[] = {
        {"not JSON", "{\"interruptedFiles\":[", Code::dataCorrupted},
        {"top level not an object", "[]", Code::typeMismatch},
        {"no interruptedFiles", R"({"capture":"x"})", Code::keyNotFound},
        {"interruptedFiles not an array", R"({"interruptedFiles":"a"})", Code::typeMismatch},
        {"a file name not a string", R"({"interruptedFiles":[1]})", Code::typeMismatch},
        {"capture not a string", R"({"capture":true,"interruptedFiles":[]})", Code::typeMismatch},
        {"draft not an object", R"({"draft":"x","interruptedFiles":[]})", Code::typeMismatch},
        {"draft title null", replaced(storedDraft, R"("title":"Bank 2")", R"("title":null)"), Code::keyNotFound},
        {"draft without openedFieldIDs", replaced(newCardDraft, R"("openedFieldIDs":[],)", ""), Code::keyNotFound},
        {"draft without openedAs", replaced(storedDraft, R"("openedAs":)", R"("openedAsLater":)"), Code::keyNotFound},
        {"flag as a string", replaced(newCardDraft, R"("isFavorite":true)", R"("isFavorite":"true")"),
         Code::typeMismatch},
        {"time as a string", replaced(storedDraft, R"("createdAt":700000000.5)", R"("createdAt":"now")"),
         Code::typeMismatch},
        {"draft field without typeIsSettled", replaced(storedDraft, R"("typeIsSettled":false,)", ""),
         Code::keyNotFound},
        {"field type with a capital", replaced(storedDraft, R"("type":"phone")", R"("type":"Phone")"),
         Code::dataCorrupted},
        {"field type outside the eight", replaced(storedDraft, R"("type":"text")", R"("type":"note")"),
         Code::dataCorrupted},
        {"malformed card id", replaced(storedDraft, cardID, "0A1B2C3D"), Code::dataCorrupted},
        {"malformed opened field id", replaced(storedDraft, R"("openedFieldIDs":[")", R"("openedFieldIDs":["x)"),
         Code::dataCorrupted},
        {"opened card without createdAt",
         replaced(storedDraft, R"("aliases":["bank"],"createdAt":700000000.5,)", R"("aliases":["bank"],)"),
         Code::keyNotFound},
        {"opened card field without isSensitive",
         replaced(storedDraft,
                  R"("isSensitive":false,"name":"PIN","sourceAttachmentID":")" + std::string(attachmentID)
                      + R"(","type":"text")",
                  R"("name":"PIN","sourceAttachmentID":")" + std::string(attachmentID) + R"(","type":"text")"),
         Code::keyNotFound},
        {"file URL not a URL", replaced(storedDraft, "file:///home/ann/My%20File.pdf", "no url"), Code::dataCorrupted},
        {"scratch edit without cameFromScratch", replaced(captureWithScratch, R"("cameFromScratch":true,)", ""),
         Code::keyNotFound},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.label);
        const Result<DraftStashItem> read = DraftStashItem::fromDocument(fault.document);
        // A fatal failure ends the whole test, so the rows after a fault that was wrongly accepted
        // are not tried.
        ASSERT_FALSE(read);
        // The general error is narrowed to a DecodingError; the pointer is null for another kind
        // of error and has to be checked before its code is read.
        const DecodingError* error = read.error().as<DecodingError>();
        ASSERT_NE(error, nullptr) << read.error().description();
        EXPECT_EQ(error->code, fault.code);
    }
}

} // namespace

} // namespace draftStashItemTest
