#include "app/HUD/Roles/TopEdgeWatch.h"

#include "app/HUD/Roles/TopEdgeTrigger.h"
#include "app/Services/AppLock.h"

#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/ControllerParts.h"
#include "tests/doubles/app/ManualPointerMonitor.h"
#include "tests/doubles/app/ManualScreens.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/RecordingDropPanels.h"
#include "tests/doubles/app/RecordingPanelActions.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include <string>
#include <vector>

namespace topEdgeWatchTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using Calls = std::vector<std::string>;

// The panel as the watch sees it: whether it is shown, where the pointer
// counts as near it, and every request, in the panel presenter's log.
class RecordingPanel final : public RecordingPanelActions, public TopEdgeWatch::Panel, public TopEdgeWatch::Peers {
public:
    bool shown = false;
    bool near = false;
    bool draggingOut = false;

    bool isShown() const override { return shown; }
    void openAtTopEdge(const ScreenInfo& screen) override
    {
        shown = true;
        record("openAtTopEdge", screen.name);
    }
    bool pointerNearPanel(QPoint) const override { return near; }
    bool isDraggingOut() const override { return draggingOut; }
    void carriedToTopEdge(const ScreenInfo& screen) override { record("carriedToTopEdge", screen.name); }
    bool droppedAtTopEdge(const DroppedItems& items, const ScreenInfo& screen) override
    {
        record("droppedAtTopEdge", items.text.value_or(QString()), screen.name);
        return true;
    }
    void carryEnded() override { record("carryEnded"); }
    void dismiss(bool restoreFocus, bool preservePendingDrop) override
    {
        shown = false;
        RecordingPanelActions::dismiss(restoreFocus, preservePendingDrop);
    }
};

// Made before the parts whose hot-key registry posts on it.
struct WatchQueue {
    ManualMainQueue queue;
};

// The watch alone, over the desktop's doubles and a recording panel: no
// controller stands behind it.
class TopEdgeWatchTest : public ::testing::Test, protected WatchQueue, protected ControllerParts {
protected:
    TopEdgeWatchTest() : ControllerParts(queue)
    {
        screens.setScreens({ScreenInfo{QStringLiteral("DP-1"), QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 970)}});
        preferences.setTopEdgeEnabled(true);
        watch.wire();
    }

    // The clock and the main queue move on together.
    void advance(double seconds)
    {
        clock.advance(seconds);
        queue.advance(MainQueue::Seconds(seconds));
    }

    std::vector<RecordingDropPanel*> strips() const { return dropPanels.live(DropPanels::Role::topEdge); }

    ManualClock clock;
    ManualScreens screens;
    ManualPointerMonitor pointer;
    ManualWindowFocus focus;
    RecordingDropPanels dropPanels;
    RecordingPanel panel;
    AppLock lock{session, preferences, settingsTexts, authenticator, queue};
    TopEdgeWatch watch{panel,       panel,   panel,   lock,  queue,      clock,
                       preferences, screens, pointer, focus, dropPanels, [](std::string_view) {}};
};

TEST_F(TopEdgeWatchTest, AHoverOpeningClosesWhenThePointerStaysAwayUnlessTouched)
{
    const struct {
        const char* name;
        bool touched;
        Calls expected;
    } cases[] = {
        {"left alone", false, {"openAtTopEdge(DP-1)", "dismiss(false,false)"}},
        {"touched", true, {"openAtTopEdge(DP-1)"}},
    };
    EXPECT_TRUE(pointer.isStarted());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.calls.clear();
        advance(1);
        screens.setPointer({800, 4});
        pointer.scroll(10, false);
        ASSERT_TRUE(panel.shown);
        EXPECT_TRUE(watch.openedByHover());
        EXPECT_TRUE(watch.hoverWatchRuns());
        if (c.touched)
            watch.noteInteraction();
        EXPECT_EQ(watch.hoverWatchRuns(), !c.touched);
        screens.setPointer({800, 900});
        // The first tick away starts the clock; the grace runs from there.
        for (int tick = 0; tick < 9; ++tick)
            advance(TopEdgeWatch::hoverTickSeconds);
        EXPECT_EQ(panel.calls, c.expected);
        panel.shown = false;
        watch.panelClosing();
    }
}

TEST_F(TopEdgeWatchTest, ADragCarriedToTheTopIsHandedToThePanel)
{
    ASSERT_EQ(strips().size(), 1u);
    EXPECT_TRUE(strips()[0]->visible);
    // At rest the strip lies beneath every window, off their title bars.
    EXPECT_TRUE(strips()[0]->behind);
    const QRectF strip = strips()[0]->frame();

    // Carried from below to the top: the strips widen while it is held.
    screens.setPressedButtons(Qt::LeftButton);
    pointer.press(PointerButton::left, QPoint(300, 600));
    pointer.startDrag({QStringLiteral("text/plain;charset=utf-8")});
    screens.setPointer({300, 60});
    pointer.dragWhilePressed();
    EXPECT_TRUE(watch.isCarryingDrop());
    EXPECT_EQ(strips()[0]->frame(), TopEdgeTrigger::panelFrame(screens.screens()[0], true));
    EXPECT_FALSE(strips()[0]->behind) << "above every window while a drag is carried";
    EXPECT_EQ(panel.calls, Calls{"carriedToTopEdge(DP-1)"});

    // Dropped on the strip, then released: the panel hears both, and the
    // strip narrows again.
    QMimeData text;
    text.setText(QStringLiteral("gate code"));
    EXPECT_TRUE(strips()[0]->drop(text));
    pointer.release(PointerButton::left, QPoint(300, 60));
    EXPECT_FALSE(watch.isCarryingDrop());
    EXPECT_EQ(strips()[0]->frame(), strip);
    EXPECT_TRUE(strips()[0]->behind);
    EXPECT_EQ(panel.calls, (Calls{"carriedToTopEdge(DP-1)", "droppedAtTopEdge(gate code,DP-1)", "carryEnded"}));

    // A row dragged out of the panel is not carried into it.
    panel.calls.clear();
    panel.draggingOut = true;
    pointer.press(PointerButton::left, QPoint(300, 600));
    pointer.startDrag({QStringLiteral("text/uri-list")});
    screens.setPointer({300, 60});
    pointer.dragWhilePressed();
    EXPECT_TRUE(watch.isCarryingDrop());
    EXPECT_EQ(panel.calls, Calls{});
}

} // namespace

} // namespace topEdgeWatchTest
