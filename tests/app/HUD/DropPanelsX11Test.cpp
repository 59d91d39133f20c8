/*
 * Carries real drags from a second process onto the drop panels over an X server. make() builds
 * the HUD controller on real panels and screens, startSource() launches the program that offers
 * the payload and returns its window, and carry() has xdotool move the pointer. The test then
 * waits in Qt's event loop until the payload has arrived as the pending drop. The source window is
 * given the focus before each drag, so that a panel taking the keyboard would be noticed
 * afterwards. make() has to come before drop() or waitForDrop(), which read the controller's
 * state.
 */
#include "app/Design/Strings.h"
#include "app/HUD/Roles/DropCatcher.h"
#include "app/HUD/Roles/TopEdgeTrigger.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Store.h"
#include "app/Platform/Linux/QtDropPanels.h"
#include "app/Platform/Linux/QtScreens.h"
#include "app/Platform/Linux/X11WindowShape.h"
#include "app/Platform/QtMainQueue.h"

#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/ControllerDesktop.h"
#include "tests/doubles/app/XClient.h"
#include "tests/doubles/app/XClients.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dropPanelsX11Test {

using namespace pelk;

// Another program's drag carried by the pointer (xdotool, through XTest) to
// the top edge or over the open panel, onto the real drop panels of the
// panel's controller, over a private X server with Qt's own drag and drop;
// once without and once with a compositing manager. The panel window itself
// is a double.
namespace {

// The parameter says whether a compositing manager runs during the test.
class DropPanelsX11Test : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, but gtest still calls TearDown,
        // which therefore has to cope with programs that were never started.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "no private X server (Xvfb)";
        if (!test::haveProgram(QStringLiteral("xdotool")))
            GTEST_SKIP() << "xdotool is missing";
        if (GetParam()) {
            if (!test::haveProgram(QStringLiteral("xcompmgr")))
                GTEST_SKIP() << "xcompmgr is missing";
            compositor.start(QStringLiteral("xcompmgr"), {});
            ASSERT_TRUE(compositor.waitForStarted());
            // waitForStarted() only tells that the process runs. The manager still has to announce
            // itself to the X server, and the panels should not be made before that can be seen.
            ASSERT_TRUE(QTest::qWaitFor([this] { return shape.hasCompositor(); }, 10000));
        } else {
            // A manager still running from another test would turn this into the other case.
            ASSERT_FALSE(shape.hasCompositor());
        }
        ASSERT_TRUE(client.connected());
    }

    void TearDown() override
    {
        for (QProcess* process : {&source, &pointer}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            // End of input lets a program that reads its standard input leave by itself; one that
            // is still there after five seconds is killed.
            process->closeWriteChannel();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished();
            }
        }
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished(5000);
        }
        // The controller goes before the monitors are deleted, so it does not have to follow
        // screens that change during its shutdown.
        hud.reset();
        // Empty unless the two-monitor test has filled it, so the other tests don't run xrandr
        // here.
        for (const QString& name : monitors)
            xrandr({QStringLiteral("--delmonitor"), name});
    }

    static int xrandr(const QStringList& arguments)
    {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("xrandr"), arguments);
        // Gives -1 when xrandr could not be started or did not finish within ten seconds, so
        // callers can simply compare with 0.
        return process.waitForFinished(10000) ? process.exitCode() : -1;
    }

    HUDController& make()
    {
        hud = std::make_unique<HUDController>(
            store, *desktop.lock, desktop.noLessons,
            desktop.environment(strings, queue, SystemClock::shared(), &panels, &screens));
        // Turns the event loop for a moment, so that the new windows can reach the X server before
        // a drag starts.
        QTest::qWait(300);
        return *hud;
    }
    const std::optional<PendingDrop>& drop() const { return hud->state().pendingDrop(); }
    bool waitForDrop()
    {
        // A pending drop with neither text nor an attachment does not count yet: the drop screen
        // can open while the drag is still on its way. The long limit also covers the time xdotool
        // needs for the path.
        return QTest::qWaitFor([this] { return drop() && (drop()->text || !drop()->attachments.empty()); }, 30000);
    }

    // Starts the other program with its window at `frame`; returns its window.
    std::uint32_t startSource(QRect frame, const QString& kind, const QString& payload)
    {
        source.start(QStringLiteral(PELK_DRAG_SOURCE),
                     {QString::number(frame.x()), QString::number(frame.y()), QString::number(frame.width()),
                      QString::number(frame.height()), kind, payload});
        EXPECT_TRUE(source.waitForStarted());
        // The source prints "ready" and its window id once it can be dragged from; pressing
        // earlier could miss its window.
        EXPECT_TRUE(QTest::qWaitFor([this] { return output().contains("ready"); }, 20000));
        // Skips the six characters of "ready " and takes the rest of that line, so "ready 4194310"
        // gives 4194310. Text that is not a number gives 0, which the tests reject.
        const QByteArray line = output().mid(output().indexOf("ready ") + 6).split('\n').front();
        return line.trimmed().toUInt();
    }
    QByteArray output()
    {
        // Reading empties the process's buffer, so the pieces are collected. Otherwise a later
        // search could miss a word that an earlier call had already taken out.
        sourceOutput += source.readAllStandardOutput();
        return sourceOutput;
    }

    // Presses in the source, carries the drag through `path` and lets go at
    // its end; xdotool runs on while this process turns its event loop.
    void carry(QPoint from, const std::vector<QPoint>& path)
    {
        QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                         QStringLiteral("sleep"),     QStringLiteral("0.3"),     QStringLiteral("mousedown"),
                         QStringLiteral("1")};
        // Each step is followed by a pause of 0.4 seconds, in which the two programs can exchange
        // their drag messages. Five points take about two seconds before the button is released.
        for (const QPoint& at : path)
            args << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
                 << QStringLiteral("sleep") << QStringLiteral("0.4");
        args << QStringLiteral("mouseup") << QStringLiteral("1");
        pointer.start(QStringLiteral("xdotool"), args);
        ASSERT_TRUE(pointer.waitForStarted());
    }

    // Declared before panels, which is built on it; SetUp also asks it about the compositor.
    X11WindowShape shape;
    QtScreens screens;
    QtDropPanels panels{shape, [] { return QColor(40, 40, 40); }};
    // Declared before queue, which is given its address, so it is also destroyed after it.
    QObject queueContext;
    QtMainQueue queue{&queueContext};
    // The texts the panel shows, in English.
    Strings strings{AppLanguage::english};
    Store store{SystemClock::shared(), strings};
    test::ControllerDesktop desktop{queue};
    std::unique_ptr<HUDController> hud;
    test::XClient client;
    QProcess compositor;
    QProcess source;
    QByteArray sourceOutput;
    QProcess pointer;
    // Names of the monitors a test has added, for TearDown to delete.
    std::vector<QString> monitors;
};

} // namespace

TEST_P(DropPanelsX11Test, AFileCarriedToTheTopStripOpensTheDropScreenWithIt)
{
    test::TempDir dir;
    const auto file = dir / "report.pdf";
    test::writeFile(file, "pdf bytes");
    HUDController& controller = make();
    // The window covers x 40 to 199 and y 300 to 419, so the press at (120, 360) lands in its
    // middle. The path ends at y 1, inside a strip 2 high, and its last step of one pixel sends
    // another motion event before the release.
    const std::uint32_t window =
        startSource(QRect(40, 300, 160, 120), QStringLiteral("file"), QString::fromStdString(file.string()));
    ASSERT_NE(window, 0u);
    client.focus(window);
    // Waits until the focus has really arrived; without that, the comparison at the end would say
    // nothing about the panels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.focusedWindow() == window; }, 5000));

    // The 640-point screen's strip: 400 wide from 120, 2 high.
    carry({120, 360}, {{130, 350}, {250, 200}, {320, 40}, {320, 1}, {321, 1}});
    ASSERT_TRUE(waitForDrop()) << output().toStdString();
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(controller.state().screen(), HUDScreen::drop);
    ASSERT_EQ(drop()->attachments.size(), 1u);
    EXPECT_EQ(drop()->attachments[0].sourceURL, file);
    // The source reports the end of its drag separately, which may be after the drop has been
    // taken in here.
    ASSERT_TRUE(QTest::qWaitFor([this] { return output().contains("ended"); }, 10000));
    // The source must be told that its file was copied. After a move, Qt expects the source to
    // remove its original.
    EXPECT_TRUE(output().contains(QByteArray("ended ") + QByteArray::number(int(Qt::CopyAction))));
    // The panels never took the keyboard from the program in front.
    EXPECT_EQ(client.focusedWindow(), window);
}

TEST_P(DropPanelsX11Test, TextCarriedToASecondMonitorOpensThePanelThere)
{
    if (!test::haveProgram(QStringLiteral("xrandr")))
        GTEST_SKIP() << "xrandr is missing";
    // Two monitors side by side on Xvfb's one output ("screen"), as a second
    // display shows; the first takes the output's own monitor.
    monitors = {QStringLiteral("pelk-left"), QStringLiteral("pelk-right")};
    // xrandr takes pixels/millimetres for each side and then the offset: both monitors are 320
    // wide and 480 high, and the second starts at x 320, where the first ends.
    ASSERT_EQ(xrandr({QStringLiteral("--setmonitor"), monitors[0], QStringLiteral("320/80x480/120+0+0"),
                      QStringLiteral("screen")}),
              0);
    ASSERT_EQ(xrandr({QStringLiteral("--setmonitor"), monitors[1], QStringLiteral("320/80x480/120+320+0"),
                      QStringLiteral("none")}),
              0);
    HUDController& controller = make();
    TopEdgeTrigger& trigger = *controller.watch().topEdgeTrigger();
    // Qt learns of new monitors through events, so the trigger may get its second window only
    // after a while.
    ASSERT_TRUE(QTest::qWaitFor([&] { return trigger.windows().size() == 2; }, 10000))
        << "Qt made " << QGuiApplication::screens().size() << " screens";
    // A drag is carried: the panels widen to their monitors' bands.
    trigger.setDragInProgress(true);
    QTest::qWait(300);

    // The payload has spaces at both ends on purpose; the drop is expected without them.
    const std::uint32_t window =
        startSource(QRect(20, 300, 160, 120), QStringLiteral("text"), QStringLiteral("  door code 4471 "));
    ASSERT_NE(window, 0u);
    client.focus(window);
    // The second monitor spans x 320 to 639, so 480 is its middle. The release at y 30 is far
    // below a strip 2 high and is caught only because the panel has widened.
    carry({100, 360}, {{110, 350}, {300, 200}, {480, 60}, {480, 30}, {482, 30}});
    ASSERT_TRUE(waitForDrop()) << output().toStdString();
    EXPECT_EQ(drop()->text, std::optional<std::string>("door code 4471"));
    // Guards the dereference in the next line.
    ASSERT_TRUE(controller.presenter().activeScreen());
    EXPECT_EQ(controller.presenter().activeScreen()->name, monitors[1]);
    EXPECT_EQ(client.focusedWindow(), window);
}

TEST_P(DropPanelsX11Test, TextDroppedOverTheOpenPanelJoinsTheDrop)
{
    if (!GetParam())
        GTEST_SKIP() << "without a compositor the panel's own drop target takes these drags";
    HUDController& controller = make();
    controller.showSearch(false);
    // The height is set before updateFrame(), so that the new frame can take it into account. The
    // drag is let go at y 150, which has to be over the panel.
    controller.presenter().setPanelContentHeight(300);
    controller.presenter().updateFrame();
    QTest::qWait(300);
    // The catcher's window must be up before the pointer gets there, as it is what takes the drag
    // over the open panel.
    ASSERT_TRUE(controller.drops().dropCatcher()->panel()->isVisible());

    const std::uint32_t window =
        startSource(QRect(200, 360, 160, 100), QStringLiteral("text"), QStringLiteral("wifi: larch-77"));
    ASSERT_NE(window, 0u);
    client.focus(window);
    carry({280, 400}, {{285, 395}, {300, 250}, {320, 150}, {322, 150}});
    ASSERT_TRUE(waitForDrop()) << output().toStdString();
    // The panel was opened on the search, so the drop has to switch the screen as well as bring
    // the text.
    EXPECT_EQ(controller.state().screen(), HUDScreen::drop);
    EXPECT_EQ(drop()->text, std::optional<std::string>("wifi: larch-77"));
    // The catcher never took the keyboard from the program in front.
    EXPECT_EQ(client.focusedWindow(), window);
}

INSTANTIATE_TEST_SUITE_P(Compositing, DropPanelsX11Test, ::testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& run) {
                             // Replaces the suffixes 0 and 1 in the test names. gtest allows only
                             // letters, digits and underscores in them.
                             return run.param ? std::string("WithCompositor") : std::string("WithoutCompositor");
                         });

} // namespace dropPanelsX11Test
