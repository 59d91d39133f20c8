/*
 * Checks the controller of the panel's window against a real panel and root view, with doubles
 * standing in for the main queue, desktop appearance, window focus and window shape. Every test
 * builds its own fixture, drives it through the controller, the shared state, the panel or the
 * appearance, and reads the outcome elsewhere: in the root's palette, the recorded window shape or
 * the query field. The selection test depends on order, since a selection is reported only once a
 * text field has been focused.
 */
#include "app/HUD/HUDPanelWindow.h"

#include "app/HUD/State/HUDKeyTables.h"
#include "app/HUD/DropTargetView.h"
#include "app/HUD/HUDPanel.h"
#include "app/HUD/HUDRootView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/QueryFieldView.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"

#include "tests/doubles/app/ViewServices.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingHUDActions.h"
#include "tests/doubles/app/RecordingWindowShape.h"

#include <gtest/gtest.h>

namespace hudPanelWindowWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The controller's window over the real panel with the real root view.
struct PanelWindowFixture {
    // `wrapped`: the root inside the drop catcher, as the application hosts it.
    explicit PanelWindowFixture(bool wrapped = false)
        : state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.0, AppLanguage::english})
        , panel(focus, shape, appearance, queue)
        , window(panel, appearance)
    {
        // No builder is added to the factory, so the search screen has an empty body; these tests
        // need only the frame and the band.
        state.setScreen(HUDScreen::search);
        root = new HUDRootView(state, actions, factory, services.context({.appearance = &appearance}));
        // The cast gives both arms of the conditional one type, as the two view pointers do not
        // convert to each other.
        panel.setContent(wrapped ? static_cast<QWidget*>(new DropTargetView(root, {})) : root);
    }

    // Members are built in this order, whatever the constructor's list says: the queue, doubles
    // and strings come first because the services, state, panel and window are constructed from
    // them.
    ManualMainQueue queue;
    FixedAppearance appearance;
    Strings strings{AppLanguage::english};
    ViewServices services{queue, strings};
    ManualWindowFocus focus;
    RecordingWindowShape shape;
    RecordingHUDActions actions;
    HUDState state;
    HUDScreenFactory factory;
    HUDPanel panel;
    HUDPanelWindow window;
    // Kept apart from the panel's content, which is the drop catcher when `wrapped` is set.
    HUDRootView* root = nullptr;
};

TEST(HUDPanelWindowTest, TheThemeWinsOverTheDesktopExceptForSystem)
{
    PanelWindowFixture f;
    const struct {
        AppTheme theme;
        bool desktopDark;
        bool dark;
    } cases[] = {
        {AppTheme::dark, false, true},
        {AppTheme::light, true, false},
        {AppTheme::system, true, true},
        {AppTheme::system, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        f.appearance.setPrefersDark(c.desktopDark);
        f.window.applyTheme(c.theme);
        // Only the body colour is compared, so a false `dark` means no more than "not the dark
        // body".
        EXPECT_EQ(f.root->currentPalette().body == HUDRootView::palette(true, 0).body, c.dark);
    }
    // The system theme follows the desktop when it changes.
    f.window.applyTheme(AppTheme::system);
    // The last case left the desktop light, so this is a real change, and no applyTheme follows
    // it.
    f.appearance.setPrefersDark(true);
    EXPECT_TRUE(f.root->currentPalette().body == HUDRootView::palette(true, 0).body);
}

TEST(HUDPanelWindowTest, TheThemeReachesTheRootInsideTheDropCatcherAndHoldsAgainstTheDesktop)
{
    PanelWindowFixture f(true);
    const auto isDarkNow = [&f] { return f.root->currentPalette().body == HUDRootView::palette(true, 0).body; };
    f.appearance.setPrefersDark(false);
    f.window.applyTheme(AppTheme::dark);
    EXPECT_TRUE(isDarkNow());
    // A chosen theme outlasts the desktop's changes, both ways.
    f.appearance.setPrefersDark(true);
    f.appearance.setPrefersDark(false);
    EXPECT_TRUE(isDarkNow());
    f.window.applyTheme(AppTheme::light);
    f.appearance.setPrefersDark(true);
    EXPECT_FALSE(isDarkNow());
    f.window.applyTheme(AppTheme::system);
    // The desktop has been dark since before the switch, so the system theme must read its present
    // value, not wait for a change.
    EXPECT_TRUE(isDarkNow());
}

TEST(HUDPanelWindowTest, DrawingAfterANewScaleKeepsThePanelDrawnWhole)
{
    // A 1280 wide screen at 130%: the panel, 572 points with its
    // shoulders, is 744 pixels wide in the middle of the strip.
    PanelWindowFixture f(true);
    f.panel.setFrame(QRect(0, 0, 1280, 720));
    f.panel.orderFront();
    f.state.setUiScale(1.3);
    f.window.layoutAndDraw();
    EXPECT_EQ(f.panel.content()->geometry(), f.panel.rect()) << "the content no longer covers the panel";
    // 572 * 1.3 = 743.6, rounded up to 744; centred, it starts at (1280 - 744) / 2 = 268.
    const QRect block(268, 0, 744, 400);
    f.panel.setDrawnBlock(block);
    const std::optional<QRegion> drawn = f.shape.bounding[f.panel.nativeWindow()];
    ASSERT_TRUE(drawn);
    // Whole but for the shoulders' anti-aliased tips.
    const QRect bounds = drawn->boundingRect();
    EXPECT_LE(bounds.left(), block.left() + 8);
    // QRect's right edge is inclusive: 268 + 744 - 1 = 1011, so the drawn region must reach at
    // least 1003.
    EXPECT_GE(bounds.right(), block.right() - 8);
}

TEST(HUDPanelWindowTest, FindsTheBandsQueryFieldForTheKeyReplay)
{
    PanelWindowFixture f;
    f.panel.resize(800, 600);
    f.panel.show();
    QueryFieldEditor* editor = f.window.queryFieldEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(dynamic_cast<QueryFieldView*>(editor), nullptr);
}

TEST(HUDPanelWindowTest, TheFocusedFieldsSelectionIsReadAndPutBackClamped)
{
    PanelWindowFixture f;
    f.panel.resize(800, 600);
    f.panel.show();
    EXPECT_FALSE(f.window.focusedTextSelection());
    f.window.focusFirstTextField();
    auto* field = dynamic_cast<QueryFieldView*>(f.window.queryFieldEditor());
    ASSERT_NE(field, nullptr);
    // QWidget::focusWidget names the focused child even while the window is not active, so this
    // does not depend on a window manager.
    ASSERT_EQ(f.panel.focusWidget(), field);
    field->setText(QStringLiteral("banking"));
    field->setSelection(1, 3);
    EXPECT_EQ(f.window.focusedTextSelection(), (HUDWindow::TextSelection{1, 3}));
    field->setCursorPosition(4);
    EXPECT_EQ(f.window.focusedTextSelection(), (HUDWindow::TextSelection{4, 0}));

    struct Case {
        HUDWindow::TextSelection asked;
        HUDWindow::TextSelection got;
    };
    // "banking" has 7 characters: from 5 only 2 of the 9 asked remain, and a start of 12 becomes
    // 7, the end, with nothing left to select.
    const Case cases[] = {{{2, 2}, {2, 2}}, {{5, 9}, {5, 2}}, {{12, 1}, {7, 0}}, {{3, 0}, {3, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.start << "+" << c.asked.length);
        f.window.selectInFocusedText(c.asked);
        EXPECT_EQ(f.window.focusedTextSelection(), c.got);
    }
}

} // namespace

} // namespace hudPanelWindowWidgetTest
