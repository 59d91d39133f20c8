/*
 * Checks what the HUD's list actions leave behind in the rows and selection of state(), in the
 * footer message and in the card store. A test fills the store, calls make() and openPanel(), goes
 * to a screen through the presenter and then drives hud->list(). Deleting through the list takes
 * two calls: the first arms and puts a warning in the footer, the second acts if nothing disarmed
 * it in between. The onboarding tests at the end reuse the fixture but build a new panel through
 * start(), while the store, preferences and login service live on for the whole test.
 */
#include "tests/app/HUD/ActionsFixture.h"

#include "app/Platform/KeyCodes.h"
#include "app/Platform/LoginItem.h"
#include "app/Services/Onboarding.h"

#include "core/Repository/CardRepository.h"

#include "tests/doubles/app/MemoryLoginItemService.h"

#include <gtest/gtest.h>

namespace hudControllerListActionsTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class HUDListActionsTest : public ActionsFixture {
protected:
    // The cards come back in the order of the titles, so a test can pick one by index, as in
    // cards[2] for "Visa".
    std::vector<SharedCard> addCards(std::initializer_list<const char*> titles)
    {
        std::vector<SharedCard> cards;
        for (const char* title : titles)
            cards.push_back(addCard(title));
        return cards;
    }

    // Rows that are neither cards nor trashed cards are skipped. The result can therefore be
    // shorter than rows(), and an index into it is not a row index on screens that mix in other
    // kinds of row.
    std::vector<std::string> rowTitles()
    {
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < state().rows().size(); ++i) {
            // Kept in a local so that the row outlives the pointers as<>() gives out in both
            // branches.
            const HUDRow row = state().rows().at(i);
            if (const auto* card = row.as<HUDRow::Card>())
                titles.push_back(card->card->title);
            else if (const auto* trashed = row.as<HUDRow::Trashed>())
                titles.push_back(trashed->trashed->card.title);
        }
        return titles;
    }

    // An empty string stands both for no selection and for a selected row of another kind, so
    // comparing with a title fails in either case instead of dereferencing nothing.
    std::string selectedTitle()
    {
        const std::optional<HUDRow> row = hud->list().selectedRow();
        if (!row)
            return {};
        if (const auto* card = row->as<HUDRow::Card>())
            return card->card->title;
        if (const auto* trashed = row->as<HUDRow::Trashed>())
            return trashed->trashed->card.title;
        return {};
    }

    // Must return void, because a failing ASSERT_TRUE returns from the function it stands in. It
    // ends this helper at the first card that can't be trashed, but the calling test runs on.
    void trashAll(const std::vector<SharedCard>& cards)
    {
        for (const SharedCard& card : cards)
            ASSERT_TRUE(store.deleteCard(card->id));
    }
};

// --- Two-press trashing

TEST_F(HUDListActionsTest, TheFirstPressArmsAndAnyMoveDisarms_TheSecondTrashes)
{
    addCards({"Alpha", "Bank", "Visa"});
    make();
    openPanel();
    hud->presenter().showAllCards(std::nullopt, std::nullopt);
    // Row 1 is "Bank": a middle row, so the selection can move away and come back, and a row is
    // left to take its place.
    hud->list().select(1);

    hud->list().deleteSelectedCard();
    EXPECT_EQ(footer(), "Press again to move “Bank” to the trash");
    // Time alone must not take the warning away. If the message ran out while the row stayed
    // armed, one more press would trash the card without notice.
    mainQueue.advance(5);
    EXPECT_EQ(footer(), "Press again to move “Bank” to the trash");

    // The selection goes from row 1 to 2 and back to 1, so it ends on the row that was armed. This
    // shows that the move itself disarms; comparing the row at the next press with the armed one
    // would not be enough.
    hud->list().moveSelection(1);
    hud->list().moveSelection(-1);
    EXPECT_FALSE(state().purgeArmed());
    EXPECT_FALSE(footer());
    // After the disarming this counts as a first press again: all three cards are still stored and
    // the row is merely armed.
    hud->list().deleteSelectedCard();
    EXPECT_EQ(store.cards()->size(), 3u);
    EXPECT_TRUE(state().purgeArmed());

    // Nothing moved since the last press, so this one trashes. Index 1 stays selected and now
    // holds "Visa", and the armed state is used up, so a third press would have to warn again.
    hud->list().deleteSelectedCard();
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Alpha", "Visa"}));
    EXPECT_EQ(selectedTitle(), "Visa");
    EXPECT_EQ(footer(), "Moved “Bank” to the trash");
    EXPECT_FALSE(state().purgeArmed());
}

TEST_F(HUDListActionsTest, TrashingKeepsThePlaceOrLeavesTheScreen)
{
    addCards({"Alpha", "Bank", "Visa"});
    make();
    openPanel();
    hud->presenter().showAllCards(std::nullopt, std::nullopt);
    // Two presses with no move between them, so each call trashes one card. The selection is set
    // once below, and the later calls act on whatever row the trashing before left selected.
    const auto trashSelected = [&] {
        hud->list().deleteSelectedCard();
        hud->list().deleteSelectedCard();
    };

    // A middle row: the row below moves up into its place.
    hud->list().select(1);
    trashSelected();
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Alpha", "Visa"}));
    EXPECT_EQ(selectedTitle(), "Visa");
    // The last row: the new last row.
    trashSelected();
    // Index 1 was selected and one row is left, so the selection falls back to index 0.
    EXPECT_EQ(rowTitles(), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(selectedTitle(), "Alpha");
    // The only card: the screen is left.
    trashSelected();
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::search);
    // The message has to survive the change of screen, since the list it speaks of is gone.
    EXPECT_EQ(footer(), "Moved “Alpha” to the trash");
}

TEST_F(HUDListActionsTest, TrashingTheOpenCardReturnsToItsList)
{
    const auto cards = addCards({"Alpha", "Bank"});
    make();
    openPanel();
    hud->presenter().showAllCards(std::nullopt, std::nullopt);
    hud->list().select(1);
    hud->list().openSelectedCard();
    ASSERT_EQ(hud->presenter().screen(), HUDScreen::card);
    // On the card's own screen the same call trashes the open card. It still takes two presses,
    // though there is no list selection in view to compare.
    hud->list().deleteSelectedCard();
    hud->list().deleteSelectedCard();
    // The card was opened from the full list and "Alpha" remains there, so the way back leads to
    // allCards and not to search.
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::allCards);
    EXPECT_EQ(rowTitles(), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(footer(), "Moved “Bank” to the trash");
}

TEST_F(HUDListActionsTest, RemovingFieldsAndFilesTakesTwoPresses)
{
    // With no name to quote, the warning has to say “this field” instead of showing empty
    // quotation marks.
    StashField unnamed = field("", "x");
    const SharedCard card = addCard("Bank", {field("IBAN", "DE00"), unnamed});
    make();
    openPanel();
    hud->presenter().open(*card);
    // The rows follow the card's fields: 0 is “IBAN”, 1 is the unnamed field.
    hud->list().select(1);
    hud->list().deleteSelectedField();
    EXPECT_EQ(footer(), "Press again to delete this field");
    hud->list().deleteSelectedField();
    EXPECT_EQ(store.card(card->id)->fields.size(), 1u);
    // The deleted field was the last row, so the selection drops from 1 to 0, onto “IBAN”. The
    // deletion that follows relies on this, as it selects nothing itself.
    EXPECT_EQ(hud->list().selectedIndex(), 0);
    EXPECT_FALSE(state().fieldDeleteArmed());

    // While a field of an open card is selected, deleteSelectedCard() removes that field and not
    // the card. The card is still in the store afterwards, with no fields left.
    hud->list().deleteSelectedCard();
    EXPECT_EQ(footer(), "Press again to delete “IBAN”");
    hud->list().deleteSelectedCard();
    EXPECT_TRUE(store.card(card->id)->fields.empty());
    EXPECT_EQ(footer(), "Deleted “IBAN”");
}

TEST_F(HUDListActionsTest, DiscardingTheLastScratchItemLeavesItsCard)
{
    ASSERT_TRUE(store.putInScratch("loose words", false));
    make();
    openPanel();
    // The scratch is opened like any other card, with its loose texts as fields. Deleting one is
    // worded as discarding, and the text itself serves as its name.
    hud->presenter().open(*store.scratch());
    hud->list().deleteSelectedCard();
    EXPECT_EQ(footer(), "Press again to discard “loose words”");
    hud->list().deleteSelectedCard();
    // An emptied scratch has nothing to show, so the screen goes back to search, unlike a stored
    // card whose last field was deleted.
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::search);
    EXPECT_EQ(footer(), "Discarded “loose words”");
}

TEST_F(HUDListActionsTest, TheScratchCardAndOthersFilesRefuse)
{
    ASSERT_TRUE(store.putInScratch("loose", false));
    // A real file on disk, so that the last check can prove the refusal left it in place.
    const std::filesystem::path path = dir / "report.pdf";
    std::ofstream(path) << "pdf";
    make();
    openPanel();

    hud->presenter().open(*store.scratch());
    // False asks for the selected item and true for the whole card. Both must be refused on the
    // scratch, with the same message.
    hud->list().toggleFavoriteSelection(false);
    EXPECT_EQ(footer(), "Scratch items can't be favorites");
    hud->list().toggleFavoriteSelection(true);
    EXPECT_EQ(footer(), "Scratch items can't be favorites");

    hud->presenter().backToSearch(std::nullopt, std::nullopt);
    // The row is put into the state directly, so the test doesn't depend on a search finding the
    // file. The index has to be set after the rows, as it refers to them.
    state().setRows(HUDRowList(HUDRows{HUDRow{HUDRow::ExternalFile{RecentFile{.url = path, .name = "report.pdf"}}}}));
    state().setSelectedIndex(0);
    // The refusal comes at the first press. There is no warning to confirm, so a second press has
    // nothing armed to carry out.
    hud->list().deleteSelectedCard();
    EXPECT_EQ(footer(), "That file isn't pelk's to delete");
    EXPECT_TRUE(std::filesystem::exists(path));
}

// --- Order and favourites

TEST_F(HUDListActionsTest, CardsMoveWithinTheirEnds)
{
    addCards({"Alpha", "Bank", "Visa"});
    make();
    openPanel();
    hud->presenter().showAllCards(std::nullopt, std::nullopt);
    hud->list().select(0);
    // The offset is relative: -1 on the first row, like 1 on the last one below, would leave the
    // list, so nothing moves. The order does not wrap around.
    hud->list().moveSelectedCard(-1);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Alpha", "Bank", "Visa"}));
    hud->list().moveSelectedCard(1);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Bank", "Alpha", "Visa"}));
    // The selection follows the card from index 0 to 1; staying at index 0 would have put it on
    // "Bank".
    EXPECT_EQ(selectedTitle(), "Alpha");
    hud->list().select(2);
    hud->list().moveSelectedCard(1);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Bank", "Alpha", "Visa"}));
}

TEST_F(HUDListActionsTest, FavouritesMoveInsideTheirSectionAndStaySelected)
{
    for (const SharedCard& card : addCards({"Alpha", "Bank", "Visa"}))
        ASSERT_TRUE(store.setFavorite(true, card->id));
    make();
    openPanel();
    // The range is half-open and counts rows of the whole list, so upper - lower is the number of
    // favorites. It has a value only where the current list has such a section.
    const std::optional<HUDActions::RowRange> section = hud->list().favoriteRows();
    ASSERT_TRUE(section);
    ASSERT_EQ(section->upper - section->lower, 3u);
    const auto favouriteTitles = [&] {
        std::vector<std::string> titles;
        for (std::size_t i = section->lower; i < section->upper; ++i)
            titles.push_back(state().rows().at(i).as<HUDRow::Card>()->card->title);
        return titles;
    };
    // The starting order is read and not assumed, so the test depends only on how the moves change
    // it.
    const std::vector<std::string> before = favouriteTitles();
    // moveFavorite() counts from the start of the section, not of the list. With three favorites
    // the places are 0 to 2, so a move to 3 is out of range and changes nothing.
    hud->list().moveFavorite(2, 3);
    EXPECT_EQ(favouriteTitles(), before);

    // select() takes a row of the whole list, so place 0 of the section has to be turned into
    // section->lower here.
    hud->list().select(static_cast<int>(section->lower));
    hud->list().moveFavorite(0, 1);
    EXPECT_EQ(favouriteTitles(), (std::vector<std::string>{before[1], before[0], before[2]}));
    EXPECT_EQ(selectedTitle(), before[0]);

    // Typing leaves the default list: no section to move in.
    search("Ba");
    EXPECT_FALSE(hud->list().favoriteRows());
}

TEST_F(HUDListActionsTest, MarkingAFieldOrItsWholeCard)
{
    const SharedCard card = addCard("Bank", {field("PIN", "1234", true)});
    make();
    openPanel();
    hud->presenter().open(*card);
    // False marks the selected field and true, further down, the card that holds it. The two marks
    // are kept apart: after this call the field is a favorite and its card is not.
    hud->list().toggleFavoriteSelection(false);
    EXPECT_TRUE(store.card(card->id)->fields[0].isFavorite);
    EXPECT_FALSE(store.card(card->id)->isFavorite);
    EXPECT_EQ(footer(), "Added “PIN” to favorites");
    // Compared by id, because marking could rebuild or reorder the rows, and the same field must
    // stay selected afterwards.
    EXPECT_EQ(hud->list().selectedRow()->as<HUDRow::Field>()->field.id, card->fields[0].id);

    hud->list().toggleFavoriteSelection(true);
    EXPECT_TRUE(store.card(card->id)->isFavorite);
    EXPECT_EQ(footer(), "Added “Bank” to favorites");
    hud->list().toggleFavoriteSelection(true);
    EXPECT_FALSE(store.card(card->id)->isFavorite);
    EXPECT_EQ(footer(), "Removed “Bank” from favorites");
}

// --- The trash

TEST_F(HUDListActionsTest, AnEmptyTrashOnlySaysSo)
{
    // A live card shows that the check looks at the trash and not at whether the store holds
    // anything.
    addCard("Bank");
    make();
    openPanel();
    hud->presenter().showTrash();
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::search);
    EXPECT_EQ(footer(), "The trash is empty");
}

TEST_F(HUDListActionsTest, RestoringKeepsThePlaceAndAnEmptiedTrashGoesBack)
{
    const auto cards = addCards({"Alpha", "Bank", "Visa"});
    trashAll(cards);
    make();
    openPanel();
    hud->presenter().showTrash();
    ASSERT_EQ(hud->presenter().screen(), HUDScreen::trash);
    // The trash's own order is not under test, so it is read from the rows and the later
    // expectations are written in terms of it.
    const std::vector<std::string> order = rowTitles();
    ASSERT_EQ(order.size(), 3u);

    // The middle row: the row below moves up into its place.
    hud->list().select(1);
    // Activating a trashed row restores it, just as restoreSelection() does below, and neither
    // asks for a second press. With rows 0, 1, 2 the restored middle one leaves order[2] at index
    // 1.
    hud->list().activateSelection();
    EXPECT_EQ(footer(), "Restored “" + QString::fromStdString(order[1]) + "”");
    EXPECT_EQ(selectedTitle(), order[2]);
    // The last row: the new last row.
    hud->list().restoreSelection();
    EXPECT_EQ(selectedTitle(), order[0]);
    // The only one: back to search, which shows the message.
    hud->list().restoreSelection();
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::search);
    EXPECT_EQ(footer(), "Restored “" + QString::fromStdString(order[0]) + "”");
    EXPECT_EQ(store.cards()->size(), 3u);
}

TEST_F(HUDListActionsTest, PurgingTakesTwoPressesOnTheSameRow)
{
    const auto cards = addCards({"Alpha", "Bank"});
    trashAll(cards);
    make();
    openPanel();
    hud->presenter().showTrash();
    const std::vector<std::string> order = rowTitles();

    // Nothing was selected by the test, so this relies on the trash opening with its first row
    // selected.
    hud->list().purgeSelection();
    EXPECT_EQ(footer(), "Press again to delete “" + QString::fromStdString(order[0]) + "” for good");
    hud->list().moveSelection(1);
    // This is the second purge call but the first on this row. The move dropped the earlier
    // arming, so the call warns about order[1] and both cards are still in the trash.
    hud->list().purgeSelection();
    EXPECT_EQ(footer(), "Press again to delete “" + QString::fromStdString(order[1]) + "” for good");
    EXPECT_EQ(store.trashed()->size(), 2u);
    hud->list().purgeSelection();
    EXPECT_EQ(store.trashed()->size(), 1u);
    EXPECT_EQ(footer(), "Deleted “" + QString::fromStdString(order[1]) + "” for good");
    EXPECT_EQ(selectedTitle(), order[0]);
}

TEST_F(HUDListActionsTest, EmptyingCountsWhatItWarnedOfEvenAfterASync)
{
    const auto cards = addCards({"Alpha", "Bank", "Visa"});
    // "Visa" stays out of the trash for now, so the first warning counts 2 and the later one 3.
    trashAll({cards[0], cards[1]});
    make();
    openPanel();
    hud->presenter().showTrash();
    hud->list().emptyTrash();
    EXPECT_EQ(footer(), "Press again to delete 2 cards for good");

    // Another device trashed a third card meanwhile.
    ASSERT_OK(store.repository()->trash(cards[2]->id));
    store.reloadAfterSync();
    EXPECT_EQ(store.trashed()->size(), 3u);
    // The warning spoke of two cards and no longer holds. If it stayed armed, the next press would
    // delete three cards after announcing two.
    EXPECT_FALSE(state().emptyTrashArmed());
    EXPECT_FALSE(footer());

    // Disarmed, so this press just warns again with the new count, and the one after it empties
    // the trash.
    hud->list().emptyTrash();
    EXPECT_EQ(store.trashed()->size(), 3u);
    EXPECT_EQ(footer(), "Press again to delete 3 cards for good");
    hud->list().emptyTrash();
    EXPECT_TRUE(store.trashed()->empty());
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::search);
    EXPECT_EQ(footer(), "Emptied the trash");
}

// --- The lessons' chords

class HUDOnboardingKeysTest : public HUDListActionsTest {
protected:
    // A new panel over the lessons at `step`, the prompt pending or not.
    void start(std::optional<OnboardingStep> step, bool prompt = false)
    {
        // An earlier case's panel is dismissed and destroyed before the preferences change, so it
        // can't react to the next case's setup.
        if (hud) {
            hud->presenter().dismiss(false, false);
            hud.reset();
        }
        // Puts back what an earlier case may have changed. loginItem has to forget its status
        // after the service got the new one, or it could go on answering with the old. The
        // service's call counts are not reset here.
        loginService.setStatus(LoginItemStatus::notRegistered);
        loginItem.forgetStatus();
        backupSettingsOpened = 0;
        preferences.setAppLockEnabled(false);
        // The step and the prompt are set before make(), so the new panel starts out with them.
        preferences.setOnboardingStep(step);
        preferences.setOnboardingSensitivePrompt(prompt ? SensitivePromptState::pending : SensitivePromptState::notYet);
        make(onboarding);
        hud->setOnOpenBackupSettings([this] { ++backupSettingsOpened; });
        // Answers for the device, so that the case that switches the lock on doesn't depend on the
        // machine running the test.
        hud->lessons().setCanEnableOnboardingLock([] { return true; });
        openPanel();
    }

    // The order of these members matters: each refers to the one before it, and members are
    // constructed in the order they are declared.
    MemoryLoginItemService loginService;
    LoginItem loginItem{loginService, mainQueue};
    Onboarding onboarding{preferences, loginItem};
    int backupSettingsOpened = 0;
};

// The case names below call this modifier Ctrl.
constexpr std::uint32_t command = KeyCodes::command;
constexpr std::uint32_t commandShift = KeyCodes::command | KeyCodes::shift;

TEST_F(HUDOnboardingKeysTest, ChordsApplyOnlyWhereTheRowOffersThem)
{
    // `before` may be empty and is tested before the call. `check` is called without a test, and
    // an empty std::function would throw, so cases with nothing to check pass noCheck.
    struct Case {
        const char* name;
        std::optional<OnboardingStep> step;
        bool prompt;
        std::function<void()> before;
        const char* key;
        std::uint32_t modifiers;
        bool used;
        std::function<void()> check;
    };
    const auto noCheck = [] {};
    // Runs after start(), which sets the status to notRegistered and would undo it if it came
    // first.
    const auto awaitingApproval = [&] {
        loginService.setStatus(LoginItemStatus::requiresApproval);
        loginItem.forgetStatus();
    };
    const Case cases[] = {
        {"Ctrl+. ends a lesson",
         OnboardingStep::cards,
         false,
         {},
         ".",
         command,
         true,
         [&] { EXPECT_EQ(preferences.onboardingStep(), OnboardingStep::done); }},
        {"Ctrl+. on finish is not used",
         OnboardingStep::finish,
         false,
         {},
         ".",
         command,
         false,
         [&] { EXPECT_EQ(preferences.onboardingStep(), OnboardingStep::finish); }},
        {"Ctrl+Shift+. is not Ctrl+.", OnboardingStep::cards, false, {}, ".", commandShift, false, noCheck},
        {"Ctrl+, on backup opens its settings",
         OnboardingStep::backup,
         false,
         {},
         ",",
         command,
         true,
         [&] { EXPECT_EQ(backupSettingsOpened, 1); }},
        {"Ctrl+, elsewhere is not used",
         OnboardingStep::cards,
         false,
         {},
         ",",
         command,
         false,
         [&] { EXPECT_EQ(backupSettingsOpened, 0); }},
        {"Ctrl+J turns launch at login on",
         OnboardingStep::finish,
         false,
         {},
         "j",
         command,
         true,
         [&] { EXPECT_EQ(loginService.registers(), 1); }},
        {"Ctrl+J turns it off while it awaits approval", OnboardingStep::finish, false, awaitingApproval, "j", command,
         true, [&] { EXPECT_EQ(loginService.unregisters(), 1); }},
        {"Ctrl+I opens the settings only while approval waits",
         OnboardingStep::finish,
         false,
         {},
         "i",
         command,
         false,
         [&] { EXPECT_EQ(loginService.settingsOpened(), 0); }},
        {"Ctrl+I while approval waits", OnboardingStep::finish, false, awaitingApproval, "i", command, true,
         [&] { EXPECT_EQ(loginService.settingsOpened(), 1); }},
        {"Ctrl+Shift+U on the prompt switches the lock on",
         OnboardingStep::done,
         true,
         {},
         "u",
         commandShift,
         true,
         [&] { EXPECT_TRUE(preferences.appLockEnabled()); }},
        {"Ctrl+Shift+U with the lock on reaches the tables", OnboardingStep::done, true,
         [&] { preferences.setAppLockEnabled(true); }, "u", commandShift, false, noCheck},
        {"Ctrl+. answers the prompt",
         OnboardingStep::done,
         true,
         {},
         ".",
         command,
         true,
         [&] {
             EXPECT_EQ(preferences.onboardingSensitivePrompt(), SensitivePromptState::done);
             EXPECT_FALSE(onboarding.sensitiveVisible());
         }},
        {"no chord while the lock screen shows", OnboardingStep::cards, false,
         [&] { state().setScreen(HUDScreen::locked); }, ".", command, false, noCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.step, c.prompt);
        if (c.before)
            c.before();
        const QString key = QString::fromUtf8(c.key);
        // The second handler is asked only if the first did not take the key, so one press can't
        // be acted on twice. A case counts as used if either took it.
        const bool used = hud->lessons().handleOnboardingShortcut(key, c.modifiers)
                          || hud->lessons().handleOnboardingCommand(key, c.modifiers);
        EXPECT_EQ(used, c.used);
        // The service's counts run on over the cases, in table order.
        c.check();
    }
}

TEST_F(HUDOnboardingKeysTest, ArrowsStepTheLessonsUnlessTheQueryHasText)
{
    start(OnboardingStep::cards);
    search("ba");
    // True means forward. With text in the query the arrow is left to the text field, so the call
    // reports false and the step stays.
    EXPECT_FALSE(hud->lessons().moveOnboarding(true, command));
    EXPECT_EQ(preferences.onboardingStep(), OnboardingStep::cards);
    search("");
    EXPECT_TRUE(hud->lessons().moveOnboarding(true, command));
    // The following step isn't named, so a lesson put in after cards doesn't break the test. Going
    // back must lead to cards again.
    EXPECT_NE(preferences.onboardingStep(), OnboardingStep::cards);
    EXPECT_TRUE(hud->lessons().moveOnboarding(false, command));
    EXPECT_EQ(preferences.onboardingStep(), OnboardingStep::cards);
    EXPECT_FALSE(hud->lessons().moveOnboarding(true, commandShift));

    preferences.setOnboardingStep(OnboardingStep::finish);
    EXPECT_TRUE(hud->lessons().moveOnboarding(true, command));
    // Finish is the last lesson, so a step forward from it ends the lessons instead of stopping or
    // starting over.
    EXPECT_EQ(preferences.onboardingStep(), OnboardingStep::done);
}

TEST_F(HUDOnboardingKeysTest, TrashingTheSamplesSkipsOnesAlreadyTrashed)
{
    const auto samples = addCards({"Sample bank", "Sample mail", "Sample visa"});
    const SharedCard own = addCard("Mine");
    preferences.setOnboardingSampleCardIDs({samples[0]->id, samples[1]->id, samples[2]->id});
    // One recorded sample is already in the trash when the lessons start. The chord must pass over
    // it and still trash the other two.
    ASSERT_TRUE(store.deleteCard(samples[1]->id));
    start(OnboardingStep::finish);
    // A sample is open when the chord trashes it, so the screen has to leave a card that is no
    // longer live.
    hud->presenter().open(*samples[0]);

    // A single press is enough here, unlike trashing through the list. The one sample trashed
    // before and the two trashed now make three, and "Mine" stays.
    EXPECT_TRUE(hud->lessons().handleOnboardingShortcut(QStringLiteral("x"), commandShift));
    EXPECT_EQ(store.cards()->size(), 1u);
    EXPECT_EQ(store.cards()->front()->id, own->id);
    EXPECT_EQ(store.trashed()->size(), 3u);
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::search);
    EXPECT_FALSE(footer());
}

} // namespace

} // namespace hudControllerListActionsTest
