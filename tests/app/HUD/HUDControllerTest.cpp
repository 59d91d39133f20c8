#include "app/HUD/Roles/HUDController.h"

#include "app/Design/Strings.h"

#include "app/HUD/Roles/ListController.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Services/AppLock.h"
#include "app/Services/HotKeyRegistry.h"
#include "app/Services/LockFailure.h"

#include "core/Vault/VaultError.h"

#include "tests/app/Model/StoreFixture.h"
#include "tests/doubles/app/ManualHotKeyBackend.h"
#include "tests/doubles/app/ControllerParts.h"
#include "tests/doubles/app/PanelDesktop.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace hudControllerTest {

using namespace pelk;
using namespace pelk::test;

namespace {

constexpr std::uint32_t space = 49;
constexpr std::uint32_t option = 0x0800;
constexpr std::uint32_t shift = 0x0200;
const QRect mainGeometry(0, 0, 1600, 1000);

ClientWindow client(std::uint64_t id, std::uint32_t pid) { return ManualWindowFocus::client(id, pid); }

ClientWindow fullScreenClient()
{
    ClientWindow window = client(0x500, 900);
    window.frame = mainGeometry;
    window.fullScreen = true;
    return window;
}

// The controller over a real drawer and store, with the desktop, the panel
// window, the hot keys and the lock as doubles; time moves only by hand.
class HUDControllerTest : public StoreFixture, protected PanelDesktop, protected ControllerParts {
protected:
    HUDControllerTest() : ControllerParts(mainQueue) { }

    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(open());
        // Whole seconds stay exact here, so 89 and 90 s are told apart.
        clock.set(Date{1'000'000.0});
        screens.setScreens({ScreenInfo{QStringLiteral("DP-1"), mainGeometry, mainGeometry.adjusted(0, 30, 0, 0)}});
        screens.setPointer({800, 500});
        preferences.setHotKeyCode(space);
        preferences.setHotKeyModifiers(option);
    }
    void TearDown() override
    {
        hud.reset();
        appLock.reset();
        StoreFixture::TearDown();
    }

    HUDController& make(bool unlocked = true, AppLock::RecoveryRules recovery = {},
                        AppLock::Start start = AppLock::Start::session)
    {
        session.unlocked = unlocked;
        appLock = std::make_unique<AppLock>(session, preferences, strings, authenticator, mainQueue,
                                            std::move(recovery), start);
        HUDController::Environment environment =
            PanelDesktop::environment(strings, mainQueue, clock, preferences, nullptr, {.hotKeys = &registry});
        environment.log = [this](std::string_view line) { logs.emplace_back(line); };
        environment.raiseModalBox = [this] { return modalBox && modalBox(); };
        hud = std::make_unique<HUDController>(store, *appLock, noLessons, std::move(environment));
        // The warm-up's two turns.
        mainQueue.runUntilIdle();
        return *hud;
    }

    // The clock and the main queue move on together.
    void advance(double seconds)
    {
        const double start = clock.now().secondsSince1970;
        const int steps = std::max(1, static_cast<int>(std::ceil(seconds / 0.01)));
        for (int i = 1; i <= steps; ++i) {
            clock.set(Date{start + seconds * i / steps});
            mainQueue.advance(seconds / steps);
        }
    }

    void openAndSettle()
    {
        hud->showSearch(false);
        window.finishSlide();
        mainQueue.runUntilIdle();
    }

    // Presses the hot key; its action runs on the main queue.
    void pressHotKey(Shortcut chord, bool registered = true)
    {
        EXPECT_EQ(backend.press(chord), registered);
        mainQueue.runUntilIdle();
    }

    // Closes and lets the slide end.
    void close(bool restoreFocus = true)
    {
        hud->presenter().dismiss(restoreFocus, false);
        window.finishSlide();
    }

    SharedCard addCard(const std::string& title, std::vector<StashField> fields = {})
    {
        return test::addCard(store, title, std::move(fields));
    }

    std::vector<std::string> logs;
    // pelk's box that asks, raised in place of the panel; unset, none is up.
    std::function<bool()> modalBox;
    std::unique_ptr<AppLock> appLock;
    std::unique_ptr<HUDController> hud;
};

// --- Creation

TEST_F(HUDControllerTest, CreationWiresTheDefaultsAndWarmsUpOutOfSight)
{
    preferences.setTheme(AppTheme::dark);
    preferences.setTopEdgeEnabled(false);
    HUDController& controller = make();
    EXPECT_EQ(window.theme, AppTheme::dark);
    EXPECT_EQ(controller.state().screen(), HUDScreen::idle);
    EXPECT_FALSE(controller.isShown());
    // Warmed up: drawn once at alpha 0, then ordered out, slid up, alpha back.
    EXPECT_EQ(window.draws, 1);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(window.opacity, 1);
    EXPECT_FALSE(controller.state().isPanelRevealed());
    EXPECT_FALSE(controller.presenter().isWarmingUp());
    // The top edge is off: no pointer watch.
    EXPECT_FALSE(pointer.isStarted());
    pressHotKey(Shortcut{space, option});
    EXPECT_TRUE(controller.isShown());

    preferences.setTheme(AppTheme::light);
    EXPECT_EQ(window.theme, AppTheme::light);
}

TEST_F(HUDControllerTest, ALockChangeActsOnTheNextTurnUnlessUndone)
{
    HUDController& controller = make();
    openAndSettle();
    appLock->lock(AppLock::ShutCause::byHand);
    EXPECT_EQ(controller.state().screen(), HUDScreen::search);
    mainQueue.runUntilIdle();
    EXPECT_EQ(controller.state().screen(), HUDScreen::locked);

    close();
    session.unlocked = true;
    EXPECT_EQ(controller.state().screen(), HUDScreen::idle);
}

// The launch makes the panel while the drawer opens: once the opening has
// landed, the hot key shows what the drawer's outcome calls for, the cards
// when it opened and the lock screen asking when it did not.
TEST_F(HUDControllerTest, APanelMadeWhileTheDrawerOpensShowsTheOutcomeOnceItLanded)
{
    ASSERT_TRUE(addCard("Bank"));
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "opened" : "did not open");
        HUDController& controller = make(false, {}, AppLock::Start::opening);
        EXPECT_EQ(controller.state().screen(), HUDScreen::idle);
        session.unlocked = opened;
        appLock->openingLanded();
        mainQueue.runUntilIdle();
        EXPECT_FALSE(controller.isShown());
        pressHotKey(Shortcut{space, option});
        window.finishSlide();
        mainQueue.runUntilIdle();
        EXPECT_TRUE(controller.isShown());
        EXPECT_EQ(controller.state().screen(), opened ? HUDScreen::search : HUDScreen::locked);
        if (opened)
            EXPECT_FALSE(controller.state().rows().empty());
        EXPECT_EQ(authenticator.requests.size(), opened ? 0U : 1U);
        close();
        mainQueue.runUntilIdle();
        hud.reset();
        authenticator.requests.clear();
    }
}

// The window the warm-up maps waits for the launch's opening to land, so
// that it never comes ahead of the panel the launch shows.
TEST_F(HUDControllerTest, TheWarmUpWaitsForTheLaunchsOpeningToLand)
{
    make(false, {}, AppLock::Start::opening);
    mainQueue.runUntilIdle();
    EXPECT_EQ(window.draws, 0);
    EXPECT_FALSE(window.visible);
    session.unlocked = true;
    appLock->openingLanded();
    mainQueue.runUntilIdle();
    EXPECT_EQ(window.draws, 1);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(window.opacity, 1);
}

// The hot key pressed while the launch still opens the drawer shows the
// lock screen saying so, then that the keyring does not answer once the
// launch says it, and asks for no password, Enter pressed or not; the cards
// come once the opening lands, with no turn of "Locked" on the way.
TEST_F(HUDControllerTest, TheHotKeyBeforeTheOpeningLandsAsksNothingAndTheCardsFollowTheLanding)
{
    ASSERT_TRUE(addCard("Bank"));
    HUDController& controller = make(false, {}, AppLock::Start::opening);
    pressHotKey(Shortcut{space, option});
    window.finishSlide();
    mainQueue.runUntilIdle();
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(controller.state().screen(), HUDScreen::locked);
    EXPECT_EQ(controller.state().drawerWait(), DrawerWait::opening);
    controller.keyringNotAnswering();
    EXPECT_EQ(controller.state().drawerWait(), DrawerWait::keyring);
    controller.lockScreen().beginUnlock();
    mainQueue.runUntilIdle();
    EXPECT_TRUE(authenticator.requests.empty());
    EXPECT_TRUE(controller.isShown());

    std::vector<HUDScreen> screensAtTheWaitsEnd;
    QObject::connect(&controller.state(), &HUDState::drawerWaitChanged,
                     [&] { screensAtTheWaitsEnd.push_back(controller.state().screen()); });
    session.unlocked = true;
    appLock->openingLanded();
    mainQueue.runUntilIdle();
    EXPECT_EQ(controller.state().screen(), HUDScreen::search);
    EXPECT_EQ(controller.state().drawerWait(), DrawerWait::none);
    EXPECT_EQ(screensAtTheWaitsEnd, std::vector<HUDScreen>{HUDScreen::search});
    EXPECT_FALSE(controller.state().rows().empty());
    EXPECT_TRUE(authenticator.requests.empty());
    // Said after the landing, it changes nothing.
    controller.keyringNotAnswering();
    EXPECT_EQ(controller.state().drawerWait(), DrawerWait::none);
}

// --- Opening and resume

TEST_F(HUDControllerTest, ResumeAfterAClose)
{
    const SharedCard card = addCard("Bank");
    HUDController& controller = make();
    for (const double after : {89.0, 90.0}) {
        SCOPED_TRACE(after);
        openAndSettle();
        controller.presenter().open(*card);
        clock.set(Date{2'000'000.0 + after * 10});
        close();
        advance(after);
        openAndSettle();
        EXPECT_EQ(controller.state().screen(), after < 90 ? HUDScreen::card : HUDScreen::search);
        EXPECT_EQ(controller.state().openCardID(), after < 90 ? std::optional(card->id) : std::nullopt);
        close();
        advance(100);
    }
}

// Each list made is every row of the panel's first frame filled: an opening
// makes its list once, a resumed one included.
TEST_F(HUDControllerTest, AnOpeningMakesItsListOnce)
{
    ASSERT_TRUE(addCard("Bank"));
    HUDController& controller = make();
    for (const bool resumed : {false, true}) {
        SCOPED_TRACE(resumed ? "resumed on the list" : "a fresh list");
        QSignalSpy lists(&controller.state(), &HUDState::rowsChanged);
        pressHotKey(Shortcut{space, option});
        window.finishSlide();
        mainQueue.runUntilIdle();
        EXPECT_TRUE(controller.isShown());
        EXPECT_EQ(controller.state().screen(), HUDScreen::search);
        EXPECT_EQ(lists.count(), 1);
        EXPECT_FALSE(controller.state().rows().empty());
        close();
        if (!resumed)
            advance(100);
    }
    // A panel shown again without an opening still brings its list up to date.
    openAndSettle();
    QSignalSpy lists(&controller.state(), &HUDState::rowsChanged);
    controller.presenter().present(true);
    EXPECT_EQ(lists.count(), 1);
}

TEST_F(HUDControllerTest, InputScreensResumeOnlyWithSomethingInThem)
{
    HUDController& controller = make();
    const struct {
        const char* name;
        HUDScreen screen;
        std::function<void(HUDState&)> fill;
        double after;
        HUDScreen expected;
    } cases[] = {
        {"edit after an hour", HUDScreen::edit, [](HUDState& s) { s.setDraft(EditDraft()); }, 3600, HUDScreen::edit},
        {"edit without a draft", HUDScreen::edit, [](HUDState& s) { s.setDraft(std::nullopt); }, 1, HUDScreen::search},
        {"empty capture", HUDScreen::capture, [](HUDState& s) { s.setCapture(QString()); }, 1, HUDScreen::search},
        {"capture with text", HUDScreen::capture, [](HUDState& s) { s.setCapture(QStringLiteral("note")); }, 3600,
         HUDScreen::capture},
        {"a drop being saved", HUDScreen::drop,
         [](HUDState& s) {
             PendingDrop drop;
             drop.isSaving = true;
             s.setPendingDrop(drop);
         },
         1, HUDScreen::search},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openAndSettle();
        c.fill(controller.state());
        controller.presenter().setScreen(c.screen);
        hud->presenter().dismiss(true, true);
        window.finishSlide();
        advance(c.after);
        openAndSettle();
        EXPECT_EQ(controller.state().screen(), c.expected);
        controller.state().setDraft(std::nullopt);
        controller.state().setCapture(QString());
        controller.state().setPendingDrop(std::nullopt);
        controller.presenter().setScreen(HUDScreen::search);
        close();
    }
}

TEST_F(HUDControllerTest, OpeningLockedAsksAtOnce_CancelClosesFailureStays)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "failed");
        HUDController& controller = make(false);
        openAndSettle();
        EXPECT_EQ(controller.state().screen(), HUDScreen::locked);
        ASSERT_FALSE(authenticator.requests.empty());
        authenticator.fail(cancel ? AuthenticationError::Code::userCancel
                                  : AuthenticationError::Code::authenticationFailed);
        window.finishSlide();
        mainQueue.runUntilIdle();
        EXPECT_EQ(controller.isShown(), !cancel);
        EXPECT_EQ(controller.state().screen(), cancel ? HUDScreen::idle : HUDScreen::locked);
        hud.reset();
        authenticator.requests.clear();
    }
}

// The password window takes the keyboard from the panel: the panel neither
// takes it back nor comes over the window while it asks, and once a wrong
// password closed the window (the desktop handing the keyboard elsewhere),
// the lock screen that says "Press Enter" holds it again. A window still
// asking keeps it whatever a second request's refusal says.
TEST_F(HUDControllerTest, TheLockScreenLeavesTheKeyboardToThePasswordWindowAndTakesItBackAfterAFailure)
{
    HUDController& controller = make(false);
    controller.showSearch(false);
    ASSERT_EQ(authenticator.requests.size(), 1u);
    // The password window is in front with the keyboard.
    window.key = false;
    window.finishSlide();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(window.key);

    // Enter on the panel meanwhile asks nothing more and takes nothing.
    controller.lockScreen().beginUnlock();
    mainQueue.runUntilIdle();
    EXPECT_EQ(authenticator.requests.size(), 1u);
    EXPECT_FALSE(window.key);

    authenticator.fail(AuthenticationError::Code::authenticationFailed);
    mainQueue.runUntilIdle();
    ASSERT_TRUE(controller.isShown());
    EXPECT_EQ(controller.state().screen(), HUDScreen::locked);
    EXPECT_TRUE(window.key);
    EXPECT_TRUE(window.visible);
    controller.presenter().keyboardGained();

    // The desktop hands the closed window's keyboard on after the claim:
    // the panel takes it back rather than closing.
    window.key = false;
    controller.presenter().focusLost(false);
    mainQueue.runUntilIdle();
    ASSERT_TRUE(controller.isShown());
    EXPECT_TRUE(window.key);

    // Later, a loss is the user's, and closes the panel as ever.
    advance(2);
    window.key = false;
    controller.presenter().focusLost(false);
    mainQueue.runUntilIdle();
    EXPECT_FALSE(controller.isShown());
}

// A drawer that would not open: the lock screen's recovery closes the panel
// for the restore flow and opens the search again once a backup replaced the
// drawer; any other failure, or none, runs no flow.
TEST_F(HUDControllerTest, RecoveryFromTheLockScreenRunsTheRestoreFlowOnlyForARecoverableFailure)
{
    session.unlockOutcome = VaultError::notOpen();
    const struct {
        const char* name;
        bool recoverable;
        bool restored;
        int flows;
        bool shownAfter;
    } cases[] = {
        {"recoverable, restored", true, true, 1, true},
        {"recoverable, the user gave up", true, false, 1, false},
        {"not recoverable", false, true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HUDController& controller = make(false, [&c](const Error&) {
            return AppLock::Recovery{QStringLiteral("Restore a backup."), c.recoverable};
        });
        int flows = 0;
        bool shownDuringFlow = true;
        controller.setOnRecoverDrawer([&](std::function<void(bool)> then) {
            ++flows;
            window.finishSlide();
            shownDuringFlow = controller.isShown();
            // The flow answers later, from the main queue.
            mainQueue.post([then, restored = c.restored] { then(restored); });
        });
        openAndSettle();
        authenticator.reply(success());
        mainQueue.runUntilIdle();
        ASSERT_EQ(appLock->failure(), LockFailure::vault(QStringLiteral("Restore a backup."), c.recoverable));
        ASSERT_EQ(controller.state().screen(), HUDScreen::locked);

        controller.lockScreen().recoverFromLockScreen();
        window.finishSlide();
        mainQueue.runUntilIdle();
        EXPECT_EQ(flows, c.flows);
        if (c.flows > 0) {
            EXPECT_FALSE(shownDuringFlow);
        }
        EXPECT_EQ(controller.isShown(), c.shownAfter);
        hud.reset();
        authenticator.requests.clear();
    }
}

TEST_F(HUDControllerTest, PresentingRecordsThePreviousWindowAndClosingGivesTheKeyboardBack)
{
    focus.clientList = {client(0x500, 900)};
    focus.active = 0x500;
    HUDController& controller = make();
    openAndSettle();
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.key);
    EXPECT_EQ(window.focus.back(), "field");
    close(true);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(focus.activated, std::vector<std::uint64_t>{0x500});

    // Never the panel: ours, and not among our windows.
    focus.activated.clear();
    focus.active = 0x600;
    focus.clientList = {client(0x600, 77)};
    openAndSettle();
    close(true);
    EXPECT_TRUE(focus.activated.empty());
    (void)controller;
}

// With the settings window open, even in front, every way of closing gives
// the keyboard back to the window the user was in; from the settings
// window, back to it.
TEST_F(HUDControllerTest, ClosingGivesTheKeyboardBackToThePreviousWindowWhateverOfOursIsOpen)
{
    constexpr std::uint64_t terminal = 0x500;
    constexpr std::uint64_t settings = 0x700;
    ownWindows = {ScreenQueries::OwnWindow{settings, true, true}};
    focus.clientList = {client(settings, 77), client(terminal, 900)};
    struct Case {
        const char* what;
        bool locked;
        std::uint64_t previous;
        std::function<void(HUDController&)> closePanel;
    };
    const Case cases[] = {
        {"by request (Escape)", false, terminal, [this](HUDController&) { close(true); }},
        {"by the hot key", false, terminal,
         [this](HUDController&) {
             pressHotKey(Shortcut{space, option});
         }},
        {"after a copy", false, terminal,
         [this](HUDController& controller) {
             controller.presenter().closeAfterCopy(0.42);
             advance(0.5);
         }},
        {"by cancelling the password window", true, terminal,
         [this](HUDController&) {
             authenticator.fail(AuthenticationError::Code::userCancel);
             mainQueue.runUntilIdle();
         }},
        {"by request, from the settings window", false, settings, [this](HUDController&) { close(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HUDController& controller = make(!c.locked);
        focus.active = c.previous;
        focus.activated.clear();
        openAndSettle();
        ASSERT_EQ(controller.state().screen(), c.locked ? HUDScreen::locked : HUDScreen::search);
        c.closePanel(controller);
        window.finishSlide();
        mainQueue.runUntilIdle();
        EXPECT_FALSE(controller.isShown());
        EXPECT_EQ(focus.activated, std::vector<std::uint64_t>{c.previous});
        hud.reset();
        authenticator.requests.clear();
    }
}

// --- Closing, the slide and the footer

TEST_F(HUDControllerTest, ReopeningWithinTheSlideOutKeepsThePanelOpen)
{
    HUDController& controller = make();
    openAndSettle();
    controller.presenter().dismiss(true, false);
    EXPECT_FALSE(controller.isShown());
    controller.showSearch(false);
    // The slide-out was replaced: its completion ran against a newer generation.
    window.finishSlide();
    advance(1);
    EXPECT_TRUE(controller.isShown());
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(controller.state().screen(), HUDScreen::search);
}

TEST_F(HUDControllerTest, TheFallbackFinishesACloseWhoseSlideNeverEnds)
{
    HUDController& controller = make();
    openAndSettle();
    controller.presenter().dismiss(false, false);
    window.loseSlide();
    advance(0.6);
    EXPECT_TRUE(window.visible);
    advance(0.05);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(controller.state().screen(), HUDScreen::idle);
    EXPECT_FALSE(controller.presenter().activeScreen());
}

TEST_F(HUDControllerTest, ClosedOnRecordsWhereTheNextOpeningResumes)
{
    HUDController& controller = make();
    const struct {
        const char* name;
        HUDScreen screen;
        bool pendingDrop;
        bool filesWaiting;
        std::optional<HUDScreen> expected;
    } cases[] = {
        {"search", HUDScreen::search, false, false, HUDScreen::search},
        {"drop without a drop goes back to where it came from", HUDScreen::drop, false, false, std::nullopt},
        {"drop kept", HUDScreen::drop, true, false, HUDScreen::drop},
        {"templates from a capture with files", HUDScreen::templates, false, true, HUDScreen::capture},
        {"templates from a capture without files", HUDScreen::templates, false, false, HUDScreen::templates},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openAndSettle();
        controller.presenter().setScreen(c.screen);
        controller.state().setTemplatesCameFrom(HUDScreen::capture);
        controller.state().setPendingDrop(c.pendingDrop ? std::optional(PendingDrop()) : std::nullopt);
        std::vector<PendingAttachment> files(c.filesWaiting ? 1 : 0);
        controller.state().setCapturePending(files);
        controller.presenter().dismiss(false, true);
        EXPECT_EQ(controller.presenter().closedOn(), c.expected);
        EXPECT_TRUE(controller.presenter().closedAt());
        window.finishSlide();
        controller.state().setCapturePending({});
        controller.state().setPendingDrop(std::nullopt);
    }
}

TEST_F(HUDControllerTest, FlashesAndTheArmedText)
{
    HUDController& controller = make();
    HUDState& state = controller.state();
    state.setEmptyTrashArmed(true);
    state.setArmedFooter(QStringLiteral("Empty the trash?"));
    controller.presenter().flash(QStringLiteral("Empty the trash?"), true, 0);
    EXPECT_TRUE(state.emptyTrashArmed());
    controller.presenter().flash(QStringLiteral("copied"), false, 1.4);
    EXPECT_FALSE(state.emptyTrashArmed());

    // An older timer never clears a newer message.
    advance(1.0);
    controller.presenter().flash(QStringLiteral("saved"), false, 3);
    advance(0.5);
    EXPECT_EQ(state.footerMessage(), QStringLiteral("saved"));
    advance(2.6);
    EXPECT_FALSE(state.footerMessage());

    // A sticky one stays; even a pending timer of an earlier one spares it.
    controller.presenter().flash(QStringLiteral("a"), false, 1);
    controller.presenter().flash(QStringLiteral("sticky"), true, 0);
    advance(5);
    EXPECT_EQ(state.footerMessage(), QStringLiteral("sticky"));
}

// A message stays until it can have been read whole: a short one goes with
// the usual flash, one with advice after it has been read, in every
// language; the next message still replaces it at once.
TEST_F(HUDControllerTest, AFlashedMessageStaysUntilItCanBeRead)
{
    HUDController& controller = make();
    HUDState& state = controller.state();
    const QString advice = strings.say("couldNotOpenFile.noOpener");
    const struct {
        const char* name;
        QString text;
        double stillThere; // seconds after which it still shows
        double gone;       // and by when it has gone
    } cases[] = {
        {"short", strings.say("couldNotOpenFile"), 0, 1.41},
        {"advice", advice, 4.5, 12},
        {"advice in Japanese", Strings(AppLanguage::japanese).say("couldNotOpenFile.noOpener"), 4.5, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.presenter().flash(c.text, false, HUDActions::flashSeconds);
        advance(std::max(c.stillThere, 1.0));
        EXPECT_EQ(state.footerMessage(), c.text);
        advance(c.gone - std::max(c.stillThere, 1.0));
        EXPECT_FALSE(state.footerMessage());
    }

    controller.presenter().flash(advice, false, HUDActions::flashSeconds);
    controller.presenter().flash(QStringLiteral("Copied"), false, HUDActions::flashSeconds);
    EXPECT_EQ(state.footerMessage(), QStringLiteral("Copied"));
    advance(1.41);
    EXPECT_FALSE(state.footerMessage());
}

TEST_F(HUDControllerTest, WindowAndBodyHeights)
{
    const struct {
        int screenHeight;
        double scale;
        double windowHeight;
        double maxBody;
    } cases[] = {
        {1000, 1.0, 810, 810 - 60 - 74},
        {1000, 1.3, 1000, 1000 - 60 - 74 * 1.3},
        {600, 1.0, 600, 600 - 60 - 74},
        // A short screen: the body never gets a negative height.
        {120, 1.0, 120, 0},
    };
    HUDController& controller = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenHeight);
        screens.setScreens({ScreenInfo{QStringLiteral("DP-1"), QRect(0, 0, 1600, c.screenHeight), {}}});
        preferences.setUiScale(c.scale);
        mainQueue.runUntilIdle();
        controller.presenter().updateFrame();
        EXPECT_DOUBLE_EQ(controller.presenter().windowHeight(), c.windowHeight);
        EXPECT_NEAR(controller.state().maxBodyHeight(), c.maxBody, 1e-9);
        EXPECT_EQ(window.frameValue, QRect(0, 0, 1600, static_cast<int>(c.windowHeight)));
    }
}

TEST_F(HUDControllerTest, TheActiveScreenIsFoundAgainByName)
{
    const ScreenInfo left{QStringLiteral("DP-1"), QRect(0, 0, 1600, 1000), {}};
    const ScreenInfo right{QStringLiteral("HDMI-1"), QRect(1600, 0, 1920, 1080), {}};
    screens.setScreens({left, right});
    screens.setPointer({2000, 500});
    HUDController& controller = make();
    openAndSettle();
    ASSERT_TRUE(controller.presenter().activeScreen());
    EXPECT_EQ(controller.presenter().activeScreen()->name, QStringLiteral("HDMI-1"));
    // Reordered and moved: still HDMI-1, wherever the pointer is.
    screens.setPointer({10, 10});
    const ScreenInfo moved{QStringLiteral("HDMI-1"), QRect(-1920, 0, 1920, 1080), {}};
    screens.setScreens({moved, left});
    EXPECT_EQ(controller.presenter().activeScreen(), moved);
    EXPECT_EQ(window.frameValue.left(), -1920);
    // Gone: the screen under the pointer.
    screens.setScreens({left});
    EXPECT_EQ(controller.presenter().activeScreen(), left);
}

TEST_F(HUDControllerTest, WhenThePanelMayCloseByItself)
{
    HUDController& controller = make();
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool may;
    } cases[] = {
        {"search", [] {}, true},
        {"pinned", [&] { controller.presenter().setPinned(true); }, false},
        {"editing", [&] { controller.presenter().setScreen(HUDScreen::edit); }, false},
        {"capturing", [&] { controller.presenter().setScreen(HUDScreen::capture); }, false},
        {"drop screen before a drop", [&] { controller.presenter().setScreen(HUDScreen::drop); }, false},
        {"left button held", [&] { screens.setPressedButtons(Qt::LeftButton); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openAndSettle();
        c.arrange();
        EXPECT_EQ(controller.presenter().canAutoDismiss(), c.may);
        controller.presenter().setPinned(false);
        screens.setPressedButtons(Qt::NoButton);
        controller.presenter().setScreen(HUDScreen::search);
        close();
    }
}

TEST_F(HUDControllerTest, ALossOfTheKeyboardClosesThePanelOnlyOnceItHadTheKeyboard)
{
    // A desktop that hands the keyboard over in its own time: the panel
    // shows without it, and the last closing's loss arrives late.
    window.keyWorks = false;
    HUDController& controller = make();
    openAndSettle();
    ASSERT_FALSE(window.key);
    controller.presenter().focusLost(false);
    mainQueue.runUntilIdle();
    EXPECT_TRUE(controller.isShown());

    // Once it had the keyboard, losing it closes the panel.
    window.key = true;
    controller.presenter().keyboardGained();
    window.key = false;
    controller.presenter().focusLost(false);
    mainQueue.runUntilIdle();
    EXPECT_FALSE(controller.isShown());

    // A new showing starts over.
    window.finishSlide();
    openAndSettle();
    controller.presenter().focusLost(false);
    mainQueue.runUntilIdle();
    EXPECT_TRUE(controller.isShown());
}

TEST_F(HUDControllerTest, APanelOpenedDuringTheWarmUpHoldingTheKeyboardClosesWhenItLosesIt)
{
    HUDController& controller = make();
    // The desktop focused the window the warm-up mapped.
    controller.presenter().warmUpPanel();
    window.key = true;
    controller.showSearch(false);
    window.finishSlide();
    mainQueue.runUntilIdle();
    ASSERT_TRUE(controller.isShown());
    window.key = false;
    controller.presenter().focusLost(false);
    mainQueue.runUntilIdle();
    EXPECT_FALSE(controller.isShown());
}

TEST_F(HUDControllerTest, AClickElsewhereClosesOutsideAnEightPointMargin)
{
    HUDController& controller = make();
    openAndSettle();
    controller.presenter().setPanelContentHeight(200);
    const QRectF block = controller.presenter().visiblePanelRect();
    EXPECT_EQ(block, QRectF(800 - 286, 0, 572, 200));
    pointer.release(PointerButton::left, QPoint(800, 208));
    EXPECT_TRUE(controller.isShown());
    pointer.press(PointerButton::right, QPoint(static_cast<int>(block.right()) + 8, 100));
    EXPECT_TRUE(controller.isShown());
    // Over another of our own windows it is no click elsewhere; over the
    // panel's own strip, outside the block, it is.
    pointer.release(PointerButton::left, QPoint(800, 990), true);
    EXPECT_TRUE(controller.isShown());
    pointer.release(PointerButton::left, QPoint(800, 209), true);
    EXPECT_FALSE(controller.isShown());
}

// --- The top edge

class HUDTopEdgeTest : public HUDControllerTest {
protected:
    void SetUp() override
    {
        HUDControllerTest::SetUp();
        preferences.setTopEdgeEnabled(true);
    }
    void pointAtTop(int x = 800) { screens.setPointer({x, 4}); }
};

TEST_F(HUDTopEdgeTest, ZonesAreMax35PercentOr400PointsWide)
{
    const struct {
        int width;
        int halfZone;
    } cases[] = {{1000, 200}, {2000, 350}};
    HUDController& controller = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        screens.setScreens({ScreenInfo{QStringLiteral("DP-1"), QRect(0, 0, c.width, 1000), {}}});
        const int centre = c.width / 2;
        for (const int offset : {c.halfZone + 1, -c.halfZone - 1}) {
            screens.setPointer({centre + offset, 0});
            pointer.scroll(10, false);
            EXPECT_FALSE(controller.isShown());
        }
        screens.setPointer({centre + c.halfZone, 10});
        pointer.scroll(10, false);
        EXPECT_TRUE(controller.isShown());
        controller.watch().setUserInteracted(true);
        close();
        advance(1);
    }
}

TEST_F(HUDTopEdgeTest, ScrollingAgainstTheTop)
{
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> steps; // (pause before, delta)
        bool precise;
        bool opens;
    } cases[] = {
        {"23 pt of touchpad", {{0, 10}, {0.1, 13}}, true, false},
        {"24 pt of touchpad", {{0, 10}, {0.1, 14}}, true, true},
        {"a pause over 0.3 s starts again", {{0, 20}, {0.31, 10}}, true, false},
        {"a shorter pause keeps the sum", {{0, 20}, {0.29, 10}}, true, true},
        {"backward travel never goes below 0", {{0, -30}, {0.1, 24}}, true, true},
        {"one wheel notch toward the user", {{0, 10}}, false, true},
        {"one wheel notch away", {{0, -10}}, false, false},
    };
    HUDController& controller = make();
    pointAtTop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        advance(1);
        for (const auto& [pause, delta] : c.steps) {
            advance(pause);
            pointer.scroll(delta, c.precise);
        }
        EXPECT_EQ(controller.isShown(), c.opens);
        if (controller.isShown()) {
            controller.watch().setUserInteracted(true);
            close();
        }
    }
}

TEST_F(HUDTopEdgeTest, ScrollingBackClosesAndACooldownFollows)
{
    HUDController& controller = make();
    pointAtTop();
    pointer.scroll(10, false);
    ASSERT_TRUE(controller.isShown());
    EXPECT_TRUE(controller.watch().openedByHover());
    pointer.scroll(-10, false);
    EXPECT_FALSE(controller.isShown());
    window.finishSlide();
    advance(0.2);
    pointer.scroll(10, false);
    EXPECT_FALSE(controller.isShown());
    advance(0.25);
    pointer.scroll(10, false);
    EXPECT_TRUE(controller.isShown());
}

TEST_F(HUDTopEdgeTest, NothingOpensOverAFullScreenWindow)
{
    focus.clientList = {fullScreenClient()};
    HUDController& controller = make();
    pointAtTop();
    pointer.scroll(10, false);
    EXPECT_FALSE(controller.isShown());
    focus.clientList[0].desktop = 3;
    pointer.scroll(10, false);
    EXPECT_TRUE(controller.isShown());
}

TEST_F(HUDTopEdgeTest, AHoverOpenedPanelCollapsesAfterSevenTenthsAway)
{
    const struct {
        const char* name;
        std::function<void(HUDController&)> act;
        bool stays;
    } cases[] = {
        {"left alone", [](HUDController&) {}, false},
        {"pinned", [](HUDController& c) { c.presenter().setPinned(true); }, true},
        {"typed in", [](HUDController& c) { c.presenter().setQuery(QStringLiteral("b")); }, true},
    };
    HUDController& controller = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        advance(1);
        pointAtTop();
        pointer.scroll(10, false);
        window.finishSlide();
        ASSERT_TRUE(controller.isShown());
        c.act(controller);
        screens.setPointer({800, 900});
        // The first tick away starts the clock; 0.7 s later it closes.
        advance(0.1);
        advance(0.65);
        EXPECT_TRUE(controller.isShown());
        advance(0.2);
        EXPECT_EQ(controller.isShown(), c.stays);
        controller.presenter().setPinned(false);
        controller.presenter().setQuery(QString());
        if (controller.isShown())
            close();
        window.finishSlide();
    }
}

TEST_F(HUDTopEdgeTest, CarryingFilesOrTextNearTheTopPreparesOnlyForThose)
{
    const struct {
        const char* name;
        QStringList types;
        bool carries;
    } cases[] = {
        {"files", {QStringLiteral("text/uri-list")}, true},
        {"text", {QStringLiteral("text/plain;charset=utf-8")}, true},
        {"an image", {QStringLiteral("image/png")}, false},
    };
    HUDController& controller = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens.setPressedButtons(Qt::LeftButton);
        pointer.press(PointerButton::left, QPoint(300, 600));
        pointer.startDrag(c.types);
        pointer.dragWhilePressed();
        EXPECT_EQ(controller.watch().isCarryingDrop(), c.carries);
        screens.setPressedButtons(Qt::NoButton);
        advance(0.06);
        EXPECT_FALSE(controller.watch().isCarryingDrop());
    }
}

TEST_F(HUDTopEdgeTest, SwitchingTheTopEdgeStartsAndStopsThePointerWatch)
{
    make();
    EXPECT_TRUE(pointer.isStarted());
    preferences.setTopEdgeEnabled(false);
    EXPECT_FALSE(pointer.isStarted());
    openAndSettle();
    // The click-elsewhere close watches while the panel is open.
    EXPECT_TRUE(pointer.isStarted());
    close();
    EXPECT_FALSE(pointer.isStarted());
}

// --- The hot key

TEST_F(HUDControllerTest, TheHotKeyFollowsTheSettings)
{
    HUDController& controller = make();
    pressHotKey(Shortcut{space, option});
    EXPECT_TRUE(controller.isShown());
    window.finishSlide();
    pressHotKey(Shortcut{space, option});
    EXPECT_FALSE(controller.isShown());
    window.finishSlide();

    // A bare key is never registered and clears the problem.
    preferences.setHotKeyProblem(HotKeyProblem::taken);
    preferences.setHotKeyModifiers(0);
    mainQueue.runUntilIdle();
    pressHotKey(Shortcut{space, option}, false);
    EXPECT_FALSE(preferences.hotKeyProblem());

    // Shift alone is a modifier.
    preferences.setHotKeyModifiers(shift);
    mainQueue.runUntilIdle();
    pressHotKey(Shortcut{space, shift});
    EXPECT_TRUE(controller.isShown());
    close();

    // Recording: unregistered at once; leaving registers what is set then.
    preferences.setIsRecordingShortcut(true);
    pressHotKey(Shortcut{space, shift}, false);
    preferences.setHotKeyModifiers(option);
    mainQueue.runUntilIdle();
    pressHotKey(Shortcut{space, option}, false);
    preferences.setIsRecordingShortcut(false);
    pressHotKey(Shortcut{space, option}, false);
    mainQueue.runUntilIdle();
    pressHotKey(Shortcut{space, option});
    EXPECT_EQ(controller.state().shortcutHint(), preferences.shortcutDisplay());
}

TEST_F(HUDControllerTest, RegistrationProblemsAreRecordedAndLogged)
{
    make();
    const QString display = preferences.shortcutDisplay();
    backend.holdElsewhere(Shortcut{space, shift}, true);
    preferences.setHotKeyModifiers(shift);
    mainQueue.runUntilIdle();
    EXPECT_EQ(preferences.hotKeyProblem(), HotKeyProblem::shared);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs.back(), preferences.shortcutDisplay().toStdString() + " is held elsewhere, registered shared");

    backend.holdElsewhere(Shortcut{space, 0x0100}, false);
    preferences.setHotKeyModifiers(0x0100);
    mainQueue.runUntilIdle();
    EXPECT_EQ(preferences.hotKeyProblem(), HotKeyProblem::taken);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs.back(), "could not register " + preferences.shortcutDisplay().toStdString() + ": taken");
    (void)display;
}

// A desktop that binds the chord itself answers later, may bind another
// trigger than the stored chord, may change or drop it, and gives a token
// with each press that lets the panel take the focus.
TEST_F(HUDControllerTest, ADesktopsBindingIsWhatTheHintSaysAndItsTokenGoesToThePanel)
{
    backend.answerNext(HotKeyBackend::Status::pending);
    HUDController& controller = make();
    const QString chord = preferences.shortcutDisplay();
    EXPECT_FALSE(preferences.hotKeyProblem());
    EXPECT_EQ(controller.state().shortcutHint(), chord);
    ASSERT_EQ(backend.calls().size(), 1u);
    EXPECT_EQ(backend.calls()[0].name, QStringLiteral("panel"));
    const std::uint32_t id = backend.calls()[0].identifier;

    struct Step {
        const char* name;
        HotKeyBackend::Binding answer;
        std::optional<HotKeyProblem> problem;
        QString hint;
        ShortcutText text;
    };
    const QString unavailable = strings.bandShortcutHint({chord, false});
    const Step steps[] = {
        {"bound as asked",
         {HotKeyBackend::Status::ok, QStringLiteral("Alt+Space")},
         std::nullopt,
         QStringLiteral("Alt+Space"),
         {QStringLiteral("Alt+Space"), true}},
        {"changed in the desktop's settings",
         {HotKeyBackend::Status::ok, QStringLiteral("Meta+K")},
         std::nullopt,
         QStringLiteral("Meta+K"),
         {QStringLiteral("Meta+K"), true}},
        {"refused",
         {HotKeyBackend::Status::refused, std::nullopt},
         HotKeyProblem::refused,
         unavailable,
         {QStringLiteral("Alt+Space"), false}},
        {"the session ended",
         {HotKeyBackend::Status::failed, std::nullopt},
         HotKeyProblem::failed,
         unavailable,
         {QStringLiteral("Alt+Space"), false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        backend.answerLater(id, step.answer);
        mainQueue.runUntilIdle();
        EXPECT_EQ(preferences.hotKeyProblem(), step.problem);
        EXPECT_EQ(controller.state().shortcutHint(), step.hint);
        const ShortcutText text = preferences.shortcutText(ShortcutPolicy::Target::panel);
        EXPECT_EQ(text.chord, step.text.chord);
        EXPECT_EQ(text.available, step.text.available);
    }
    EXPECT_EQ(logs.back(), "could not register " + preferences.shortcutDisplay().toStdString() + ": failed");

    // Bound again: a press with the desktop's token opens the panel with it.
    backend.answerLater(id, {HotKeyBackend::Status::ok, QStringLiteral("Alt+Space")});
    mainQueue.runUntilIdle();
    backend.deliver(id, QStringLiteral("token-1"));
    mainQueue.runUntilIdle();
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(window.activationTokens, std::vector<QString>{QStringLiteral("token-1")});
    EXPECT_TRUE(window.key);
    window.finishSlide();
    // Closing spends no token.
    backend.deliver(id, QStringLiteral("token-2"));
    mainQueue.runUntilIdle();
    EXPECT_FALSE(controller.isShown());
    EXPECT_EQ(window.activationTokens.size(), 1u);
}

// While a box of pelk's asks a question (a restore's confirmation), every
// other window of pelk's is held: the hot key brings that box up with the
// keyboard in place of a panel that would take no key, not even Escape. Once
// it is answered, the hot key opens and closes the panel as before.
TEST_F(HUDControllerTest, TheHotKeyBringsUpABoxThatAsksInPlaceOfAPanelThatTakesNoKey)
{
    bool boxUp = true;
    int raised = 0;
    modalBox = [&] {
        if (boxUp)
            ++raised;
        return boxUp;
    };
    HUDController& controller = make();
    controller.presenter().toggleFromHotKey(QStringLiteral("token-1"));
    mainQueue.runUntilIdle();
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(controller.isShown());
    EXPECT_FALSE(window.visible);
    EXPECT_TRUE(window.activationTokens.empty()) << "the desktop's permission is the box's";

    boxUp = false;
    controller.presenter().toggleFromHotKey();
    mainQueue.runUntilIdle();
    EXPECT_TRUE(controller.isShown());
    window.finishSlide();
    controller.presenter().toggleFromHotKey();
    mainQueue.runUntilIdle();
    window.finishSlide();
    EXPECT_FALSE(controller.isShown());
    EXPECT_EQ(raised, 1);
}

TEST_F(HUDControllerTest, AShownPanelAlreadyIdleCountsAsClosed)
{
    HUDController& controller = make();
    openAndSettle();
    controller.presenter().dismiss(true, false);
    controller.presenter().setScreen(HUDScreen::idle);
    controller.presenter().toggleFromHotKey();
    EXPECT_TRUE(controller.isShown());
}

// --- Sections, pop-outs, sync, releasing

TEST_F(HUDControllerTest, TheKeymapOpensOnTheSectionShown)
{
    HUDController& controller = make();
    std::optional<KeymapSection> opened;
    controller.setOnOpenKeymap([&](KeymapSection section) { opened = section; });
    const struct {
        HUDScreen screen;
        std::optional<Uuid> card;
        bool scratchEdit;
        KeymapSection expected;
    } cases[] = {
        {HUDScreen::idle, {}, false, KeymapSection::list},
        {HUDScreen::search, {}, false, KeymapSection::list},
        {HUDScreen::allCards, {}, false, KeymapSection::allCards},
        {HUDScreen::card, Uuid::random(), false, KeymapSection::card},
        {HUDScreen::card, StashCard::scratchID(), false, KeymapSection::scratch},
        {HUDScreen::drop, {}, false, KeymapSection::drop},
        {HUDScreen::edit, {}, false, KeymapSection::edit},
        {HUDScreen::capture, {}, false, KeymapSection::capture},
        {HUDScreen::capture, {}, true, KeymapSection::stashEdit},
        {HUDScreen::trash, {}, false, KeymapSection::trash},
        {HUDScreen::templates, {}, false, KeymapSection::templates},
        {HUDScreen::locked, {}, false, KeymapSection::lock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.screen));
        controller.presenter().setScreen(c.screen);
        controller.state().setOpenCardID(c.card);
        controller.state().setScratchEdit(c.scratchEdit ? std::optional(ScratchEdit{}) : std::nullopt);
        controller.presenter().openKeymap();
        EXPECT_EQ(opened, c.expected);
    }
    // Locked, any screen.
    appLock->lock(AppLock::ShutCause::byHand);
    controller.presenter().setScreen(HUDScreen::search);
    EXPECT_EQ(controller.presenter().keymapSection(), KeymapSection::lock);
}

TEST_F(HUDControllerTest, PopOutRefusesSensitiveFieldsAndClosesOnSuccess)
{
    const SharedCard card =
        addCard("Mail", {field("user", "ann"),
                         StashField{.id = Uuid::random(), .name = "pin", .value = "1234", .isSensitive = true}});
    HUDController& controller = make();
    std::optional<ListController::PopOutRefusal> answer;
    int asked = 0;
    controller.list().setOnPopOut([&](const Uuid&, const Uuid&) {
        ++asked;
        return answer;
    });
    openAndSettle();
    controller.presenter().open(*card);
    const auto fieldRow = [&](const std::string& name) {
        for (std::size_t i = 0; i < controller.state().rows().size(); ++i) {
            const HUDRow row = controller.state().rows().at(i);
            if (const auto* f = row.as<HUDRow::Field>(); f && f->field.name == name)
                return static_cast<int>(i);
        }
        return -1;
    };
    controller.state().setSelectedIndex(fieldRow("pin"));
    controller.list().popOutSelection();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(controller.state().footerMessage(), strings.say("popOutSensitive"));

    controller.state().setSelectedIndex(fieldRow("user"));
    answer = ListController::PopOutRefusal::alreadyOpen;
    controller.list().popOutSelection();
    EXPECT_TRUE(controller.isShown());
    answer.reset();
    controller.list().popOutSelection();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(controller.isShown());
}

TEST_F(HUDControllerTest, ASyncRefreshDisarmsWhatItRebuilt)
{
    const SharedCard kept = addCard("Kept");
    const SharedCard gone = addCard("Gone");
    HUDController& controller = make();
    HUDState& state = controller.state();
    openAndSettle();
    controller.presenter().showAllCards(std::nullopt, std::nullopt);
    state.setEmptyTrashArmed(true);
    state.setArmedFooter(QStringLiteral("Empty 1 card from the trash?"));
    state.setFooterMessage(QStringLiteral("Empty 1 card from the trash?"));
    store.reloadAfterSync();
    EXPECT_FALSE(state.emptyTrashArmed());
    EXPECT_FALSE(state.armedFooter());
    EXPECT_FALSE(state.footerMessage());

    // A card deleted elsewhere sends its card screen back to search.
    controller.presenter().open(*gone);
    ASSERT_TRUE(store.deleteCard(gone->id));
    store.reloadAfterSync();
    EXPECT_EQ(state.screen(), HUDScreen::search);
    (void)kept;
}

TEST_F(HUDControllerTest, ReleasingPlaintextEmptiesTheHUD)
{
    addCard("Bank");
    HUDController& controller = make();
    HUDState& state = controller.state();
    openAndSettle();
    state.setQuery(QStringLiteral("Ba"));
    state.setDraft(EditDraft());
    state.setCapture(QStringLiteral("note"));
    state.setPendingDrop(PendingDrop());
    controller.presenter().flash(QStringLiteral("copied"), true, 0);
    close();
    controller.releasePlaintext();
    EXPECT_TRUE(state.rows().empty());
    EXPECT_TRUE(state.query().isEmpty());
    EXPECT_FALSE(state.draft());
    EXPECT_TRUE(state.capture().isEmpty());
    EXPECT_FALSE(state.pendingDrop());
    EXPECT_FALSE(state.footerMessage());
    EXPECT_EQ(state.screen(), HUDScreen::idle);
    EXPECT_FALSE(controller.presenter().closedOn());
}

TEST_F(HUDControllerTest, TypingRebuildsTheRowsAndBlankQueriesShowTheDefaultList)
{
    addCard("Bank");
    addCard("Mail");
    HUDController& controller = make();
    openAndSettle();
    const std::size_t defaultRows = controller.state().rows().size();
    controller.presenter().setQuery(QStringLiteral("Bank"));
    EXPECT_NE(controller.state().rows().size(), defaultRows);
    controller.presenter().setQuery(QStringLiteral("   "));
    EXPECT_EQ(controller.state().rows().size(), defaultRows);
    controller.presenter().setQuery(QStringLiteral("zzzzqqq"));
    EXPECT_TRUE(controller.state().rows().empty());
}

TEST_F(HUDControllerTest, SelectingSkipsHeadersAndTheTrashOpensOnlyWithCardsInIt)
{
    const SharedCard bank = addCard("Bank");
    addCard("Mail");
    HUDController& controller = make();
    HUDState& state = controller.state();
    openAndSettle();
    controller.presenter().setQuery(QStringLiteral("a"));
    std::vector<int> rows, headers;
    for (std::size_t i = 0; i < state.rows().size(); ++i)
        (state.rows().kindAt(i) == HUDRowList::kindOf<HUDRow::SectionHeader>() ? headers : rows)
            .push_back(static_cast<int>(i));
    ASSERT_GE(rows.size(), 2U);
    controller.list().select(rows[1]);
    EXPECT_EQ(state.selectedIndex(), rows[1]);
    std::vector<int> ignored = {-1, static_cast<int>(state.rows().size())};
    ignored.insert(ignored.end(), headers.begin(), headers.end());
    for (int index : ignored) {
        controller.list().select(index);
        EXPECT_EQ(state.selectedIndex(), rows[1]);
    }
    // A new row disarms what the old one armed.
    state.setEmptyTrashArmed(true);
    controller.list().select(rows[0]);
    EXPECT_EQ(state.selectedIndex(), rows[0]);
    EXPECT_FALSE(state.emptyTrashArmed());

    controller.presenter().showTrash();
    EXPECT_EQ(state.screen(), HUDScreen::search);
    EXPECT_EQ(state.footerMessage(), strings.say("trashIsEmpty"));

    ASSERT_TRUE(store.deleteCard(bank->id));
    controller.presenter().showTrash();
    EXPECT_EQ(state.screen(), HUDScreen::trash);
    EXPECT_EQ(state.rows().size(), store.trashRows().size());
    EXPECT_FALSE(state.footerMessage());
}

} // namespace

} // namespace hudControllerTest
