/*
 * Checks the JSON form of a snapshot's list of blobs with its missing and damaged attachments.
 * Encoding must give the same text whatever the order of the input, and decoding must refuse
 * incomplete or malformed text.
 */
#include "core/Backup/SnapshotRefs.h"
#include "tests/doubles/TestSupport.h"

namespace snapshotRefsTest {

using namespace pelk;

namespace {

// As text the ids sort as a, c, b, so input in the order b, a or b, c shows whether the encoder
// sorts.
const Uuid a = *Uuid::parse("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");
const Uuid b = *Uuid::parse("BBBBBBBB-2222-4333-8444-555555555555");
const Uuid c = *Uuid::parse("11111111-2222-4333-8444-555555555555");
const std::string digest(64, 'e');

} // namespace

TEST(SnapshotRefsTest, EncodesSortedKeysAndIdSortedLists)
{
    SnapshotRefs refs;
    // Both lists are given out of order, and b stands in each of them; size 0 must be written like
    // any other.
    refs.blobs = {{b, 10, digest}, {a, 0, digest}};
    refs.missing = {b, c};
    refs.damaged = {};
    EXPECT_EQ(refs.encoded(), R"({"blobs":[{"digest":")" + digest
                                  + R"(","id":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9","size":0},)"
                                    R"({"digest":")"
                                  + digest
                                  + R"(","id":"BBBBBBBB-2222-4333-8444-555555555555","size":10}],)"
                                    R"("damaged":[],"missing":["11111111-2222-4333-8444-555555555555",)"
                                    R"("BBBBBBBB-2222-4333-8444-555555555555"]})");
    EXPECT_EQ(SnapshotRefs{}.encoded(), R"({"blobs":[],"damaged":[],"missing":[]})");
    EXPECT_TRUE(SnapshotRefs{}.ids().empty());

    // An id named in two lists counts once.
    EXPECT_EQ(refs.ids(), (std::set<Uuid>{a, b, c}));
}

TEST(SnapshotRefsTest, DecodeTable)
{
    // The id is in lower case, yet it must parse to the same value as a above.
    const std::string blob = R"({"digest":"d","id":"0a1b2c3d-4e5f-4061-8273-8495a6b7c8d9","size":5})";
    const struct {
        const char* name;
        std::string text;
        // Whether decoding must succeed: extra keys are ignored, while a missing key, a wrong type
        // or a bad id fails the whole text.
        bool reads;
    } cases[] = {
        {"all keys", R"({"blobs":[)" + blob + R"(],"damaged":[],"missing":[]})", true},
        {"an extra key", R"({"blobs":[)" + blob + R"(],"damaged":[],"missing":[],"more":1})", true},
        {"no damaged", R"({"blobs":[],"missing":[]})", false},
        {"blob without size",
         R"({"blobs":[{"digest":"d","id":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"}],)"
         R"("damaged":[],"missing":[]})",
         false},
        {"bad id", R"({"blobs":[],"damaged":["x"],"missing":[]})", false},
        {"list not an array", R"({"blobs":{},"damaged":[],"missing":[]})", false},
        {"not JSON", "{", false},
    };
    for (const auto& c_ : cases) {
        SCOPED_TRACE(c_.name);
        const auto refs = SnapshotRefs::decode(c_.text);
        EXPECT_EQ(refs.ok(), c_.reads);
        if (refs.ok()) {
            // Each row that reads carries the same single blob, so one expectation serves them
            // all.
            ASSERT_EQ(refs->blobs.size(), 1u);
            EXPECT_EQ(refs->blobs[0], (SnapshotRefs::Blob{a, 5, "d"}));
        }
    }
}

} // namespace snapshotRefsTest
