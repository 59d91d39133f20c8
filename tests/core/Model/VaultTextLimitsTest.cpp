/*
 * Tests the limit on how large a card's texts may be once written as JSON. The size calculation is
 * checked first, against hand-worked values and against the JSON writer, because the limit is
 * defined on that encoded size. Validation is then tried right at the limit and just past it, and
 * finally with one oversized text at a time placed in different parts of a card.
 */
#include "core/Model/VaultTextLimits.h"
#include "core/Platform/Json.h"
#include "tests/doubles/TestSupport.h"

namespace vaultTextLimitsTest {

using namespace pelk;

TEST(VaultTextLimitsTest, EncodedSizeCountsJsonEscapes)
{
    struct Case {
        std::string text;
        std::int64_t size;
    };
    const Case cases[] = {
        {"", 2},       {"\"", 4},         {"\\", 4},
        {"\b", 4},     {"\t", 4},         {"\n", 4},
        {"\f", 4},     {"\r", 4},         {std::string(1, '\0'), 8},
        {"\x01", 8},   {"\v", 8},         {"\x1f", 8},
        {"/", 3},      {"\x7f", 3},       {"\u00E9", 4},
        {"\u20AC", 5}, {"\U0001F600", 6}, {"a\"b\\c", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(VaultTextLimits::encodedSize(c.text), c.size);
    }
    // The JSON writer agrees for every ASCII byte.
    for (int b = 0; b < 0x80; ++b) {
        const std::string text(1, static_cast<char>(b));
        EXPECT_EQ(VaultTextLimits::encodedSize(text), static_cast<std::int64_t>(dumpJson(Json(text)).size())) << b;
    }
}

TEST(VaultTextLimitsTest, LimitIsInclusive)
{
    // Two bytes are left for the quotes, so the encoded text is exactly as large as allowed.
    const std::string longest(VaultTextLimits::encodedStringBytes - 2, 'a');
    EXPECT_EQ(VaultTextLimits::encodedSize(longest), VaultTextLimits::encodedStringBytes);
    EXPECT_OK(VaultTextLimits::validate(StashCard{.title = longest}));

    const Status over = VaultTextLimits::validate(StashCard{.title = longest + "a"});
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().is<VaultTextLimitError>(VaultTextLimitError::Code::tooLarge));
    EXPECT_EQ(over.error().description(),
              "Each text value must fit within 1 MiB when encoded as JSON. Shorten the text before saving.");

    // Escapes count: half as many quotes as letters reach the same size.
    const std::string quotes((VaultTextLimits::encodedStringBytes - 2) / 2, '"');
    // 524,287 quotes at 2 bytes each plus the enclosing pair make 1,048,576 bytes, exactly 1 MiB.
    // One more quote adds 2 bytes and fails.
    EXPECT_OK(VaultTextLimits::validate(StashCard{.title = quotes}));
    EXPECT_FALSE(VaultTextLimits::validate(StashCard{.title = quotes + "\""}).ok());
}

TEST(VaultTextLimitsTest, EveryTextOfTheCardIsCheckedOnItsOwn)
{
    const std::string fits(VaultTextLimits::encodedStringBytes - 2, 'x');
    // As many letters as the limit has bytes; the enclosing quotes put it 2 bytes over.
    const std::string tooLong(VaultTextLimits::encodedStringBytes, 'x');

    // Many texts that each fit pass, however large the card is in total.
    StashCard big{.title = fits, .subtitle = fits, .aliases = {fits, fits}};
    big.fields = {StashField{.name = fits, .value = fits}, StashField{.name = "b", .value = fits}};
    big.attachments = {StashAttachment{.title = fits, .fileName = fits, .contentType = ContentType::pdf()}};
    // Nine texts at the limit come to about 9 MiB together and still pass.
    EXPECT_OK(VaultTextLimits::validate(big));
    EXPECT_OK(VaultTextLimits::validate(StashCard{.title = "no subtitle"}));

    // Lambdas without captures convert to plain function pointers, which lets them sit in one
    // table. Choosing the second alias and the second field's value shows that checking goes on
    // past the first element.
    const std::vector<std::pair<const char*, void (*)(StashCard&, const std::string&)>> spoilers = {
        {"subtitle", [](StashCard& c, const std::string& t) { c.subtitle = t; }},
        {"second alias", [](StashCard& c, const std::string& t) { c.aliases[1] = t; }},
        {"first field name", [](StashCard& c, const std::string& t) { c.fields[0].name = t; }},
        {"second field value", [](StashCard& c, const std::string& t) { c.fields[1].value = t; }},
        {"attachment title", [](StashCard& c, const std::string& t) { c.attachments[0].title = t; }},
        {"attachment file name", [](StashCard& c, const std::string& t) { c.attachments[0].fileName = t; }},
    };
    for (const auto& [name, spoil] : spoilers) {
        SCOPED_TRACE(name);
        // A fresh copy for each row, so the text spoiled here is the only one that can cause the
        // failure.
        StashCard card = big;
        spoil(card, tooLong);
        const Status status = VaultTextLimits::validate(card);
        ASSERT_FALSE(status.ok());
        EXPECT_TRUE(status.error().is<VaultTextLimitError>());
    }
}

} // namespace vaultTextLimitsTest
