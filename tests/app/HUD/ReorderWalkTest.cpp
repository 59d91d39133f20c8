/*
 * Checks where a dragged row lands and how far each row is drawn from its place meanwhile. Two
 * sets of functions are covered: target and offset walk over individually measured heights, while
 * evenTarget and evenOffset work from one shared row height and a row count. In both, the offsets
 * must agree with the target, since the rows between the start and the target are the ones that
 * make room.
 */
#include "app/HUD/State/ReorderWalk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pelk::reorderWalkTest {
namespace {

using ReorderWalk::Drag;
using ReorderWalk::Range;

// Builds the height lookup from a table. A row missing from the table has no height, which is how
// the tests describe an unmeasured row. The lookup owns its table, so it may outlive the argument.
ReorderWalk::Heights heightsOf(std::map<int, double> heights)
{
    return [heights = std::move(heights)](int index) -> std::optional<double> {
        const auto found = heights.find(index);
        if (found == heights.end())
            return std::nullopt;
        return found->second;
    };
}

TEST(ReorderWalkTest, HalfRowRuleOverMeasuredHeights)
{
    // Rows 0..5; row 2 is dragged (height 50), rows after it 30, 40, 30.
    const auto heights = heightsOf({{0, 30}, {1, 40}, {2, 50}, {3, 30}, {4, 40}, {5, 30}});
    // The end of a range is exclusive: {0, 6} covers rows 0 to 5, and {0, 3} lets a row go no
    // further than 2.
    const Range all{0, 6};
    struct Case {
        const char* name;
        int from;
        double distance;
        Range range;
        int target;
    };
    // A neighbour is passed once the travel left reaches half its height, and its full height is
    // then used up. For 55 down: 55 >= 15 passes row 3 and leaves 25, 25 >= 20 passes row 4 and
    // leaves -15, so the walk stops at 4.
    const std::vector<Case> cases = {
        {"no travel", 2, 0, all, 2},
        {"0.49 of the neighbour stays", 2, 0.49 * 30, all, 2},
        {"0.5 of the neighbour passes", 2, 0.5 * 30, all, 3},
        {"55 down passes 30 and 40, stops before 30", 2, 55, all, 4},
        {"0.49 upwards stays", 2, -0.49 * 40, all, 2},
        {"0.5 upwards passes", 2, -0.5 * 40, all, 1},
        {"55 up passes 40 then 30 (15 >= 15)", 2, -55, all, 0},
        {"far past the end lands on the last", 2, 10000, all, 5},
        {"far past the top lands on the first", 2, -10000, all, 0},
        {"the first row upwards stays", 0, -100, all, 0},
        {"the last row downwards stays", 5, 100, all, 5},
        {"a favourite never leaves its section", 1, 10000, Range{0, 3}, 2},
        {"nor upwards", 4, -10000, Range{3, 6}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReorderWalk::target(c.from, c.distance, c.range, heights), c.target);
    }
}

TEST(ReorderWalkTest, UnmeasuredOrEmptyNeighbourStopsTheWalk)
{
    const Range all{0, 5};
    EXPECT_EQ(ReorderWalk::target(0, 500, all, heightsOf({{0, 30}, {1, 30}})), 1);
    // A height of 0 stops the walk like a missing one, even with a measured row beyond it.
    // Otherwise a row without height would be passed with no travel at all.
    EXPECT_EQ(ReorderWalk::target(0, 500, all, heightsOf({{0, 30}, {1, 30}, {2, 0}, {3, 30}})), 1);
    EXPECT_EQ(ReorderWalk::target(2, 500, all, heightsOf({})), 2);
}

TEST(ReorderWalkTest, PassedRowsSlideByTheDraggedRowsHeight)
{
    // The dragged row is 50 tall, its followers 30, 40, 30; 55 down lands
    // two rows down. Mirrored: row 4 (height 50) dragged 55 up over 40, 30.
    const auto heights = heightsOf({{0, 30}, {1, 40}, {2, 50}, {3, 30}, {4, 40}, {5, 30}});
    const auto upward = heightsOf({{0, 30}, {1, 40}, {2, 30}, {3, 40}, {4, 50}, {5, 30}});
    const Range all{0, 6};
    // The dragged row follows the pointer exactly, by 55, while each passed row moves by the
    // dragged row's 50 and not by its own height, closing the gap it left.
    const std::vector<double> down = {0, 0, 55, -50, -50, 0};
    const std::vector<double> up = {0, 0, 50, 50, -55, 0};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ReorderWalk::offset(row, Drag{2, 55}, all, heights), down[std::size_t(row)]);
        EXPECT_EQ(ReorderWalk::offset(row, Drag{4, -55}, all, upward), up[std::size_t(row)]);
        EXPECT_EQ(ReorderWalk::offset(row, std::nullopt, all, heights), 0);
    }
    // An unmeasured dragged row shifts its neighbours by nothing.
    EXPECT_EQ(ReorderWalk::offset(3, Drag{2, 55}, all, heightsOf({{3, 30}, {4, 40}})), 0);
}

TEST(ReorderWalkTest, EvenRowsRoundHalfAwayFromZeroAndClamp)
{
    struct Case {
        const char* name;
        int from;
        double distance;
        double rowHeight;
        int target;
    };
    // The travel is divided by the row height and rounded: 20 / 40 = 0.5 counts as one row either
    // way, and 2.4 rows count as two. 4000 / 40 = 100 rows is cut to row 9, the last of 10. Height
    // 0 has to be caught before the division.
    const std::vector<Case> cases = {
        {"under half a row", 2, 19.9, 40, 2},
        {"half a row down", 2, 20, 40, 3},
        {"half a row up", 2, -20, 40, 1},
        {"2.4 rows from row 2", 2, 2.4 * 40, 40, 4},
        {"far down clamps to the last", 2, 4000, 40, 9},
        {"far up clamps to the first", 2, -4000, 40, 0},
        {"row height 0 moves nothing", 2, 400, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReorderWalk::evenTarget(c.from, c.distance, c.rowHeight, 10), c.target);
    }
    const std::optional<Drag> drag = Drag{2, 2.4 * 40};
    // The dragged row keeps its unrounded 96, while rows 3 and 4 step back one whole row, matching
    // the target 4.
    const std::vector<double> offsets = {0, 0, 96, -40, -40, 0};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ReorderWalk::evenOffset(row, drag, 40, 10), offsets[std::size_t(row)]);
        // Without a row height even the dragged row stays put.
        EXPECT_EQ(ReorderWalk::evenOffset(row, drag, 0, 10), 0);
    }
    EXPECT_EQ(ReorderWalk::evenOffset(1, Drag{3, -40}, 40, 10), 0);
    // Row 3 dragged up by 40 lands on 2, so row 2 moves down one row and row 1 is not touched.
    EXPECT_EQ(ReorderWalk::evenOffset(2, Drag{3, -40}, 40, 10), 40);
}

} // namespace
} // namespace pelk::reorderWalkTest
