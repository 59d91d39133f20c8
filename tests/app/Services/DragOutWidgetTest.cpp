/*
 * Drives a drag-out overlay with simulated mouse events and checks what it does with a press: a
 * click, a reorder or a drag out of the panel. The overlay's callbacks write into counters and
 * vectors on the fixture, the recording store counts leases and copies, and a fake starter takes
 * the place of the platform's drag. A gesture test configures the overlay first, then presses,
 * moves and usually releases, with movements measured from the press. Results from lease jobs or
 * from another thread wait on a manual queue, so a test has to run that queue before it can see
 * them. The last tests check how drags are recognised and how large their image is.
 */
#include "app/Design/Strings.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/DragOutContext.h"
#include "app/Services/DragOutImage.h"
#include "app/Services/DragOutMimeData.h"
#include "app/Services/DragOutOverlay.h"
#include "app/Services/DragOutStarter.h"
#include "app/Services/PromisedFile.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Model/ContentType.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingAttachmentStore.h"

#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace pelk::dragOutWidgetTest {
namespace {

// Stands in for the platform's drag: records what each drag offered and
// answers as a receiver would, reading the file URL or not.
struct RecordingStarter final : DragOutStarter {
    // What one drag offered. The urls stay empty when the receiver is set not to read them, which
    // is not the same as the drag offering none.
    struct Run {
        QImage image;
        QStringList formats;
        QList<QUrl> urls;
    };
    std::vector<Run> runs;
    // What the drag returns to the overlay: CopyAction stands for a drop, IgnoreAction for a
    // cancelled drag.
    Qt::DropAction answer = Qt::CopyAction;
    // Asking the data for its URLs is what hands the copy out, so false plays a receiver that
    // never asks.
    bool receiverReadsURL = true;
    // Runs while the drag is on, as a receiver's questions would.
    std::function<void(const DragOutMimeData&)> during;

    // The whole drag happens inside this call, and the data is destroyed with it. A test that
    // wants something from the data afterwards has to copy it out through the during hook.
    Qt::DropAction run(QWidget*, std::unique_ptr<DragOutMimeData> data, const QImage& image, QPoint) override
    {
        Run recorded{image, data->formats(), {}};
        if (receiverReadsURL)
            recorded.urls = data->urls();
        // Runs after the URL read above, so with receiverReadsURL left on, the hook already meets
        // a copy that was handed out once.
        if (during)
            during(*data);
        runs.push_back(recorded);
        return answer;
    }
};

// The order of the members matters: activities is built from the queue, clock and strings, and
// context from the queue, activities and starter, so each must be declared after what it is given.
// Destruction runs the other way, which takes the panel down while the context still exists.
struct DragOutWidgetTest : ::testing::Test {
    test::ManualMainQueue mainQueue;
    test::ManualClock clock;
    const Strings strings{AppLanguage::english};
    std::shared_ptr<test::RecordingAttachmentStore> store = std::make_shared<test::RecordingAttachmentStore>();
    AttachmentActivities activities{mainQueue, clock, strings};
    RecordingStarter starter;
    DragOutContext context{mainQueue, activities, starter};
    QWidget panel;
    // The panel owns the overlay as its Qt parent, so nothing here deletes it.
    DragOutOverlay* overlay = new DragOutOverlay(context, &panel);

    int clicks = 0;
    std::vector<bool> dragging;
    std::vector<double> changed;
    std::vector<double> ended;
    int cancelled = 0;
    // Leases passed to the keeper once a copy was handed out. They stay held until a test clears
    // the vector or the fixture goes.
    std::vector<std::shared_ptr<AttachmentLease>> kept;
    std::vector<Uuid> dragActions;
    bool pressed = false;

    // In the overlay's coordinates. The overlay sits at the panel's top left corner, so this is
    // also 20 points below the panel's top edge and 180 above its bottom.
    static constexpr QPoint start{40, 20};

    DragOutWidgetTest()
    {
        panel.setGeometry(100, 100, 300, 200);
        overlay->setGeometry(0, 0, 300, 40);
        panel.show();
        // The same rectangle as the panel's geometry, in screen coordinates. A press lands at y
        // 120; moving down 30 reaches 150 and stays inside, moving down 300 reaches 420 and leaves
        // the panel.
        context.setVisiblePanel([] { return QRect(100, 100, 300, 200); });
        context.setKeepHandedOut([this](std::shared_ptr<AttachmentLease> lease) { kept.push_back(std::move(lease)); });
        activities.setOnDragAction([this](const Uuid& id) { dragActions.push_back(id); });
    }

    // QTest remembers the button across tests: let it go.
    ~DragOutWidgetTest() override
    {
        // The destructor's body runs before any member is destroyed, so the overlay and the
        // counters its callbacks write to are still there for this release.
        if (pressed)
            releaseBy(0, 0);
    }

    // Each call makes a new id, so activities and lease failures recorded for one attachment don't
    // touch the next. The default size is far below the preparing limit, so a drag can start at
    // once.
    static StashAttachment attachment(std::int64_t size = 1000, const char* type = "public.png")
    {
        return StashAttachment{.id = Uuid::random(),
                               .title = "scan",
                               .fileName = "scan.png",
                               .contentType = ContentType::fromIdentifier(type),
                               .byteSize = size};
    }

    // Leaving reorder unset makes the first movement start a drag out instead of a reorder.
    // Without a store there is nothing to lease a copy from.
    void configure(const StashAttachment& dragged, bool reorder, bool withStore = true)
    {
        DragOutOverlay::Config config;
        config.attachment = dragged;
        config.store = withStore ? store : nullptr;
        config.onDragging = [this](bool on) { dragging.push_back(on); };
        config.onClick = [this] { ++clicks; };
        if (reorder)
            config.reorder = DragReorder{[this](double offset) { changed.push_back(offset); },
                                         [this](double offset) { ended.push_back(offset); }, [this] { ++cancelled; }};
        overlay->configure(config);
    }

    void press()
    {
        QTest::mousePress(overlay, Qt::LeftButton, {}, start);
        pressed = true;
    }
    // Counted from the press, not from the last position: moving by 4 and then by 30 ends 30
    // points down, not 34.
    void moveBy(int dx, int dy) { QTest::mouseMove(overlay, start + QPoint(dx, dy)); }
    void releaseBy(int dx, int dy)
    {
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, start + QPoint(dx, dy));
        pressed = false;
    }

    // The lease jobs end and their results reach the main thread.
    void settle()
    {
        // Wait for the jobs first: one that ended after the queue had run would leave its result
        // sitting there.
        activities.leaseQueue().waitForDone();
        mainQueue.runUntilIdle();
    }
};

// A press alone must not lease anything, since most of the cost of a drag is the copy. Both modes
// are run because a reorder handles the press differently from a plain drag.
TEST_F(DragOutWidgetTest, PressAndReleaseIsOneClickWithoutLease)
{
    for (bool reorder : {false, true}) {
        SCOPED_TRACE(reorder ? "with a reorder" : "without");
        clicks = 0;
        configure(attachment(), reorder);
        press();
        releaseBy(0, 0);
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(starter.runs.empty());
        EXPECT_TRUE(store->leased().empty());
        EXPECT_TRUE(changed.empty());
        EXPECT_TRUE(ended.empty());
    }
}

// The overlay is reused for every case, so the records are cleared each time. Offsets in changed
// come from movements, the one in ended from the release: moving to -10 and releasing at -12 gives
// -10 and then -12.
TEST_F(DragOutWidgetTest, ReorderGesture)
{
    struct Case {
        const char* name;
        std::vector<QPoint> moves; // from the press
        QPoint release;
        std::vector<double> changed;
        std::vector<double> ended;
        int cancelled;
        int drags;
        int clicks;
    };
    // A reorder begins at 4 points in a straight line. The move by 2 and 2 is about 2.8 away and
    // remains a click, though its two parts add up to 4. Leaving the panel cancels the reorder
    // once and starts a drag, after which the release gives neither an ended offset nor a click.
    const Case cases[] = {
        {"3 points of jitter: a click", {{0, 3}}, {0, 3}, {}, {}, 0, 0, 1},
        {"3 points across and down: still jitter", {{2, 2}}, {2, 2}, {}, {}, 0, 0, 1},
        {"4 points, then released 30 lower", {{0, 4}, {0, 30}}, {0, 30}, {4, 30}, {30}, 0, 0, 0},
        {"upwards gives a negative offset", {{0, -10}}, {0, -12}, {-10}, {-12}, 0, 0, 0},
        {"leaving the panel hands over to a drag", {{0, 10}, {0, 300}}, {0, 300}, {10}, {}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changed.clear();
        ended.clear();
        cancelled = 0;
        clicks = 0;
        starter.runs.clear();
        configure(attachment(), true);
        press();
        for (QPoint move : c.moves)
            moveBy(move.x(), move.y());
        releaseBy(c.release.x(), c.release.y());
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(starter.runs.size(), static_cast<std::size_t>(c.drags));
        EXPECT_EQ(clicks, c.clicks);
    }
}

// With the hook emptied the window's own 200 points of height set the limit. From y 20, moving
// down 100 reaches 120 and still reorders; moving down 250 reaches 270 and hands over to a drag.
// The fixture's destructor lets the button go.
TEST_F(DragOutWidgetTest, WithoutPanelHookTheWindowIsThePanel)
{
    context.setVisiblePanel({});
    configure(attachment(), true);
    press();
    moveBy(0, 100);
    EXPECT_EQ(changed, std::vector<double>{100});
    moveBy(0, 250);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(starter.runs.size(), 1u);
}

// Without a reorder there is no jitter allowance: a single point of movement is enough to drag,
// and the release after it is no click.
TEST_F(DragOutWidgetTest, FirstMovementWithoutReorderDragsTheLeasedCopyOut)
{
    const StashAttachment dragged = attachment();
    configure(dragged, false);
    press();
    moveBy(1, 0);
    ASSERT_EQ(starter.runs.size(), 1u);
    releaseBy(1, 0);
    EXPECT_EQ(clicks, 0);

    const auto& run = starter.runs.front();
    EXPECT_TRUE(run.formats.contains(QStringLiteral("text/uri-list")));
    EXPECT_TRUE(run.formats.contains(DragOutMimeData::markerType()));
    ASSERT_EQ(store->copies().size(), 1u);
    const auto copy = store->copies().front();
    // The receiver gets the path of the leased copy, not of anything the store keeps for itself.
    EXPECT_EQ(run.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(copy.string()))});
    EXPECT_EQ(dragging, (std::vector<bool>{true, false}));
    EXPECT_EQ(dragActions, std::vector<Uuid>{dragged.id});
    EXPECT_EQ(overlay->inFlight(), nullptr);
}

// Two separate questions: the keeper gets the lease as soon as the URL is read, but the copy
// survives only when it was read and the drag ended in a drop. In the last case the lease is still
// held in kept while the file is already gone.
TEST_F(DragOutWidgetTest, HowTheDragEndsDecidesWhoKeepsTheCopy)
{
    struct Case {
        const char* name;
        Qt::DropAction answer;
        bool readsURL;
        bool keptByHUD;
        bool copyRemains;
    };
    const Case cases[] = {
        {"dropped on a receiver that took the URL", Qt::CopyAction, true, true, true},
        {"dropped, the URL never asked for", Qt::CopyAction, false, false, false},
        {"cancelled", Qt::IgnoreAction, false, false, false},
        {"cancelled after a receiver read the URL on the way", Qt::IgnoreAction, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kept.clear();
        dragging.clear();
        starter.answer = c.answer;
        starter.receiverReadsURL = c.readsURL;
        const StashAttachment dragged = attachment();
        configure(dragged, false);
        press();
        moveBy(5, 5);
        releaseBy(5, 5);
        ASSERT_FALSE(store->copies().empty());
        // The store's list grows from case to case, so this case's copy is the last one.
        const auto copy = store->copies().back();
        EXPECT_EQ(kept.size(), c.keptByHUD ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(copy), c.copyRemains);
        EXPECT_EQ(dragging, (std::vector<bool>{true, false}));
    }
}

// The URL is read three times in one drag, once by the starter and twice by this hook, and the
// keeper must still get a single lease.
TEST_F(DragOutWidgetTest, HandingOutTwiceKeepsOnce)
{
    starter.during = [](const DragOutMimeData& data) {
        (void)data.urls();
        (void)data.data(QStringLiteral("text/uri-list"));
    };
    configure(attachment(), false);
    press();
    moveBy(3, 0);
    EXPECT_EQ(kept.size(), 1u);
}

// Receivers may read from a thread other than the main one. The keeper is then reached through the
// main queue, so nothing is kept until the queue runs, while a read on the main thread arrives
// without that step.
TEST_F(DragOutWidgetTest, HandingOutOnAnotherThreadReachesTheKeeperOnTheMainQueue)
{
    std::shared_ptr<PromisedFile> file;
    starter.receiverReadsURL = false;
    // Sharing the file here keeps it alive after the drag's data is destroyed, so it can be handed
    // out once the drag is over.
    starter.during = [&](const DragOutMimeData& data) { file = data.file(); };
    configure(attachment(), false);
    press();
    moveBy(3, 0);
    ASSERT_NE(file, nullptr);
    std::thread([&] { file->handOut(); }).join();
    EXPECT_TRUE(kept.empty());
    mainQueue.runUntilIdle();
    EXPECT_EQ(kept.size(), 1u);
}

// A movement that fails to become a drag still uses up the press, so the release is not counted as
// a click.
TEST_F(DragOutWidgetTest, NothingDragsWithoutStoreOrLease)
{
    {
        SCOPED_TRACE("no drawer open");
        configure(attachment(), false, false);
        press();
        moveBy(3, 0);
        releaseBy(3, 0);
        EXPECT_TRUE(starter.runs.empty());
        EXPECT_EQ(clicks, 0);
    }
    {
        SCOPED_TRACE("the copy cannot be made");
        const StashAttachment dragged = attachment();
        store->failLeases(dragged.id, Error(AttachmentStoreError::closed()));
        configure(dragged, false);
        press();
        moveBy(3, 0);
        releaseBy(3, 0);
        EXPECT_TRUE(starter.runs.empty());
        // The lease failed before the drag began, so the dragging callback must not fire at all,
        // not even as a true and false pair.
        EXPECT_TRUE(dragging.empty());
        EXPECT_EQ(clicks, 0);
    }
}

// One byte over the limit is enough for preparation. The button stays down throughout: the first
// movement starts the lease job, and a later one drags once the copy is ready.
TEST_F(DragOutWidgetTest, LargeAttachmentIsPreparedFirstAndMovementsRetry)
{
    const StashAttachment large = attachment(AttachmentLimits::progressBytes + 1);
    configure(large, false);
    press();
    moveBy(2, 0);
    EXPECT_TRUE(starter.runs.empty());
    auto activity = activities.activity(large.id);
    ASSERT_TRUE(activity.has_value());
    EXPECT_FALSE(activity->ready);

    // While it runs further movements start nothing new.
    moveBy(4, 0);
    EXPECT_TRUE(starter.runs.empty());

    settle();
    EXPECT_EQ(store->leased().size(), 1u);
    moveBy(6, 0);
    ASSERT_EQ(starter.runs.size(), 1u);
    EXPECT_EQ(store->leased().size(), 1u) << "the prepared copy is the one dragged";
    releaseBy(6, 0);
    EXPECT_EQ(clicks, 0);
}

// The limit itself still counts as small; only a size above it shows an activity and puts the drag
// off.
TEST_F(DragOutWidgetTest, SizeDecidesBetweenCopyingAtOnceAndPreparing)
{
    struct Case {
        const char* name;
        std::int64_t size;
        bool dragsAtOnce;
    };
    const Case cases[] = {
        {"exactly 16 MiB: copied when the drag starts", AttachmentLimits::progressBytes, true},
        {"one byte more: prepared first", AttachmentLimits::progressBytes + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        starter.runs.clear();
        const StashAttachment dragged = attachment(c.size);
        configure(dragged, false);
        press();
        moveBy(2, 0);
        releaseBy(2, 0);
        EXPECT_EQ(starter.runs.size(), c.dragsAtOnce ? 1u : 0u);
        EXPECT_EQ(activities.activity(dragged.id).has_value(), !c.dragsAtOnce);
        // Lets the larger case's lease job finish inside its own case.
        settle();
    }
}

// A prepared copy can vanish from disk before it is dragged. The next movement must then lease
// again, taking the count from 1 to 2, rather than offer a path that no longer exists; the
// movement after that drags.
TEST_F(DragOutWidgetTest, PreparedCopyGoneStartsAnotherPreparation)
{
    const StashAttachment large = attachment(AttachmentLimits::progressBytes * 2);
    configure(large, false);
    press();
    moveBy(2, 0);
    settle();
    ASSERT_EQ(store->copies().size(), 1u);
    std::filesystem::remove(store->copies().front());

    moveBy(3, 0);
    EXPECT_TRUE(starter.runs.empty());
    const auto activity = activities.activity(large.id);
    ASSERT_TRUE(activity.has_value());
    EXPECT_FALSE(activity->ready);
    settle();
    EXPECT_EQ(store->leased().size(), 2u);
    moveBy(4, 0);
    EXPECT_EQ(starter.runs.size(), 1u);
}

// Carrying a file URL is not enough to count as ours, and null data answers false.
TEST_F(DragOutWidgetTest, MarkerTellsOurDragsApart)
{
    auto file = std::make_shared<PromisedFile>(nullptr, mainQueue, nullptr);
    DragOutMimeData ours(file);
    QMimeData theirs;
    theirs.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    EXPECT_TRUE(DragOutMimeData::isDragOut(&ours));
    EXPECT_FALSE(DragOutMimeData::isDragOut(&theirs));
    EXPECT_FALSE(DragOutMimeData::isDragOut(nullptr));
}

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Images are fitted to a longer side of 120 whether that shrinks or enlarges them: 600 by 300
// becomes 120 by 60, and 40 by 20 is tripled to the same size. Other types, and images without a
// thumbnail, get a 64 point square, even when a PDF's thumbnail is taller than it is wide.
TEST_F(DragOutWidgetTest, DragImageSizes)
{
    struct Case {
        const char* name;
        const char* shot;
        const char* type;
        QSize thumbnail; // empty: none at hand
        QSize expected;
    };
    const Case cases[] = {
        {"a wide image: longer side 120", "wide", "public.png", {600, 300}, {120, 60}},
        {"a tall image", "tall", "public.jpeg", {90, 360}, {30, 120}},
        {"a small image is enlarged", "small", "public.png", {40, 20}, {120, 60}},
        {"a PDF's thumbnail", "pdf", "com.adobe.pdf", {85, 120}, {64, 64}},
        {"no thumbnail: the type's icon", "icon", "public.png", {}, {64, 64}},
        {"other file, no thumbnail", "text-icon", "public.plain-text", {}, {64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        starter.runs.clear();
        const StashAttachment dragged = attachment(1000, c.type);
        const QSize thumbnailSize = c.thumbnail;
        QSize askedFor;
        // The overlay asks for 120 by 120 in every case, before it is known whether a thumbnail
        // exists or will set the size.
        context.setThumbnails([&](const StashAttachment& which, QSize points) {
            EXPECT_EQ(which.id, dragged.id);
            askedFor = points;
            return thumbnailSize.isEmpty() ? QImage() : filled(thumbnailSize, QColor(40, 120, 200));
        });
        configure(dragged, false);
        press();
        moveBy(3, 0);
        releaseBy(3, 0);
        ASSERT_EQ(starter.runs.size(), 1u);
        const QImage& image = starter.runs.front().image;
        EXPECT_EQ(askedFor, QSize(120, 120));
        // Compared in points, since the pixel size depends on the screen's scale.
        EXPECT_EQ(image.deviceIndependentSize().toSize(), c.expected);
        EXPECT_FALSE(test::inkBox(image).isEmpty()) << "something is drawn";
        test::saveScreenshot(image, QStringLiteral("DragOutImage-%1").arg(QString::fromUtf8(c.shot)));
    }
}

TEST(DragOutImageTest, SizeAtTwiceThePixels)
{
    const StashAttachment image{.id = Uuid::random(),
                                .title = "p",
                                .fileName = "p.png",
                                .contentType = ContentType::fromIdentifier("public.png"),
                                .byteSize = 10};
    // 600 by 300 fits to 120 by 60 points, and a scale of 2 doubles that to 240 by 120 pixels.
    const QImage drawn = DragOutImage::make(filled({600, 300}, Qt::red), image, 2.0);
    EXPECT_EQ(drawn.size(), QSize(240, 120));
    EXPECT_EQ(drawn.deviceIndependentSize().toSize(), QSize(120, 60));
}

} // namespace
} // namespace pelk::dragOutWidgetTest
