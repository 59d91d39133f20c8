#include "app/HUD/HUDRootView.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/BandView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/LockScreenView.h"
#include "app/HUD/OnboardingRow.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Platform/KeyboardLayouts.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/ManualOnboarding.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingHUDActions.h"

#include <QApplication>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace hudRootViewWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// A screen body of a fixed height that draws nothing, so the body's own
// surface shows through it.
class BlankScreen final : public QWidget {
public:
    BlankScreen(int height, QWidget* parent) : QWidget(parent) { setFixedHeight(height); }
};

// Preferences of a user the lessons still welcome.
struct WelcomePreferences {
    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Strings settingsTexts{AppLanguage::english};
    Preferences preferences{defaults, *layouts, settingsTexts, {QStringLiteral("en-US")}};
    WelcomePreferences() { preferences.setOnboardingStep(OnboardingStep::welcome); }
};

struct RootFixture {
    explicit RootFixture(bool dark = false, double notch = 0, double scale = 1.0)
        : appearance(dark)
        , state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), scale, AppLanguage::english})
    {
        state.setNotchWidth(notch);
        state.setPanelRevealed(true);
        state.setScreen(HUDScreen::search);
        factory.add(HUDScreen::search, [this](const HUDScreenFactory::Request& request) {
            asked.push_back(request.screen);
            return new BlankScreen(300, request.parent);
        });
        view = std::make_unique<HUDRootView>(state, actions, factory, services.context({.appearance = &appearance}));
        view->resize(int(std::ceil(700 * scale)), int(std::ceil(500 * scale)));
    }

    QImage grabbed()
    {
        QImage image = grab(*view);
        return image;
    }

    ManualMainQueue queue;
    FixedAppearance appearance;
    Strings strings{AppLanguage::english};
    ViewServices services{queue, strings};
    HUDState state;
    RecordingHUDActions actions;
    HUDScreenFactory factory;
    std::vector<HUDScreen> asked;
    std::unique_ptr<HUDRootView> view;
};

} // namespace

TEST(HUDRootViewWidgetTest, ShoulderCurvesFlareIntoTheTopEdge)
{
    const QRectF box(0, 0, 26, 26);
    const QPainterPath leading = HUDRootView::shoulderShape(box, HUDRootView::Side::leading);
    const QPainterPath trailing = HUDRootView::shoulderShape(box, HUDRootView::Side::trailing);
    EXPECT_TRUE(leading.contains(QPointF(24, 2)));
    EXPECT_TRUE(leading.contains(QPointF(22, 8)));
    EXPECT_FALSE(leading.contains(QPointF(2, 24)));
    EXPECT_FALSE(leading.contains(QPointF(8, 12)));
    EXPECT_TRUE(trailing.contains(QPointF(2, 2)));
    EXPECT_FALSE(trailing.contains(QPointF(24, 24)));
}

TEST(HUDRootViewWidgetTest, DrawsTheFrameInBothPalettesAndScales)
{
    for (const double scale : {1.0, 1.3}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("scale %1 %2").arg(scale).arg(dark ? "dark" : "light").toStdString());
            RootFixture f(dark, 0, scale);
            const Palette palette = HUDRootView::palette(dark, 0);
            const QImage image = f.grabbed();
            saveScreenshot(image, QStringLiteral("HUDRootView-%1-%2").arg(dark ? "dark" : "light").arg(scale));

            const QRectF body = f.view->bodyRect();
            EXPECT_DOUBLE_EQ(body.width(), 520 * scale);
            EXPECT_DOUBLE_EQ(body.top(), 36 * scale);
            EXPECT_DOUBLE_EQ(f.view->reportedHeight(), 300 + 36 * scale);
            ASSERT_FALSE(f.actions.calls.empty());
            EXPECT_EQ(f.actions.calls.back().rfind("setPanelContentHeight(", 0), 0U);

            // The shoulders: the bar inside the curve, nothing outside it.
            const double side = 26 * scale;
            const QColor bar = toQColor(palette.bar);
            const QColor inside = image.pixelColor(QPoint(int(body.left() - 2), 2));
            EXPECT_TRUE(sameColour(inside, bar, 3)) << inside.name(QColor::HexArgb).toStdString();
            EXPECT_EQ(image.pixelColor(QPoint(int(body.left() - side + 2), int(side - 3))).alpha(), 0);
            EXPECT_EQ(image.pixelColor(QPoint(int(body.right() + side - 3), int(side - 3))).alpha(), 0);
            EXPECT_TRUE(sameColour(image.pixelColor(QPoint(int(body.right() + 1), 2)), bar, 3));

            // The body: its colour over the opaque stand-in for the blur, not
            // darkened by its own shadow.
            const QColor bodyColour = toQColor(palette.body);
            const QColor bodyPixel = image.pixelColor(QPoint(int(body.left() + 5), int(body.top() + 150)));
            EXPECT_TRUE(sameColour(bodyPixel, bodyColour, 2)) << bodyPixel.name(QColor::HexArgb).toStdString();

            // The shadow: beside and below the body, never above it.
            EXPECT_GT(image.pixelColor(QPoint(int(body.left() - 6), int(body.top() + 200))).alpha(), 0);
            EXPECT_GT(image.pixelColor(QPoint(int(body.center().x()), int(body.bottom() + 16))).alpha(), 0);
            EXPECT_EQ(image.pixelColor(QPoint(int(body.left() - 6), int(body.top() - 2))).alpha(), 0);
            EXPECT_EQ(image.pixelColor(QPoint(int(body.left() - side - 20), int(body.top() - 2))).alpha(), 0);
        }
    }
}

TEST(HUDRootViewWidgetTest, TheShadowDoesNotDarkenATranslucentBody)
{
    RootFixture f;
    HUDContext context = f.view->context();
    context.blur.translucent = true;
    HUDRootView view(f.state, f.actions, f.factory, context);
    view.resize(700, 500);
    const QImage image = grab(view);
    saveScreenshot(image, QStringLiteral("HUDRootView-translucent"));
    const Palette palette = HUDRootView::palette(false, 0);
    const QRectF body = view.bodyRect();
    const QColor pixel = image.pixelColor(QPoint(int(body.left() + 3), int(body.top() + 250)));
    // The tint, then the body colour at its opacity; no shadow under either.
    const double alpha = palette.bodyOpacity + 0.92 * (1 - palette.bodyOpacity);
    EXPECT_NEAR(pixel.alphaF(), alpha, 0.01);
    EXPECT_TRUE(sameColour(QColor(pixel.red(), pixel.green(), pixel.blue()), toQColor(palette.body), 3));
}

TEST(HUDRootViewWidgetTest, ANotchMakesTheBarOpaqueBlack)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const Palette plain = HUDRootView::palette(dark, 0);
        const Palette notched = HUDRootView::palette(dark, 1);
        EXPECT_EQ(plain.bar, (dark ? Palette::dark() : Palette::light()).bar);
        EXPECT_EQ(notched.bar, (Rgba{0, 0, 0, 1.0}));
        EXPECT_DOUBLE_EQ(notched.barOpacity, 1);
        EXPECT_EQ(notched.body, plain.body);
        EXPECT_DOUBLE_EQ(notched.bodyOpacity, plain.bodyOpacity);
    }
    RootFixture f(true, 180);
    const QImage image = f.grabbed();
    saveScreenshot(image, QStringLiteral("HUDRootView-notch"));
    const QRectF body = f.view->bodyRect();
    EXPECT_TRUE(sameColour(image.pixelColor(QPoint(int(body.left() - 2), 2)), Qt::black, 1));
    EXPECT_TRUE(sameColour(image.pixelColor(QPoint(int(body.center().x()), 3)), Qt::black, 1));
}

// Every opening of the panel sets the notch again, mostly to what it was;
// only a new width hands a new palette down (every list fills its rows
// again for one).
TEST(HUDRootViewWidgetTest, TheSameNotchAgainLeavesThePaletteAlone)
{
    RootFixture f(false, 0);
    int changes = 0;
    QObject::connect(DesignContext::of(f.view.get()), &DesignContext::changed, [&changes] { ++changes; });
    f.state.setNotchWidth(0);
    f.state.setNotchWidth(0);
    EXPECT_EQ(changes, 0);
    f.state.setNotchWidth(180);
    EXPECT_EQ(changes, 1);
    f.state.setNotchWidth(180);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.view->currentPalette().barOpacity, 1);
    f.state.setNotchWidth(0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(f.view->currentPalette().barOpacity, HUDRootView::palette(false, 0).barOpacity);
}

TEST(HUDRootViewWidgetTest, IdleShowsTheSearchScreenAndAnUnknownScreenAnEmptyBody)
{
    RootFixture f;
    f.state.setScreen(HUDScreen::idle);
    ASSERT_FALSE(f.asked.empty());
    EXPECT_EQ(f.asked.back(), HUDScreen::search);
    EXPECT_DOUBLE_EQ(f.view->reportedHeight(), 336);

    f.state.setScreen(HUDScreen::trash);
    EXPECT_EQ(f.view->screenBody()->height(), 0);
    EXPECT_DOUBLE_EQ(f.view->reportedHeight(), 36);

    f.state.setScreen(HUDScreen::locked);
    EXPECT_NE(qobject_cast<LockScreenView*>(f.view->screenBody()), nullptr);
    EXPECT_GT(f.view->reportedHeight(), 36);
    saveScreenshot(f.grabbed(), QStringLiteral("HUDRootView-locked"));
}

TEST(HUDRootViewWidgetTest, TheTreeIsMadeAfreshOnlyForANewSizeOrLanguage)
{
    RootFixture f;
    EXPECT_EQ(f.view->currentIdentity(), QStringLiteral("1.0-english"));
    EXPECT_EQ(HUDRootView::identity(1.15, AppLanguage::japanese), QStringLiteral("1.15-japanese"));
    EXPECT_EQ(HUDRootView::identity(1.3, AppLanguage::traditionalChinese), QStringLiteral("1.3-traditionalChinese"));
    EXPECT_EQ(HUDRootView::identity(1.0, AppLanguage::system), QStringLiteral("1.0-system"));

    const int before = f.view->generation();
    f.state.setQuery(QStringLiteral("bank"));
    f.state.setScreen(HUDScreen::allCards);
    f.state.setScreen(HUDScreen::search);
    EXPECT_EQ(f.view->generation(), before);
    const QPointer<BandView> band = f.view->band();
    f.state.setUiScale(1.15);
    EXPECT_EQ(f.view->generation(), before + 1);
    EXPECT_NE(f.view->band(), band.data());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(band.isNull());
    f.state.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(f.view->generation(), before + 2);
    EXPECT_EQ(f.view->currentIdentity(), QStringLiteral("1.15-japanese"));
}

TEST(HUDRootViewWidgetTest, AClickedChordGoesThroughTheKeyTables)
{
    RootFixture f;
    const PerformShortcut& perform = f.view->context().performShortcut;
    ASSERT_TRUE(perform);
    const struct {
        const char16_t* chord;
        std::string call;
    } cases[] = {
        {u"Ctrl+Shift+D", "handleKeyEquivalent("},
        {u"Shift+↩", "handleKeyDown("},
        {u"esc", "handleKeyDown("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        f.actions.calls.clear();
        const auto chord = ShortcutChord::parse(c.chord);
        ASSERT_TRUE(chord);
        perform(*chord);
        ASSERT_FALSE(f.actions.calls.empty());
        const std::string& call = f.actions.calls.front();
        EXPECT_EQ(call.rfind(c.call, 0), 0U) << call;
        EXPECT_TRUE(call.ends_with(",clicked)")) << call;
        EXPECT_FALSE(f.actions.delivering);
    }
}

TEST(HUDRootViewWidgetTest, TakesNoPointerUntilRevealed)
{
    RootFixture f;
    f.state.setPanelRevealed(false);
    EXPECT_FALSE(f.view->takesPointer());
    f.actions.calls.clear();
    QWidget* settings = f.view->band()->buttons().at(2);
    const QPoint centre = settings->mapTo(f.view.get(), settings->rect().center());
    QTest::mouseClick(f.view->childAt(centre), Qt::LeftButton, {},
                      f.view->childAt(centre)->mapFrom(f.view.get(), centre));
    EXPECT_TRUE(f.actions.calls.empty());

    f.state.setPanelRevealed(true);
    EXPECT_EQ(f.view->childAt(centre), settings);
    QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
    EXPECT_EQ(f.actions.calls, std::vector<std::string>{"openSettings"});
}

TEST(HUDRootViewWidgetTest, TheOnboardingRowStandsAboveTheScreenAndCountsInTheHeight)
{
    WelcomePreferences welcome;
    Preferences& preferences = welcome.preferences;
    ManualOnboarding onboarding(preferences);

    RootFixture f;
    HUDContext context = f.services.context({.onboarding = &onboarding, .appearance = &f.appearance});
    // The settings' login rows go to the row, which owns them.
    context.loginItemRows = [](double) {
        auto* rows = new QWidget();
        rows->setObjectName(QStringLiteral("loginItemRows"));
        return rows;
    };
    HUDRootView view(f.state, f.actions, f.factory, context);
    view.resize(700, 700);
    ASSERT_NE(view.onboardingRow(), nullptr);
    EXPECT_TRUE(view.onboardingRow()->findChild<QWidget*>(QStringLiteral("loginItemRows")));
    const int row = view.onboardingRow()->height();
    EXPECT_GT(row, 100);
    EXPECT_DOUBLE_EQ(view.reportedHeight(), 36 + row + 300);
    EXPECT_EQ(view.screenBody()->y(), 36 + row);
    ASSERT_TRUE(onboarding.measured);
    EXPECT_DOUBLE_EQ(*onboarding.measured, row);
    saveScreenshot(grab(view), QStringLiteral("HUDRootView-onboarding"));

    onboarding.visible = false;
    onboarding.announce();
    EXPECT_DOUBLE_EQ(view.reportedHeight(), 336);
}

TEST(HUDRootViewWidgetTest, TheScreenIsCutToTheRoundedBottom)
{
    class RedScreen final : public QWidget {
    public:
        explicit RedScreen(QWidget* parent) : QWidget(parent) { setFixedHeight(200); }

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
    };
    RootFixture f;
    f.factory.add(HUDScreen::trash,
                  [](const HUDScreenFactory::Request& request) { return new RedScreen(request.parent); });
    f.state.setScreen(HUDScreen::trash);
    const QImage image = f.grabbed();
    saveScreenshot(image, QStringLiteral("HUDRootView-cut"));
    const QRectF body = f.view->bodyRect();
    EXPECT_TRUE(sameColour(image.pixelColor(body.center().toPoint()), Qt::red));
    EXPECT_FALSE(sameColour(image.pixelColor(QPoint(int(body.left() + 1), int(body.bottom() - 2))), Qt::red, 40));
    EXPECT_FALSE(sameColour(image.pixelColor(QPoint(int(body.right() - 2), int(body.bottom() - 2))), Qt::red, 40));
}

TEST(HUDRootViewWidgetTest, AScreenMayBeLeftFromInsideItsOwnClick)
{
    class LeavingScreen final : public QWidget {
    public:
        LeavingScreen(HUDState& state, QWidget* parent) : QWidget(parent), m_state(state) { setFixedHeight(100); }

    protected:
        void mousePressEvent(QMouseEvent*) override
        {
            m_state.setScreen(HUDScreen::allCards);
            // Still here: the old body goes after this handler returns.
            setProperty("handled", true);
        }

    private:
        HUDState& m_state;
    };
    RootFixture f;
    f.factory.add(HUDScreen::trash, [&f](const HUDScreenFactory::Request& request) {
        return new LeavingScreen(f.state, request.parent);
    });
    f.state.setScreen(HUDScreen::trash);
    const QPointer<QWidget> body = f.view->screenBody();
    QTest::mouseClick(body.data(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(f.view->screenBody(), body.data());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(body.isNull());
}

// The screen left stays until the next turn; what the new screen's opening
// changes right after (its rows, selection, footer) is not for it, and a
// list that built its rows again for them would do it for nothing.
TEST(HUDRootViewWidgetTest, AScreenLeftNoLongerFollowsTheStateOrTheStore)
{
    RootFixture f;
    int heard = 0;
    f.factory.add(HUDScreen::trash, [&f, &heard](const HUDScreenFactory::Request& request) {
        auto* screen = new BlankScreen(100, request.parent);
        for (auto signal : {&HUDState::rowsChanged, &HUDState::selectedIndexChanged, &HUDState::footerMessageChanged})
            QObject::connect(&f.state, signal, screen, [&heard] { ++heard; });
        QObject::connect(&request.context.store, &Store::liveCardsChanged, screen, [&heard] { ++heard; });
        return screen;
    });
    f.state.setScreen(HUDScreen::trash);
    f.state.setRows(HUDRowList(HUDRows{HUDRow{HUDRow::TrashLink{3}}}));
    EXPECT_EQ(heard, 1);
    const QPointer<QWidget> left = f.view->screenBody();

    f.state.setScreen(HUDScreen::search);
    f.state.setRows(HUDRowList(HUDRows{HUDRow{HUDRow::TrashLink{4}}}));
    f.state.setSelectedIndex(0);
    f.state.setFooterMessage(QStringLiteral("Saved"));
    Q_EMIT f.services.store.liveCardsChanged();
    EXPECT_FALSE(left.isNull());
    EXPECT_EQ(heard, 1);
}

// Notes the window's update requests, where Qt paints and hands the frame on.
class FrameWatch final : public QObject {
public:
    explicit FrameWatch(std::function<void()> onFrame) : m_onFrame(std::move(onFrame)) { }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            m_onFrame();
        return false;
    }

private:
    std::function<void()> m_onFrame;
};

// Shows the root view `width` wide and exposed, with a blank trash screen
// of 100 pixels to change to.
void showWithABlankTrashScreen(RootFixture& f, int width)
{
    f.factory.add(HUDScreen::trash,
                  [](const HUDScreenFactory::Request& request) { return new BlankScreen(100, request.parent); });
    f.view->resize(width, 600);
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    QCoreApplication::processEvents();
}

// A screen changed from inside an event, as a key changes it, inside the
// running loop: the screen left goes only after the frame that shows the
// next. Its teardown (a screen of rows) held that frame up while its
// deferred delete, at the normal priority, came before the update request.
TEST(HUDRootViewWidgetTest, AScreenLeftIsDeletedAfterTheFrameThatReplacesIt)
{
    RootFixture f;
    ASSERT_NO_FATAL_FAILURE(showWithABlankTrashScreen(f, 800));

    int frames = 0;
    std::optional<int> framesWhenDeleted;
    FrameWatch watch([&frames] { ++frames; });
    f.view->installEventFilter(&watch);
    const QPointer<QWidget> left = f.view->screenBody();
    ASSERT_TRUE(left);
    QObject::connect(left.data(), &QObject::destroyed, [&] { framesWhenDeleted = frames; });
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&f] { f.state.setScreen(HUDScreen::trash); });
    QObject::connect(left.data(), &QObject::destroyed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Only a stop for a screen never deleted.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    f.view->removeEventFilter(&watch);

    EXPECT_TRUE(left.isNull());
    ASSERT_TRUE(framesWhenDeleted);
    EXPECT_GE(*framesWhenDeleted, 1) << "deleted after the first frame of the new screen";
}

TEST(HUDRootViewWidgetTest, ALayoutRepaintsWhatWasAndIsDrawnAndLeavesTheRestOfTheWidthAlone)
{
    RootFixture f;
    // As wide as the panel's window, which spans the screen.
    ASSERT_NO_FATAL_FAILURE(showWithABlankTrashScreen(f, 1600));
    const QRectF tall = f.view->bodyRect();
    const double reach = HUDRootView::shadowReach(f.view->currentPalette());

    PaintedRegion painted;
    f.view->installEventFilter(&painted);
    f.state.setScreen(HUDScreen::trash);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_LT(f.view->bodyRect().height(), tall.height());

    // The taller body and its shadow are cleared where the shorter one no
    // longer reaches.
    const QRect left = QRectF(tall.left() - reach, tall.top(), tall.width() + 2 * reach, tall.height() + reach)
                           .toAlignedRect()
                           .intersected(f.view->rect());
    EXPECT_TRUE((QRegion(left) - painted.region).isEmpty());
    // The clear sides of the window are not painted again (below the top
    // corner, where the new screen stands for a moment before it is placed).
    EXPECT_FALSE(painted.region.intersects(QRect(0, 150, 200, 450)));
    EXPECT_FALSE(painted.region.intersects(QRect(1400, 0, 200, 600)));
}

// A screen that grows or shrinks repaints the body and its shadow but not
// what stands above the screen (the band with its shoulders, and the
// lessons' row while the body is taller than its bottom corners), which
// stays as it was: each repaint of the panel is cleared, painted and handed
// to the window system.
TEST(HUDRootViewWidgetTest, AScreenThatChangesHeightRepaintsNothingAboveIt)
{
    // The search field's caret stands in the band: a blink falling inside
    // a change that a loaded machine draws out would repaint it.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    WelcomePreferences welcome;
    Preferences& preferences = welcome.preferences;

    for (bool lessons : {false, true}) {
        SCOPED_TRACE(lessons);
        ManualOnboarding onboarding(preferences);
        onboarding.visible = lessons;
        RootFixture f;
        HUDRootView view(f.state, f.actions, f.factory,
                         f.services.context({.onboarding = &onboarding, .appearance = &f.appearance}));
        view.resize(1600, 1000);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        const double reach = HUDRootView::shadowReach(view.currentPalette());
        QWidget* screen = view.screenBody();
        const int screenTop = screen->y();
        ASSERT_EQ(screenTop > 36, lessons);

        for (int height : {480, 40, 300}) {
            SCOPED_TRACE(height);
            const QRectF before = view.bodyRect();
            PaintedRegion root;
            PaintedRegion band;
            PaintedRegion row;
            view.installEventFilter(&root);
            view.band()->installEventFilter(&band);
            view.onboardingRow()->installEventFilter(&row);
            screen->setFixedHeight(height);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            view.removeEventFilter(&root);
            view.band()->removeEventFilter(&band);
            view.onboardingRow()->removeEventFilter(&row);
            const QRectF after = view.bodyRect();
            ASSERT_EQ(after.bottom(), screenTop + height);

            EXPECT_TRUE(band.region.isEmpty());
            // A short body's shadow is made for its size, beside the row too.
            const bool tall = height >= 300 && before.height() >= 300;
            EXPECT_FALSE(root.region.intersects(QRect(0, 0, view.width(), tall ? screenTop : 36)));
            EXPECT_EQ(row.region.isEmpty(), tall || !lessons);
            // Both bottoms with their shadows are painted: the old one cleared.
            for (const QRectF& body : {before, after}) {
                const QRect bottom =
                    QRectF(body.left() - reach, body.bottom() - 22, body.width() + 2 * reach, 22 + reach)
                        .toAlignedRect()
                        .intersected(view.rect());
                EXPECT_TRUE((QRegion(bottom) - root.region).isEmpty());
            }
        }
    }
}

} // namespace hudRootViewWidgetTest
