/*
 * Checks that row positions convert both ways, index to offset and back, with estimated heights,
 * after some are measured, and with no rows.
 */
#include "app/HUD/State/RowOffsets.h"

#include <gtest/gtest.h>

namespace pelk::rowOffsetsTest {
namespace {

TEST(RowOffsetsTest, EstimatedRowsStandAtTheEstimateUntilMeasured)
{
    RowOffsets offsets;
    offsets.reset(10'000, 40);
    EXPECT_EQ(offsets.total(), 400'000);
    EXPECT_EQ(offsets.offset(3), 120);
    // Positions outside the list give the nearest row, and a row owns its top edge: 120 is row 3.
    EXPECT_EQ(offsets.indexAt(-5), 0u);
    EXPECT_EQ(offsets.indexAt(119.9), 2u);
    EXPECT_EQ(offsets.indexAt(120), 3u);
    EXPECT_EQ(offsets.indexAt(1e9), 9'999u);

    // Measured rows move every row after them, and only those.
    offsets.setHeight(2, 100);
    offsets.setHeight(5000, 10);
    offsets.setHeight(2, 60); // measured again
    EXPECT_TRUE(offsets.isMeasured(2));
    EXPECT_FALSE(offsets.isMeasured(3));
    EXPECT_EQ(offsets.height(2), 60);
    EXPECT_EQ(offsets.offset(2), 80);
    EXPECT_EQ(offsets.offset(3), 140);
    // The last height set counts: row 2 adds 60 - 40 = 20, with nothing left of the 100.
    EXPECT_EQ(offsets.offset(5001), 5000 * 40 + 20 + 10);
    EXPECT_EQ(offsets.total(), 400'000 + 20 - 30);
    EXPECT_EQ(offsets.indexAt(139), 2u);
    EXPECT_EQ(offsets.indexAt(140), 3u);
    EXPECT_EQ(offsets.indexAt(offsets.offset(5001) - 1), 5000u);

    RowOffsets empty;
    empty.reset(0, 40);
    EXPECT_EQ(empty.total(), 0);
    // Index 0 here doesn't mean that a row exists.
    EXPECT_EQ(empty.indexAt(10), 0u);
}

} // namespace
} // namespace pelk::rowOffsetsTest
