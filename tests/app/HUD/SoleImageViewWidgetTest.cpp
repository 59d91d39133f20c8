/*
 * Checks the view that shows a single image attachment: where the picture and its frame lie, what
 * is said when the file is missing, and when the trash button appears. The fixture keeps a real
 * PNG in an attachment store and loads its thumbnail on a thread pool. A test makes a view, sets
 * its content, places it, and settles when it needs the loaded picture or the final missing state.
 * Results are read from the view's geometry and from pixels of a grabbed image.
 */
#include "app/HUD/SoleImageView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HUDTooltip.h"
#include "app/HUD/AttachmentThumbnail.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/AttachmentThumbnails.h"
#include "app/Services/DragOutContext.h"
#include "app/Services/DragOutStarter.h"
#include "tests/app/HUD/PngPicture.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/core/Attachments/AttachmentStoreFixture.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace pelk::test::soleImageViewWidgetTest {
namespace {

const QColor blue(40, 90, 200);

// Holds the services a view refers to. Members are destroyed in reverse order, so the root widget
// and its child views go before the queue, the caches and the contexts they were given.
class SoleImageViewTest : public ::testing::Test {
protected:
    SoleImageViewTest()
    {
        DesignContext::attach(&root);
        pool.setMaxThreadCount(2);
        // Wider than 492 : 240.
        auto kept = files.store->keep(pngPicture(600, 100, blue, blue), "wide.png", ContentType::png(), "wide.png");
        EXPECT_TRUE(kept.ok());
        files.keyring->record(*kept);
        image = kept->attachment;
    }
    // Thumbnail work still running on the pool is finished before the members it may use are taken
    // down.
    ~SoleImageViewTest() override { pool.waitForDone(); }

    // The root widget owns the view. It has no useful geometry until place() is called, which
    // needs the content set first, since the height is asked from the view.
    SoleImageView* make(bool syncOn = false)
    {
        SoleImageView::Environment environment{.mainQueue = queue,
                                               .strings = strings,
                                               .pool = pool,
                                               .activities = activities,
                                               .dragOut = dragOutContext,
                                               .dragging = AttachmentRowView::Dragging::none,
                                               .store = files.store,
                                               .thumbnails = cache,
                                               .syncIsOn = [syncOn] { return syncOn; }};
        auto* view = new SoleImageView(environment, tooltip, &root);
        root.resize(520, 400);
        root.show();
        return view;
    }

    void place(SoleImageView& view) { view.setGeometry(0, 0, 520, view.heightForWidth(520)); }

    // The order follows a thumbnail's way back: the worker threads finish, then Qt's posted events
    // are handled, then the tasks on the manual queue run. Running the queue first could miss a
    // result that has not arrived yet.
    void settle()
    {
        pool.waitForDone();
        QCoreApplication::processEvents();
        queue.runUntilIdle();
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
    HUDTooltip tooltip{queue, [](const QWidget*) { return std::optional<QRectF>(); }, false};
    QWidget root;
    StashAttachment image;
};

TEST_F(SoleImageViewTest, AWidePictureFillsTheFrameWidthCentredVertically)
{
    SoleImageView* view = make();
    std::vector<std::string> calls;
    // Judged by their effects in these tests, the flags after the image stand for missing,
    // selected and armed, and the last callback is the discard.
    view->setContent({image, false, true, false}, {[&] { calls.push_back("select"); }, {}, {}});
    place(*view);
    settle();
    ASSERT_FALSE(view->thumbnail()->image().isNull());
    // The frame leaves 14 on both sides of the 520 wide view, so 520 - 28 = 492.
    EXPECT_EQ(view->frameRect(), QRectF(14, 14, 492, 240));
    EXPECT_EQ(view->thumbnail()->geometry(), QRect(14, 14, 492, 240));
    const QImage shot = grab(*view);
    saveScreenshot(shot, QStringLiteral("sole-image-wide"));
    // 600 × 100 fitted to 492 wide is 82 tall: rows 93 to 175 of the view.
    EXPECT_TRUE(sameColour(shot.pixelColor(260, 134), blue, 12));
    // Row 100 is just inside the picture's top edge: (240 - 82) / 2 = 79 above the picture, plus
    // the frame's 14, gives 93. Rows 60 and 200 are inside the frame but above and below the
    // picture, so they must not be blue.
    EXPECT_TRUE(sameColour(shot.pixelColor(260, 100), blue, 12));
    EXPECT_FALSE(sameColour(shot.pixelColor(260, 60), blue, 40));
    EXPECT_FALSE(sameColour(shot.pixelColor(260, 200), blue, 40));
    // The selection ring follows the frame, not the picture.
    EXPECT_FALSE(view->ring()->isHidden());
    EXPECT_EQ(view->ring()->geometry(), QRect(14, 14, 492, 240));
    EXPECT_TRUE(view->missingLine().isEmpty());
    EXPECT_TRUE(view->takesPointer());
}

TEST_F(SoleImageViewTest, AMissingImageSaysSoAndTakesNoClick)
{
    struct Case {
        bool syncOn;
        const char* line;
    };
    // The line depends on sync: without it the file is reported missing, with it the file may
    // still be on its way.
    for (const Case& c : {Case{false, "fileMissing"}, Case{true, "fileArriving"}}) {
        SCOPED_TRACE(c.line);
        SoleImageView* view = make(c.syncOn);
        int clicks = 0;
        view->setContent({image, true, false, false}, {[&] { ++clicks; }, {}, {}});
        place(*view);
        settle();
        EXPECT_EQ(view->missingLine(), strings.say(c.line));
        EXPECT_FALSE(view->takesPointer());
        EXPECT_TRUE(view->thumbnail()->image().isNull());
        // The click goes to the centre of the frame, where a picture would be, and must have no
        // effect.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->frameRect().center().toPoint());
        EXPECT_EQ(clicks, 0);
        saveScreenshot(grab(*view), QStringLiteral("sole-image-missing"));
        // The root is shared by both cases, so the first view is removed before the second is made
        // in the same place.
        delete view;
    }
}

TEST_F(SoleImageViewTest, TheTrashShowsUnderThePointerOrWhileArmedAndNeverWithoutADiscard)
{
    SoleImageView* view = make();
    int discards = 0;
    view->setContent({image, false, false, false}, {{}, {}, [&] { ++discards; }});
    place(*view);
    EXPECT_FALSE(view->trashShows());
    QTest::mouseMove(view, view->frameRect().center().toPoint());
    QMouseEvent move(QEvent::MouseMove, view->frameRect().center(), view->mapToGlobal(view->frameRect().center()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The move is sent straight to the view, so the hover does not depend on how the platform
    // delivers a simulated pointer.
    QCoreApplication::sendEvent(view, &move);
    EXPECT_TRUE(view->trashShows());
    // The circle 6 in from the frame's top right corner.
    const QRectF trash = view->trashRect();
    // 506 is the frame's right edge, 14 + 492, so the rectangle spans x 472 to 506 and y 14 to 48.
    EXPECT_EQ(trash, QRectF(506 - 34, 14, 34, 34));
    // The button is found by position, so the click also shows that nothing else lies over it
    // there.
    QWidget* button = view->childAt(trash.center().toPoint());
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(discards, 1);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->trashShows());
    // The pointer has left, so only the armed flag can show the trash now.
    view->setContent({image, false, false, true}, {{}, {}, [&] { ++discards; }});
    EXPECT_TRUE(view->trashShows());
    saveScreenshot(grab(*view), QStringLiteral("sole-image-armed"));
    // Still armed, but with no discard callback there is nothing the button could do, so it stays
    // hidden.
    view->setContent({image, false, false, true}, {{}, {}, {}});
    EXPECT_FALSE(view->trashShows());
}

} // namespace
} // namespace pelk::test::soleImageViewWidgetTest
