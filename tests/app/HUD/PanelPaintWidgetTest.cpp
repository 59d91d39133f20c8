#include "app/Design/Strings.h"
#include "app/HUD/BandView.h"
#include "app/HUD/CardScreenView.h"
#include "app/HUD/HUDPanel.h"
#include "app/HUD/HUDPanelWindow.h"
#include "app/HUD/HUDRootView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/SearchListView.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Services/AppLock.h"
#include "app/Services/HotKeyRegistry.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/Model/StoreFixture.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/ManualHotKeyBackend.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/ControllerParts.h"
#include "tests/doubles/app/PanelDesktop.h"
#include "tests/doubles/app/PanelServices.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/RecordingWindowShape.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

namespace pelk::panelPaintWidgetTest {
namespace {

using namespace pelk::test;

// The real panel window, translucent and without a compositor, with the
// search and card screens over the real controller and a store over a real
// drawer. What the window's backing store holds is what the desktop shows;
// a pixel nobody painted there shows black.
class PanelPaintTest : public StoreFixture, protected PanelDesktop, protected ControllerParts {
protected:
    PanelPaintTest() : ControllerParts(mainQueue) { }

    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(unlock());
        // A card of several fields, one of two lines, and a stored file, as
        // the sample company card is.
        company = card("Company", {field("Tax ID", "12345678"), field("English Name", "Example Trading Co., Ltd."),
                                   field("Phone", "02-0000-0000"),
                                   field("Address", "No. 0, Example Road\nSample District, Example City 00000")});
        ASSERT_NO_FATAL_FAILURE(insert(company, {keep("%PDF-1.4 registration", "Company registration.pdf")}));
        ASSERT_OK(store.load(repository, attachments));

        appLock = std::make_unique<AppLock>(session, preferences, strings, authenticator, mainQueue);
        HUDController::Environment environment{.queue = mainQueue,
                                               .clock = clock,
                                               .strings = strings,
                                               .preferences = preferences,
                                               .window = panelWindow,
                                               .screens = screens,
                                               .pointer = pointer,
                                               .focus = focus,
                                               .securityScopes = *securityScopes,
                                               .hotKeys = registry,
                                               .activities = panelServices.activities,
                                               .preview = panelServices.preview,
                                               .clipboard = panelServices.clipboard,
                                               .dropPanels = panelServices.dropPanels,
                                               .languageModel = panelServices.languageModel,
                                               .session = panelServices.session,
                                               .recentFiles = panelServices.recentFiles,
                                               .ownWindows = {},
                                               .ownPid = 77,
                                               .raiseModalBox = {},
                                               .log = [](std::string_view) {}};
        hud = std::make_unique<HUDController>(store, *appLock, noLessons, std::move(environment));
        mainQueue.runUntilIdle();

        services = std::make_unique<test::ViewServices>(mainQueue, strings);
        SearchListView::registerScreen(factory);
        CardScreenView::registerScreen(factory);
        root = new HUDRootView(hud->state(), hud->actions(), factory,
                               services->context({.store = &store, .appearance = &appearance}));
        panel.setContent(root);
    }

    void TearDown() override
    {
        hud.reset();
        panel.setContent(nullptr);
        appLock.reset();
        StoreFixture::TearDown();
    }

    // Runs what the main queue and Qt hold, layouts and paints included.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            mainQueue.runUntilIdle();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Where the window shows black over a light body: the pixels its
    // backing store holds, which the window shows, against the panel
    // rendered afresh, as the window's shape is taken. Without a
    // compositor an unpainted pixel inside the shape shows black. The
    // body's rounded bottom corners are left out.
    QRect unpainted(QImage* shown = nullptr)
    {
        const QImage screen =
            panel.screen()->grabWindow(panel.windowHandle()->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        QImage rendered(panel.size(), QImage::Format_ARGB32_Premultiplied);
        rendered.fill(Qt::transparent);
        panel.render(&rendered, QPoint(), QRegion(), QWidget::DrawChildren);
        if (shown)
            *shown = screen;
        const QRectF body = root->bodyRect();
        const double corner = 22 * hud->state().uiScale();
        QRect found;
        for (int y = int(std::ceil(body.top())); y < int(body.bottom() - corner); ++y)
            for (int x = int(std::ceil(body.left())); x < int(body.right()); ++x)
                if (qAlpha(rendered.pixel(x, y)) >= 128 && qGray(rendered.pixel(x, y)) > 128
                    && qGray(screen.pixel(x, y)) < 16)
                    found |= QRect(x, y, 1, 1);
        return found;
    }

    // Where a row stands in the panel.
    QRect placeOf(const QWidget& row) const { return QRect(row.mapTo(root, QPoint()), row.size()); }

    StashCard company;
    std::unique_ptr<AppLock> appLock;
    test::PanelServices panelServices{mainQueue, clock, strings};
    std::unique_ptr<HUDController> hud;
    HUDScreenFactory factory;
    FixedAppearance appearance{false, true};
    // Outlives the panel and the views in it.
    std::unique_ptr<test::ViewServices> services;
    RecordingWindowShape shape;
    HUDPanel panel{focus, shape, appearance, mainQueue};
    HUDPanelWindow panelWindow{panel, appearance};
    HUDRootView* root = nullptr;
};

// The card screen grows over what the shorter search screen left bare; the
// part of its list below the old bottom must be painted like the rest, and
// its rows stand where they stand when the card is opened again.
TEST_F(PanelPaintTest, ACardWithAFileOpenedForTheFirstTimeIsPaintedAndLaidOutAsWhenOpenedAgain)
{
    hud->showSearch(false);
    settle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    settle();
    ASSERT_TRUE(unpainted().isEmpty());

    hud->presenter().open(*store.card(company.id));
    settle();
    ASSERT_EQ(hud->state().screen(), HUDScreen::card);
    auto* screen = root->findChild<CardScreenView*>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->row(4));
    const QRect attachmentFirst = placeOf(*screen->row(4));
    QImage shown;
    const QRect bare = unpainted(&shown);
    saveScreenshot(shown, QStringLiteral("panel-card-with-file-first-open"));
    EXPECT_TRUE(bare.isEmpty()) << "black at " << bare.x() << "," << bare.y() << ", " << bare.width() << " × "
                                << bare.height();

    hud->presenter().dismiss(false, false);
    settle();
    hud->showSearch(false);
    settle();
    hud->presenter().open(*store.card(company.id));
    settle();
    screen = root->findChild<CardScreenView*>();
    ASSERT_TRUE(screen && screen->row(4));
    const QRect attachmentAgain = placeOf(*screen->row(4));
    EXPECT_EQ(attachmentFirst, attachmentAgain)
        << "first at y " << attachmentFirst.y() << ", " << attachmentFirst.height() << " high; again at y "
        << attachmentAgain.y() << ", " << attachmentAgain.height() << " high";
    EXPECT_TRUE(unpainted().isEmpty());
}

// The size chosen while the panel is closed: it opens at the new size with
// its whole width drawn. Without a compositor only what the window's shape
// holds is shown, so a shape taken from the content before it was laid out
// again cut the panel's right side off.
TEST_F(PanelPaintTest, APanelOpenedAfterTheSizeChangedIsDrawnToItsFullWidth)
{
    hud->showSearch(false);
    settle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    hud->presenter().dismiss(false, false);
    settle();

    for (const double scale : {1.3, 1.15, 1.0}) {
        SCOPED_TRACE(scale);
        preferences.setUiScale(scale);
        settle();
        hud->showSearch(false);
        settle();
        ASSERT_EQ(hud->state().uiScale(), scale);
        const std::optional<QRegion> drawn = shape.bounding[panel.nativeWindow()];
        ASSERT_TRUE(drawn);
        const QRect body = root->bodyRect().toAlignedRect();
        const QRect reach = drawn->boundingRect();
        EXPECT_LE(reach.left(), body.left());
        EXPECT_GE(reach.right(), body.right()) << "drawn to x " << reach.right() << " of a body to " << body.right();
        // The band's row across the body's middle is drawn whole.
        const int y = body.top() + 10;
        EXPECT_TRUE(drawn->contains(QRect(body.left(), y, body.width(), 1)));
        EXPECT_TRUE(unpainted().isEmpty());
        // What the window shows along that row: painted wherever its shape
        // lets it show, shoulders included.
        const QImage shown = panel.screen()->grabWindow(panel.windowHandle()->winId()).toImage();
        int bare = 0;
        for (const QRect& rect : *drawn)
            if (rect.top() <= y && y <= rect.bottom())
                for (int x = rect.left(); x <= rect.right(); ++x)
                    bare += qAlpha(shown.pixel(x, y)) < 128;
        EXPECT_EQ(bare, 0) << "pixels the shape shows but nothing painted, in the row at y " << y;
        hud->presenter().dismiss(false, false);
        settle();
    }
}

// The band counts the cards from the store at each change: the scratch card
// is no card of its own, and the list of every card adds its favourites.
TEST_F(PanelPaintTest, TheBandCountsTheCardsWithoutTheScratchCard)
{
    hud->showSearch(false);
    hud->state().setScreen(HUDScreen::search);
    settle();
    const auto* band = root->findChild<BandView*>();
    ASSERT_TRUE(band);
    auto meta = [&] { return band->model().meta; };
    EXPECT_EQ(meta().before, strings.say("cards", Strings::Count{1}));

    ASSERT_TRUE(store.ensureScratch());
    const StashCard second = card("Gym");
    ASSERT_NO_FATAL_FAILURE(insert(second));
    ASSERT_OK(store.load(repository, attachments));
    ASSERT_TRUE(store.setFavorite(true, second.id));
    settle();
    EXPECT_EQ(meta().before, strings.say("cards", Strings::Count{2}));

    hud->state().setScreen(HUDScreen::allCards);
    settle();
    EXPECT_EQ(meta(), (BandModel::Meta{strings.say("cards", Strings::Count{2}) + QStringLiteral(" · "), true,
                                       QStringLiteral(" 1")}));
}

} // namespace
} // namespace pelk::panelPaintWidgetTest
