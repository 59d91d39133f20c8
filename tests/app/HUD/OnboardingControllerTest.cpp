/*
 * Tests the controller of the onboarding lessons: when their row takes up room, which keys act on
 * it, when the app lock may be offered, and when the panel is told to refit. The fixture puts the
 * controller over a real store, state, preferences and lessons service, and a recorder takes the
 * place of the panel. A test first calls make(), then sets a step and opens the panel or changes a
 * preference, and reads the answers or the recorded calls. Work the controller puts off happens
 * only when the test runs the main queue.
 */
#include "app/HUD/Roles/OnboardingController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/LoginItem.h"
#include "app/Services/AppLock.h"
#include "app/Services/Onboarding.h"

#include "tests/app/Model/StoreFixture.h"
#include "tests/doubles/app/ControllerParts.h"
#include "tests/doubles/app/MemoryLoginItemService.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace onboardingControllerTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// What the lessons ask of the panel beyond its presenter, recorded in the
// same log.
class RecordingLessonsHost : public OnboardingController::Panel, public virtual CallRecord {
public:
    // CallRecord is a virtual base, so a class that joins this one with other recorders derived
    // the same way has one log, with the calls in the order they came.
    void showSearch(bool automatic) override { record("showSearch", automatic); }
    void lessonsRowChanged() override { record("lessonsRowChanged"); }
};

using Rest = RecordingActions<RecordingPanelActions, RecordingLessonsHost>;

// The lessons' controller alone over a real store, panel state and lessons
// service, the rest of the panel a recording double: no HUDController
// stands behind it.
class OnboardingControllerTest : public StoreFixture, protected ControllerParts {
protected:
    // Bases are built in the order they are listed, so StoreFixture is complete before
    // ControllerParts takes the queue.
    OnboardingControllerTest() : ControllerParts(mainQueue) { }

    void SetUp() override
    {
        StoreFixture::SetUp();
        // A fatal failure inside open() would otherwise only leave that function, and the setup
        // would go on without an open store.
        ASSERT_NO_FATAL_FAILURE(open());
        session.unlocked = true;
        appLock = std::make_unique<AppLock>(session, preferences, strings, authenticator, mainQueue);
        state = std::make_unique<HUDState>(mainQueue, HUDState::Presentation::current(preferences, strings));
    }

    void TearDown() override
    {
        // The controller goes first because it was built over references to the state and the
        // lock. All three go before the fixture closes down the store beneath them.
        lessons.reset();
        state.reset();
        appLock.reset();
        StoreFixture::TearDown();
    }

    // The controller over the lessons service, or over none.
    OnboardingController& make(bool withService = true)
    {
        // The cast gives both branches the common type HUDOnboarding&, without which the
        // conditional would not compile.
        HUDOnboarding& over = withService ? static_cast<HUDOnboarding&>(onboarding) : noLessons;
        // The recorder is passed twice because it plays two parts, the panel's presenter and the
        // lessons' host.
        lessons = std::make_unique<OnboardingController>(over, store, *state, *appLock, mainQueue, preferences, strings,
                                                         rest, rest);
        return *lessons;
    }

    // Lessons at `step` on a panel just opened on purpose, so their row shows.
    void openAt(OnboardingStep step)
    {
        // The step is stored before the panel opens, so that the opening finds it. The controller
        // must exist by then, so make() has to come first.
        preferences.setOnboardingStep(step);
        state->setScreen(HUDScreen::search);
        lessons->panelOpened(true, false);
    }

    // Each of these three is built over the one before it, so their order has to stay.
    MemoryLoginItemService loginService;
    LoginItem loginItem{loginService, mainQueue};
    Onboarding onboarding{preferences, loginItem};
    Rest rest;
    std::unique_ptr<AppLock> appLock;
    std::unique_ptr<HUDState> state;
    std::unique_ptr<OnboardingController> lessons;
};

TEST_F(OnboardingControllerTest, ArrowsStepTheLessonsOnlyWhereNothingIsBeingTyped)
{
    make();
    struct Case {
        HUDScreen screen;
        const char* query;
        bool work;
    };
    // On the search screen a typed query takes the arrows away from the lessons, but on the
    // all-cards screen the same "ba" does not. Editing and capturing keep the arrows even with an
    // empty query.
    const Case cases[] = {
        {HUDScreen::search, "", true},   {HUDScreen::search, "ba", false},  {HUDScreen::edit, "", false},
        {HUDScreen::capture, "", false}, {HUDScreen::allCards, "ba", true}, {HUDScreen::card, "", true},
        {HUDScreen::trash, "", true},    {HUDScreen::drop, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CallRecord::name(c.screen) + " " + c.query);
        state->setScreen(c.screen);
        state->setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(lessons->onboardingArrowsWork(), c.work);
    }
}

TEST_F(OnboardingControllerTest, WithoutTheServiceNoRowShowsAndNoKeyActs)
{
    make(false);
    preferences.setOnboardingStep(OnboardingStep::finish);
    // A real card is registered as a sample, so that trashing the samples would have something to
    // remove. The store still holding one card at the end shows that the call did nothing.
    preferences.setOnboardingSampleCardIDs({addCard(store, "Sample bank")->id});
    lessons->panelOpened(true, false);
    lessons->unlocked();
    lessons->panelClosed();

    EXPECT_EQ(lessons->onboardingStep(), std::nullopt);
    EXPECT_EQ(lessons->onboardingHeight(), 0);
    EXPECT_FALSE(lessons->handleOnboardingShortcut(QStringLiteral("x"), KeyCodes::command | KeyCodes::shift));
    EXPECT_FALSE(lessons->handleOnboardingCommand(QStringLiteral("."), KeyCodes::command));
    EXPECT_FALSE(lessons->moveOnboarding(true, KeyCodes::command));
    lessons->trashOnboardingSamples();
    EXPECT_EQ(store.cards()->size(), 1u);
    // The stored step survives opening, unlocking and closing, so a controller without the service
    // does not use up the user's progress.
    EXPECT_EQ(preferences.onboardingStep(), OnboardingStep::finish);
    EXPECT_TRUE(rest.calls.empty());
}

TEST_F(OnboardingControllerTest, TheRowGivesUpItsRoomOnTheLockScreen)
{
    make();
    openAt(OnboardingStep::cards);
    EXPECT_GT(lessons->onboardingHeight(), 0);
    // Shows that the chord works while the row is up; the refusals on the lock screen would prove
    // little without it.
    EXPECT_TRUE(lessons->moveOnboarding(true, KeyCodes::command));

    state->setScreen(HUDScreen::locked);
    EXPECT_EQ(lessons->onboardingHeight(), 0);
    // The chords go with the row.
    EXPECT_FALSE(lessons->moveOnboarding(false, KeyCodes::command));
    EXPECT_FALSE(lessons->handleOnboardingCommand(QStringLiteral("."), KeyCodes::command));
}

TEST_F(OnboardingControllerTest, TheLockIsOfferedOnlyWhereItCouldBeOpenedAgain)
{
    make();
    EXPECT_TRUE(lessons->canEnableOnboardingLock());

    authenticator.available = AuthenticationAvailability::unavailable;
    EXPECT_FALSE(lessons->canEnableOnboardingLock());
    // Asking for the lock where it is not offered leaves the preference off, so the check is made
    // here too and not only where the offer is drawn.
    lessons->enableOnboardingLock();
    EXPECT_FALSE(preferences.appLockEnabled());

    // The composition root's answer stands over the desktop's.
    lessons->setCanEnableOnboardingLock([] { return true; });
    // The authenticator is still unavailable at this point, so the yes can come only from the
    // function just set.
    EXPECT_TRUE(lessons->canEnableOnboardingLock());
    lessons->enableOnboardingLock();
    EXPECT_TRUE(preferences.appLockEnabled());
}

TEST_F(OnboardingControllerTest, ChangesTheRowFollowsRefitThePanelOnTheNextTurnWhileTheLessonsLast)
{
    make();
    lessons->wire();
    // Runs whatever wiring has queued, and the log is then emptied, so that the calls seen later
    // come from the changed preference.
    mainQueue.runUntilIdle();
    rest.calls.clear();

    preferences.setAutomaticBackupEnabled(true);
    // The change only queues the refit. How many calls the turn then makes is left open, as long
    // as there is at least one and they are all of this kind.
    EXPECT_TRUE(rest.calls.empty());
    mainQueue.runUntilIdle();
    ASSERT_FALSE(rest.calls.empty());
    for (const std::string& call : rest.calls)
        EXPECT_EQ(call, "lessonsRowChanged");

    // A turn that comes after the lessons are gone finds nothing to do.
    rest.calls.clear();
    // The change queues its turn while the controller still exists, and the controller is
    // destroyed before the queue runs. The queued work must notice that and not reach into the
    // destroyed object.
    preferences.setAppLockEnabled(true);
    lessons.reset();
    mainQueue.runUntilIdle();
    EXPECT_TRUE(rest.calls.empty());
}

} // namespace

} // namespace onboardingControllerTest
