/*
 * Runs an EditController against a real store and checks two results: the HUD state it leaves and
 * the ordered log of calls it makes on its surroundings. One PanelAround object fills the panel
 * roles of both controllers, so calls made through different interfaces can be compared as one
 * sequence. The fixture builds the DropController first because the editor is given a reference to
 * it. Work put on the intakes or the main queue advances only when a test calls settle(), and each
 * test clears the log just before the step it examines.
 */
#include "app/HUD/Roles/EditController.h"

#include "app/Design/Strings.h"
#include "app/HUD/Roles/DropController.h"
#include "app/HUD/State/DraftStashItem.h"
#include "app/HUD/State/HUDState.h"

#include "tests/app/Model/StoreFixture.h"
#include "tests/doubles/app/ControllerDesktop.h"
#include "tests/doubles/app/RecordingPanelActions.h"
#include "tests/doubles/app/RecordingWatchActions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace editControllerTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The panel around the editor, without a HUD controller: its presenter and
// watches as recording doubles and the host sides of the editor and of the
// drops it reads written out here, all into one log.
class PanelAround final : public RecordingPanelActions,
                          public RecordingWatchActions,
                          public DropController::Panel,
                          public DropController::Peers,
                          public EditController::Panel {
public:
    // What isShown() answers. The intake test flips it between passes to send the same message
    // down either route.
    bool shown = true;

    bool isShown() const override { return shown; }
    void open(const StashCard& card) override { record("open", card.title); }
    void claimKeyboardFocus() override { record("claimKeyboardFocus"); }
    void refreshAfterSync() override { record("refreshAfterSync"); }
    void queueIntakeFailure(const QString& description) override { record("queueIntakeFailure", description); }
    void queueDraftMessage(const QString& message) override { record("queueDraftMessage", message); }
    void stashRestored(std::optional<HUDScreen> screen) override
    {
        // A missing screen is logged as "none", so a restore with no resume point still leaves an
        // entry to compare.
        record("stashRestored", screen ? name(*screen) : std::string("none"));
    }

    // The plain queries from here on give fixed neutral answers and leave no trace in the log, so
    // a controller may ask them any number of times without upsetting an expected sequence.
    std::optional<ScreenInfo> panelScreen() const override { return std::nullopt; }
    QRectF visiblePanelRect() const override { return {}; }
    std::optional<HUDScreen> resumePoint() const override { return std::nullopt; }
    bool isDraggingOut() const override { return false; }
    void present(bool takeFocus) override { record("present", takeFocus); }
    void presentOn(const ScreenInfo& screen) override { record("presentOn", screen.name); }
    void showSearch(bool automatic) override { record("showSearch", automatic); }
    void holdOpenForDrag() override { record("holdOpenForDrag"); }
    bool takesFilesIntoDraft() const override { return false; }
    void addWaitingFiles(const std::vector<std::filesystem::path>&) override { record("addWaitingFiles"); }
    void editNewCard(const StashCard& card) override { record("editNewCard", card.title); }
};

// The editing role on its own over a real drawer and store; time moves only
// by hand.
class EditControllerTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // A fatal failure in open() returns from SetUp at once, so no controller is built over a
        // store that did not open. GoogleTest still runs TearDown then, where resetting the empty
        // pointers does nothing.
        ASSERT_NO_FATAL_FAILURE(open());
        PanelServices& services = desktop.services(mainQueue, clock, strings);
        // The panel is passed four times, once for each interface the constructor wants, and all
        // of those calls land in the same log.
        drops = std::make_unique<DropController>(store, *desktop.lock, state,
                                                 DropController::Desktop{mainQueue, clock, strings, desktop.preferences,
                                                                         desktop.window, desktop.screens,
                                                                         *desktop.securityScopes, services.windowless,
                                                                         services.recentFiles, [](std::string_view) {}},
                                                 panel, panel, panel, panel);
        edit = std::make_unique<EditController>(store, *desktop.lock, desktop.noLessons, state,
                                                EditController::Desktop{mainQueue, clock, strings, desktop.window,
                                                                        *desktop.securityScopes, services.languageModel,
                                                                        services.session, services.recentFiles},
                                                panel, panel, *drops, panel);
    }
    void TearDown() override
    {
        // The editor holds on to the drops it was built with, so it goes first. Both go before the
        // base fixture takes down the store they were given.
        edit.reset();
        drops.reset();
        StoreFixture::TearDown();
    }
    void settle()
    {
        // Each round drains the intakes and then runs what is waiting on the main queue. Repeating
        // it gives work queued by one round a chance to finish in the next; a longer chain of
        // handovers would need more rounds.
        for (int i = 0; i < 3; ++i) {
            activities.drainIntakes();
            mainQueue.runUntilIdle();
        }
    }

    // The order of these members matters: the state's initializer reads the desktop's preferences,
    // so the desktop must be declared before it.
    ControllerDesktop desktop{mainQueue};
    HUDState state{mainQueue, HUDState::Presentation::current(desktop.preferences, strings)};
    PanelAround panel;
    std::unique_ptr<DropController> drops;
    std::unique_ptr<EditController> edit;
};

} // namespace

TEST_F(EditControllerTest, ACaptureIsKeptAsItsCardWhichThePanelOpens)
{
    edit->beginNewCard();
    EXPECT_EQ(state.screen(), HUDScreen::capture);
    // The first line becomes the card's title, which is why "Home bank" is expected below without
    // the account line.
    state.setCapture(QStringLiteral("Home bank\nAccount: 12345678\n"));
    // Drops whatever beginNewCard() logged, so the comparison at the end covers the commit alone.
    panel.calls.clear();

    edit->commitCapture();
    const CardList& cards = store.cards();
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 1u);
    EXPECT_EQ(cards->front()->title, "Home bank");
    // A successful commit empties the capture, so the same text is not left there to be kept
    // twice.
    EXPECT_EQ(state.capture(), QString());
    const std::vector<std::string> expected = {
        "open(Home bank)",
        "flash(" + strings.say("kept", QStringLiteral("Home bank")).toStdString() + ",1.4)",
    };
    // Comparing the whole log fixes the order, opening before flashing, and also fails on an extra
    // call.
    EXPECT_EQ(panel.calls, expected);
}

// What an intake says when it ends goes to the footer of a shown panel, with
// the rows refreshed, and waits in the panel for its next opening otherwise.
TEST_F(EditControllerTest, AnEndedIntakeSpeaksInTheFooterOnlyWhileThePanelIsShown)
{
    // Both passes share one store, one editor and one folder, hence a card title and file name of
    // their own for each.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        panel.shown = shown;
        const SharedCard card = store.createCard(shown ? "Shown" : "Hidden");
        ASSERT_TRUE(card);
        const std::filesystem::path lost = dir / (shown ? "a.txt" : "b.txt");
        writeFile(lost, "gone before the intake");
        const PendingAttachment pending = PendingAttachment::make(lost, nullptr, *desktop.securityScopes);
        // The file has to exist while the pending attachment is made and be gone before the intake
        // runs, so that the failure arises in the intake itself.
        std::filesystem::remove(lost);
        panel.calls.clear();

        edit->attachWaitingFiles({pending}, card->id, false);
        settle();
        // Stops before the indexing below if a call is missing. A hidden panel gets a single entry
        // because its rows are not refreshed.
        ASSERT_EQ(panel.calls.size(), shown ? 2u : 1u);
        const std::string said = strings.savedFiles(0, 1, QString::fromStdString(card->title)).toStdString();
        if (shown) {
            EXPECT_EQ(panel.calls[0], "refreshAfterSync");
            // Only the start is compared, which leaves the rest of the flash call, such as its
            // duration, open.
            EXPECT_TRUE(panel.calls[1].starts_with("flash(" + said)) << panel.calls[1];
        } else {
            EXPECT_TRUE(panel.calls[0].starts_with("queueIntakeFailure(" + said)) << panel.calls[0];
        }
    }
}

// Each stashed item tells the panel where its next opening resumes: on the
// editor for a draft, on the capture for text, nowhere in particular for
// names of files alone; an item whose place is taken is left stored.
TEST_F(EditControllerTest, StashedWorkComesBackAndTellsThePanelWhereToResume)
{
    DraftStashItem draft;
    EditDraft typed;
    typed.title = "Bank";
    typed.fields.push_back(DraftField::blank());
    draft.draft = DraftStashItem::Draft(typed);
    DraftStashItem text;
    text.capture = "free text";
    DraftStashItem files;
    files.interruptedFiles = {"a.txt"};
    const std::string interrupted = strings.interruptedIntake({QStringLiteral("a.txt")}).toStdString();

    struct Case {
        const char* name;
        const DraftStashItem& item;
        // Whether the capture already holds "typed" when the item is read.
        bool placeTaken;
        // The value readStashedWork() must return. False is still a successful result: it means
        // the item was not taken, not that reading failed.
        bool taken;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"draft", draft, false, true, {"stashRestored(edit)"}},
        {"capture", text, false, true, {"stashRestored(capture)"}},
        {"files", files, false, true, {"queueDraftMessage(" + interrupted + ")", "stashRestored(none)"}},
        {"capture over typed text", text, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case restored, so a place is occupied only where the case asks
        // for it.
        state.setDraft(std::nullopt);
        state.setCapture(c.placeTaken ? QStringLiteral("typed") : QString());
        panel.calls.clear();

        // The item is handed over as its coded document, so decoding is exercised along with
        // restoring.
        const Result<bool> read = edit->readStashedWork(c.item.document());
        ASSERT_OK(read);
        EXPECT_EQ(*read, c.taken);
        EXPECT_EQ(panel.calls, c.calls);
        if (c.item.draft && c.taken) {
            EXPECT_TRUE(state.draft() && state.draft()->title == "Bank");
        }
        if (c.item.capture) {
            // A refused item must leave the typed text alone; "free text" may appear only when the
            // capture was empty.
            EXPECT_EQ(state.capture(), c.placeTaken ? QStringLiteral("typed") : QStringLiteral("free text"));
        }
    }
}

} // namespace editControllerTest
