#include "app/HUD/BandView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/HUDRootView.h"
#include "app/HUD/QueryFieldView.h"
#include "app/HUD/State/HUDState.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/DesignTesting.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingDropActions.h"
#include "tests/doubles/app/RecordingKeyActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"
#include "tests/doubles/app/RecordingWatchActions.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace bandViewWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

struct BandFixture {
    explicit BandFixture(bool dark = false, double scale = 1.0)
        : state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), scale, AppLanguage::english})
    {
        state.setScreen(HUDScreen::search);
        window.resize(int(std::ceil(520 * scale)), int(std::ceil(36 * scale)));
        DesignContext* design = DesignContext::attach(&window);
        design->setScale(scale);
        design->setDark(dark);
        band = new BandView(state, actions, actions, actions, actions, context, &window);
        band->setGeometry(window.rect());
    }

    ManualMainQueue queue;
    HUDState state;
    RecordingActions<RecordingPanelActions, RecordingKeyActions, RecordingDropActions, RecordingWatchActions> actions;
    Strings strings{AppLanguage::english};
    test::ViewServices services{queue, strings};
    HUDContext context = services.context();
    QWidget window;
    BandView* band = nullptr;
};

} // namespace

TEST(BandViewWidgetTest, EveryScreenDrawsInBothPalettesAndScales)
{
    for (const double scale : {1.0, 1.3}) {
        for (const bool dark : {false, true}) {
            BandFixture f(dark, scale);
            const QString suffix = QStringLiteral("%1-%2").arg(dark ? "dark" : "light").arg(scale);
            saveScreenshot(grab(f.window), QStringLiteral("BandView-search-") + suffix);
            EXPECT_EQ(f.band->buttons().size(), 3U);
            EXPECT_FALSE(f.band->field()->isHidden());
            EXPECT_EQ(f.band->field()->placeholderText(), f.strings.say("searchPlaceholder"));

            StashCard card;
            card.title = "Home bank";
            card.subtitle = "checking";
            card.isFavorite = true;
            card.fields = {StashField{.name = "IBAN", .value = "DE00"}};
            f.actions.openCardValue = std::make_shared<const StashCard>(card);
            f.state.setScreen(HUDScreen::card);
            EXPECT_TRUE(f.band->field()->isHidden());
            ASSERT_NE(f.band->backButton(), nullptr);
            EXPECT_EQ(f.band->buttons().size(), 1U);
            saveScreenshot(grab(f.window), QStringLiteral("BandView-card-") + suffix);

            f.state.setScreen(HUDScreen::locked);
            EXPECT_EQ(f.band->backButton(), nullptr);
            EXPECT_TRUE(f.band->buttons().empty());
            saveScreenshot(grab(f.window), QStringLiteral("BandView-locked-") + suffix);
        }
    }
}

TEST(BandViewWidgetTest, TheNotchLeavesAGapAndNoMark)
{
    BandFixture f;
    const double markCentre = f.band->centreRect().width();
    f.state.setNotchWidth(180);
    EXPECT_DOUBLE_EQ(f.band->centreRect().width(), 200);
    EXPECT_NE(markCentre, 200);
    DesignContext::attach(&f.window)->setPalette(HUDRootView::palette(false, 180));
    saveScreenshot(grab(f.window), QStringLiteral("BandView-notch"));
}

// The band skips the layout of a change that leaves its model as it was; a
// new hot key changes only the hint, and the centre must still follow it.
TEST(BandViewWidgetTest, ANewHintAloneLaysTheCentreOutAgain)
{
    BandFixture f;
    f.window.resize(900, 36);
    f.band->setGeometry(f.window.rect());
    // Laid out at this width: without a hint, then with the short one.
    f.state.setShortcutHint(QString());
    f.state.setShortcutHint(QStringLiteral("Alt+Space"));
    ASSERT_TRUE(f.band->hintShown());
    const BandModel model = f.band->model();
    const double shortHint = f.band->centreRect().width();
    f.state.setShortcutHint(QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_EQ(f.band->model(), model);
    EXPECT_TRUE(f.band->hintShown());
    EXPECT_GT(f.band->centreRect().width(), shortHint);
}

// A change of theme repaints the panel but sends the band nothing: the
// field takes the new colours with the next change of the panel, also one
// that leaves the band's model as it was.
TEST(BandViewWidgetTest, TheFieldTakesANewThemeWithTheNextChange)
{
    BandFixture f;
    const Palette dark = HUDRootView::palette(true, 0);
    ASSERT_NE(f.band->field()->look().placeholder, toQColor(dark.barMeta));
    DesignContext::attach(&f.window)->setPalette(dark);
    const BandModel model = f.band->model();
    f.state.setCapture(QStringLiteral("IBAN DE00"));
    EXPECT_EQ(f.band->model(), model);
    EXPECT_EQ(f.band->field()->look().placeholder, toQColor(dark.barMeta));
}

TEST(BandViewWidgetTest, ButtonsActAndReplayTheirChords)
{
    BandFixture f;
    f.actions.hovered = true;
    const std::vector<QWidget*> buttons = f.band->buttons();
    ASSERT_EQ(buttons.size(), 3U);
    QTest::mouseClick(buttons[0], Qt::LeftButton, {}, buttons[0]->rect().center());
    ASSERT_EQ(f.actions.calls.size(), 1U);
    EXPECT_EQ(f.actions.calls[0].rfind("handleKeyEquivalent(n", 0), 0U) << f.actions.calls[0];
    EXPECT_FALSE(f.actions.delivering);

    f.actions.calls.clear();
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, buttons[1]->rect().center());
    QTest::mouseClick(buttons[2], Qt::LeftButton, {}, buttons[2]->rect().center());
    EXPECT_EQ(f.actions.calls, (std::vector<std::string>{"setUserInteracted(true)", "stopHoverWatch", "openScratchpad",
                                                         "openSettings"}));
    EXPECT_EQ(f.actions.activityNotes, 2);

    f.actions.calls.clear();
    f.actions.openCardValue = std::make_shared<const StashCard>();
    f.state.setScreen(HUDScreen::card);
    QWidget* edit = f.band->buttons().at(0);
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QTest::mouseClick(f.band->backButton(), Qt::LeftButton, {}, f.band->backButton()->rect().center());
    ASSERT_EQ(f.actions.calls.size(), 2U);
    EXPECT_EQ(f.actions.calls[0].rfind("handleKeyEquivalent(e", 0), 0U) << f.actions.calls[0];
    EXPECT_EQ(f.actions.calls[1], "leaveCard");
}

TEST(BandViewWidgetTest, BackControlsByScreen)
{
    const struct {
        HUDScreen screen;
        HUDScreen cameFrom;
        std::vector<std::string> calls;
    } cases[] = {
        {HUDScreen::allCards, HUDScreen::search, {"backToSearch(none,none)"}},
        {HUDScreen::trash, HUDScreen::search, {"backToSearch(none,none)"}},
        {HUDScreen::templates, HUDScreen::search, {"backToSearch(none,none)"}},
        {HUDScreen::templates, HUDScreen::capture, {"setScreen(capture)", "clearFooterMessage"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.screen));
        BandFixture f;
        f.actions.templatesCameFromValue = c.cameFrom;
        f.state.setScreen(c.screen);
        QWidget* back = f.band->backButton();
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        EXPECT_EQ(f.actions.calls, c.calls);
    }
}

TEST(BandViewWidgetTest, LeavingAButtonKeepsTheNeighboursHighlight)
{
    BandFixture f;
    f.band->enterControl(QStringLiteral("plus"));
    f.band->enterControl(QStringLiteral("note.text"));
    f.band->leaveControl(QStringLiteral("plus"));
    EXPECT_EQ(f.band->hoveredButton(), QStringLiteral("note.text"));
    f.band->leaveControl(QStringLiteral("note.text"));
    EXPECT_FALSE(f.band->hoveredButton());

    ASSERT_TRUE(showForPointer(f.window));
    QWidget* gear = f.band->buttons().at(2);
    movePointer(f.window, gear->geometry().center());
    EXPECT_EQ(f.band->hoveredButton(), QStringLiteral("gearshape"));
    saveScreenshot(grab(f.window), QStringLiteral("BandView-hovered"));
}

TEST(BandViewWidgetTest, TheSearchFieldIsBoundToTheQuery)
{
    BandFixture f;
    f.state.setQuery(QStringLiteral("bank"));
    EXPECT_EQ(f.band->field()->text(), QStringLiteral("bank"));
    f.band->field()->insertAtCaret(QStringLiteral("s"));
    ASSERT_FALSE(f.actions.calls.empty());
    EXPECT_EQ(f.actions.calls.back(), "setQuery(banks)");

    f.actions.calls.clear();
    PendingDrop drop;
    drop.cardQuery = QStringLiteral("ho");
    f.state.setPendingDrop(drop);
    f.state.setScreen(HUDScreen::drop);
    EXPECT_EQ(f.band->field()->text(), QStringLiteral("ho"));
    EXPECT_EQ(f.band->field()->placeholderText(), f.strings.say("dropCardSearchPlaceholder"));
    f.band->field()->insertAtCaret(QStringLiteral("me"));
    EXPECT_EQ(f.actions.calls.back(), "setDropQuery(home)");
}

} // namespace bandViewWidgetTest
