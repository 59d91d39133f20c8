/*
 * Runs DropController over a real store and HUDState, while the panel around it is a double that
 * logs calls as text. A test calls make() first, hands the controller a drop or a drag, and then
 * looks at the pending drop, the screen, the store and the log. Work that was queued has to be run
 * by the test: settle() finishes intakes and then the main queue, and mainQueue.advance() lets
 * timers fall due.
 */
#include "app/HUD/Roles/DropController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"

#include "tests/app/Model/StoreFixture.h"
#include "tests/doubles/app/ControllerDesktop.h"
#include "tests/doubles/app/RecordingDropPanels.h"
#include "tests/doubles/app/RecordingPanelActions.h"
#include "tests/doubles/app/RecordingWatchActions.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dropControllerTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The panel around the drops, without a HUD controller: its presenter and
// watches as recording doubles and its host side written out here, all
// into one log.
class PanelAround final : public RecordingPanelActions,
                          public RecordingWatchActions,
                          public DropController::Panel,
                          public DropController::Peers {
public:
    // Set by the three calls that open the panel and reported by isShown(), so the controller sees
    // its own opening take effect.
    bool shown = false;
    // Set by a test to say whether an open draft accepts files, which decides where dropped files
    // go.
    bool draftTakesFiles = false;
    std::optional<ScreenInfo> onScreen;
    // Appended to by addWaitingFiles() and kept out of the log, so a test that reuses the panel
    // has to clear it.
    std::vector<std::filesystem::path> waitingFiles;

    bool isShown() const override { return shown; }
    std::optional<ScreenInfo> panelScreen() const override { return onScreen; }
    QRectF visiblePanelRect() const override { return {}; }
    std::optional<HUDScreen> resumePoint() const override { return std::nullopt; }
    bool isDraggingOut() const override { return false; }
    void present(bool takeFocus) override
    {
        shown = true;
        record("present", takeFocus);
    }
    void presentOn(const ScreenInfo& screen) override
    {
        shown = true;
        onScreen = screen;
        record("presentOn", screen.name);
    }
    void showSearch(bool automatic) override
    {
        shown = true;
        record("showSearch", automatic);
    }
    void claimKeyboardFocus() override { record("claimKeyboardFocus"); }
    void holdOpenForDrag() override { record("holdOpenForDrag"); }
    void queueIntakeFailure(const QString& description) override { record("queueIntakeFailure", description); }
    bool takesFilesIntoDraft() const override { return draftTakesFiles; }
    void addWaitingFiles(const std::vector<std::filesystem::path>& files) override
    {
        waitingFiles.insert(waitingFiles.end(), files.begin(), files.end());
    }
    void editNewCard(const StashCard& card) override { record("editNewCard", card.title); }
};

// The drop role on its own over a real drawer and store; time moves only by
// hand.
class DropControllerTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the store used below belongs to it. A fatal
        // failure inside open() returns from open() alone; the wrapper makes it end SetUp as well.
        StoreFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(open());
        // The outer function hands out a check and the inner one is that check. It answers true
        // each time, so a capture session never reads as ended in these tests.
        store.setCaptureSessionValidity([] { return [] { return true; }; });
    }
    void TearDown() override
    {
        // The controller was built on the store, so it goes before the base fixture is torn down.
        drops.reset();
        StoreFixture::TearDown();
    }

    // Without an argument the controller gets the desktop's windowless panels; a test that passes
    // its own must keep them alive as long as the controller.
    DropController& make(DropPanels* dropPanels = nullptr)
    {
        // On a second call the new controller is built before the assignment destroys the old one,
        // so both exist for a moment over the same state and panel. PanelAround plays four parties
        // and is therefore passed four times.
        drops = std::make_unique<DropController>(
            store, *desktop.lock, state,
            DropController::Desktop{mainQueue, clock, strings, desktop.preferences, desktop.window, desktop.screens,
                                    *desktop.securityScopes,
                                    dropPanels ? *dropPanels : desktop.services(mainQueue, clock, strings).windowless,
                                    desktop.services(mainQueue, clock, strings).recentFiles, [](std::string_view) {}},
            panel, panel, panel, panel);
        drops->wire();
        // Runs whatever wiring has queued, so that a test starts from a quiet queue.
        mainQueue.runUntilIdle();
        return *drops;
    }
    void settle()
    {
        // Intakes come first: in the other order, anything a finishing intake posts to the main
        // queue would still be waiting on return.
        activities.drainIntakes();
        mainQueue.runUntilIdle();
    }
    std::filesystem::path file(const std::string& name)
    {
        const auto path = dir / "files" / name;
        std::filesystem::create_directories(path.parent_path());
        writeFile(path, "file bytes");
        return path;
    }

    // The texts the panel shows, in English.
    Strings strings{AppLanguage::english};
    ControllerDesktop desktop{mainQueue};
    // Its initialiser reads desktop and strings, so it has to be declared after both.
    HUDState state{mainQueue, HUDState::Presentation::current(desktop.preferences, strings)};
    PanelAround panel;
    RecordingDropPanels panels;
    // Declared last and so destroyed first, before the panel, state and desktop it was built on.
    std::unique_ptr<DropController> drops;
};

} // namespace

TEST_F(DropControllerTest, ADroppedTextOpensThePanelAndIsSavedIntoTheCardItAims)
{
    const SharedCard bank = addCard(store, "Bank");
    DropController& controller = make();
    controller.receiveDrop(QStringLiteral("PIN: 4471"));
    ASSERT_TRUE(state.pendingDrop());
    EXPECT_EQ(state.screen(), HUDScreen::drop);
    EXPECT_EQ(state.pendingDrop()->destination, PendingDrop::Destination::card(bank->id));
    // The drop is the user's doing: noted for the idle lock, and it opens
    // the closed panel with the keyboard.
    EXPECT_EQ(panel.activityNotes, 1);
    EXPECT_EQ(panel.calls, std::vector<std::string>{"present(true)"});

    controller.saveDrop();
    settle();
    // "PIN: 4471" becomes one field of the card, not a card of its own.
    EXPECT_EQ(store.card(bank->id)->fields.size(), 1u);
    EXPECT_TRUE(controller.unappendedDrops().empty());
    const QString said = strings.say("savedDrop", strings.say("fields", Strings::Count{1}), QStringLiteral("Bank"));
    // Guards the index below: size() is unsigned, so with fewer than two calls the subtraction
    // would wrap around.
    ASSERT_GE(panel.calls.size(), 2u);
    // The message has to come before the request to close. Its text is built from the same strings
    // table, so a changed wording does not break the test.
    EXPECT_EQ(panel.calls[panel.calls.size() - 2], "flash(" + said.toStdString() + ",1.4)");
    EXPECT_EQ(panel.calls.back(), "closeAfterCopy(0.6)");
}

TEST_F(DropControllerTest, DroppedFilesGoToAnOpenDraftThatTakesThemElseToTheDrop)
{
    const struct {
        const char* name;
        bool draftTakesFiles;
    } cases[] = {{"a draft takes them", true}, {"no draft", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DropController& controller = make();
        // state and panel outlive the controller of the pass before, so what that pass left in
        // them is cleared here.
        state.setPendingDrop(std::nullopt);
        panel.waitingFiles.clear();
        panel.shown = true;
        panel.draftTakesFiles = c.draftTakesFiles;
        const auto a = file("a.pdf");
        // Naming the vector type selects the overload for files; the other one used here takes
        // text.
        controller.receiveDrop(std::vector<std::filesystem::path>{a});
        EXPECT_EQ(panel.waitingFiles.size(), c.draftTakesFiles ? 1u : 0u);
        EXPECT_EQ(state.pendingDrop().has_value(), !c.draftTakesFiles);
    }
}

TEST_F(DropControllerTest, ADragCarriedToATopEdgeOpensThePanelThereAndANoShowClosesItAfterSixSeconds)
{
    make(&panels);
    const QRect geometry(0, 0, 1600, 1000);
    drops->prepareForDrop(ScreenInfo{QStringLiteral("DP-1"), geometry, geometry});
    EXPECT_EQ(state.screen(), HUDScreen::drop);
    // The panel is told to stay open for the drag before it is presented.
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"holdOpenForDrag", "presentOn(DP-1)"}));

    // 5.9 is just short of the six seconds, so no third call may have come; another 0.2 makes 6.1
    // and passes them.
    mainQueue.advance(5.9);
    EXPECT_EQ(panel.calls.size(), 2u);
    mainQueue.advance(0.2);
    EXPECT_EQ(panel.calls.back(), "dismiss(false,false)");
}

} // namespace dropControllerTest
