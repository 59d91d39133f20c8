/*
 * Drives the list controller by itself over a real card store, panel state and app lock. A test
 * sets the screen, rows or pending drop on the state and calls the controller. It then reads the
 * outcome from the store, from the state or from the log of calls kept by the recording double
 * that plays every other role. The controller works on the state and the lock by reference, so
 * SetUp builds them first and TearDown destroys them after it.
 */
#include "app/HUD/Roles/ListController.h"
#include "core/Model/SecurityScopedAccess.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/Services/AppLock.h"

#include "tests/app/Model/StoreFixture.h"
#include "tests/doubles/app/ControllerParts.h"
#include "tests/doubles/app/PanelServices.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingDropActions.h"
#include "tests/doubles/app/RecordingEditActions.h"
#include "tests/doubles/app/RecordingLockActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"
#include "tests/doubles/app/RecordingWatchActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace listControllerTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// What the list asks of the panel beyond its roles, recorded in the same log.
class RecordingListHost : public ListController::Panel, public ListController::Peers, public virtual CallRecord {
public:
    void showSearch(bool automatic) override { record("showSearch", automatic); }
    void open(const StashCard& card) override { record("open", card.title); }
    // Answers with no rows and records nothing, so asking for them does not disturb the tests that
    // compare the whole log.
    HUDRowList searchRows() const override { return {}; }
    void toggleDraftFavorite(bool wholeCard) override { record("toggleDraftFavorite", wholeCard); }
    void keepScratchItem(PendingDrop::ScratchItem) override { record("keepScratchItem"); }
    // Only the name is logged. The attachments are ignored and the completion callback is never
    // run.
    void putInScratch(const std::vector<PendingAttachment>&, const QString& name, std::function<void()>) override
    {
        record("putInScratch", name);
    }
};

using Rest = RecordingActions<RecordingPanelActions, RecordingWatchActions, RecordingLockActions, RecordingEditActions,
                              RecordingDropActions, RecordingListHost>;

// The list's controller alone over a real store and panel state, the rest of
// the panel a recording double: no HUDController stands behind it.
class ListControllerTest : public StoreFixture, protected ControllerParts {
protected:
    // StoreFixture is the first base, so it is fully built before ControllerParts receives the
    // queue.
    ListControllerTest() : ControllerParts(mainQueue) { }

    void SetUp() override
    {
        StoreFixture::SetUp();
        // A fatal failure inside open() would end only that function. The wrapper ends SetUp as
        // well, before anything is built on a store that did not open.
        ASSERT_NO_FATAL_FAILURE(open());
        appLock = std::make_unique<AppLock>(session, preferences, strings, authenticator, mainQueue);
        state = std::make_unique<HUDState>(mainQueue, HUDState::Presentation::current(preferences, strings));
        // The state and the lock are dereferenced here, so both must already exist. The same
        // double fills all seven roles, which puts their calls into one log in the order they
        // happen.
        list = std::make_unique<ListController>(store, *state, *appLock, noLessons, mainQueue, preferences,
                                                ListController::Services{strings, *securityScopes, standIns.activities,
                                                                         standIns.preview, standIns.clipboard,
                                                                         standIns.session, standIns.recentFiles},
                                                ListController::Roles{rest, rest, rest, rest, rest, rest, rest});
    }

    void TearDown() override
    {
        // Goes against the order of construction: the controller was given the state and the lock,
        // and all three must be gone before the fixture tears down what they were built on.
        list.reset();
        state.reset();
        appLock.reset();
        StoreFixture::TearDown();
    }

    // The all-cards list, the selection on its first row.
    void showAllCards()
    {
        state->setScreen(HUDScreen::allCards);
        // The rows are built from the store at this moment, so cards must be added before the
        // call.
        state->setRows(HUDRowList(store.allCardRows()));
        state->setSelectedIndex(0);
        state->normalizeSelection(1);
    }

    // Declared before the controller, as are the services below, so that both outlive it even if
    // TearDown does not get to run.
    Rest rest;
    PanelServices standIns{mainQueue, clock, strings};
    std::unique_ptr<AppLock> appLock;
    std::unique_ptr<HUDState> state;
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    std::unique_ptr<ListController> list;
};

TEST_F(ListControllerTest, ReturnGoesToTheRoleThatOwnsTheScreen)
{
    struct Case {
        HUDScreen screen;
        std::string call;
    };
    // On the edit screen Return moves the focus one field on, where the drop and capture screens
    // commit. The idle screen opens the search as asked for, not as automatic.
    const Case cases[] = {
        {HUDScreen::idle, "showSearch(false)"}, {HUDScreen::locked, "beginUnlock"},    {HUDScreen::drop, "saveDrop"},
        {HUDScreen::edit, "moveEditFocus(1)"},  {HUDScreen::capture, "commitCapture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CallRecord::name(c.screen));
        // All cases share one controller and one log, so the log has to start empty each time.
        rest.calls.clear();
        state->setScreen(c.screen);
        list->activateSelection();
        // Comparing the whole log also fails on an extra call to another role.
        EXPECT_EQ(rest.calls, std::vector<std::string>{c.call});
    }
}

TEST_F(ListControllerTest, UpAndDownOnTheDropScreenStepThroughItsDestinations)
{
    state->setScreen(HUDScreen::drop);
    state->setPendingDrop(PendingDrop{});
    // The destinations in list order, with 0 the current one in the middle: down leads to 2 and up
    // to 4. These are destination numbers, not positions in the list.
    rest.dropChoicesValue = {4, 0, 2};
    rest.dropDestinationIndexValue = 0;
    // The double records a choice without applying it, so the second move starts from 0 again and
    // gives 4.
    list->moveSelection(1);
    list->moveSelection(-1);
    EXPECT_EQ(rest.calls, (std::vector<std::string>{"selectDropDestination(2)", "selectDropDestination(4)"}));

    // A drop being saved holds still.
    rest.calls.clear();
    // The choices from above are still in place, so only the saving flag can account for the
    // silence.
    state->setPendingDrop(PendingDrop{.isSaving = true});
    list->moveSelection(1);
    EXPECT_TRUE(rest.calls.empty());
}

TEST_F(ListControllerTest, DeletingACardTakesTwoPressesAndTheLastOneLeavesTheList)
{
    // With two cards the first deletion leaves one behind, which separates staying in the list
    // from leaving it.
    addCard(store, "Alpha");
    addCard(store, "Beta");
    showAllCards();
    const std::optional<HUDRow> row = state->selectedRow();
    const auto* selected = row ? row->as<HUDRow::Card>() : nullptr;
    ASSERT_TRUE(selected);
    // The title is read from the selected row, so the test does not depend on how the store orders
    // the cards. It is copied because the card is about to go.
    const QString title = QString::fromStdString(selected->card->title);

    // The first press only arms: both cards stay and the footer asks for confirmation by title.
    list->deleteSelectedCard();
    EXPECT_EQ(store.cards()->size(), 2u);
    EXPECT_EQ(list->armedFooter(), strings.say("armMoveToTrash", title));

    // The second press moves the card to the trash, disarms, and refreshes the rows without the
    // test setting them again.
    list->deleteSelectedCard();
    ASSERT_EQ(store.cards()->size(), 1u);
    EXPECT_EQ(store.trashed()->size(), 1u);
    EXPECT_EQ(list->armedFooter(), std::nullopt);
    EXPECT_EQ(state->screen(), HUDScreen::allCards);
    EXPECT_EQ(state->rows().size(), 1u);
    EXPECT_EQ(rest.calls.back(), "flash(" + strings.say("movedToTrash", title).toStdString() + ",1.4)");

    // The last card gone, the panel takes the selection back where it came from.
    rest.calls.clear();
    // Deleting disarmed the list, so the remaining card again needs two presses.
    list->deleteSelectedCard();
    list->deleteSelectedCard();
    EXPECT_TRUE(store.cards()->empty());
    // Searched for anywhere in the log, since its place among the other calls is not part of the
    // rule.
    EXPECT_NE(std::find(rest.calls.begin(), rest.calls.end(), "leaveCard"), rest.calls.end());
}

} // namespace

} // namespace listControllerTest
