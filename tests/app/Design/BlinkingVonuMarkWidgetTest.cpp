#include "app/Design/Widgets/BlinkingVonuMark.h"
#include "app/Design/Strings.h"
#include "app/Platform/DesktopAppearance.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace blinkingVonuMarkWidgetTest {

using namespace pelk;

namespace {

struct Appearance final : DesktopAppearance {
    bool reduced = false;
    bool prefersDark() const override { return false; }
    bool reducedMotion() const override { return reduced; }
    void setReducedMotion(bool on)
    {
        reduced = on;
        Q_EMIT changed();
    }
};

// Hands out `draws` in turn, over and over.
BlinkingVonuMark::Random sequence(std::vector<double> draws)
{
    return [draws, next = std::size_t(0)]() mutable { return draws[next++ % draws.size()]; };
}

// When the eyes shut and opened again, in seconds from the start, read in
// steps of `step`.
struct Blink {
    double shut;
    double open;
};

class BlinkingVonuMarkWidgetTest : public ::testing::Test {
protected:
    static constexpr double step = 0.001;

    std::vector<Blink> watch(double seconds)
    {
        std::vector<Blink> blinks;
        bool shut = mark->isBlinking();
        EXPECT_FALSE(shut);
        for (int i = 1; i * step <= seconds + step / 2; ++i) {
            queue.advance(step);
            if (mark->isBlinking() == shut)
                continue;
            shut = !shut;
            if (shut)
                blinks.push_back({i * step, 0});
            else
                blinks.back().open = i * step;
        }
        return blinks;
    }

    void make(std::vector<double> draws)
    {
        mark = std::make_unique<BlinkingVonuMark>(queue, appearance, strings, sequence(std::move(draws)));
        mark->resize(200, 170);
    }

    test::ManualMainQueue queue;
    Appearance appearance;
    const Strings strings{AppLanguage::english};
    std::unique_ptr<BlinkingVonuMark> mark;
};

TEST_F(BlinkingVonuMarkWidgetTest, BlinksForAMomentAfterRandomWaits)
{
    // The shortest wait, the longest, one halfway.
    make({0.0, 1.0, 0.5});
    mark->setLineWidth(3);
    mark->show();
    const std::vector<Blink> blinks = watch(16);
    ASSERT_EQ(blinks.size(), 4u);
    // The first 2.5 s after showing; the next ones 0.14 s shut plus the
    // wait apart (2.64 s at least, 6.14 s at most); then the draws come
    // round again.
    const double gaps[] = {2.5, 0.14 + 6.0, 0.14 + 4.25, 0.14 + 2.5};
    double start = 0;
    for (std::size_t i = 0; i < blinks.size(); ++i) {
        SCOPED_TRACE(i);
        start += gaps[i];
        EXPECT_NEAR(blinks[i].shut, start, 1.5 * step);
        EXPECT_NEAR(blinks[i].open - blinks[i].shut, 0.14, 1.5 * step);
    }
}

TEST_F(BlinkingVonuMarkWidgetTest, ScreenshotsOpenAndShut)
{
    make({0.0});
    mark->setLineWidth(3);
    mark->show();
    test::saveScreenshot(test::grab(*mark), QStringLiteral("BlinkingVonuMark-open"));
    queue.advance(2.5);
    ASSERT_TRUE(mark->isBlinking());
    test::saveScreenshot(test::grab(*mark), QStringLiteral("BlinkingVonuMark-shut"));
}

TEST_F(BlinkingVonuMarkWidgetTest, StillUntilShownAndUnderReducedMotion)
{
    make({0.0});
    queue.advance(30);
    EXPECT_EQ(queue.waiting(), 0u);

    appearance.setReducedMotion(true);
    mark->show();
    EXPECT_TRUE(watch(30).empty());
    EXPECT_EQ(queue.waiting(), 0u);
}

TEST_F(BlinkingVonuMarkWidgetTest, ReducedMotionMidBlinkOpensTheEyesForGood)
{
    make({0.0, 0.2});
    mark->show();
    queue.advance(2.55);
    ASSERT_TRUE(mark->isBlinking());
    appearance.setReducedMotion(true);
    EXPECT_FALSE(mark->isBlinking());
    EXPECT_TRUE(watch(30).empty());

    // Motion allowed again: a fresh wait, with the next draw.
    appearance.setReducedMotion(false);
    const std::vector<Blink> blinks = watch(4);
    ASSERT_FALSE(blinks.empty());
    EXPECT_NEAR(blinks[0].shut, 2.5 + 0.2 * 3.5, 1.5 * step);
}

TEST_F(BlinkingVonuMarkWidgetTest, HidingMidBlinkLeavesTheEyesOpen)
{
    make({0.0});
    mark->show();
    queue.advance(2.55);
    ASSERT_TRUE(mark->isBlinking());
    mark->hide();
    EXPECT_FALSE(mark->isBlinking());
    queue.advance(30);
    EXPECT_FALSE(mark->isBlinking());
    EXPECT_EQ(queue.waiting(), 0u);

    // Other changes of the desktop's looks do not restart a hidden mark.
    Q_EMIT appearance.changed();
    EXPECT_EQ(queue.waiting(), 0u);

    mark->show();
    const std::vector<Blink> blinks = watch(3);
    ASSERT_EQ(blinks.size(), 1u);
    EXPECT_NEAR(blinks[0].shut, 2.5, 1.5 * step);
}

} // namespace

} // namespace blinkingVonuMarkWidgetTest
