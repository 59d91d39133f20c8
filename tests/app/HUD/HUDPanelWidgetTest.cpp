/*
 * Tests the HUD panel's window flags, keyboard routing, slides, window shapes and focus handling
 * on a real Qt widget. PanelFixture builds the panel on test doubles for the window focus, window
 * shape, appearance and main queue, and the tests read back from them what the panel asked for.
 * Input goes to the panel's QWindow, so it passes through Qt's own delivery before it reaches the
 * content. Slides run on real time under the Qt event loop, while work posted to the main queue
 * waits until a test calls runUntilIdle, which lets a test look at the state in between.
 */
#include "app/HUD/HUDPanel.h"

#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/BlankRootView.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/RecordingWindowShape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

namespace hudPanelWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Counts the pointer events that reach the content.
class PointerRecorder final : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    int presses = 0;
    int releases = 0;
    int wheels = 0;

protected:
    // The overrides leave out the base class, whose default handlers ignore mouse and wheel events
    // and so pass them on to the parent. Here the event stays accepted, and an accepted press also
    // makes this widget the receiver of the matching release.
    void paintEvent(QPaintEvent*) override { ++paints; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
};

// Owns a panel and the doubles it is built on. The panel is constructed from references to the
// other members, so it is declared last: they exist before it and are destroyed after it.
struct PanelFixture {
    explicit PanelFixture(bool reducedMotion = false, bool compositor = false)
        : appearance(false, reducedMotion), shape(compositor), panel(focus, shape, appearance, queue)
    {
    }

    // The panel must be on screen before it can become active, so orderFront comes first. Key
    // tests wait here because Qt hands a window's key events to its focus widget once the window
    // is active.
    void showActive()
    {
        panel.orderFront();
        panel.takeKeyboard();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
    }

    // Delivers synchronously, so a caller can check the result on its next line. The panel needs
    // its native window by now, since windowHandle() is null before that one is created.
    void sendToWindow(QEvent& event) { QCoreApplication::sendEvent(panel.windowHandle(), &event); }

    void press(QPointF at)
    {
        QMouseEvent event(QEvent::MouseButtonPress, at, panel.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        sendToWindow(event);
    }
    void release(QPointF at)
    {
        // The buttons still held are none: Qt reports the state after the release, whereas the
        // press above counts its own button as held.
        QMouseEvent event(QEvent::MouseButtonRelease, at, panel.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        sendToWindow(event);
    }
    void wheel(QPointF at)
    {
        // An angle delta of -120 is one notch of an ordinary wheel, turned down; the pixel delta
        // stays empty, as for a mouse without fine scrolling.
        QWheelEvent event(at, panel.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        sendToWindow(event);
    }

    ManualMainQueue queue;
    FixedAppearance appearance;
    ManualWindowFocus focus;
    RecordingWindowShape shape;
    HUDPanel panel;
};

} // namespace

TEST(HUDPanelWidgetTest, IsAnUnmanagedToolWindowShownWithoutActivating)
{
    PanelFixture f;
    const Qt::WindowFlags flags = f.panel.windowFlags();
    // The window type is a value of several bits, not a single flag: Qt::Tool shares bits with
    // Window, Dialog and Popup. It is therefore masked out and compared whole.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    // Must stay unset although the panel shows without activating: with it Qt would refuse the
    // activation that takeKeyboard asks for below.
    EXPECT_FALSE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(f.panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(f.panel.windowTitle(), QStringLiteral("pelk HUD"));
    EXPECT_EQ(f.panel.size(), QSize(800, 200));
    EXPECT_FALSE(f.panel.dropsMousePresses());

    // (Showing without activating is the X test's: this platform activates
    // every window it shows.)
    f.panel.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
    f.panel.takeKeyboard();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f.panel));
    EXPECT_TRUE(f.panel.isKeyWindow());
    // The X focus is asked for directly too.
    EXPECT_EQ(f.focus.focused.back(), f.panel.nativeWindow());
}

TEST(HUDPanelWidgetTest, KeysPassTheInterceptorThenTheChordsThenTheFieldThenKeyDown)
{
    PanelFixture f;
    auto* content = new QWidget;
    auto* field = new QLineEdit(content);
    (new QVBoxLayout(content))->addWidget(field);
    f.panel.setContent(content);
    std::vector<QString> seen;
    const auto recorder = [&seen](const char* who, std::function<bool(QKeyEvent&)> answer) {
        return [&seen, who, answer](QKeyEvent& event) {
            // For a click with ControlModifier QTest also sends the Control key itself. Answering
            // false without recording it keeps the expected lists down to the key under test.
            if (event.key() == Qt::Key_Control)
                return false;
            // Keys are written in hexadecimal, so Key_Space (0x20) from the interceptor reads
            // "intercept 20".
            seen.push_back(QStringLiteral("%1 %2").arg(QLatin1String(who)).arg(event.key(), 0, 16));
            return answer(event);
        };
    };
    // Each handler answers true to consume the key, which ends its journey: Space stops at the
    // interceptor and Ctrl+A at the chord handler.
    f.panel.setKeyInterceptor(recorder("intercept", [](QKeyEvent& e) { return e.key() == Qt::Key_Space; }));
    f.panel.setKeyEquivalentHandler(recorder("chord", [](QKeyEvent& e) { return e.key() == Qt::Key_A; }));
    f.panel.setKeyDownHandler(recorder("down", [](QKeyEvent&) { return true; }));
    f.showActive();
    field->setFocus();
    QWindow* window = f.panel.windowHandle();

    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString fieldText;
        std::vector<QString> seen;
    };
    // The rows depend on their order, since they share one field. B types the "b" that the next
    // two rows expect to find untouched, and Ctrl+Z at the end undoes it, leaving the text empty.
    // Plain keys list no "chord" entry: B and F5 go from the interceptor straight to the field.
    const Case cases[] = {
        {"intercepted: neither the field nor key-down",
         Qt::Key_Space,
         Qt::NoModifier,
         QString(),
         {QStringLiteral("intercept 20")}},
        {"typed: reaches the field", Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), {QStringLiteral("intercept 42")}},
        {"a chord the table takes: the field never selects",
         Qt::Key_A,
         Qt::ControlModifier,
         QStringLiteral("b"),
         {QStringLiteral("intercept 41"), QStringLiteral("chord 41")}},
        {"a key no widget takes: key-down",
         Qt::Key_F5,
         Qt::NoModifier,
         QStringLiteral("b"),
         {QStringLiteral("intercept 1000034"), QStringLiteral("down 1000034")}},
        {"a chord the table passes on: the field's own (undo)",
         Qt::Key_Z,
         Qt::ControlModifier,
         QString(),
         {QStringLiteral("intercept 5a"), QStringLiteral("chord 5a")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        QTest::keyClick(window, c.key, c.modifiers);
        EXPECT_EQ(field->text(), c.fieldText);
        EXPECT_EQ(seen, c.seen);
    }
    EXPECT_FALSE(field->hasSelectedText());
}

TEST(HUDPanelWidgetTest, EscapeDoesNothingInThePanelItself)
{
    PanelFixture f;
    f.showActive();
    QTest::keyClick(f.panel.windowHandle(), Qt::Key_Escape);
    // Lets anything the key may have queued, such as a deferred close, take effect before the
    // checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.panel.isVisible());
    EXPECT_TRUE(f.panel.isKeyWindow());
}

// The panel swallows presses and wheel turns while it slides but must let a release through, or
// content pressed just before the slide would stay pressed. The first press is sent at rest, after
// a slide of zero seconds, to set up that case.
TEST(HUDPanelWidgetTest, ASlideDropsPressesAndWheelButPassesReleases)
{
    PanelFixture f;
    auto* recorder = new PointerRecorder;
    f.panel.setContent(recorder);
    // Tall enough that the content stays under the pointer while it slides.
    f.panel.setFrame(QRect(0, 0, 800, 1000));
    f.panel.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
    f.panel.slide(false, 50, 0, HUDPanel::SlideTiming::linear);
    const QPointF at(400, 100);
    f.press(at);
    EXPECT_EQ(recorder->presses, 1);

    bool done = false;
    // Long enough that the events below land while it runs, on a loaded machine too.
    f.panel.slide(true, 50, 30, HUDPanel::SlideTiming::easeOut, [&done] { done = true; });
    ASSERT_TRUE(f.panel.isSliding());
    EXPECT_TRUE(f.panel.dropsMousePresses());
    // The press that began before the slide ends.
    f.release(at);
    EXPECT_EQ(recorder->releases, 1);
    f.press(at);
    f.wheel(at);
    EXPECT_EQ(recorder->presses, 1);
    EXPECT_EQ(recorder->wheels, 0);

    // A slide that ends (here by a quick one in its place) lets them through.
    f.panel.slide(true, 50, 0.01, HUDPanel::SlideTiming::easeOut);
    // Waiting runs the Qt event loop, which moves the slide on but leaves the manual queue alone.
    // That is why the replaced slide's completion is still outstanding afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.panel.isSliding(); }));
    EXPECT_FALSE(f.panel.dropsMousePresses());
    EXPECT_EQ(f.panel.slideOffset(), 0);
    // The replaced slide's completion runs on the next turn.
    EXPECT_FALSE(done);
    f.queue.runUntilIdle();
    EXPECT_TRUE(done);
    f.press(at);
    f.wheel(at);
    EXPECT_EQ(recorder->presses, 2);
    EXPECT_EQ(recorder->wheels, 1);
}

TEST(HUDPanelWidgetTest, OnlyTheNewestSlideClearsTheFlag)
{
    PanelFixture f;
    f.panel.setContent(new QWidget);
    int first = 0;
    int second = 0;
    f.panel.slide(true, 400, 30, HUDPanel::SlideTiming::easeOut, [&first] { ++first; });
    // No events are processed between this reading and the next slide call, so the offset can be
    // compared exactly.
    const double before = f.panel.slideOffset();
    f.panel.slide(false, 400, 0.05, HUDPanel::SlideTiming::easeIn, [&second] { ++second; });
    // It starts from wherever the first one had got to.
    EXPECT_EQ(f.panel.slideOffset(), before);
    // Runs the completion of the replaced slide. That must not clear the dropping of presses,
    // because the second slide is still under way.
    f.queue.runUntilIdle();
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(f.panel.dropsMousePresses());
    // The second completion arrives without another run of the manual queue: a slide that reaches
    // its end calls it from the Qt event loop, while a replaced slide has it posted to the queue.
    EXPECT_TRUE(QTest::qWaitFor([&second] { return second == 1; }));
    EXPECT_FALSE(f.panel.dropsMousePresses());
    EXPECT_EQ(f.panel.slideOffset(), 400);
    EXPECT_EQ(f.panel.slideHost()->y(), -400);
    // A further run shows that neither completion is called twice.
    f.queue.runUntilIdle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(HUDPanelWidgetTest, ReducedMotionNeverLeavesPressesDropped)
{
    PanelFixture f(true);
    f.panel.setContent(new QWidget);
    struct Case {
        bool revealed;
        double seconds;
        HUDPanel::SlideTiming timing;
    };
    const Case cases[] = {
        {true, HUDPanel::slideInSeconds, HUDPanel::SlideTiming::easeOut},
        {false, HUDPanel::slideOutSeconds, HUDPanel::SlideTiming::easeIn},
        {true, 0, HUDPanel::SlideTiming::linear},
        {false, 0, HUDPanel::SlideTiming::linear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revealed ? "in" : "out");
        bool done = false;
        // 358 is the hidden offset at scale 1 for content no taller than the minimum: 12 + 26 +
        // 320. The completion has to run inside this call, since nothing turns the event loop or
        // the queue before the check.
        f.panel.slide(c.revealed, 358, c.seconds, c.timing, [&done] { done = true; });
        EXPECT_TRUE(done) << "completes at once";
        EXPECT_FALSE(f.panel.isSliding());
        EXPECT_FALSE(f.panel.dropsMousePresses());
        EXPECT_EQ(f.panel.slideOffset(), c.revealed ? 0 : 358);
    }

    // Reduced motion asked for while a slide runs: the next slide ends it.
    f.appearance.setReducedMotion(false);
    f.panel.slide(true, 358, 30, HUDPanel::SlideTiming::easeOut);
    EXPECT_TRUE(f.panel.dropsMousePresses());
    f.appearance.setReducedMotion(true);
    f.panel.slide(false, 358, HUDPanel::slideOutSeconds, HUDPanel::SlideTiming::easeIn);
    EXPECT_FALSE(f.panel.isSliding());
    EXPECT_FALSE(f.panel.dropsMousePresses());
}

// The offset is scale * (12 + 26) plus the larger of the content height and 320 * scale. The
// content height is taken as already scaled. At 1.3, a height of 500 exceeds 416 and gives 49.4 +
// 500 = 549.4, while a height of 100 falls back to the minimum and gives 465.4.
TEST(HUDPanelWidgetTest, HiddenOffsetClearsTheTallerOfContentAndMinimum)
{
    struct Case {
        double contentHeight;
        double scale;
        double expected;
    };
    const Case cases[] = {
        {100, 1.0, 12 + 26 + 320},         {500, 1.0, 12 + 26 + 500},         {100, 1.3, 1.3 * (12 + 26 + 320)},
        {500, 1.3, 1.3 * (12 + 26) + 500}, {0, 1.15, 1.15 * (12 + 26 + 320)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentHeight);
        EXPECT_NEAR(HUDPanel::hiddenOffset(c.contentHeight, c.scale), c.expected, 1e-9);
    }
}

// Paints one opaque rectangle and leaves the rest clear.
class Plate final : public QWidget {
public:
    explicit Plate(QRect plate) : m_plate(plate) { }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(m_plate, Qt::white); }

private:
    QRect m_plate;
};

TEST(HUDPanelWidgetTest, OnlyTheDrawnBlockTakesPointerInputAndOnlyWhatIsPaintedIsDrawn)
{
    // The block is wider and taller than the plate inside it, so the input shape (the block) and
    // the drawn shape (the plate) can be told apart.
    const QRect block(674, 0, 572, 420);
    const QRect plate(700, 0, 500, 300);
    for (const bool compositor : {false, true}) {
        SCOPED_TRACE(compositor ? "with a compositor" : "without a compositor");
        PanelFixture f(false, compositor);
        f.panel.setFrame(QRect(0, 0, 1920, 870));
        f.panel.setContent(new Plate(plate));
        f.panel.orderFront();
        f.panel.setDrawnBlock(block);
        const std::uint64_t window = f.panel.nativeWindow();
        ASSERT_NE(window, 0u);
        EXPECT_EQ(f.shape.input[window], QRegion(block));
        // With a compositor the clear parts blend; without one only the
        // painted part of the block is drawn, and it follows the slide.
        EXPECT_EQ(f.shape.bounding[window], compositor ? std::nullopt : std::optional<QRegion>(plate));
        // The plate moves up by 100 and is cut off at the panel's top edge: of its 300 rows 200
        // remain, starting at y 0.
        f.panel.slide(false, 100, 0, HUDPanel::SlideTiming::linear);
        EXPECT_EQ(f.shape.bounding[window],
                  compositor ? std::nullopt : std::optional<QRegion>(QRect(700, 0, 500, 200)));
        // At 400 the plate, 300 high, has left the panel. The result is an empty region, which
        // draws nothing, as opposed to nullopt, which means no shape is set and the whole window
        // is drawn.
        f.panel.slide(false, 400, 0, HUDPanel::SlideTiming::linear);
        EXPECT_EQ(f.shape.bounding[window], compositor ? std::nullopt : std::optional<QRegion>(QRegion()));

        f.panel.setDrawnBlock(QRect());
        EXPECT_EQ(f.shape.input[window], std::nullopt) << "no block: the whole panel";
        EXPECT_EQ(f.shape.bounding[window], std::nullopt);
    }
}

// The pixels of an image at least half covered, as a region.
QRegion halfCovered(const QImage& image)
{
    QRegion region;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128)
                region += QRect(x, y, 1, 1);
    return region;
}

// The rectangles of a QRegion do not overlap, so their sizes add up to the number of pixels. The
// product is taken in 64 bits to keep it from overflowing int.
long long area(const QRegion& region)
{
    long long pixels = 0;
    for (const QRect& rect : region)
        pixels += qint64(rect.width()) * rect.height();
    return pixels;
}

TEST(HUDPanelWidgetTest, TheRootViewsShapeIsItsOutlineAndANewBlockPaintsAPixelAtMost)
{
    PanelFixture f;
    for (const double scale : {1.0, 1.3}) {
        SCOPED_TRACE(scale);
        BlankRootView root(240, scale);
        HUDRootView* view = root.make();
        f.panel.setContent(view);
        f.panel.setFrame(QRect(0, 0, 1200, 700));
        f.panel.orderFront();
        const std::uint64_t window = f.panel.nativeWindow();
        ASSERT_NE(window, 0u);
        PaintedRegion painted;
        // Installed once the panel has been shown and removed before the render below, so it
        // records just the painting that setting the block causes.
        view->installEventFilter(&painted);

        // The block the presenter gives for this body, as a save's new
        // height gives it.
        const QRect block =
            QRectF(view->bodyRect().left() - 26 * scale, 0, 572 * scale, view->reportedHeight()).toAlignedRect();
        // At scale 1.3 the block starts 33.8 pixels left of the body and is 743.6 wide;
        // toAlignedRect rounds outwards, so no partly covered pixel is lost.
        f.panel.setDrawnBlock(block);
        EXPECT_LE(area(painted.region), 1) << "the shape is not read from a painting";
        ASSERT_TRUE(f.shape.bounding[window]);
        const QRegion shape = *f.shape.bounding[window];

        // What the content paints, half covered or more: the same but for
        // a pixel here and there on the curves.
        view->removeEventFilter(&painted);
        QImage image(f.panel.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves the view's background out, so the
        // transparent fill survives wherever the content paints nothing.
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRegion expected = halfCovered(image) & block;
        // The two boxes must contain each other with one column to spare on either side. Rows get
        // no such allowance, so top and bottom have to match exactly.
        EXPECT_TRUE(expected.boundingRect().adjusted(-1, 0, 1, 0).contains(shape.boundingRect()));
        EXPECT_TRUE(shape.boundingRect().adjusted(-1, 0, 1, 0).contains(expected.boundingRect()));
        // xored keeps the pixels that are in one region but not in both. The allowance grows with
        // the outline: under 40 pixels at scale 1, under 52 at 1.3.
        EXPECT_LT(area(shape.xored(expected)), 40 * scale) << area(shape) << " drawn";
    }
}

TEST(HUDPanelWidgetTest, ClosingGivesTheKeyboardBackToTheActiveWindow)
{
    PanelFixture f;
    f.showActive();
    f.focus.active = 0x500;
    // The panel's own window holds the focus here, which is the condition for handing it to the
    // active window on closing.
    f.focus.focus = f.panel.nativeWindow();
    f.panel.orderOut();
    EXPECT_FALSE(f.panel.isVisible());
    ASSERT_FALSE(f.focus.focused.empty());
    EXPECT_EQ(f.focus.focused.back(), 0x500u);

    // A panel that never had the keyboard leaves the focus alone.
    f.focus.focused.clear();
    f.panel.orderFront();
    f.focus.focus = 0x600;
    f.panel.orderOut();
    EXPECT_TRUE(f.focus.focused.empty());
}

TEST(HUDPanelWidgetTest, PrerenderingPaintsWithoutShowing)
{
    PanelFixture f;
    auto* recorder = new PointerRecorder;
    f.panel.setContent(recorder);
    f.panel.prerender();
    EXPECT_EQ(recorder->paints, 1);
    EXPECT_FALSE(f.panel.isVisible());
}

TEST(HUDPanelWidgetTest, Screenshot)
{
    PanelFixture f;
    BlankRootView root(240);
    f.panel.setContent(root.make());
    f.panel.setFrame(QRect(0, 0, 1200, 500));
    // A slide of zero seconds puts the content in place at once, so the grab needs no waiting. The
    // offset is 358, as a height of 300 is below the minimum of 320.
    f.panel.slide(true, HUDPanel::hiddenOffset(300, 1), 0, HUDPanel::SlideTiming::linear);
    const QImage revealed = grab(f.panel);
    saveScreenshot(revealed, QStringLiteral("HUDPanel-revealed"));
    // The block hangs from the top, centred; the strip around it is clear.
    const QRect ink = inkBox(revealed);
    ASSERT_FALSE(ink.isNull());
    EXPECT_EQ(ink.top(), 0);
    EXPECT_NEAR(ink.center().x(), 600, 2);
    EXPECT_LT(ink.width(), 700);

    f.panel.slide(false, HUDPanel::hiddenOffset(300, 1), 0, HUDPanel::SlideTiming::linear);
    const QImage hidden = grab(f.panel);
    saveScreenshot(hidden, QStringLiteral("HUDPanel-hidden"));
    EXPECT_TRUE(inkBox(hidden).isNull());
}

TEST(HUDPanelShapeTest, ShapesAreGivenInTheWindowsOwnPixels)
{
    const QRegion block(QRect(10, 0, 520, 300));
    // At scale 1 the region comes back unchanged.
    EXPECT_EQ(HUDPanel::nativeRegion(block, 1), block);
    // At 130% the X window is 1.3 times the widget: the shape covers all of
    // it, each edge out to the pixel it touches.
    EXPECT_EQ(HUDPanel::nativeRegion(block, 1.3), QRegion(QRect(13, 0, 676, 390)));
    // The scaled pixel spans 1.3 to 2.6 on both axes. Rounding down at the start and up at the end
    // gives 1 to 3, hence a size of 2.
    EXPECT_EQ(HUDPanel::nativeRegion(QRegion(QRect(1, 1, 1, 1)), 1.3), QRegion(QRect(1, 1, 2, 2)));
    QRegion bands(QRect(0, 0, 100, 1));
    bands += QRect(5, 1, 90, 1);
    // The bands are scaled one by one, so the step between them survives: row 1 becomes rows 2 and
    // 3, and its inset of 5 becomes 10.
    EXPECT_EQ(HUDPanel::nativeRegion(bands, 2), QRegion(QRect(0, 0, 200, 2)) + QRegion(QRect(10, 2, 180, 2)));
}

} // namespace hudPanelWidgetTest
