/*
 * Checks how free text is turned into a card: lines are cut apart, each is split into a name and a
 * value where possible, and the rest becomes a title or a note. Most of it is a table of inputs
 * run through the parser, with the expected title, field names, values and types. Further tests
 * cover parsing without titles, the card built from the result, and the type guess on its own. The
 * last one passes that guess to an edit draft, which applies it only to fields whose type is not
 * settled.
 */
#include "app/Model/CaptureParser.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/EditDraft.h"

#include "tests/doubles/ManualClock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace captureParserTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Holds just the parts of a parsed field that vary between cases; expectFields() checks the
// remaining ones against fixed defaults.
struct Expected {
    std::string name;
    std::string value;
    FieldType type;
};

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct Case {
    const char* label;
    std::string text;
    std::optional<std::string> title; // parsed title with titles taken
    std::vector<Expected> fields;
};

// The names of the catch-all field come from the string table, so the table is built from the same
// strings the parser is given. The note name is used when split fields stand beside the leftover
// text, and the plain text name when the leftover is the only field.
std::vector<Case> cases(const Strings& strings)
{
    const std::string note = strings.say("captureNote").toStdString();
    const std::string plain = strings.say("captureText").toStdString();
    // The length limit on a name counts characters as a reader sees them. 24 of these are 48 code
    // points and 72 bytes, and still split; a limit counted in bytes or code points would refuse
    // them.
    const std::string e24 = repeated("e\xCC\x81", 24); // "e" + U+0301: one character, three bytes
    const std::string e25 = repeated("e\xCC\x81", 25);
    return {
        {"worked example: title, fields and a note",
         "Home bank\nAccount: 12345678\nPhone: 0912-345-678\nOpening hours differ on holidays",
         "Home bank",
         {{"Account", "12345678", FieldType::text},
          {"Phone", "0912-345-678", FieldType::phone},
          {note, "Opening hours differ on holidays", FieldType::multilineText}}},
        {"worked example: landline pattern and a fax name",
         "Office: (02) 2345-6789\nFax: +1 555 123 4567",
         std::nullopt,
         {{"Office", "(02) 2345-6789", FieldType::phone}, {"Fax", "+1 555 123 4567", FieldType::phone}}},
        {"www host is an address",
         "Site: www.example.com",
         std::nullopt,
         {{"Site", "www.example.com", FieldType::url}}},
        {"scheme-only address line becomes the title",
         "https://example.com/login\nUser: ann",
         "https://example.com/login",
         {{"User", "ann", FieldType::text}}},
        {"fullwidth colon", "名前：山田", std::nullopt, {{"名前", "山田", FieldType::text}}},
        {"run of spaces splits", "PIN    1234", std::nullopt, {{"PIN", "1234", FieldType::text}}},
        {"single space does not split", "PIN 1234", "PIN 1234", {}},
        {"times are not special", "12:30 lunch", std::nullopt, {{"12", "30 lunch", FieldType::text}}},
        {"only the first colon is tried", "Key: a:b", std::nullopt, {{"Key", "a:b", FieldType::text}}},
        {"leading colon falls through to a run of spaces", ":x  y", std::nullopt, {{":x", "y", FieldType::text}}},
        {"trailing colon falls through to the tab",
         "Name\tvalue:",
         std::nullopt,
         {{"Name", "value:", FieldType::text}}},
        {"colon, space, slash still splits", "Path: /usr/bin", std::nullopt, {{"Path", "/usr/bin", FieldType::text}}},
        {"address with a user part is an e-mail",
         "Login: https://ann@example.com",
         std::nullopt,
         {{"Login", "https://ann@example.com", FieldType::email}}},
        {"at sign without a dot is text", "Handle: ann@home", std::nullopt, {{"Handle", "ann@home", FieldType::text}}},
        {"at sign with a space is text",
         "Mail: ann @example.com",
         std::nullopt,
         {{"Mail", "ann @example.com", FieldType::text}}},
        {"dates are text", "Date: 2024-01-02", std::nullopt, {{"Date", "2024-01-02", FieldType::text}}},
        {"16 digits are never a telephone",
         "Phone: 1234567890123456",
         std::nullopt,
         {{"Phone", "1234567890123456", FieldType::text}}},
        {"15 digits under a phone name",
         "Phone: 123456789012345",
         std::nullopt,
         {{"Phone", "123456789012345", FieldType::phone}}},
        {"6 digits are never a telephone", "Tel: 123456", std::nullopt, {{"Tel", "123456", FieldType::text}}},
        {"a letter is never a telephone",
         "Phone: 0912 345 678 ext 5",
         std::nullopt,
         {{"Phone", "0912 345 678 ext 5", FieldType::text}}},
        {"a name holding tel", "Hotel: 5551234", std::nullopt, {{"Hotel", "5551234", FieldType::phone}}},
        {"a Japanese phone name", "携帯電話：0801234567", std::nullopt, {{"携帯電話", "0801234567", FieldType::phone}}},
        {"a plus sign", "Main: +44 20 7946 0958", std::nullopt, {{"Main", "+44 20 7946 0958", FieldType::phone}}},
        {"no pattern matches", "Code: 1234-5678", std::nullopt, {{"Code", "1234-5678", FieldType::text}}},
        {"24 characters of a name split", e24 + ": v", std::nullopt, {{e24, "v", FieldType::text}}},
        {"25 characters do not", e25 + ": v", e25 + ": v", {}},
        {"CR LF is one break, U+2028 and U+2029 cut lines",
         "Title\r\nA: 1\r\n\r\nB: 2\xE2\x80\xA8"
         "C: 3\xE2\x80\xA9"
         "left over",
         "Title",
         {{"A", "1", FieldType::text},
          {"B", "2", FieldType::text},
          {"C", "3", FieldType::text},
          {note, "left over", FieldType::multilineText}}},
        {"lines trimmed of space separators and tabs, blank lines vanish",
         "\xE3\x80\x80 Title\xC2\xA0\t\n \t \n\n tail one \nnext ",
         "Title",
         {{plain, "tail one\nnext", FieldType::multilineText}}},
        {"blank text", " \n\t\n", std::nullopt, {}},
    };
}

// The size check is fatal because the loop indexes both lists. It only leaves this helper, not the
// calling test, so a caller looping over cases goes on to the next one.
void expectFields(const std::vector<StashField>& fields, const std::vector<Expected>& expected)
{
    ASSERT_EQ(fields.size(), expected.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields[i].name, expected[i].name);
        EXPECT_EQ(fields[i].value, expected[i].value);
        EXPECT_EQ(fields[i].type, expected[i].type);
        // Parsing never marks a field as sensitive or favorite and links it to no attachment; text
        // alone gives no ground for any of these.
        EXPECT_FALSE(fields[i].isSensitive);
        EXPECT_FALSE(fields[i].isFavorite);
        EXPECT_FALSE(fields[i].sourceAttachmentID);
    }
}

class CaptureParserTest : public ::testing::Test {
protected:
    std::string say(const char* key) const { return strings.say(key).toStdString(); }

    Strings strings{AppLanguage::english};
};

TEST_F(CaptureParserTest, ParsesTextIntoTitleAndTypedFields)
{
    for (const Case& c : cases(strings)) {
        SCOPED_TRACE(c.label);
        // The last argument allows an unsplit line to be taken as the title. The test after this
        // one passes false.
        const CaptureParser::Parsed parsed = CaptureParser::parse(strings, c.text, true);
        EXPECT_EQ(parsed.title, c.title);
        expectFields(parsed.fields, c.fields);
    }
}

// With titles off, a first line that would have been the title has to be kept in the note, or its
// text would be lost.
TEST_F(CaptureParserTest, WithoutTitlesEveryUnsplitLineGoesToTheNote)
{
    const CaptureParser::Parsed none = CaptureParser::parse(strings, "first line\nsecond line", false);
    EXPECT_FALSE(none.title);
    expectFields(none.fields, {{say("captureText"), "first line\nsecond line", FieldType::multilineText}});

    const CaptureParser::Parsed some = CaptureParser::parse(strings, "first line\nA: 1", false);
    EXPECT_FALSE(some.title);
    // The note comes after the split fields even though its line stood first in the input, so the
    // order of fields is not simply the order of lines.
    expectFields(some.fields,
                 {{"A", "1", FieldType::text}, {say("captureNote"), "first line", FieldType::multilineText}});
}

TEST_F(CaptureParserTest, CardTakesTitleThenFirstFieldNameThenUntitled)
{
    ManualClock clock;
    const StashCard titled = CaptureParser::card(strings, "Bank\nA: 1", clock);
    EXPECT_EQ(titled.title, "Bank");
    // The clock is a manual one and does not move between the two reads, so the times can be
    // compared for equality.
    EXPECT_EQ(titled.createdAt, clock.now());
    EXPECT_FALSE(titled.subtitle);
    EXPECT_TRUE(titled.aliases.empty());
    EXPECT_TRUE(titled.attachments.empty());

    // Both lines split, which leaves no line for the title, so the name of the first field stands
    // in.
    EXPECT_EQ(CaptureParser::card(strings, "Office: 1\nFax: 2", clock).title, "Office");

    // Blank input still yields a card, with the untitled text as its title and no fields.
    const StashCard blank = CaptureParser::card(strings, "  \r\n ", clock);
    EXPECT_EQ(blank.title, say("captureUntitled"));
    EXPECT_TRUE(blank.fields.empty());

    // The same text as the first card: ids must be new for each card and each field, not derived
    // from the content, or capturing a text twice would give two cards that cannot be told apart.
    const StashCard other = CaptureParser::card(strings, "Bank\nA: 1", clock);
    EXPECT_NE(other.id, titled.id);
    EXPECT_NE(other.fields.front().id, titled.fields.front().id);
}

// The guess looks at the value with outer blanks removed, but a line break inside it rules out an
// e-mail address. A name that suggests a telephone, in either letter case, relaxes the digit
// pattern: "1234567" counts under "PHONE", while even "12345678" stays text under "Number".
// Together with the table above, the accepted digit count under such a name includes 7 and 15 but
// neither 6 nor 16.
TEST_F(CaptureParserTest, TypeGuessesFromTrimmedValue)
{
    const struct {
        const char* name;
        const char* value;
        FieldType type;
    } guesses[] = {
        {"Note", "", FieldType::text},
        {"Note", " \t ", FieldType::text},
        {"Mail", "  ann@example.com\t", FieldType::email},
        {"Mail", "ann@example.com\nsecond", FieldType::text},
        {"Site", "HTTPS://Example.com", FieldType::url},
        {"Site", "http://example", FieldType::url},
        {"Phone", " 0912345678 ", FieldType::phone},
        {"Number", "0912345678", FieldType::phone},
        {"Number", "0912-345678", FieldType::phone},
        {"Number", "(02)2345-6789", FieldType::text}, // the area code needs a separator after it
        {"Number", "02-2345 678", FieldType::phone},
        {"Number", "02 2345678", FieldType::phone},
        {"Number", "0222-345-67890", FieldType::text}, // a five-digit tail fits neither pattern
        {"Number", "12345678", FieldType::text},
        {"PHONE", "1234567", FieldType::phone},
    };
    for (const auto& g : guesses) {
        SCOPED_TRACE(std::string(g.name) + " / " + g.value);
        EXPECT_EQ(CaptureParser::type(g.name, g.value), g.type);
    }
}

// The editor's save asks the parser for the type of every unsettled text
// field; settled ones keep theirs.
TEST_F(CaptureParserTest, GuessesTheTypesOfUnsettledDraftFields)
{
    ManualClock clock;
    EditDraft draft;
    draft.title = "Bank";
    // Both values look like e-mail addresses, so the settled flag alone decides the outcome. The
    // first field becomes an e-mail; the second keeps the text type it got from blank().
    for (const auto& [value, settled] : {std::pair{"ann@example.com", false}, std::pair{"bob@example.com", true}}) {
        DraftField field = DraftField::blank();
        field.name = "Mail";
        field.value = value;
        field.typeIsSettled = settled;
        draft.fields.push_back(field);
    }
    // The draft takes the guess as a function argument, so passing the parser's own type() here
    // tests the two together.
    const StashCard card = draft.card(clock, CaptureParser::type);
    ASSERT_EQ(card.fields.size(), 2u);
    EXPECT_EQ(card.fields[0].type, FieldType::email);
    EXPECT_EQ(card.fields[1].type, FieldType::text);
}

} // namespace

} // namespace captureParserTest
