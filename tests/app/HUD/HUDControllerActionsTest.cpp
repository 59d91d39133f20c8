/*
 * Drives a whole HUD controller over a store, clipboard, window and focus set up by the fixture,
 * and checks what Return, copying, opening and attachment requests leave behind. A test usually
 * fills the store, calls make() and openPanel(), acts through hud->list() or hud->presenter(), and
 * then reads state(), footer() or a double. Time is moved by hand: mainQueue.advance() runs
 * delayed closes and expiries, window.finishSlide() ends the closing slide, and settleLeases()
 * lets requested attachment copies finish. Checks on the focus therefore come after finishSlide().
 */
#include "tests/app/HUD/ActionsFixture.h"

#include "app/HUD/Roles/ListController.h"

#include "app/Services/ClipboardService.h"

#include "core/Attachments/AttachmentLimits.h"

#include <gtest/gtest.h>

namespace hudControllerActionsTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Builds the row that a list shows for this field, so that indexOf() can find its place among the
// current rows. The index must be valid for the card, as it is not checked.
HUDRow fieldRow(const StashCard& card, std::size_t index) { return HUDRow{HUDRow::Field{card.id, card.fields[index]}}; }

// Adds to the shared fixture an application to hand the keyboard back to, a reading of usage
// counts, and a list holding one recent file.
class HUDControllerActionsTest : public ActionsFixture {
protected:
    // The previous application, which a close that restores the focus
    // activates again.
    void havePreviousApplication()
    {
        // The listed client and the active window must be the same one, 0x500; focus.activated
        // shows that number when the panel hands the keyboard back.
        focus.clientList = {ManualWindowFocus::client(0x500, 900)};
        focus.active = 0x500;
    }

    std::int64_t uses(const Uuid& fieldID)
    {
        // A field that was never used has no entry, which counts as 0.
        const auto found = store.usage().find(fieldID);
        return found == store.usage().end() ? 0 : found->second.count;
    }

    // A recently touched file shown as the only row of the search list.
    RecentFile showRecentFile(const std::filesystem::path& path)
    {
        // The file itself is not touched, so a path that does not exist will do; the test of moved
        // files depends on that.
        const RecentFile file{.url = path, .name = QString::fromStdString(path.filename().string())};
        // The rows are set directly, so no search has to find the file first.
        state().setRows(HUDRowList(HUDRows{HUDRow{HUDRow::ExternalFile{file}}}));
        state().setSelectedIndex(0);
        return file;
    }
};

// --- Selection

TEST_F(HUDControllerActionsTest, SelectingAHeaderOrPastTheEndKeepsTheArm_AnotherRowDisarms)
{
    addCard("Bank", {field("IBAN", "DE00"), field("PIN", "1234", true)});
    ASSERT_TRUE(store.putInScratch("loose", false));
    make();
    openPanel();
    // The default list: the scratch section's header, its item, then more.
    const HUDRowList& rows = state().rows();
    ASSERT_GE(rows.size(), 3u);
    ASSERT_TRUE(rows.at(0).is<HUDRow::SectionHeader>());
    hud->list().select(1);
    // This first call arms the deletion instead of carrying it out.
    hud->list().deleteSelectedCard();
    ASSERT_TRUE(state().fieldDeleteArmed());

    // A header, a negative index, one past the last row, and the selected row itself: each leaves
    // row 1 selected and armed.
    for (int index : {0, -1, static_cast<int>(rows.size()), 1}) {
        SCOPED_TRACE(index);
        hud->list().select(index);
        EXPECT_EQ(hud->list().selectedIndex(), 1);
        EXPECT_TRUE(state().fieldDeleteArmed());
    }
    // Row 2 may be the next section's header, which cannot be selected; the row after it is then
    // taken.
    const int other = rows.at(2).is<HUDRow::SectionHeader>() ? 3 : 2;
    hud->list().select(other);
    EXPECT_EQ(hud->list().selectedIndex(), other);
    EXPECT_FALSE(state().fieldDeleteArmed());
    EXPECT_FALSE(state().armedFooter());
}

TEST(HUDDropStepTest, UpAndDownStepThroughTheDestinationsAndStopAtBothEnds)
{
    // The order is by position, not by value: 4 comes first and 3 last, so a step of 1 from 4
    // gives 0, and a step of -1 from 0 gives 4.
    const std::vector<int> choices{4, 0, 2, 3};
    struct Case {
        std::optional<int> current;
        int step;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {std::nullopt, 1, 4}, // no destination yet: the first
        {7, -1, 4},           // one no longer offered: the first
        {4, 1, 0},
        {0, -1, 4},
        {4, -1, 4}, // held at the top
        {3, 1, 3},  // held at the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current.value_or(-1) << " by " << c.step);
        EXPECT_EQ(ListController::steppedDropChip(choices, c.current, c.step), c.expected);
    }
    // With nothing offered there is no first choice to fall back to, so the current value 1 is not
    // kept either.
    EXPECT_EQ(ListController::steppedDropChip({}, 1, 1), std::nullopt);
}

// --- Copying

TEST_F(HUDControllerActionsTest,
       ReturnOnASensitiveFieldCopiesTheRealValueMarkedCountsOnceAndClosesAfterFortyTwoHundredths)
{
    const SharedCard card = addCard("Bank", {field("PIN", "1234", true)});
    havePreviousApplication();
    make();
    openPanel();
    search("PIN");
    hud->list().select(indexOf(fieldRow(*card, 0)));
    hud->list().activateSelection();

    EXPECT_EQ(systemClipboard.text(), "1234");
    // The value is copied in clear, so both marks have to go with it: the concealed type and the
    // hint meant for clipboard managers.
    EXPECT_TRUE(systemClipboard.formats().contains(ClipboardService::concealedType));
    EXPECT_EQ(systemClipboard.data(ClipboardService::passwordManagerHintType), "secret");
    EXPECT_EQ(uses(card->fields[0].id), 1);
    EXPECT_EQ(footer(), "Copied");

    // 0.4 is still short of the 0.42 delay; a further 0.03 brings the time to 0.43 and past it.
    mainQueue.advance(0.4);
    EXPECT_TRUE(hud->isShown());
    mainQueue.advance(0.03);
    EXPECT_FALSE(hud->isShown());
    // The keyboard goes back to 0x500 exactly once, which is read after the panel has slid away.
    window.finishSlide();
    EXPECT_EQ(focus.activated, std::vector<std::uint64_t>{0x500});
}

TEST_F(HUDControllerActionsTest, AClosingOrReopeningBeforeTheDelayedCloseCancelsIt)
{
    const SharedCard card = addCard("Bank", {field("IBAN", "DE00")});
    havePreviousApplication();
    make();
    openPanel();
    search("IBAN");
    hud->list().select(indexOf(fieldRow(*card, 0)));
    hud->list().activateSelection();
    // Escape within the delay closes once: the deferred close finds the
    // panel closed by someone else and does nothing.
    hud->presenter().dismiss(true, false);
    window.finishSlide();
    // One activation comes from the Escape. The count must still be 1 when the deferred close
    // falls due, since a second activation would take the focus away from whatever has it by then.
    EXPECT_EQ(focus.activated.size(), 1u);
    mainQueue.advance(1);
    EXPECT_EQ(focus.activated.size(), 1u);

    // Opened again within the delay: it stays open.
    openPanel();
    search("IBAN");
    hud->list().select(indexOf(fieldRow(*card, 0)));
    hud->list().activateSelection();
    // Closed and reopened with no time passing, so the old close falls due while the new showing
    // is up.
    hud->presenter().dismiss(true, false);
    openPanel();
    mainQueue.advance(1);
    EXPECT_TRUE(hud->isShown());
}

TEST_F(HUDControllerActionsTest, CopyingAllFieldsOfTheOpenCard)
{
    const SharedCard bank =
        addCard("Bank", {field("IBAN", "DE00"), field("PIN", "1234", true), field("Note", "blue door")});
    const SharedCard empty = addCard("Empty");
    make();
    openPanel();

    hud->presenter().open(*bank);
    hud->list().copyAllFields();
    // One line for each field in card order, with name and value parted by a tab.
    EXPECT_EQ(systemClipboard.text(), "IBAN\tDE00\nPIN\t1234\nNote\tblue door");
    // One sensitive field among the three is enough to mark the whole text.
    EXPECT_TRUE(systemClipboard.formats().contains(ClipboardService::concealedType));
    for (const StashField& f : bank->fields)
        EXPECT_EQ(uses(f.id), 1);
    EXPECT_EQ(footer(), "Copied 3 fields");
    mainQueue.advance(0.5);
    EXPECT_FALSE(hud->isShown());

    openPanel();
    hud->presenter().open(*empty);
    // A marker text: the empty card has to leave the clipboard as it was, and the panel stays open
    // with its message.
    systemClipboard.copyElsewhere("before");
    hud->list().copyAllFields();
    EXPECT_EQ(footer(), "Nothing to copy");
    EXPECT_EQ(systemClipboard.text(), "before");
    mainQueue.advance(1);
    EXPECT_TRUE(hud->isShown());
}

TEST_F(HUDControllerActionsTest, TheScratchCardCopiesItsItemsWithBlankLinesBetween)
{
    ASSERT_TRUE(store.putInScratch("first", false));
    // Gives the two items different times; the later one is copied first.
    clock.advance(1);
    ASSERT_TRUE(store.putInScratch("second", false));
    make();
    openPanel();
    hud->presenter().open(*store.scratch());
    hud->list().copyAllFields();
    // Unlike the text of an ordinary card, this has no field names, only the values.
    EXPECT_EQ(systemClipboard.text(), "second\n\nfirst");
    EXPECT_FALSE(systemClipboard.formats().contains(ClipboardService::concealedType));
}

TEST_F(HUDControllerActionsTest, AllCardsWithOnlyTheScratchCardSaysNothingIsKept)
{
    ASSERT_TRUE(store.putInScratch("loose", false));
    make();
    openPanel();
    // The scratch card does not count as a kept card, so the request ends on the search screen
    // with a message. One ordinary card is enough for the list to open and the message to go.
    hud->presenter().showAllCards(std::nullopt, std::nullopt);
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::search);
    EXPECT_EQ(footer(), "Nothing kept yet.");

    addCard("Bank");
    hud->presenter().showAllCards(std::nullopt, std::nullopt);
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::allCards);
    EXPECT_FALSE(footer());
}

// --- Return on each screen

TEST_F(HUDControllerActionsTest, ReturnOnTheIdleTrashAndLockScreens)
{
    const SharedCard bank = addCard("Bank");
    ASSERT_TRUE(store.deleteCard(bank->id));
    make();

    // No openPanel() comes first: Return itself is what brings the panel up on the search screen.
    hud->list().activateSelection();
    EXPECT_TRUE(hud->isShown());
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::search);

    hud->presenter().showTrash();
    // The deleted card is the only one in the trash, so Return acts on it without a select call.
    // It comes back under its old id.
    hud->list().activateSelection();
    EXPECT_EQ(store.card(bank->id)->title, "Bank");
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::search);
    EXPECT_EQ(footer(), "Restored “Bank”");
}

// --- Recently touched files

TEST_F(HUDControllerActionsTest, AMovedRecentFileSaysSoAndLeavesTheList)
{
    make();
    openPanel();
    struct Case {
        const char* name;
        std::function<void(const RecentFile&)> act;
    };
    const Case cases[] = {
        {"return", [&](const RecentFile&) { hud->list().activateSelection(); }},
        {"copy", [&](const RecentFile& f) { hud->list().copyExternalFile(f); }},
        {"copy path", [&](const RecentFile& f) { hud->list().copyExternalPath(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in every round, because each action takes the row out of the list. The test
        // never creates gone.pdf, so each action meets a missing file.
        const RecentFile file = showRecentFile(dir / "gone.pdf");
        c.act(file);
        EXPECT_EQ(footer(), "That file has moved on");
        for (std::size_t i = 0; i < state().rows().size(); ++i)
            EXPECT_FALSE(state().rows().at(i).is<HUDRow::ExternalFile>());
        EXPECT_TRUE(opened.empty());
        // The two copy actions must notice the missing file before they write, or the clipboard
        // would hold a path that leads nowhere.
        EXPECT_TRUE(systemClipboard.isEmpty());
        EXPECT_TRUE(hud->isShown());
    }
}

TEST_F(HUDControllerActionsTest, RecentFilesOpenCopyAsAFileOrCopyTheirPath)
{
    const std::filesystem::path path = dir / "report.pdf";
    std::ofstream(path) << "pdf";
    havePreviousApplication();
    make();

    openPanel();
    showRecentFile(path);
    // A failed opening keeps the panel up, so the message can be seen and Return can be tried
    // again on the same row.
    opens = false;
    hud->list().activateSelection();
    EXPECT_EQ(footer(), "Couldn't open the file");
    EXPECT_TRUE(hud->isShown());
    opens = true;
    hud->list().activateSelection();
    // An attempt is recorded even when it is told to fail, so one failure and one success make 2.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened.back(), QUrl::fromLocalFile(QString::fromStdString(path.string())));
    // Closed without handing the keyboard back: the file's application takes it.
    EXPECT_FALSE(hud->isShown());
    window.finishSlide();
    // A previous application was set up, so the empty list means that the close did not activate
    // it, not that there was none.
    EXPECT_TRUE(focus.activated.empty());

    openPanel();
    const RecentFile file = showRecentFile(path);
    systemClipboard.copyElsewhere("before");
    hud->list().copyExternalPath(file);
    EXPECT_EQ(systemClipboard.text(), QString::fromStdString(path.string()));
    EXPECT_EQ(footer(), "Copied the path");
    // A full second is well past the usual closing delay: copying a path leaves the panel open,
    // while copying the file below closes it.
    mainQueue.advance(1);
    EXPECT_TRUE(hud->isShown());

    hud->list().copyExternalFile(file);
    // The file is offered as a URI list alone; with a plain-text form beside it, a text field
    // could paste the path instead.
    EXPECT_FALSE(systemClipboard.formats().contains(QStringLiteral("text/plain")));
    EXPECT_TRUE(systemClipboard.formats().contains(QStringLiteral("text/uri-list")));
    EXPECT_EQ(footer(), "Copied the file");
    mainQueue.advance(0.5);
    EXPECT_FALSE(hud->isShown());
}

// --- Links, reveal

TEST_F(HUDControllerActionsTest, OnlyMailPhoneAndWebFieldsOpenAsLinks)
{
    StashField text = field("Note", "hello");
    StashField badMail = field("Mail", "not an address");
    badMail.type = FieldType::email;
    StashField mail = field("Mail", "ana@example.com");
    mail.type = FieldType::email;
    const SharedCard card = addCard("Ana", {text, badMail, mail});
    make();

    openPanel();
    // The three fields have different outcomes: plain text is ignored without a message, a
    // malformed address is refused before anything is opened, and an opening that fails says so.
    hud->list().openField(card->fields[0]);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(footer());

    hud->list().openField(card->fields[1]);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(footer(), "Not a usable link");

    opens = false;
    hud->list().openField(card->fields[2]);
    EXPECT_EQ(footer(), "Couldn't open the link");
    // A use is counted once the link has really opened, so the failure leaves 0 and the success
    // after it makes 1.
    EXPECT_EQ(uses(mail.id), 0);
    EXPECT_TRUE(hud->isShown());

    opens = true;
    hud->list().openField(card->fields[2]);
    // The failed attempt is in the list too; the malformed address never got that far.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened.back().scheme(), "mailto");
    EXPECT_EQ(uses(mail.id), 1);
    EXPECT_FALSE(hud->isShown());
}

TEST_F(HUDControllerActionsTest, RevealShowsOnlySensitiveFieldsForTenSeconds)
{
    const SharedCard card = addCard("Bank", {field("IBAN", "DE00"), field("PIN", "1234", true)});
    make();
    openPanel();
    hud->presenter().open(*card);
    hud->list().select(indexOf(fieldRow(*card, 0)));
    // The IBAN is not sensitive, so asking to reveal it adds no id.
    hud->list().revealSelectedField();
    EXPECT_TRUE(state().revealedFieldIDs().empty());
    hud->list().select(indexOf(fieldRow(*card, 1)));
    hud->list().revealSelectedField();
    EXPECT_TRUE(state().isRevealed(card->fields[1].id));
    // Just past the ten seconds, so the queue has run the step that hides the value again.
    mainQueue.advance(10.01);
    EXPECT_FALSE(state().isRevealed(card->fields[1].id));
}

TEST_F(HUDControllerActionsTest, OpeningFromAFieldRowAndComingBackToIt)
{
    const SharedCard card = addCard("Bank", {field("IBAN", "DE00")});
    make();
    openPanel();
    search("IBAN");
    // Kept for the comparison at the end: the row's id shows that the same row is selected, where
    // an index alone could match a different one.
    const HUDRow row = fieldRow(*card, 0);
    hud->list().select(indexOf(row));
    hud->list().openSelectedCard();
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::card);
    EXPECT_EQ(state().openCardID(), card->id);
    // Opening the card again from its own screen keeps where it came from.
    hud->presenter().open(*card);
    // Had the second open() recorded the card screen as its origin, this would lead back to the
    // card and not to the search.
    hud->presenter().leaveCard();
    EXPECT_EQ(hud->presenter().screen(), HUDScreen::search);
    EXPECT_EQ(hud->list().selectedRow()->id(), row.id());
}

// --- The interface size

TEST_F(HUDControllerActionsTest, AScaleChangeWhileTypingPutsTheSelectionBackOnTheNextTurn)
{
    make();
    openPanel();
    window.key = true;
    // The window holds the keyboard and reports this selection, so the same range has to be asked
    // for again after the size has changed.
    window.textSelection = HUDWindow::TextSelection{2, 3};
    preferences.setUiScale(1.25);
    // The restore waits for a turn of the queue, so the queue has to run before its effect can be
    // read.
    mainQueue.runUntilIdle();
    EXPECT_EQ(state().uiScale(), 1.25);
    ASSERT_EQ(window.selected.size(), 1u);
    EXPECT_EQ(window.selected.front(), (HUDWindow::TextSelection{2, 3}));
    EXPECT_EQ(window.focus.back(), "field");

    // The screen changed before the restore's turn: nothing is restored.
    window.selected.clear();
    // A second undisturbed change comes first and shows that each change restores once; the record
    // is then cleared for the disturbed one.
    preferences.setUiScale(1.5);
    mainQueue.runUntilIdle();
    EXPECT_EQ(window.selected.size(), 1u);
    window.selected.clear();
    // Switches the screen while the new scale is being announced, which is before the restore's
    // turn. The connection is single-shot, so it acts on that one change.
    QObject::connect(
        &state(), &HUDState::uiScaleChanged, &state(), [this] { state().setScreen(HUDScreen::allCards); },
        Qt::SingleShotConnection);
    preferences.setUiScale(1.0);
    mainQueue.runUntilIdle();
    EXPECT_TRUE(window.selected.empty());
}

// --- Attachment leases

TEST_F(HUDControllerActionsTest, TwoQuickReturnsDeliverOnlyTheSecondCopy)
{
    const auto [first, firstFile] = addCardWithFile("First", "one.txt", "one");
    const auto [second, secondFile] = addCardWithFile("Second", "two.txt", "two");
    make();
    openPanel();
    // Puts attachments of two cards into one list, so that the second Return can follow without a
    // change of screen.
    state().setRows(HUDRowList(
        HUDRows{HUDRow{HUDRow::Attachment{first->id, firstFile}}, HUDRow{HUDRow::Attachment{second->id, secondFile}}}));
    hud->list().select(0);
    // Nothing settles between the two Returns, so the newer request has to replace one that is
    // still pending.
    hud->list().activateSelection();
    hud->list().select(1);
    hud->list().activateSelection();
    settleLeases();

    // These are the decrypted copies still on disk. The one behind the clipboard may remain; the
    // overtaken one must be deleted and not merely ignored.
    const std::vector<std::filesystem::path> left = plaintextFiles();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().filename(), "two.txt");
    EXPECT_EQ(footer(), "Copied the file");
    EXPECT_TRUE(systemClipboard.formats().contains(QStringLiteral("text/uri-list")));
    mainQueue.advance(0.5);
    EXPECT_FALSE(hud->isShown());
}

TEST_F(HUDControllerActionsTest, StaleLeasesAreReleasedUnseen)
{
    const auto [card, file] = addCardWithFile("Scans", "scan.txt", "scan");
    addCard("Other", {field("IBAN", "DE00")});
    make();

    // Each case starts a request, does something that makes its result unwanted before it can
    // arrive, and expects the copy to be gone without the callback having run.
    struct Case {
        const char* name;
        AttachmentPurpose purpose;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"moving on from a preview", AttachmentPurpose::preview, [&] { hud->list().moveSelection(1); }},
        {"another clipboard write", AttachmentPurpose::clipboard, [&] { systemClipboard.copyElsewhere("elsewhere"); }},
        {"closing the panel", AttachmentPurpose::openInApp, [&] { hud->presenter().dismiss(false, false); }},
        {"a new query", AttachmentPurpose::dragOut, [&] { hud->presenter().setQuery(QStringLiteral("oth")); }},
        // Last: the file is gone afterwards.
        {"its attachment removed", AttachmentPurpose::openInApp,
         [&, &file = file, &card = card] { ASSERT_TRUE(store.detach(file.id, card->id)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPanel();
        // The second row gives moveSelection(1) somewhere to go. The rows are set in every round
        // because a new query or a fresh opening may replace them.
        state().setRows(HUDRowList(
            HUDRows{HUDRow{HUDRow::Attachment{card->id, file}}, HUDRow{HUDRow::Field{card->id, field("x", "y")}}}));
        state().setSelectedIndex(0);
        int delivered = 0;
        // The callback releases what it is given, so a wrong delivery shows up in the count and
        // leaves no file behind to confuse the next round.
        hud->list().requestLease(file, c.purpose, [&](std::shared_ptr<AttachmentLease> lease) {
            ++delivered;
            lease->release();
        });
        c.meanwhile();
        settleLeases();
        EXPECT_EQ(delivered, 0);
        EXPECT_TRUE(plaintextFiles().empty());
        // A request dropped on purpose is not a read failure and must not be reported as one.
        EXPECT_NE(footer(), "Couldn't read the file");
        // The text written meanwhile must still be there: a late attachment copy may not overwrite
        // it.
        if (c.purpose == AttachmentPurpose::clipboard) {
            EXPECT_EQ(systemClipboard.text(), "elsewhere");
        }
        // Closes the panel if the case left it open, so that every round begins with a fresh
        // openPanel().
        hud->presenter().dismiss(false, false);
        window.finishSlide();
    }
}

TEST_F(HUDControllerActionsTest, LockingDuringADecryptionLeavesNoCopyAndNoProgress)
{
    auto [card, file] = addCardWithFile("Scans", "scan.txt", "scan");
    make();
    openPanel();
    // Shown as large: its progress line appears at once.
    file.byteSize = AttachmentLimits::progressBytes + 1;
    int delivered = 0;
    hud->list().requestLease(file, AttachmentPurpose::openInApp,
                             [&](std::shared_ptr<AttachmentLease>) { ++delivered; });
    EXPECT_EQ(hudActivities.items().size(), 1u);
    // The lock comes before settleLeases(), while the request is still pending, so its progress
    // line and any copy have to be cleared away without a delivery.
    session->lock(LockReason::appLock);
    settleLeases();
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(hudActivities.items().empty());
    EXPECT_TRUE(plaintextFiles().empty());
}

TEST_F(HUDControllerActionsTest, ProgressShowsOnlyAboveSixteenMebibytes)
{
    auto [card, file] = addCardWithFile("Scans", "scan.txt", "scan");
    make();
    openPanel();
    // Both sides of the limit: a size equal to it shows no line, one byte more shows one.
    for (std::int64_t size : {AttachmentLimits::progressBytes, AttachmentLimits::progressBytes + 1}) {
        SCOPED_TRACE(size);
        file.byteSize = size;
        hud->list().requestLease(file, AttachmentPurpose::openInApp,
                                 [](std::shared_ptr<AttachmentLease> lease) { lease->release(); });
        EXPECT_EQ(hudActivities.items().size(), size > AttachmentLimits::progressBytes ? 1u : 0u);
        // Cancelling takes the line away at once, before the abandoned work has settled.
        hud->list().cancelPendingLease();
        EXPECT_TRUE(hudActivities.items().empty());
        // Lets the cancelled work finish, so that it cannot run on into the next round.
        settleLeases();
    }
}

TEST_F(HUDControllerActionsTest, DraggingTheSameAttachmentKeepsTheRequest_AnotherCancelsIt)
{
    const auto [card, file] = addCardWithFile("Scans", "scan.txt", "scan");
    const auto [other, otherFile] = addCardWithFile("Other", "other.txt", "other");
    make();
    openPanel();
    hud->presenter().open(*card);

    struct Case {
        const char* name;
        AttachmentPurpose purpose;
        Uuid dragged;
        bool delivered;
    };
    // Both the file and the purpose count: a clipboard request survives a drag of its own file, a
    // preview does not, and a drag of another file ends the request.
    const Case cases[] = {
        {"same file", AttachmentPurpose::clipboard, file.id, true},
        {"same file, previewed", AttachmentPurpose::preview, file.id, false},
        {"another file", AttachmentPurpose::clipboard, otherFile.id, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool delivered = false;
        hud->list().requestLease(file, c.purpose, [&](std::shared_ptr<AttachmentLease> lease) {
            delivered = true;
            lease->release();
        });
        hudActivities.dragStarted(c.dragged);
        settleLeases();
        EXPECT_EQ(delivered, c.delivered);
        // This holds in every case: a delivered lease is released by the callback, and a cancelled
        // request must leave no copy either.
        EXPECT_TRUE(plaintextFiles().empty());
    }
}

TEST_F(HUDControllerActionsTest, AltReturnPutsTheFileOutForDraggingAndClosesAfterNineTenths)
{
    const auto [card, file] = addCardWithFile("Scans", "scan.txt", "scan");
    make();
    openPanel();
    hud->presenter().open(*card);
    hud->list().dragOutSelection();
    settleLeases();
    EXPECT_EQ(footer(), "File on the clipboard: paste it where you want it");
    ASSERT_EQ(plaintextFiles().size(), 1u);
    EXPECT_EQ(systemClipboard.formats().contains(QStringLiteral("text/uri-list")), true);
    // The 0.42 delay of an ordinary copy has passed by now, yet the panel is still up. This close
    // waits for 0.9, which 0.6 + 0.35 = 0.95 goes past.
    mainQueue.advance(0.6);
    EXPECT_TRUE(hud->isShown());
    mainQueue.advance(0.35);
    EXPECT_FALSE(hud->isShown());
    // The clipboard keeps the copy until something else is copied.
    systemClipboard.copyElsewhere("next");
    // Time is allowed for the old copy to be released before the disk is checked.
    mainQueue.advance(1.1);
    EXPECT_TRUE(plaintextFiles().empty());
}

TEST_F(HUDControllerActionsTest, OpeningAnAttachmentHoldsItsCopyOrSaysItCouldNot)
{
    const auto [card, file] = addCardWithFile("Scans", "scan.txt", "scan");
    havePreviousApplication();
    make();
    openPanel();
    hud->presenter().open(*card);

    // When the file cannot be opened, nobody will read its copy, so it is deleted and the panel
    // stays open with the message.
    opens = false;
    hud->list().openSelectionInDefaultApp();
    settleLeases();
    EXPECT_EQ(footer(), "Couldn't open the file");
    EXPECT_TRUE(hud->isShown());
    EXPECT_TRUE(plaintextFiles().empty());

    opens = true;
    hud->list().openSelectionInDefaultApp();
    settleLeases();
    EXPECT_FALSE(hud->isShown());
    window.finishSlide();
    EXPECT_TRUE(focus.activated.empty());
    // The copy has to outlast the panel, since the application that opened it may still be reading
    // it; releaseHeldFiles() is what ends that.
    ASSERT_EQ(plaintextFiles().size(), 1u);
    EXPECT_EQ(opened.back().fileName(), "scan.txt");
    hud->list().releaseHeldFiles();
    EXPECT_TRUE(plaintextFiles().empty());
}

TEST_F(HUDControllerActionsTest, ALeaseWithoutAnOpenDrawerCannotBeRead)
{
    const auto [card, file] = addCardWithFile("Scans", "scan.txt", "scan");
    make();
    openPanel();
    hud->presenter().open(*card);
    // With the attachment store closed the request fails immediately, so the message is there
    // without settleLeases().
    store.attachments()->close();
    hud->list().activateSelection();
    EXPECT_EQ(footer(), "Couldn't read the file");
}

} // namespace

} // namespace hudControllerActionsTest
