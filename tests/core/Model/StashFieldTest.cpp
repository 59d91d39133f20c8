/*
 * Covers how a field shows its value, when it counts as multiline, and how it compares, hashes and
 * stores its type. Masking is tested on characters as a reader sees them, not on bytes or code
 * points. The type tests tie the list of types to their stored texts in both directions, first
 * directly and then through JSON.
 */
#include "core/Model/StashField.h"
#include "tests/doubles/TestSupport.h"

#include <unordered_set>

namespace stashFieldTest {

using namespace pelk;

namespace {

StashField sensitive(std::string value)
{
    return StashField{.name = "PIN", .value = std::move(value), .isSensitive = true};
}

} // namespace

TEST(StashFieldTest, SensitiveValuesShowBulletsAndTheirLastFourCharacters)
{
    struct Case {
        const char* value;
        const char* masked;
    };
    // Characters before the last four turn into one bullet apiece: "correct horse" has 13
    // characters, so 9 bullets and "orse". With four characters or fewer the whole value is
    // bullets, since its last four would give all of it away. The accented "e" followed by "xyz"
    // makes four characters and is fully hidden, although it has six code points.
    const Case cases[] = {
        {"", ""},
        {"1234", "\u2022\u2022\u2022\u2022"},
        {"12345", "\u20222345"},
        {"correct horse", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022orse"},
        // A family emoji (several scalars joined) is one character and stays whole.
        {"pass\U0001F468\u200D\U0001F469\u200D\U0001F467", "\u2022ass\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        // A letter with a combining accent is one character.
        {"abcde\u0301", "\u2022bcde\u0301"},
        {"e\u0301\u0301xyz", "\u2022\u2022\u2022\u2022"},
        // CR LF is one character.
        {"ab\r\ncd", "\u2022b\r\ncd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const StashField field = sensitive(c.value);
        EXPECT_EQ(field.displayValue(false), c.masked);
        EXPECT_EQ(field.displayValue(true), c.value);
    }
    // Not marked sensitive, so the value is shown even when the caller asks for it unrevealed.
    const StashField plain{.name = "Note", .value = "ab"};
    EXPECT_EQ(plain.displayValue(false), "ab");
}

TEST(StashFieldTest, MultilineByKindOrByALineBreakCharacter)
{
    struct Case {
        FieldType type;
        const char* value;
        bool multiline;
    };
    // The multiline kind counts even when its value is empty. For other kinds the value decides,
    // and the email row shows that this is not limited to plain text. Tab and U+2027 are near
    // misses: the first is a control character that breaks no line, the second sits right before
    // U+2028.
    const Case cases[] = {
        {FieldType::multilineText, "one line", true},
        {FieldType::multilineText, "", true},
        {FieldType::text, "one line", false},
        {FieldType::text, "a\tb", false},
        {FieldType::text, "", false},
        {FieldType::text, "a\nb", true},
        {FieldType::text, "a\rb", true},
        {FieldType::text, "a\r\nb", true},
        {FieldType::text, "a\vb", true},
        {FieldType::text, "a\fb", true},
        {FieldType::text, "a\u0085b", true},
        {FieldType::text, "a\u2028b", true},
        {FieldType::email, "a\u2029b", true},
        {FieldType::text, "a\u2027b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ((StashField{.value = c.value, .type = c.type}).isMultiline(), c.multiline);
    }
}

TEST(StashFieldTest, EqualityAndHashCoverEveryMember)
{
    const StashField base{.name = "n", .value = "v"};
    EXPECT_EQ(base, StashField(base));
    EXPECT_EQ(std::hash<StashField>{}(base), std::hash<StashField>{}(StashField(base)));
    EXPECT_NE(StashField{}.id, StashField{}.id); // each field gets its own identity

    // Copies of base share its identifier, so each variant differs from it in just the member
    // changed below.
    std::vector<StashField> variants(7, base);
    variants[0].id = Uuid::random();
    variants[1].name = "m";
    variants[2].value = "w";
    variants[3].type = FieldType::date;
    variants[4].isSensitive = true;
    variants[5].isFavorite = true;
    variants[6].sourceAttachmentID = Uuid::random();
    std::unordered_set<StashField> set{base};
    for (const StashField& v : variants) {
        EXPECT_NE(v, base);
        set.insert(v);
    }
    // The base and seven variants. Equality decides this count, since a set keeps unequal values
    // apart even if their hashes collide; a member left out of the comparison would lower it.
    EXPECT_EQ(set.size(), 8u);
}

TEST(FieldTypeTest, StoredTextsParseExactly)
{
    // Paired with allFieldTypes by position, so both must keep the same order.
    const char* names[] = {"text", "multilineText", "date", "email", "phone", "url", "accountNumber", "identifier"};
    ASSERT_EQ(allFieldTypes.size(), 8u);
    for (std::size_t i = 0; i < allFieldTypes.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(rawValue(allFieldTypes[i]), names[i]);
        EXPECT_EQ(parseFieldType(names[i]), allFieldTypes[i]);
    }
    // Parsing neither ignores case nor trims: "Text" and " text" fail although "text" is valid.
    for (const char* bad : {"Text", "MULTILINETEXT", "", " text", "text ", "password"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseFieldType(bad));
    }
}

TEST(FieldTypeTest, JsonHoldsTheStoredTextAndRejectsOthers)
{
    EXPECT_EQ(Json(FieldType::accountNumber).dump(), "\"accountNumber\"");
    EXPECT_EQ(Json("multilineText").get<FieldType>(), FieldType::multilineText);
    // Differs from the stored "email" in case alone and must throw rather than fall back to some
    // default type.
    EXPECT_THROW((void)Json("Email").get<FieldType>(), Json::exception);
    EXPECT_THROW((void)Json(3).get<FieldType>(), Json::exception);
}

} // namespace stashFieldTest
