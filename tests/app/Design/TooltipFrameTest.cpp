/*
 * Checks where a tooltip goes for a given control, text size and screen, and where the text sits
 * inside it. Both tests compare exact rectangles, so the padding, the gap to the control and the
 * screen margin are all fixed by the numbers in the table.
 */
#include "app/Design/TooltipFrame.h"

#include <gtest/gtest.h>

namespace tooltipFrameTest {

using namespace pelk;

namespace {

struct Case {
    const char* name;
    QRectF anchor;
    QSizeF fitting;
    std::optional<QRectF> screen;
    QRectF expected;
};

} // namespace

TEST(TooltipFrameTest, PlacesTheTooltipUnderTheControlInsideTheScreen)
{
    const QRectF wide(0, 0, 1440, 900);
    // The first row traced: 86 by 12 grows to 100 by 20, the control's middle 720 less 50 gives x
    // 670, and its bottom 120 plus a gap of 6 gives y 126. At the right edge x is 1440 - 4 - 100 =
    // 1336. Above the control y is 880 - 6 - 20 = 854.
    const Case cases[] = {
        {"centred below the control", {700, 100, 40, 20}, {86, 12}, wide, {670, 126, 100, 20}},
        {"fitting size rounded up, then 14 wider and 8 taller",
         {700, 100, 40, 20},
         {85.2, 11.1},
         wide,
         {670, 126, 100, 20}},
        {"control 2 from the right edge", {1418, 100, 20, 20}, {86, 12}, wide, {1336, 126, 100, 20}},
        {"control at the left edge", {0, 100, 20, 20}, {86, 12}, wide, {4, 126, 100, 20}},
        {"left edge of a screen right of another",
         {1440, 100, 20, 20},
         {86, 12},
         QRectF(1440, 0, 1920, 1080),
         {1444, 126, 100, 20}},
        {"exactly at the left margin stays there", {4, 100, 100, 20}, {86, 12}, wide, {4, 126, 100, 20}},
        {"wider than the screen: the right margin wins",
         {100, 100, 20, 20},
         {400, 12},
         QRectF(0, 0, 300, 600),
         {-118, 126, 414, 20}},
        {"bottom just inside the margin stays below", {700, 850, 40, 20}, {86, 12}, wide, {670, 876, 100, 20}},
        {"control at the bottom: above it", {700, 880, 40, 20}, {86, 12}, wide, {670, 854, 100, 20}},
        {"no screen: the control stands in for it", {100, 100, 200, 30}, {50, 10}, std::nullopt, {168, 76, 64, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tooltipFrame(c.anchor, c.fitting, c.screen), c.expected);
    }
}

TEST(TooltipFrameTest, TextSitsInsetInsideTheWindow)
{
    // The inset is half the 14 and 8 added to the text size. The label keeps its fractional size;
    // only the frame is rounded up.
    EXPECT_EQ(tooltipLabelFrame(QSizeF(85.2, 11.1)), QRectF(7, 4, 85.2, 11.1));
}

} // namespace tooltipFrameTest
