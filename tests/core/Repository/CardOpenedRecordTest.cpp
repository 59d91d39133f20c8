/*
 * Checks the text form of the card-opened record, how it is pruned, and the wording of the data
 * errors. Decoding and encoding are tested apart, each against literal text, so a matching mistake
 * in both would still show.
 */
#include "core/Repository/CardOpenedRecord.h"
#include "core/Repository/VaultDataError.h"

#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

namespace cardOpenedRecordTest {

using namespace pelk;

TEST(CardOpenedRecordTest, DecodesOnlyObjectsOfWholeNumbers)
{
    // A number written with a fraction part of zero counts as whole, so 3.0 reads as 3.
    auto ok = CardOpenedRecord::decode(R"({"B":2,"A":-1,"C":3.0})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, (CardOpenedRecord::Entries{{"A", -1}, {"B", 2}, {"C", 3}}));

    // The two long numbers lie just outside what fits: one is the largest unsigned 64-bit value,
    // the other is one below the smallest signed one.
    for (const char* text :
         {"", "[]", "12", "null", R"({"A":"1"})", R"({"A":1.5})", R"({"A":true})", R"({"A":18446744073709551615})",
          R"({"A":-9223372036854775809})", "{\"A\":1", "not json"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(CardOpenedRecord::decode(text).has_value());
    }
}

TEST(CardOpenedRecordTest, EncodesCompactWithSortedNames)
{
    const CardOpenedRecord::Entries entries{{"b", 2}, {"A", 1000}, {"a", -5}};
    // Names sort by byte value, which puts upper case before lower case.
    EXPECT_EQ(CardOpenedRecord::encode(entries), R"({"A":1000,"a":-5,"b":2})");
    EXPECT_EQ(CardOpenedRecord::encode({}), "{}");
}

TEST(CardOpenedRecordTest, PruneKeepsLatestLiveEntries)
{
    CardOpenedRecord::Entries entries;
    std::unordered_set<std::string> live;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "card" + std::to_string(i);
        entries[name] = 1000 + i;
        if (i != 39)
            live.insert(name); // the newest one is trashed
    }
    entries["gone"] = 999999; // no card row at all
    // Of the 39 live cards, 0 to 38, the latest 32 are kept: card7 at 1007 up to card38 at 1038.
    // Dead entries must go before the limit is applied, or card39 and "gone" would use up two
    // places.
    const auto kept = CardOpenedRecord::prune(entries, live, 32);
    ASSERT_EQ(kept.size(), 32U);
    EXPECT_FALSE(kept.contains("card39"));
    EXPECT_FALSE(kept.contains("gone"));
    EXPECT_FALSE(kept.contains("card6"));
    EXPECT_TRUE(kept.contains("card7"));
    EXPECT_TRUE(kept.contains("card38"));
}

TEST(VaultDataErrorTest, Descriptions)
{
    // Parsed from lower case, yet the messages below show the identifier in upper case.
    const Uuid id = *Uuid::parse("b1e5b1e5-0000-4000-8000-5c2a7c400001");
    EXPECT_EQ(VaultDataError::malformedUUID("attachment", "cardId", "nope").description(),
              "attachment.cardId is not a UUID: nope");
    EXPECT_EQ(VaultDataError::unknownFieldType("Text").description(),
              "field.type is not a type this build knows: Text");
    EXPECT_EQ(VaultDataError::missingScratchItem(id).description(),
              "the scratch area has no item B1E5B1E5-0000-4000-8000-5C2A7C400001");
    EXPECT_EQ(VaultDataError::missingCard(id).description(),
              "the drawer has no card B1E5B1E5-0000-4000-8000-5C2A7C400001");
    EXPECT_EQ(VaultDataError::missingRevision().description(), "meta has no readable revision");
}

} // namespace cardOpenedRecordTest
