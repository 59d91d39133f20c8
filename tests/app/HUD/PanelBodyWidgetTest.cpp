/*
 * Checks that a real PanelBody carries out its scrolling as scroll bar values. The fixture fills
 * it with rows of equal height and tells it where each row lies. Animated and settling scrolls run
 * on a manual queue, so time passes when a test advances it and positions can be read midway.
 */
#include "app/HUD/PanelBody.h"

#include "tests/doubles/ManualMainQueue.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace pelk::panelBodyWidgetTest {
namespace {

constexpr int rowHeight = 20;

// `rows` rows of 20 pixels under a container at most 100 tall.
struct Fixture {
    // Declared before the body, which is built with it, so it also outlives the body.
    test::ManualMainQueue queue;
    PanelBody body;
    QWidget* content = new QWidget;

    Fixture(int rows, bool lazy, PanelBodyLogic::Request initial = {}) : body(queue, 100, lazy, initial)
    {
        auto* layout = new QVBoxLayout(content);
        // Without margins or spacing, row i starts at exactly i * 20, which is what the locator
        // below computes.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int i = 0; i < rows; ++i) {
            auto* row = new QWidget;
            row->setFixedHeight(rowHeight);
            layout->addWidget(row);
        }
        body.resize(300, 100);
        // Gives a row's rectangle within the content, or nothing for a target outside 0 to rows -
        // 1. The row count is captured by value because the body may call this after the
        // constructor has returned.
        body.setContent(content, [rows](PanelBodyLogic::Target target) -> std::optional<QRectF> {
            if (target < 0 || target >= rows)
                return std::nullopt;
            return QRectF(0, double(target) * rowHeight, 300, rowHeight);
        });
        body.show();
        // Lets queued work finish, so a test starts from a settled height and position.
        queue.runUntilIdle();
    }
    int value() { return body.verticalScrollBar()->value(); }
};

TEST(PanelBodyWidgetTest, ShortContentTakesItsOwnHeightAndNeverScrolls)
{
    // Three rows make 60 pixels, below the limit of 100, so the request for the last row must not
    // move the bar.
    Fixture fixture(3, false);
    EXPECT_EQ(fixture.body.height(), 60);
    EXPECT_FALSE(fixture.body.logic().isScrollable());
    fixture.body.setRequest({2, 2, std::nullopt, false});
    fixture.queue.advance(MainQueue::Seconds(1));
    EXPECT_EQ(fixture.value(), 0);
}

TEST(PanelBodyWidgetTest, AnimatedMovesEaseToTheCentre)
{
    Fixture fixture(30, false, {0, 0, std::nullopt, false});
    EXPECT_EQ(fixture.body.height(), 100);
    fixture.body.setRequest({15, 15, std::nullopt, false});
    // A point inside the animation: the bar has left 0 but is not yet at 260.
    fixture.queue.advance(MainQueue::Seconds(0.05));
    const int midway = fixture.value();
    EXPECT_GT(midway, 0);
    fixture.queue.advance(MainQueue::Seconds(0.1));
    // Row 15 (300..320) centred in 100: 260.
    EXPECT_EQ(fixture.value(), 260);
    EXPECT_LT(midway, 260);
}

TEST(PanelBodyWidgetTest, ALazyJumpSettlesAndAHandScrollStopsIt)
{
    Fixture fixture(200, true, {0, 0, std::nullopt, false});
    fixture.queue.runUntilIdle();
    fixture.body.setRequest({100, 100, std::nullopt, false});
    // The middle of row 100 is at 2010, less half the height of 100 gives 1960. It is read before
    // the queue advances, so the jump itself is immediate.
    EXPECT_EQ(fixture.value(), 100 * rowHeight + 10 - 50);
    // Something else moves the bar; the settle scrolls put the row back.
    fixture.body.verticalScrollBar()->setValue(0);
    fixture.queue.advance(MainQueue::Seconds(0.016));
    EXPECT_EQ(fixture.value(), 100 * rowHeight + 10 - 50);

    // A wheel turn is a hand scroll: the series ends.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the viewport, where a scroll area receives its wheel events.
    QCoreApplication::sendEvent(fixture.body.viewport(), &wheel);
    fixture.body.verticalScrollBar()->setValue(0);
    fixture.queue.advance(MainQueue::Seconds(0.1));
    // A series still running would have brought the bar back to 1960 within this time.
    EXPECT_EQ(fixture.value(), 0);
}

} // namespace
} // namespace pelk::panelBodyWidgetTest
