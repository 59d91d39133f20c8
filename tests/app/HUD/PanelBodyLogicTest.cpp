/*
 * Exercises the scrolling decisions of a panel body with plain numbers and no widgets. A container
 * has a height limit, a content height and a last request; a new request or content height returns
 * commands, such as a scroll to make or a target to settle on. The logic remembers the previous
 * request, a hand scroll and a running settle series, so the order of calls in a test is part of
 * what it checks.
 */
#include "app/HUD/State/PanelBodyLogic.h"

#include <gtest/gtest.h>

namespace pelk::panelBodyLogicTest {
namespace {

using Logic = PanelBodyLogic;
using Request = Logic::Request;
using Scroll = Logic::Scroll;
using Anchor = Scroll::Anchor;

// Leaves the position and list absent unless given. Whether a position is present matters in a
// lazy list, where the length of a move is judged from positions.
Request at(std::int64_t target, std::optional<std::int64_t> position = std::nullopt,
           std::optional<QString> list = std::nullopt, bool dragging = false)
{
    return Request{target, position, list, dragging};
}

// A container with overflowing content whose last request was `initial`.
Logic overflowing(bool lazy, Request initial)
{
    // Starts without a target, so growing to 1000 has nothing to bring into view. The request made
    // afterwards then serves purely as the previous one for the test.
    Logic logic(200, lazy, Request{});
    logic.setContentHeight(1000);
    logic.request(initial);
    return logic;
}

TEST(PanelBodyLogicTest, HeightFollowsTheContentUpToTheLimit)
{
    // Before the content is measured there is no height at all. Content of 120 gives 120 and
    // exactly 200 still fits; at 201 the height stays at 200 and scrolling begins. Requests made
    // while everything fits give no scroll.
    Logic logic(200, false, at(0));
    EXPECT_EQ(logic.height(), std::nullopt);
    EXPECT_FALSE(logic.isScrollable());
    logic.setContentHeight(120);
    EXPECT_EQ(logic.height(), std::optional<double>(120));
    EXPECT_FALSE(logic.request(at(1, 1)).scroll.has_value());
    logic.setContentHeight(200);
    EXPECT_FALSE(logic.isScrollable());
    EXPECT_FALSE(logic.request(at(2, 2)).scroll.has_value());
    logic.setContentHeight(201);
    EXPECT_EQ(logic.height(), std::optional<double>(200));
    EXPECT_TRUE(logic.isScrollable());
}

TEST(PanelBodyLogicTest, RequestsInAnOrdinaryList)
{
    struct Case {
        const char* name;
        Request previous;
        Request next;
        std::optional<Scroll> expected;
    };
    // Moving to another target centres it. The nearest edge is used when the target stays the same
    // under a new list or position, and also for the first request after a drag, even though that
    // one goes from 3 to 7.
    const std::vector<Case> cases = {
        {"next row centres", at(3, 3), at(4, 4), Scroll{4, Anchor::centre, true}},
        {"same target, new list", at(0, 0, "a"), at(0, 0, "ab"), Scroll{0, Anchor::nearest, true}},
        {"same target, new position", at(5, 5), at(5, 6), Scroll{5, Anchor::nearest, true}},
        {"drag ended", at(3, 3, {}, true), at(7, 7), Scroll{7, Anchor::nearest, true}},
        {"while dragging", at(3, 3), at(4, 4, {}, true), std::nullopt},
        {"no target", at(3, 3), Request{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logic logic = overflowing(false, c.previous);
        const auto commands = logic.request(c.next);
        EXPECT_EQ(commands.scroll, c.expected);
        // Settling belongs to lazy lists; an ordinary list must not start it in any of these
        // cases.
        EXPECT_FALSE(commands.settleTarget.has_value());
    }
}

TEST(PanelBodyLogicTest, LongMovesInALazyListJumpAndSettle)
{
    // The limit lies between 12 and 13 rows: from 0 to 12 still animates, while from 0 to 13 jumps
    // without animation and starts settling on 13.
    Logic twelve = overflowing(true, at(0, 0));
    EXPECT_EQ(twelve.request(at(12, 12)).scroll, (Scroll{12, Anchor::centre, true}));

    Logic logic = overflowing(true, at(0, 0));
    const auto jump = logic.request(at(13, 13));
    EXPECT_EQ(jump.scroll, (Scroll{13, Anchor::centre, false}));
    EXPECT_TRUE(jump.settleChanged);
    EXPECT_EQ(jump.settleTarget, std::optional<std::int64_t>(13));

    // A hand scroll stops the settling at once.
    const auto hand = logic.handScroll();
    EXPECT_TRUE(hand.settleChanged);
    EXPECT_FALSE(hand.settleTarget.has_value());

    // After a hand scroll even one row jumps.
    const auto after = logic.request(at(14, 14));
    EXPECT_EQ(after.scroll, (Scroll{14, Anchor::centre, false}));

    // Missing positions always animate.
    EXPECT_EQ(overflowing(true, at(0)).request(at(40, 40)).scroll, (Scroll{40, Anchor::centre, true}));
}

TEST(PanelBodyLogicTest, ASecondJumpToTheSameTargetLetsTheSeriesRun)
{
    Logic logic = overflowing(true, at(0, 0, "a"));
    ASSERT_TRUE(logic.request(at(20, 20, "a")).settleChanged);
    // The same target under a new list moved less than 13 rows: animated,
    // and the series stops.
    const auto same = logic.request(at(20, 20, "b"));
    EXPECT_EQ(same.scroll, (Scroll{20, Anchor::nearest, true}));
    EXPECT_TRUE(same.settleChanged);
    EXPECT_FALSE(same.settleTarget.has_value());

    // From 20 to 40 is a long move and starts a series, which the hand scroll then ends. The
    // request for 41 is one row away and still jumps.
    logic.request(at(40, 40, "b"));
    logic.handScroll();
    // Hand-scrolled: the next request jumps; a jump to another target is a
    // fresh series...
    const auto fresh = logic.request(at(41, 41, "b"));
    EXPECT_EQ(fresh.settleTarget, std::optional<std::int64_t>(41));
    // ...and once it runs, a jump to that same target does not restart it.
    Logic again = overflowing(true, at(0, 0));
    again.request(at(30, 30));
    // The target stays 30 while its position goes from 30 to 50. Those 20 rows make it a jump, but
    // the series for 30 is already running, so the settle target is reported as unchanged.
    const auto repeat = again.request(at(30, 50));
    EXPECT_EQ(repeat.scroll, (Scroll{30, Anchor::centre, false}));
    EXPECT_FALSE(repeat.settleChanged);
}

TEST(PanelBodyLogicTest, OverflowBringsTheTargetIntoViewOnce)
{
    // Target 9 is given before any content is measured, so its scroll has to wait until the
    // content overflows at 500.
    Logic logic(200, true, at(9, 9));
    const auto grow = logic.setContentHeight(500);
    EXPECT_EQ(grow.deferred, (Scroll{9, Anchor::centre, false}));
    EXPECT_EQ(grow.settleTarget, std::optional<std::int64_t>(9));
    // Growing further or shrinking must not pull the list back to the target, or it would undo
    // where the user has scrolled since.
    EXPECT_FALSE(logic.setContentHeight(600).deferred.has_value());
    EXPECT_FALSE(logic.setContentHeight(100).deferred.has_value());

    // A drag in progress, or no target at all, leaves the position alone when the content
    // overflows.
    Logic dragging(200, false, at(9, 9, {}, true));
    EXPECT_FALSE(dragging.setContentHeight(500).deferred.has_value());
    Logic none(200, false, Request{});
    EXPECT_FALSE(none.setContentHeight(500).deferred.has_value());
}

} // namespace
} // namespace pelk::panelBodyLogicTest
