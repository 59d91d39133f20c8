/*
 * Drags an attachment from a DragOutOverlay into a separate receiver process over a real X server,
 * then checks what arrived, what the drag reported and how long the handed-out copy lives. SetUp
 * keeps an attachment in a vault store and shows the overlay in a window. startReceiver launches
 * the other program, and movePointer has xdotool press and move in the background. The overlay's
 * onDragging callback launches the second batch of moves, so the button is not released before the
 * drag has begun. WatchedStarter records the offered path and the final action, which the tests
 * wait for while the event loop turns.
 */
#include "app/Design/Strings.h"
#include "app/Platform/QtMainQueue.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/DragOutContext.h"
#include "app/Services/DragOutMimeData.h"
#include "app/Services/DragOutOverlay.h"
#include "app/Services/DragOutStarter.h"
#include "app/Services/PromisedFile.h"

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Database/SourceConnections.h"
#include "core/Model/ContentType.h"
#include "core/Platform/Crypto.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/MemoryAttachmentKeyring.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/XClient.h"
#include "tests/doubles/app/XClients.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>

namespace pelk::dragOutX11Test {
namespace {

// The platform's own drag, watched: the copy each drag offered.
struct WatchedStarter final : DragOutStarter {
    std::filesystem::path offered;
    // Empty until the platform's drag has returned, so the tests can wait on has_value().
    std::optional<Qt::DropAction> ended;

    Qt::DropAction run(QWidget* source, std::unique_ptr<DragOutMimeData> data, const QImage& image,
                       QPoint hotSpot) override
    {
        // Read before the call below, because moving `data` away leaves the pointer null.
        offered = data->file()->lease()->url();
        const Qt::DropAction action = DragOutStarter::run(source, std::move(data), image, hotSpot);
        ended = action;
        return action;
    }
};

// An attachment dragged out of our window by the pointer (xdotool) into
// another program's, over a real X server and Qt's own drag.
class DragOutX11Test : public ::testing::Test {
protected:
    // The two frames leave a gap: the source covers x 0 to 199 and the receiver x 400 to 639, so a
    // point such as 300,60 lies over neither.
    static constexpr QRect sourceFrame{0, 0, 200, 100};
    static constexpr QRect receiverFrame{400, 0, 240, 200};

    void SetUp() override
    {
        // A skip here returns from SetUp and the test body is not run, but TearDown still is; it
        // then finds processes that were never started.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "no private X server (Xvfb)";
        if (!test::haveProgram(QStringLiteral("xdotool")))
            GTEST_SKIP() << "xdotool is missing";

        std::filesystem::create_directories(dir / "pelk");
        std::filesystem::create_directories(dir / "received");
        store =
            VaultAttachmentStore::make(dir / "pelk", connections, Crypto::randomKey().value(), keyring, dir / "tmp");
        auto kept = store->keep(bytes, "field notes.bin", ContentType::fromIdentifier("public.data"), "notes");
        ASSERT_TRUE(kept) << kept.error().description();
        keyring->record(kept.value());
        attachment = kept.value().attachment;

        // The test takes the HUD's place as keeper of the leases, so it decides when a copy is
        // released.
        context.setKeepHandedOut([this](std::shared_ptr<AttachmentLease> lease) { held.push_back(std::move(lease)); });
        window.setGeometry(sourceFrame);
        overlay = new DragOutOverlay(context, &window);
        // Relative to the window, hence the origin 0,0 with only the size taken from sourceFrame.
        overlay->setGeometry(QRect(QPoint(0, 0), sourceFrame.size()));
        overlay->configure({.attachment = attachment,
                            .store = store,
                            .onDragging =
                                [this](bool on) {
                                    // Every signal is recorded in order, so one whole drag reads
                                    // as {true, false}.
                                    dragging.push_back(on);
                                    // The rest of the moves wait for the drag: on a loaded
                                    // machine it may begin well after the press.
                                    if (on && !afterDragStarts.isEmpty())
                                        dragMoves.start(QStringLiteral("xdotool"), std::exchange(afterDragStarts, {}));
                                },
                            .onClick = {},
                            .reorder = {}});
        window.show();
        // The pointer presses at screen positions, so the window has to be on screen before any
        // test moves it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override
    {
        // Closing standard input gives a child that reads it an end of input to stop on. One still
        // running after 5 seconds is killed and waited for again, so that its QProcess is not
        // destroyed while the child lives.
        for (QProcess* process : {&receiver, &pointer, &dragMoves}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->closeWriteChannel();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    // Starts the other program; returns its window once it shows.
    void startReceiver()
    {
        // The arguments are the folder for received files, then x, y, width and height: here 400,
        // 0, 240 and 200.
        receiver.start(QStringLiteral(PELK_DROP_RECEIVER),
                       {QString::fromStdString((dir / "received").string()), QString::number(receiverFrame.x()),
                        QString::number(receiverFrame.y()), QString::number(receiverFrame.width()),
                        QString::number(receiverFrame.height())});
        ASSERT_TRUE(receiver.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([this] { return output().contains("ready"); }, 20000));
    }

    QByteArray output()
    {
        // Each read returns only what came since the last one. Adding it up lets a word split over
        // two reads, such as "cop" and "ied", still be found.
        receiverOutput += receiver.readAllStandardOutput();
        return receiverOutput;
    }

    // The pointer's moves, as xdotool runs in the background: the drag
    // turns this process's event loop while it lasts. `press` starts the
    // drag with the button held; `duringDrag` runs once the drag began.
    void movePointer(const QStringList& press, const QStringList& duringDrag)
    {
        // Stored before the press is launched, since onDragging(true) takes the list as soon as
        // the drag begins.
        afterDragStarts = duringDrag;
        pointer.start(QStringLiteral("xdotool"), press);
        ASSERT_TRUE(pointer.waitForStarted());
    }

    static QStringList to(QPoint point)
    {
        // One step of an xdotool command line: to({60, 55}) gives "mousemove 60 55 sleep 0.2".
        // Steps are joined with +, and the pause lets the programs handle each move before the
        // next.
        return {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                QStringLiteral("sleep"), QStringLiteral("0.2")};
    }

    // Declared first and so destroyed last, after the store and the processes that use paths below
    // it.
    test::TempDir dir;
    SourceConnections::Registry connections;
    std::shared_ptr<test::MemoryAttachmentKeyring> keyring = std::make_shared<test::MemoryAttachmentKeyring>();
    std::shared_ptr<VaultAttachmentStore> store;
    // 307,207 bytes, an odd length, so blocks of an even size leave a short last one.
    const Bytes bytes = test::patternBytes(300 * 1024 + 7);
    StashAttachment attachment;

    // From here the order of the fields matters: the queue takes this object's address, the
    // activities take the queue, clock and strings, and the context takes the queue, activities
    // and starter. The window with its overlay comes after the context and so is destroyed before
    // it.
    QObject queueContext;
    QtMainQueue mainQueue{&queueContext};
    test::ManualClock clock;
    const Strings strings{AppLanguage::english};
    AttachmentActivities activities{mainQueue, clock, strings};
    WatchedStarter starter;
    DragOutContext context{mainQueue, activities, starter};
    QWidget window;
    DragOutOverlay* overlay = nullptr;
    std::vector<std::shared_ptr<AttachmentLease>> held;
    std::vector<bool> dragging;

    QProcess receiver;
    QByteArray receiverOutput;
    QProcess pointer;
    QProcess dragMoves;
    // Filled by movePointer and emptied by the first onDragging(true), so a later start signal
    // would launch nothing.
    QStringList afterDragStarts;
};

TEST_F(DragOutX11Test, ADropCopiesTheAttachmentAndTheHUDKeepsTheCopy)
{
    startReceiver();
    const QPoint inside = receiverFrame.center();
    // The press at 50,50 and the moves to 60,55 and 150,60 stay inside the 200 by 100 source
    // window. The second batch crosses the gap at 300,60 to the receiver's centre, 519,99, and
    // moves once more to 524,104 before the release.
    movePointer(QStringList{QStringLiteral("mousemove"), QStringLiteral("50"), QStringLiteral("50"),
                            QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"),
                            QStringLiteral("1")}
                    + to({60, 55}) + to({150, 60}),
                to({300, 60}) + to(inside) + to(inside + QPoint(5, 5))
                    + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});

    // Waiting for either word ends the wait at once when the copy fails, and the checks below then
    // report it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return output().contains("copied") || output().contains("failed"); }, 30000))
        << output().toStdString();
    // The receiver is another process and may print before the drag returns here, so this needs a
    // wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return starter.ended.has_value(); }, 20000));
    EXPECT_EQ(*starter.ended, Qt::CopyAction);
    EXPECT_EQ(dragging, (std::vector<bool>{true, false}));

    const std::string name = starter.offered.filename().string();
    EXPECT_EQ(name, "field notes.bin");
    EXPECT_TRUE(output().contains(QByteArray("copied ") + QByteArray::fromStdString(name)));
    EXPECT_TRUE(output().contains(DragOutMimeData::markerType().toUtf8())) << "the receiver sees the marker too";
    EXPECT_EQ(test::readBytes(dir / "received" / name), bytes);

    // The receiver was handed the copy itself: it stays for the HUD.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.front()->url(), starter.offered);
    EXPECT_TRUE(std::filesystem::exists(starter.offered));
    // Releasing the lease removes the file, although `held` still owns the lease object.
    held.front()->release();
    EXPECT_FALSE(std::filesystem::exists(starter.offered));
}

TEST_F(DragOutX11Test, EscapeOverTheReceiverCancelsAndRemovesTheCopy)
{
    startReceiver();
    test::XClient other;
    ASSERT_TRUE(other.connected());
    // Escape goes to the window with the keyboard, as the user's would.
    other.focus(static_cast<std::uint32_t>(window.windowHandle()->winId()));
    // Escape is pressed at 519,99 and followed by 0.3 seconds of pause, so the cancel is handled
    // before the button comes up at 524,104.
    const QPoint inside = receiverFrame.center();
    // Released over a receiver that would take it, but after Escape.
    movePointer(QStringList{QStringLiteral("mousemove"), QStringLiteral("50"), QStringLiteral("50"),
                            QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"),
                            QStringLiteral("1")}
                    + to({60, 55}) + to({150, 70}),
                to(inside)
                    + QStringList{QStringLiteral("key"), QStringLiteral("Escape"), QStringLiteral("sleep"),
                                  QStringLiteral("0.3")}
                    + to(inside + QPoint(5, 5)) + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});

    ASSERT_TRUE(QTest::qWaitFor([this] { return starter.ended.has_value(); }, 30000));
    EXPECT_EQ(*starter.ended, Qt::IgnoreAction);
    // The drag ends at Escape, while xdotool still has the last move and the release to do. Only
    // after those, and a short wait for the receiver to print, does a missing "copied" mean
    // anything.
    ASSERT_TRUE(dragMoves.waitForFinished(10000));
    QTest::qWait(300);
    EXPECT_FALSE(output().contains("copied")) << output().toStdString();
    // Shows that a copy was offered at all; without this, the next check would also pass for a
    // path never set.
    EXPECT_FALSE(starter.offered.empty());
    EXPECT_FALSE(std::filesystem::exists(starter.offered));
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(dragging, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace pelk::dragOutX11Test
