/*
 * Drives the rows for stored attachments and for external files as real widgets, with clicks sent
 * through QTest and callbacks that only write a word into a list. The fixture keeps one picture in
 * a real attachment store and builds rows whose background work and main queue the test runs by
 * hand. Most tests change the row's inputs, call setAttachment again and look at which parts show
 * and where a click ends up. The grabs are saved as screenshots.
 */
#include "app/Design/Strings.h"
#include "app/HUD/AttachmentOperationStatus.h"
#include "app/HUD/AttachmentRowView.h"
#include "app/HUD/AttachmentThumbnail.h"
#include "app/HUD/ExternalFileRowView.h"
#include "app/HUD/RowTrashButton.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/AttachmentThumbnails.h"
#include "app/Services/DragOutContext.h"
#include "app/Services/DragOutOverlay.h"
#include "app/Services/DragOutStarter.h"

#include "tests/app/HUD/PngPicture.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/core/Attachments/AttachmentStoreFixture.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/ViewServices.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>

namespace pelk::test::attachmentRowsWidgetTest {
namespace {

// The order of the members matters. Each is built from ones declared above it, and destruction
// runs the other way: root goes first among the widgets and services, taking its rows with it
// while the queue, pool, activities and drag-out context they were given still exist.
class AttachmentRowsTest : public ::testing::Test {
protected:
    AttachmentRowsTest()
    {
        // Attached before any row is created, as the rows are children of root and the tests look
        // up the palette through them.
        DesignContext::attach(&root);
        const QColor orange(230, 120, 40);
        auto kept =
            files.store->keep(pngPicture(120, 90, orange, orange), "holiday.png", ContentType::png(), "holiday.png");
        EXPECT_TRUE(kept.ok());
        files.keyring->record(*kept);
        image = kept->attachment;
    }
    // Waits while every member is still alive. The pool's own destructor would wait as well, but
    // only after root and its rows are gone.
    ~AttachmentRowsTest() override { pool.waitForDone(); }

    // Builds a row the way most tests need it: callbacks recorded, laid out 480 wide at its
    // preferred height, and background work finished. Root owns the row; a test may delete it
    // earlier, which also takes it out of root.
    AttachmentRowView* row(const AttachmentRowInputs& in, const StashAttachment& attachment,
                           AttachmentRowView::Dragging dragging = AttachmentRowView::Dragging::none)
    {
        AttachmentRowView::Environment environment{.mainQueue = queue,
                                                   .strings = strings,
                                                   .pool = pool,
                                                   .activities = activities,
                                                   .dragOut = dragOutContext,
                                                   .dragging = dragging,
                                                   .store = files.store,
                                                   .thumbnails = cache};
        auto* view = new AttachmentRowView(environment, &root);
        view->setAttachment(attachment, in);
        // Only select and discard are given here. A test that needs onOpen replaces the whole set.
        view->setCallbacks({[this] { calls.push_back("select"); }, [this] { calls.push_back("discard"); }});
        root.resize(480, view->sizeHint().height());
        view->setGeometry(root.rect());
        // The pool comes first, then the queue. Results that pool jobs post are then already
        // waiting when the queue runs; the other way round a late one would stay undelivered and
        // the row would be checked without its picture.
        pool.waitForDone();
        queue.runUntilIdle();
        return view;
    }

    Strings strings{AppLanguage::english};
    AttachmentStoreFixture files;
    std::shared_ptr<AttachmentThumbnails> cache = std::make_shared<AttachmentThumbnails>(files.store);
    ManualMainQueue queue;
    QThreadPool pool;
    ManualClock clock;
    AttachmentActivities activities{queue, clock, strings};
    DragOutStarter starter;
    DragOutContext dragOutContext{queue, activities, starter};
    QWidget root;
    StashAttachment image;
    std::vector<std::string> calls;
};

TEST_F(AttachmentRowsTest, SmallAndLargeThumbnails)
{
    AttachmentRowInputs in;
    in.cardTitle = QStringLiteral("Trip");
    AttachmentRowView* small = row(in, image);
    EXPECT_EQ(small->thumbnail()->size(), QSize(26, 32));
    saveScreenshot(grab(*small), QStringLiteral("attachment-row-small-thumbnail"));
    // Root would otherwise keep this row under the next one, at the same place.
    delete small;

    in.largeImageThumbnail = true;
    in.isSelected = true;
    AttachmentRowView* large = row(in, image);
    EXPECT_EQ(large->thumbnail()->size(), QSize(40, 40));
    EXPECT_FALSE(large->thumbnail()->image().isNull());
    const QImage shot = grab(*large);
    saveScreenshot(shot, QStringLiteral("attachment-row-large-thumbnail-selected"));
    // The colour is sampled near the left edge at half height and may differ by 3, so the check
    // does not depend on exact blending.
    const QColor selection = toQColor(DesignContext::paletteFor(large).selection);
    EXPECT_TRUE(sameColour(shot.pixelColor(6, shot.height() / 2), selection, 3));
}

TEST_F(AttachmentRowsTest, TheTrashButtonShowsOnHoverOrWhileArmed)
{
    AttachmentRowInputs in;
    AttachmentRowView* view = row(in, image);
    // isHidden tells whether the button itself was hidden. isVisible would not do, as it is also
    // false for any child of a window that is not on screen.
    EXPECT_TRUE(view->trashButton()->isHidden());
    view->setHovering(true);
    view->setAttachment(image, in);
    EXPECT_FALSE(view->trashButton()->isHidden());
    saveScreenshot(grab(*view), QStringLiteral("attachment-row-hovered-trash"));
    QTest::mouseClick(view->trashButton(), Qt::LeftButton, {}, view->trashButton()->rect().center());
    // The list holds discard alone, so a click on the button must not select the row as well.
    EXPECT_EQ(calls, (std::vector<std::string>{"discard"}));

    // Hovering is switched off first, so that being armed is the only reason left for the button
    // to show.
    view->setHovering(false);
    in.isDiscardArmed = true;
    view->setAttachment(image, in);
    EXPECT_FALSE(view->trashButton()->isHidden());
    // Compares which palette entry the button uses, not a colour value, so the check holds for any
    // palette.
    EXPECT_EQ(view->trashButton()->model().color, &Palette::accent);
}

TEST_F(AttachmentRowsTest, ARunningOperationShowsItsStatusAndBlocksClicks)
{
    AttachmentRowInputs in;
    AttachmentActivityRegistry::Activity running;
    running.total = 3;
    running.completed = 1;
    in.activity = running;
    // A failure is set together with the running operation, and both are cleared below. The test
    // therefore says nothing about how a failure alone is shown.
    in.failure = QStringLiteral("Could not prepare");
    AttachmentRowView* view = row(in, image);
    EXPECT_FALSE(view->status()->isHidden());
    saveScreenshot(grab(*view), QStringLiteral("attachment-row-running"));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(80, view->height() / 2));
    EXPECT_TRUE(calls.empty());

    in.activity.reset();
    in.failure.reset();
    view->setAttachment(image, in);
    EXPECT_TRUE(view->status()->isHidden());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(80, view->height() / 2));
    // The list was never cleared, so this also proves that the earlier click left no trace.
    EXPECT_EQ(calls, (std::vector<std::string>{"select"}));
}

TEST_F(AttachmentRowsTest, ADragOutContextLaysAnOverlayOverTheContent)
{
    AttachmentRowInputs in;
    AttachmentRowView* plain = row(in, image);
    EXPECT_EQ(plain->dragOutOverlay(), nullptr);
    delete plain;

    AttachmentRowView* view = row(in, image, AttachmentRowView::Dragging::out);
    // The pointer is used until the end of the test, across two more calls of setAttachment. The
    // row has to keep the same overlay and only show or hide it.
    DragOutOverlay* overlay = view->dragOutOverlay();
    ASSERT_NE(overlay, nullptr);
    // Grabbing lays the row out at its size.
    saveScreenshot(grab(*view), QStringLiteral("attachment-row-drag-out"));
    // isVisibleTo asks whether the overlay would show if the row did, which works without a window
    // on screen.
    EXPECT_TRUE(overlay->isVisibleTo(view));
    EXPECT_TRUE(overlay->geometry().contains(view->thumbnail()->geometry()));
    EXPECT_EQ(overlay->config().attachment.id, image.id);
    EXPECT_EQ(overlay->config().store, files.store);
    // The click goes to the overlay itself, yet the row's select callback must run: the overlay
    // takes the mouse and has to pass plain clicks on.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(80, overlay->height() / 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"select"}));

    // The trash button stays above the overlay and keeps its clicks.
    view->setHovering(true);
    view->setAttachment(image, in);
    // childAt returns the topmost child at a point, so this checks the stacking order and not just
    // that the button is visible.
    EXPECT_EQ(view->childAt(view->trashButton()->geometry().center()), view->trashButton());
    saveScreenshot(grab(*view), QStringLiteral("attachment-row-drag-out-hovered"));

    AttachmentActivityRegistry::Activity running;
    running.total = 3;
    in.activity = running;
    view->setAttachment(image, in);
    // While an operation runs the row must not be draggable, so the overlay gives way.
    EXPECT_FALSE(overlay->isVisibleTo(view));
}

// A double click opens the attachment, with or without the drag-out
// surface over the row, as in every file list; a single click only selects.
TEST_F(AttachmentRowsTest, ADoubleClickOpensTheAttachment)
{
    for (const auto dragging : {AttachmentRowView::Dragging::none, AttachmentRowView::Dragging::out}) {
        SCOPED_TRACE(dragging == AttachmentRowView::Dragging::out ? "drag-out surface" : "plain row");
        calls.clear();
        AttachmentRowView* view = row(AttachmentRowInputs{}, image, dragging);
        // The empty second callback is discard, which this test never triggers.
        AttachmentRowView::Callbacks callbacks{[this] { calls.push_back("select"); }, {}};
        callbacks.onOpen = [this] { calls.push_back("open"); };
        view->setCallbacks(std::move(callbacks));
        view->setAttachment(image, AttachmentRowInputs{});
        // QTest delivers an event to the widget it is given and does not look for the one on top.
        // With a drag-out surface the test has to aim at the overlay, as that is where a real
        // click would land.
        QWidget* target = view->dragOutOverlay() ? static_cast<QWidget*>(view->dragOutOverlay()) : view;
        const QPoint point(80, target->height() / 2);
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
        // A single click must not open anything, on either surface.
        EXPECT_EQ(calls, (std::vector<std::string>{"select"}));
        calls.clear();
        QTest::mouseDClick(target, Qt::LeftButton, {}, point);
        ASSERT_FALSE(calls.empty());
        // A select before the open is accepted, since a double click may begin like a single one.
        // What counts is that open comes last and happens once.
        EXPECT_EQ(calls.back(), "open");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "open"), 1);
        delete view;
    }
}

// A row made from the panel's context can be dragged out, and shows the
// operations that run on its attachment while they run.
TEST_F(AttachmentRowsTest, ARowOfThePanelFollowsItsOperationsAndCanBeDraggedOut)
{
    ViewServices services(queue, strings);
    const HUDContext context =
        services.context({.activities = &activities, .dragOut = &dragOutContext, .thumbnailPool = &pool});
    // Takes the environment from a panel context instead of the fixture's own, so this test covers
    // environmentOf. The drag-out context passed in above is what makes the overlay appear.
    auto* view = new AttachmentRowView(AttachmentRowView::environmentOf(context), &root);
    view->setAttachment(image, {});
    root.resize(480, view->sizeHint().height());
    view->setGeometry(root.rect());
    ASSERT_NE(view->dragOutOverlay(), nullptr);
    EXPECT_TRUE(view->dragOutOverlay()->isVisibleTo(view));
    EXPECT_TRUE(view->status()->isHidden());

    const Uuid operation = Uuid::random();
    // The activity is tied to the row through image.id. The row must react by itself: the checks
    // below follow with no setAttachment and no run of the queue in between.
    activities.insert(AttachmentActivities::makeActivity(operation, image.id, QStringLiteral("holiday.png"),
                                                         std::nullopt, 3, nullptr));
    EXPECT_FALSE(view->status()->isHidden());
    EXPECT_FALSE(view->dragOutOverlay()->isVisibleTo(view));
    // Finished under the same id it was inserted with, after which the status goes and the overlay
    // returns, again at once.
    activities.finish(operation);
    EXPECT_TRUE(view->status()->isHidden());
    EXPECT_TRUE(view->dragOutOverlay()->isVisibleTo(view));
}

TEST_F(AttachmentRowsTest, ExternalFileRows)
{
    RecentFile file;
    // The name is long for a row only 360 wide, so the screenshot shows how the row copes with it.
    file.url = "/home/ann/Documents/a-rather-long-quarterly-report-name-for-the-board.pdf";
    file.name = "a-rather-long-quarterly-report-name-for-the-board.pdf";
    QImage icon(36, 36, QImage::Format_ARGB32);
    icon.fill(QColor(200, 60, 60));
    auto* idle = new ExternalFileRowView(strings, &root);
    idle->setFile(file, icon, false);
    idle->setHovering(true);
    // Both rows show the same file, one hovered and one selected, stacked at 0 and h so that a
    // single grab of root shows them together.
    auto* selected = new ExternalFileRowView(strings, &root);
    selected->setFile(file, icon, true);
    const int h = idle->sizeHint().height();
    idle->setGeometry(0, 0, 360, h);
    selected->setGeometry(0, h, 360, h);
    root.resize(360, 2 * h);
    saveScreenshot(grab(root), QStringLiteral("external-file-rows"));

    std::vector<std::string> got;
    idle->setActions([&] { got.push_back("select"); }, [&] { got.push_back("activate"); });
    QTest::mouseClick(idle, Qt::LeftButton, {}, QPoint(100, h / 2));
    QTest::mouseDClick(idle, Qt::LeftButton, {}, QPoint(100, h / 2));
    // Here the double click must give activate alone. A second select in front of it would fail,
    // which is stricter than the check for attachment rows.
    EXPECT_EQ(got, (std::vector<std::string>{"select", "activate"}));
}

} // namespace
} // namespace pelk::test::attachmentRowsWidgetTest
