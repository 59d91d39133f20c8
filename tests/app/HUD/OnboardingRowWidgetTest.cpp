/*
 * Drives a real OnboardingRow over test doubles, clicks its buttons and checks which calls and
 * preference changes come out. RowFixture sets the step and the permissions first, then builds the
 * row and sizes it for the interface scale. A test that changes something afterwards calls
 * announce() on the onboarding double before it reads the row again. Tour moves are recorded by
 * that double, while lock and settings requests land in the shared actions recorder. The last test
 * draws the row in both palettes at two scales.
 */
#include "app/HUD/OnboardingRow.h"

#include "app/Design/Palette.h"
#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/support/TopEdgeCases.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/ManualOnboarding.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingLockActions.h"
#include "tests/doubles/app/RecordingOnboardingActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace onboardingRowWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Members are built in the order they are declared and destroyed in reverse. Preferences therefore
// comes after the layouts and texts it is given, and the row stands last, so it goes away before
// the state, actions and context it was built with.
struct RowFixture {
    explicit RowFixture(std::optional<OnboardingStep> step, double scale = 1.0)
        : layouts(KeyboardLayouts::compiled({}))
        , preferences(defaults, *layouts, settingsTexts, {QStringLiteral("en-US")})
        , onboarding(preferences)
        , state(queue, HUDState::Presentation{})
        , services(queue, strings)
    {
        // The step, permissions and screen are in place before the row exists, so its first model
        // already reflects them.
        preferences.setOnboardingStep(step);
        actions.arrowsWork = true;
        actions.lockCanBeEnabled = true;
        state.setScreen(HUDScreen::search);
        row = std::make_unique<OnboardingRow>(onboarding, state, actions, actions, actions, context);
        DesignContext::attach(row.get())->setScale(scale);
        // The scale is set before the height is asked for, because the height belongs to that
        // scale. The width is 520 points scaled and rounded: 520 at 1.0 and 676 at 1.3. No layout
        // holds the row, so it is resized by hand.
        const int width = int(std::round(520 * scale));
        row->resize(width, row->heightForWidth(width));
    }

    // Finds a button by what it does, so tests depend on neither its title nor its place. The
    // result is null when the row does not offer the action at present.
    OnboardingTourButton* button(OnboardingRowModel::Button::Action action)
    {
        for (OnboardingTourButton* b : row->tourButtons())
            if (b->button().action == action)
                return b;
        return nullptr;
    }

    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts;
    Strings settingsTexts{AppLanguage::english};
    Preferences preferences;
    ManualOnboarding onboarding;
    ManualMainQueue queue;
    HUDState state;
    // One recorder stands in for the three action interfaces the row takes, which is why the same
    // object is passed three times and their calls share one list.
    RecordingActions<RecordingOnboardingActions, RecordingLockActions, RecordingPanelActions> actions;
    Strings strings{AppLanguage::english};
    ViewServices services;
    HUDContext context = services.context();
    std::unique_ptr<OnboardingRow> row;
};

// The row as it stands on the panel's body: alone, its translucent card
// would show on whatever a viewer puts behind a transparent picture.
QImage onPanelBody(const QImage& row, bool dark)
{
    QImage shot(row.size(), QImage::Format_ARGB32);
    shot.fill(toQColor((dark ? Palette::dark() : Palette::light()).body));
    // The temporary painter is destroyed at the end of this statement, so painting is finished
    // before the picture is returned.
    QPainter(&shot).drawImage(0, 0, row);
    return shot;
}

} // namespace

TEST(OnboardingRowWidgetTest, ButtonsMoveThroughTheTour)
{
    using Action = OnboardingRowModel::Button::Action;
    // The backup step is the one that offers Back, Continue and Backup together.
    RowFixture f(OnboardingStep::backup);
    f.row->show();
    // The button is looked up again for each action, so no pointer is kept from before an earlier
    // click.
    for (Action action : {Action::back, Action::forward, Action::backup}) {
        OnboardingTourButton* button = f.button(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    EXPECT_EQ(f.onboarding.calls, (std::vector<std::string>{"back", "advance"}));
    EXPECT_EQ(f.actions.calls, std::vector<std::string>{"openBackupSettings"});

    OnboardingTourButton* skip = f.button(Action::skipTour);
    ASSERT_NE(skip, nullptr);
    QTest::mouseClick(skip, Qt::LeftButton, {}, skip->rect().center());
    // Skipping the tour stores the done step itself; the last call recorded also withdraws the
    // sensitive prompt.
    EXPECT_EQ(f.preferences.onboardingStep(), OnboardingStep::done);
    EXPECT_EQ(f.onboarding.calls.back(), "sensitiveVisible(false)");
}

// A button keeps its measure for the interface size it was measured at;
// another size measures it again.
TEST(OnboardingRowWidgetTest, AButtonIsMeasuredAgainAtAnotherSize)
{
    RowFixture f(OnboardingStep::backup);
    OnboardingTourButton* skip = f.button(OnboardingRowModel::Button::Action::skipTour);
    ASSERT_NE(skip, nullptr);
    const QSize small = skip->sizeHint();
    DesignContext::attach(f.row.get())->setScale(2);
    const QSize large = skip->sizeHint();
    // Doubling the scale has to widen the button by more than half: a hint 40 wide must exceed 60.
    // The margin leaves room for rounding and font metrics.
    EXPECT_GT(large.width(), small.width() * 3 / 2);
    EXPECT_GT(large.height(), small.height() * 3 / 2);
    DesignContext::attach(f.row.get())->setScale(1);
    // Going back to scale 1 must give the first measure exactly, so a measure kept from scale 2
    // would show up here.
    EXPECT_EQ(skip->sizeHint(), small);
}

// The first step names every way to open the panel: the top edge only
// where it is on and can open the panel here (a native Wayland client's
// cannot).
TEST(OnboardingRowWidgetTest, TheFirstStepOffersTheTopEdgeOnlyWhereItWorks)
{
    for (const test::TopEdgeCase& c : test::topEdgeCases) {
        SCOPED_TRACE(::testing::Message() << "works " << c.works << ", enabled " << c.enabled);
        RowFixture f(OnboardingStep::showPanel);
        f.preferences.setTopEdgeOnThisDesktop(c.works);
        f.preferences.setTopEdgeEnabled(c.enabled);
        // The preferences changed after the row was built, so the row is told to take them up
        // before its model is read.
        f.onboarding.announce();
        const ShortcutText chord = f.preferences.shortcutText(ShortcutPolicy::Target::panel);
        EXPECT_EQ(f.row->model().instruction, f.strings.onboardingShowPanel(chord, c.offered));
        // If both texts were equal, the check above would pass whichever one the row had chosen.
        EXPECT_NE(f.strings.onboardingShowPanel(chord, true), f.strings.onboardingShowPanel(chord, false));
    }
}

TEST(OnboardingRowWidgetTest, ProtectionButtons)
{
    using Action = OnboardingRowModel::Button::Action;
    RowFixture f(OnboardingStep::tips);
    // Tips is an ordinary lesson, so finding the protection buttons shows that the prompt takes
    // the lesson's place.
    f.onboarding.sensitive = true;
    f.onboarding.announce();
    f.row->show();
    OnboardingTourButton* lock = f.button(Action::enableLock);
    ASSERT_NE(lock, nullptr);
    QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
    EXPECT_EQ(f.actions.calls, std::vector<std::string>{"enableOnboardingLock"});
    // Taken before Later is clicked, because that click ends the prompt.
    saveScreenshot(onPanelBody(grab(*f.row), false), QStringLiteral("OnboardingRow-sensitive"));
    OnboardingTourButton* later = f.button(Action::later);
    QTest::mouseClick(later, Qt::LeftButton, {}, later->rect().center());
    // Later is remembered in the preferences as well as clearing the flag on the double.
    EXPECT_EQ(f.preferences.onboardingSensitivePrompt(), SensitivePromptState::done);
    EXPECT_FALSE(f.onboarding.sensitive);
}

TEST(OnboardingRowWidgetTest, Screenshots)
{
    // Two scales, two palettes and three steps make twelve pictures, each from a fresh fixture.
    for (const double scale : {1.0, 1.3}) {
        for (const bool dark : {false, true}) {
            for (OnboardingStep step : {OnboardingStep::showPanel, OnboardingStep::backup, OnboardingStep::finish}) {
                RowFixture f(step, scale);
                // The row's palette and the body painted behind it must come from the same flag,
                // or a dark row would stand on a light body.
                DesignContext::attach(f.row.get())->setDark(dark);
                saveScreenshot(
                    onPanelBody(grab(*f.row), dark),
                    QStringLiteral("OnboardingRow-%1-%2-%3").arg(int(step)).arg(dark ? "dark" : "light").arg(scale));
            }
        }
    }
}

} // namespace onboardingRowWidgetTest
