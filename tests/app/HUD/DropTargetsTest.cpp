/*
 * Tests the two receivers of drags, the strips at the top edge of each screen and the catcher,
 * over recording panels and a hand-fed list of screens. A test calls enter, move, drop or leave on
 * a recorded panel; the trigger or the catcher judges the drag, calls its owner's callbacks and
 * answers whether it takes it. The top-edge tests also cover geometry and how panels follow the
 * screens. The catcher tests also cover its frame while a drag is held. Both refuse blank and
 * oversized text on the drop, whatever the owner answers.
 */
#include "app/HUD/Roles/DropCatcher.h"
#include "app/HUD/Roles/TopEdgeTrigger.h"

#include "tests/doubles/app/ManualScreens.h"
#include "tests/doubles/app/RecordingDropPanels.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dropTargetsTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// A screen of `width` × 800 at `left`, its work area starting `menuBar` below the top.
ScreenInfo screen(const QString& name, int left, int width, int menuBar)
{
    // Moves the top edge of the work area alone, so its bottom and sides stay those of the screen.
    const QRect geometry(left, 0, width, 800);
    return ScreenInfo{name, geometry, geometry.adjusted(0, menuBar, 0, 0)};
}

std::unique_ptr<QMimeData> fileDrag()
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/home/u/a.pdf"))});
    return data;
}

std::unique_ptr<QMimeData> textDrag(const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

} // namespace

TEST(TopEdgeTriggerTest, StripAndBandGeometry)
{
    struct Case {
        const char* name;
        ScreenInfo screen;
        bool dragging;
        QRectF frame;
    };
    // At rest the strip is 35 % of the width, 400 at least, and centred: 1280 gives 448 starting
    // at (1280 − 448) / 2 = 416, while 1000 would give 350 and gets 400. During a drag it spans
    // the screen and reaches 80 below the menu bar: 24 + 80 = 104 and 37 + 80 = 117. With no bar
    // it is as deep as with one of 24.
    const Case cases[] = {
        {"1280 wide: 35 %", screen("A", 0, 1280, 24), false, QRectF(416, 0, 448, 2)},
        {"1000 wide: 400 at least", screen("A", 0, 1000, 24), false, QRectF(300, 0, 400, 2)},
        {"second screen", screen("B", 1280, 1000, 24), false, QRectF(1580, 0, 400, 2)},
        {"24-point menu bar", screen("A", 0, 1280, 24), true, QRectF(0, 0, 1280, 104)},
        {"37-point menu bar", screen("A", 0, 1280, 37), true, QRectF(0, 0, 1280, 117)},
        {"no menu bar", screen("A", 0, 1280, 0), true, QRectF(0, 0, 1280, 104)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TopEdgeTrigger::panelFrame(c.screen, c.dragging), c.frame);
    }
}

TEST(TopEdgeTriggerTest, TriggerZoneEdges)
{
    const ScreenInfo wide = screen("A", 0, 1280, 24); // strip 416 … 864
    struct Case {
        QPointF point;
        bool inside;
    };
    // The zone is as wide as the resting strip but deeper, 10 against 2. Its side edges at 416 and
    // 864 and its lower edge at 10 still count as inside; half a point further does not.
    const Case cases[] = {
        {{640, 0}, true}, {{640, 10}, true},   {{640, 10.5}, false}, {{416, 5}, true},
        {{864, 5}, true}, {{415.5, 5}, false}, {{864.5, 5}, false},  {{640, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(TopEdgeTrigger::isWithinTriggerZone(c.point, wide), c.inside);
    }
}

TEST(TopEdgeTriggerTest, PanelsFollowTheScreensAndShowOnlyWhileEnabled)
{
    RecordingDropPanels panels;
    ManualScreens screens({screen("A", 0, 1280, 24)});
    TopEdgeTrigger trigger(panels, screens, nullptr);
    trigger.start();
    // Asks the recorder afresh each time, because a change of screens changes the set of panels.
    auto live = [&] { return panels.live(DropPanels::Role::topEdge); };
    ASSERT_EQ(live().size(), 1u);
    EXPECT_TRUE(live()[0]->visible);
    EXPECT_EQ(live()[0]->frame(), QRectF(416, 0, 448, 2));

    trigger.setEnabled(false);
    // Panels are still made for new screens while the trigger is disabled; they just stay hidden
    // until it is enabled again.
    screens.setScreens({screen("A", 0, 1280, 24), screen("B", 1280, 1000, 37)});
    ASSERT_EQ(live().size(), 2u);
    EXPECT_FALSE(live()[0]->visible);
    EXPECT_FALSE(live()[1]->visible);
    trigger.setEnabled(true);
    EXPECT_TRUE(live()[0]->visible && live()[1]->visible);

    // A carried drag widens every panel once; the same value again leaves them.
    trigger.setDragInProgress(true);
    // The second screen's band starts at its own left edge, takes its full 1000 and is 37 + 80 =
    // 117 deep.
    EXPECT_EQ(live()[1]->frame(), QRectF(1280, 0, 1000, 117));
    // Taken after the widening, so the comparison below catches any frame set again for the same
    // value.
    const int changes = live()[0]->frameChanges;
    trigger.setDragInProgress(true);
    EXPECT_EQ(live()[0]->frameChanges, changes);

    // A removed screen takes its panel; a rebuild keeps the carried band.
    screens.setScreens({screen("B", 1280, 1000, 37)});
    ASSERT_EQ(live().size(), 1u);
    // The drag flag was set before the screens changed and is not given again, so the trigger has
    // to remember it.
    EXPECT_EQ(live()[0]->frame(), QRectF(1280, 0, 1000, 117));
    EXPECT_TRUE(live()[0]->visible);
}

TEST(TopEdgeTriggerTest, DragsReportTheirScreenAndUnreadableOnesNothing)
{
    RecordingDropPanels panels;
    ManualScreens screens({screen("A", 0, 1280, 24), screen("B", 1280, 1000, 24)});
    TopEdgeTrigger trigger(panels, screens, nullptr);
    std::vector<QString> entered;
    std::vector<std::pair<DroppedItems, QString>> dropped;
    // Both callbacks note the name of the screen they are given, which ties a panel to the screen
    // it was made for.
    trigger.onDragEntered = [&](const ScreenInfo& on) { entered.push_back(on.name); };
    trigger.onDrop = [&](const DroppedItems& items, const ScreenInfo& on) {
        dropped.push_back({items, on.name});
        return true;
    };
    trigger.start();
    // Panels come in the order of the screens, so index 1 belongs to B. The reference is used
    // while the screens stay as they are.
    RecordingDropPanel& second = *panels.live(DropPanels::Role::topEdge)[1];

    const auto text = textDrag(QStringLiteral("note"));
    EXPECT_TRUE(second.enter(*text));
    EXPECT_TRUE(second.drop(*text));
    // One entry for the whole drag: the drop does not report entering again.
    EXPECT_EQ(entered, std::vector<QString>{QStringLiteral("B")});
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].first.text, QStringLiteral("note"));
    EXPECT_EQ(dropped[0].second, QStringLiteral("B"));

    // A drag is judged by its types while it moves: blank text shows only
    // on the drop, which reaches the owner to say why and is refused.
    const auto blank = textDrag(QStringLiteral("   "));
    EXPECT_TRUE(second.enter(*blank));
    EXPECT_TRUE(second.move(*blank));
    // The owner's callback returns true here as well, so the refusal comes from the reading and
    // overrides that answer.
    EXPECT_FALSE(second.drop(*blank));
    EXPECT_EQ(entered.size(), 2u);
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[1].first.refusal, DroppedItems::Refusal::nothingToTake);

    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("png"));
    // An image carries neither files nor text, so it is turned away at every stage and neither
    // callback runs.
    EXPECT_FALSE(second.enter(image));
    EXPECT_FALSE(second.move(image));
    EXPECT_FALSE(second.drop(image));
    EXPECT_EQ(entered.size(), 2u);
    EXPECT_EQ(dropped.size(), 2u);
}

TEST(TopEdgeTriggerTest, WithoutWindowPlacementNoPanelsAndOneLogLine)
{
    RecordingDropPanels panels;
    // Set before the trigger is built, so it finds placement unavailable from the start.
    panels.isAvailable = false;
    ManualScreens screens({screen("A", 0, 1280, 24)});
    std::vector<std::string> logs;
    TopEdgeTrigger trigger(panels, screens, [&](std::string_view line) { logs.emplace_back(line); });
    trigger.start();
    // A change of screens is another occasion to make panels; it must neither make one nor log a
    // second time.
    screens.setScreens({screen("A", 0, 1280, 24), screen("B", 1280, 1000, 24)});
    EXPECT_EQ(panels.madeCount(), 0u);
    EXPECT_EQ(logs.size(), 1u);
}

TEST(DropCatcherTest, ShowIgnoresEmptyFramesAndNeverShrinksUnderAHeldDrag)
{
    RecordingDropPanels panels;
    DropCatcher catcher(panels);
    // The catcher has its panel from construction on, before the first show().
    RecordingDropPanel& panel = *panels.live(DropPanels::Role::catcher).front();
    int ended = 0;
    catcher.onDragEnded = [&] { ++ended; };

    catcher.show(QRectF(100, 0, 600, 300));
    EXPECT_TRUE(panel.visible);
    // A width of zero and a negative height are both ignored, and the earlier frame stays.
    catcher.show(QRectF(100, 0, 0, 300));
    catcher.show(QRectF(100, 0, 600, -5));
    EXPECT_EQ(panel.frame(), QRectF(100, 0, 600, 300));

    const auto drag = fileDrag();
    // No canAcceptDrop is set in this test, and a catcher without one accepts the drag.
    EXPECT_TRUE(panel.enter(*drag));
    EXPECT_TRUE(catcher.isHoldingDrag());
    catcher.show(QRectF(150, 0, 400, 200));
    EXPECT_EQ(panel.frame(), QRectF(100, 0, 600, 300)); // the union
    // Reaches further left than the held frame but ends sooner: 50 to 450 joined with 100 to 700
    // is 50 to 700, hence 650 wide, and the greater height of 300 stays.
    catcher.show(QRectF(50, 0, 400, 200));
    EXPECT_EQ(panel.frame(), QRectF(50, 0, 650, 300));

    // Let go: back to the last frame asked for.
    panel.leave();
    EXPECT_FALSE(catcher.isHoldingDrag());
    EXPECT_EQ(panel.frame(), QRectF(50, 0, 400, 200));
    EXPECT_EQ(ended, 1);

    // The drag ending elsewhere, or a drop, lets go as well; only once.
    EXPECT_TRUE(panel.enter(*drag));
    catcher.show(QRectF(0, 0, 100, 100));
    // Ends the hold without a leave on the panel. The second call finds nothing held, so the count
    // stays at 2 and the frame is the one last asked for.
    catcher.dragEnded();
    catcher.dragEnded();
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(panel.frame(), QRectF(0, 0, 100, 100));
}

// A refused drag holds nothing; a drop refused unread, or read as nothing
// to take, reaches the owner to say why; the owner decides whether the rest
// are taken.
TEST(DropCatcherTest, RefusedDragsHoldNothingAndEveryRefusedDropIsToldWhy)
{
    RecordingDropPanels panels;
    DropCatcher catcher(panels);
    RecordingDropPanel& panel = *panels.live(DropPanels::Role::catcher).front();
    // The two flags act at different moments: accepting answers canAcceptDrop while the drag is
    // judged, and taking is the owner's answer to a drop that has been read.
    bool accepting = false;
    bool taking = true;
    int entered = 0;
    int refusedUnread = 0;
    std::vector<DroppedItems> drops;
    catcher.canAcceptDrop = [&](DroppedItems::Kind) { return accepting; };
    catcher.onDragEnter = [&](DroppedItems::Kind) { ++entered; };
    catcher.onDrop = [&](const DroppedItems& items) {
        drops.push_back(items);
        return taking;
    };
    catcher.onRefused = [&] { ++refusedUnread; };
    catcher.show(QRectF(0, 0, 100, 100));

    const auto drag = fileDrag();
    EXPECT_FALSE(panel.enter(*drag));
    EXPECT_FALSE(catcher.isHoldingDrag());
    EXPECT_FALSE(panel.move(*drag));
    // A drop of a kind not accepted goes to onRefused without being read, so onDrop sees no items.
    EXPECT_FALSE(panel.drop(*drag));
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(refusedUnread, 1);
    EXPECT_TRUE(drops.empty());

    accepting = true;
    // Blank text passes by its type and reads as nothing on the drop.
    const auto blank = textDrag(QStringLiteral("\n\n"));
    EXPECT_TRUE(panel.enter(*blank));
    // Refused although taking is true: items read as nothing to take are passed on for their
    // reason, not for a decision.
    EXPECT_FALSE(panel.drop(*blank));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].refusal, DroppedItems::Refusal::nothingToTake);
    // The blank text was counted on entering; starting again from zero leaves the file drag alone
    // in the count below.
    entered = 0;

    EXPECT_TRUE(panel.enter(*drag));
    EXPECT_TRUE(panel.move(*drag));
    EXPECT_TRUE(panel.drop(*drag));
    EXPECT_FALSE(catcher.isHoldingDrag());
    EXPECT_EQ(entered, 1);
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[1].files, std::vector<std::filesystem::path>{"/home/u/a.pdf"});

    taking = false;
    EXPECT_TRUE(panel.enter(*drag));
    EXPECT_FALSE(panel.drop(*drag));
    EXPECT_EQ(drops.size(), 3u);
    // A refusal by the owner after reading does not go through onRefused as well, so the count is
    // still the one from the first drag.
    EXPECT_EQ(refusedUnread, 1);
}

namespace {

// A drag that counts how often its data is fetched, as every fetch of an
// X drag is a transfer from the other program.
class CountingMimeData final : public QMimeData {
public:
    // Mutable because retrieveData, which does the counting, is const in QMimeData.
    mutable int fetches = 0;

protected:
    // QMimeData's text() and urls() come through here, while asking for the formats alone does
    // not, so the count rises just when content is read.
    QVariant retrieveData(const QString& type, QMetaType preferred) const override
    {
        ++fetches;
        return QMimeData::retrieveData(type, preferred);
    }
};

} // namespace

// Drag events over the catcher and the top-edge strips judge a drag by its
// types and fetch nothing; the drop fetches its text once, and a text over
// the capture box's limit is refused there, undecoded, and reported.
TEST(DropCatcherTest, DragsAreJudgedByTypeAndReadOnceOnTheDrop)
{
    RecordingDropPanels panels;
    DropCatcher catcher(panels);
    ManualScreens screens({screen("A", 0, 1280, 24)});
    TopEdgeTrigger trigger(panels, screens, nullptr);
    trigger.start();
    std::vector<DroppedItems> caught;
    std::vector<DroppedItems> atTheEdge;
    std::vector<DroppedItems::Kind> kinds;
    catcher.onDrop = [&](const DroppedItems& items) {
        caught.push_back(items);
        return true;
    };
    catcher.canAcceptDrop = [&](DroppedItems::Kind kind) {
        kinds.push_back(kind);
        return true;
    };
    trigger.onDrop = [&](const DroppedItems& items, const ScreenInfo&) {
        atTheEdge.push_back(items);
        return true;
    };
    catcher.show(QRectF(0, 0, 100, 100));
    RecordingDropPanel& panel = *panels.live(DropPanels::Role::catcher).front();
    RecordingDropPanel& strip = *panels.live(DropPanels::Role::topEdge).front();

    CountingMimeData huge;
    // One letter above the limit. An ASCII letter is one byte in UTF-8, so the length in
    // characters is also the size in bytes.
    huge.setText(QString(DroppedItems::largestTextBytes + 1, u'a'));
    for (RecordingDropPanel* target : {&panel, &strip}) {
        EXPECT_TRUE(target->enter(huge));
        // A drag sends a move for each step of the pointer, so a fetch on every move would show up
        // here as dozens.
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(target->move(huge));
    }
    EXPECT_EQ(huge.fetches, 0);
    EXPECT_FALSE(panel.drop(huge));
    EXPECT_FALSE(strip.drop(huge));
    // One fetch for each of the two drops, as both targets share this object.
    EXPECT_EQ(huge.fetches, 2);
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].refusal, DroppedItems::Refusal::textTooLarge);
    // The items carry the reason alone and not the text that was too long.
    EXPECT_FALSE(caught[0].text);
    ASSERT_EQ(atTheEdge.size(), 1u);
    EXPECT_EQ(atTheEdge[0].refusal, DroppedItems::Refusal::textTooLarge);

    CountingMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/u/a.pdf"))});
    // Forgets the kinds recorded for the large text, so that the list below covers the file drag
    // alone.
    kinds.clear();
    EXPECT_TRUE(panel.enter(files));
    EXPECT_TRUE(panel.move(files));
    EXPECT_EQ(files.fetches, 0);
    EXPECT_TRUE(panel.drop(files));
    // Entering, moving and dropping each ask the owner once, and each time with the kind told from
    // the types.
    EXPECT_EQ(kinds, (std::vector<DroppedItems::Kind>(3, DroppedItems::Kind::files)));
    ASSERT_EQ(caught.size(), 2u);
    EXPECT_EQ(caught[1].files, std::vector<std::filesystem::path>{"/home/u/a.pdf"});
}

} // namespace dropTargetsTest
