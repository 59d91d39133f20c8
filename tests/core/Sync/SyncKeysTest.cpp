/*
 * Pins the keys that a group key yields: one fixed key must give the stored values, and a random
 * one must give equal keys on each derivation, all different from one another and from the group
 * key.
 */
#include "core/Sync/SyncKeys.h"

#include "core/Platform/Crypto.h"
#include "core/Platform/Json.h"
#include "tests/core/Sync/SyncTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace syncKeysTest {

using namespace pelk;
using namespace pelk::test;

// The four values of one fixed group key, written once and checked in: a
// changed label or derivation gives every device of a group other keys, and
// fails here.
TEST(SyncKeysTest, DerivesTheGoldenValues)
{
    const Json golden = parseJson(readFile(syncData("keys.json"))).value();
    const SecretBytes groupKey = fixedGroupKey();
    // The helper's key and the JSON must agree first; otherwise the comparisons below would fail
    // for a wrong input, not for a changed derivation.
    ASSERT_EQ(golden.at("groupKey").get<std::string>(), hexEncode(groupKey.view()));
    auto keys = SyncKeys::derive(groupKey);
    ASSERT_OK(keys);
    EXPECT_EQ(hexEncode(keys->log().view()), golden.at("log").get<std::string>());
    EXPECT_EQ(hexEncode(keys->attachment().view()), golden.at("attachment").get<std::string>());
    EXPECT_EQ(hexEncode(keys->wrapMAC().view()), golden.at("wrapMAC").get<std::string>());
    EXPECT_EQ(keys->keyID(), golden.at("keyID").get<std::string>());
}

TEST(SyncKeysTest, KeysAreDistinctAndTheIdIs32LowerCaseHexDigits)
{
    const SecretBytes groupKey = Crypto::randomKey().value();
    const SyncKeys keys = keysOf(groupKey);
    const SyncKeys again = keysOf(groupKey);
    EXPECT_EQ(keys.log(), again.log());
    EXPECT_EQ(keys.attachment(), again.attachment());
    EXPECT_EQ(keys.wrapMAC(), again.wrapMAC());
    EXPECT_EQ(keys.keyID(), again.keyID());

    // The group key is in the list too, so a derivation that hands back its input fails. With j
    // starting at i + 1, four keys give six pairs.
    const std::vector<const SecretBytes*> all = {&groupKey, &keys.log(), &keys.attachment(), &keys.wrapMAC()};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->size(), 32u);
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(*all[i] == *all[j]) << i << " and " << j;
    }
    EXPECT_EQ(keys.keyID().size(), 32u);
    EXPECT_TRUE(std::all_of(keys.keyID().begin(), keys.keyID().end(),
                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
    // A second random group key must lead to another ID.
    EXPECT_NE(keysOf(Crypto::randomKey().value()).keyID(), keys.keyID());
}

} // namespace syncKeysTest
