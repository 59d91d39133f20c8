/*
 * Takes the capture screen through its ways out: discarding, saving as a card or into scratch,
 * choosing a template, and handing the text to a model. Most tests start with capture(), act
 * through hud->edit() and read state(), footer(), draft() or the store. Files are taken in after
 * their card is made, so their outcome is read after settleIntakes(). The model's reader has its
 * own thread: pumpUntil() waits for it, while model.feed() and model.finish() decide when it
 * answers.
 */
#include "tests/app/HUD/EditingFixture.h"

#include "app/Services/ModelCapture.h"

#include "core/Model/VaultTextLimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace hudControllerCaptureTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class HUDControllerCaptureTest : public EditingFixture {
protected:
    // The text is set after beginNewCard(), so it replaces whatever an earlier capture left on the
    // screen.
    void capture(const QString& text)
    {
        hud->edit().beginNewCard();
        state().setCapture(text);
    }
    bool cardTitled(const std::string& title)
    {
        const CardList& cards = store.cards();
        // A store without a card list counts as having no such card.
        return cards
               && std::any_of(cards->begin(), cards->end(), [&](const SharedCard& c) { return c->title == title; });
    }
    // Runs the main queue until `done` holds; the model's reader works on a
    // thread of its own.
    template <class Done> void pumpUntil(Done done)
    {
        // This is real time, unlike the queue's own clock, so a condition that never holds fails
        // the test after ten seconds instead of hanging it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            mainQueue.runUntilIdle();
            // A failure here leaves this helper only; the calling test goes on to its next line.
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(HUDControllerCaptureTest, EscapeArmsTypingArmsAgainASecondEscapeDiscards)
{
    capture(QStringLiteral("note"));
    hud->edit().cancelCapture();
    EXPECT_EQ(state().screen(), HUDScreen::capture);
    EXPECT_EQ(state().captureDiscardArmed(), QStringLiteral("note"));
    EXPECT_EQ(footer(), strings.say("armDiscardCapture"));

    // An edit clears the armed text, so the next Escape arms afresh and it takes one more to
    // discard.
    state().setCapture(QStringLiteral("notes"));
    EXPECT_FALSE(state().captureDiscardArmed());
    hud->edit().cancelCapture();
    EXPECT_EQ(state().screen(), HUDScreen::capture);
    hud->edit().cancelCapture();
    EXPECT_EQ(state().screen(), HUDScreen::search);
    EXPECT_EQ(state().capture(), QString());

    // Blank text and no files: saving leaves at once.
    capture(QStringLiteral("  \n "));
    hud->edit().commitCapture();
    EXPECT_EQ(state().screen(), HUDScreen::search);
}

TEST_F(HUDControllerCaptureTest, SavingACaptureKeepsTheParsedCardAndItsFiles)
{
    // The first line becomes the title, and the second a field named Account.
    capture(QStringLiteral("Home bank\nAccount: 12345678\n"));
    hud->edit().addWaitingFiles({file("statement.pdf")});
    hud->edit().commitCapture();
    // The capture is emptied as soon as the card is saved, before its file has been taken in.
    EXPECT_EQ(state().capture(), QString());
    EXPECT_TRUE(state().capturePending().empty());
    EXPECT_EQ(footer(), strings.say("kept", QStringLiteral("Home bank")));
    settleIntakes();
    const SharedCard card = hud->presenter().openCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, "Home bank");
    ASSERT_EQ(card->fields.size(), 1u);
    EXPECT_EQ(card->fields[0].name, "Account");
    EXPECT_EQ(card->attachments.size(), 1u);
}

// Over the text limit as a whole, a capture is refused before it is read
// into fields, however small each of them would be; at the limit it is kept.
TEST_F(HUDControllerCaptureTest, ACaptureOverTheTextLimitIsRefusedWhole)
{
    // Small fields, as many as fit, and one more.
    const std::string line = "\nkey: value";
    const std::string title = "Many fields";
    // Subtracting the size of an empty string removes its fixed cost and leaves what one more line
    // adds to the text.
    const std::int64_t perLine = VaultTextLimits::encodedSize(line) - VaultTextLimits::encodedSize("");
    const std::int64_t lines = (VaultTextLimits::encodedStringBytes - VaultTextLimits::encodedSize(title)) / perLine;
    std::string over = title;
    // Runs once more than the count, which was rounded down: if 3 lines fit, i goes from 0 to 3
    // and 4 are added. The last of them takes the text over the limit.
    for (std::int64_t i = 0; i <= lines; ++i)
        over += line;
    ASSERT_GT(VaultTextLimits::encodedSize(over), VaultTextLimits::encodedStringBytes);

    capture(QString::fromStdString(over));
    hud->edit().commitCapture();
    EXPECT_EQ(footer(), strings.say("storageTextTooLarge"));
    // A refusal keeps the screen and the whole text, so nothing typed is lost.
    EXPECT_EQ(state().screen(), HUDScreen::capture);
    EXPECT_EQ(state().capture(), QString::fromStdString(over));
    EXPECT_FALSE(cardTitled("Many fields"));

    // Exactly at the limit, as one long note.
    std::string note = "Long note\n";
    // Fills what is left of the limit, relying on each letter to add exactly one to the encoded
    // size; the assertion that follows checks the sum.
    note += std::string(std::size_t(VaultTextLimits::encodedStringBytes - VaultTextLimits::encodedSize(note)), 'a');
    ASSERT_EQ(VaultTextLimits::encodedSize(note), VaultTextLimits::encodedStringBytes);
    capture(QString::fromStdString(note));
    hud->edit().commitCapture();
    EXPECT_EQ(footer(), strings.say("kept", QStringLiteral("Long note")));
    EXPECT_TRUE(cardTitled("Long note"));
}

TEST_F(HUDControllerCaptureTest, AFilesOnlyCaptureWhoseFilesAllFailRemovesItsCardUnlessItsDraftIsOpen)
{
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "draft open" : "no draft");
        capture(QString());
        const std::filesystem::path lost = file(editing ? "b.txt" : "a.txt");
        hud->edit().addWaitingFiles({lost});
        // The file disappears after it was added and before saving, so the card is made but its
        // only file cannot be taken in.
        std::filesystem::remove(lost);
        hud->edit().commitCapture();
        const SharedCard made = hud->presenter().openCard();
        ASSERT_TRUE(made);
        // With no text to name it, the card takes its title from the file name without the
        // extension.
        EXPECT_EQ(made->title, editing ? "b" : "a");
        // The draft has to be open before settleIntakes(), because the failure arriving there is
        // what would remove the empty card.
        if (editing)
            hud->edit().beginEditingOpenCard();
        settleIntakes();
        if (!editing) {
            EXPECT_FALSE(store.card(made->id));
            continue;
        }
        // The editor decides: left empty, the card goes with the draft.
        EXPECT_TRUE(store.card(made->id));
        // The card is noted as empty, so that cancelling the draft removes it as well.
        EXPECT_TRUE(hud->edit().emptyCardsAwaitingDraft().contains(made->id));
        hud->edit().cancelEdit();
        EXPECT_FALSE(store.card(made->id));
        EXPECT_EQ(state().screen(), HUDScreen::search);
    }
}

TEST_F(HUDControllerCaptureTest, AnIntakeFailureWhileHiddenWaitsForTheNextOpening)
{
    const SharedCard card = store.createCard("Docs");
    const std::filesystem::path lost = file("gone.txt");
    // Made while the file still exists, so that the failure comes from the intake and not from
    // this step.
    const PendingAttachment pending = PendingAttachment::make(lost, nullptr, *securityScopes);
    std::filesystem::remove(lost);
    hud->edit().attachWaitingFiles({pending}, card->id, false);
    settleIntakes();
    ASSERT_EQ(hud->presenter().deferredIntakeFailures().size(), 1u);
    // The start alone is compared, since details of the failure may follow the summary.
    EXPECT_TRUE(
        hud->presenter().deferredIntakeFailures()[0].startsWith(strings.savedFiles(0, 1, QStringLiteral("Docs"))));

    // Opening moves the message to the footer and empties the list, so a later opening does not
    // repeat it.
    hud->showSearch(false);
    EXPECT_TRUE(hud->presenter().deferredIntakeFailures().empty());
    EXPECT_TRUE(footer() && footer()->contains(strings.savedFiles(0, 1, QStringLiteral("Docs"))));
}

TEST_F(HUDControllerCaptureTest, WaitingFilesAreNotAddedTwiceAndCanBeRemoved)
{
    capture(QStringLiteral("x"));
    const std::filesystem::path a = file("a.txt");
    hud->edit().addWaitingFiles({a, file("b.txt")});
    // The same path comes again in a call of its own, so the check has to cover files that are
    // already waiting.
    hud->edit().addWaitingFiles({a});
    ASSERT_EQ(state().capturePending().size(), 2u);
    hud->edit().removeWaitingFile(state().capturePending()[0]);
    ASSERT_EQ(state().capturePending().size(), 1u);
    EXPECT_EQ(state().capturePending()[0].fileName, "b.txt");
    EXPECT_EQ(footer(), strings.say("removedFile", QStringLiteral("a.txt")));
}

TEST_F(HUDControllerCaptureTest, TemplatesFromACaptureWithFilesKeepTheCapture)
{
    capture(QStringLiteral("   "));
    // The text is blank, but a waiting file is enough to make this a capture worth keeping.
    hud->edit().addWaitingFiles({file("a.txt")});
    hud->edit().structureCapture();
    EXPECT_EQ(state().screen(), HUDScreen::templates);
    EXPECT_EQ(state().templatesCameFrom(), HUDScreen::capture);
    // Coming back through beginNewCard() must find the file still waiting and not start an empty
    // capture.
    hud->edit().beginNewCard();
    EXPECT_EQ(state().screen(), HUDScreen::capture);
    EXPECT_EQ(state().capturePending().size(), 1u);

    hud->presenter().showTemplates();
    hud->edit().beginBlankCard();
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->pendingAttachments.size(), 1u);
    // The blanks are kept as typed, and the file is now in the draft as well as in the capture.
    EXPECT_EQ(draft()->capturedFrom, "   ");
    EXPECT_EQ(state().capturePending().size(), 1u);
}

TEST_F(HUDControllerCaptureTest, ScratchCaptureAndScratchEdits)
{
    capture(QStringLiteral("  loose text \n"));
    hud->edit().commitCaptureToScratch();
    EXPECT_EQ(state().screen(), HUDScreen::search);
    EXPECT_EQ(footer(), strings.say("putInScratch"));
    ASSERT_TRUE(store.scratch());
    const StashField item = store.scratch()->fields.front();
    EXPECT_EQ(item.value, "loose text");
    // The id follows from the card and the item, so a row built here can be compared with the one
    // in the list.
    const QString rowID = HUDRow{HUDRow::Field{StashCard::scratchID(), item}}.id();
    EXPECT_EQ(hud->list().selectedRow()->id(), rowID);

    // From the scratch card's screen: unchanged, one Escape goes back.
    hud->presenter().open(*store.scratch());
    // The row has to be present, because the result of indexOf() is used without a check.
    state().setSelectedIndex(static_cast<int>(*state().rows().indexOf(rowID)));
    hud->edit().editScratchText();
    ASSERT_TRUE(state().scratchEdit());
    // This is the screen to go back to: the Escape here and the later save both end on the card,
    // not on the search.
    EXPECT_EQ(state().scratchEdit()->cameFrom, HUDScreen::card);
    hud->edit().cancelCapture();
    EXPECT_EQ(state().screen(), HUDScreen::card);
    EXPECT_EQ(hud->list().selectedRow()->id(), rowID);

    // Changed, it takes two; saving it blank is refused; saved, it returns.
    hud->edit().editScratchText();
    // A changed text is not dropped by the first Escape, which is why the screen is still the
    // capture.
    state().setCapture(QStringLiteral("edited"));
    hud->edit().cancelCapture();
    EXPECT_EQ(state().screen(), HUDScreen::capture);
    state().setCapture(QStringLiteral(" \n"));
    hud->edit().commitCapture();
    EXPECT_EQ(footer(), strings.say("scratchEditEmpty"));
    // The refused edit is still open, so a usable text can be put in and saved without starting
    // again.
    state().setCapture(QStringLiteral("edited"));
    hud->edit().commitCaptureToScratch();
    EXPECT_EQ(footer(), strings.say("scratchEdited"));
    EXPECT_EQ(state().screen(), HUDScreen::card);
    EXPECT_EQ(store.scratch()->fields.front().value, "edited");
    // The item was changed in place; a save that added a new one would make this 2.
    EXPECT_EQ(store.scratch()->fields.size(), 1u);
}

TEST_F(HUDControllerCaptureTest, EscapeDuringAModelReadStopsItAndItsAnswerNeverAppears)
{
    capture(QStringLiteral("Wifi: hunter2"));
    hud->edit().structureCaptureWithModel();
    // Escape has to meet a read that is under way, so the test first waits until the reader is
    // blocked.
    pumpUntil([&] { return model.readerWaiting(); });
    EXPECT_TRUE(state().isModelReading());
    EXPECT_EQ(footer(), strings.say("modelReading"));
    // Stopping a read moves this number on, so an answer that belongs to the old one can be told
    // apart.
    const std::uint64_t generation = hud->edit().modelReadGeneration();

    hud->edit().cancelCapture();
    EXPECT_FALSE(state().isModelReading());
    EXPECT_GT(hud->edit().modelReadGeneration(), generation);
    EXPECT_EQ(footer(), strings.say("modelStopped"));
    EXPECT_EQ(state().capture(), QStringLiteral("Wifi: hunter2"));
    // The model finishes after the stop and the queue runs, yet no draft may open.
    model.finish();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(draft());

    // A second Escape now arms.
    hud->edit().cancelCapture();
    EXPECT_EQ(state().captureDiscardArmed(), QStringLiteral("Wifi: hunter2"));
}

TEST_F(HUDControllerCaptureTest, ClosingThePanelStopsAModelRead)
{
    // Shows the panel first, so that dismiss() has one to close.
    hud->showSearch(false);
    window.finishSlide();
    capture(QStringLiteral("Wifi: hunter2"));
    hud->edit().structureCaptureWithModel();
    pumpUntil([&] { return model.readerWaiting(); });
    hud->presenter().dismiss(false, false);
    EXPECT_FALSE(state().isModelReading());
    EXPECT_TRUE(model.cancelled());
    model.finish();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(draft());
    // Closing stops the read but keeps the typed text for the next opening.
    EXPECT_EQ(state().capture(), QStringLiteral("Wifi: hunter2"));
}

TEST_F(HUDControllerCaptureTest, AModelAnswerOpensAsADraftOfTheCapture)
{
    capture(QStringLiteral(" Wifi: hunter2 \n"));
    hud->edit().addWaitingFiles({file("router.jpg")});
    model.setCard(GeneratedCard{.title = "Home wifi",
                                .keywords = {"router"},
                                .fields = {{.name = "Password", .value = "hunter2", .isSensitive = true},
                                           {.name = "Mail", .value = "ann@example.com", .isSensitive = false}}});
    hud->edit().structureCaptureWithModel();
    pumpUntil([&] { return model.readerWaiting(); });
    // A partial answer, then the end. The draft's fields come from the card set above and not from
    // this raw content.
    model.feed({.fieldCount = 1, .rawContent = "{}"});
    model.finish();
    pumpUntil([&] { return !hud->edit().isModelReading(); });
    ASSERT_TRUE(draft());
    EXPECT_EQ(state().screen(), HUDScreen::edit);
    EXPECT_EQ(draft()->title, "Home wifi");
    EXPECT_EQ(draft()->keywords, "router");
    // The blanks around the text are gone, unlike in a blank card's draft, and the waiting file
    // has come along.
    EXPECT_EQ(draft()->capturedFrom, "Wifi: hunter2");
    EXPECT_EQ(draft()->pendingAttachments.size(), 1u);
    EXPECT_TRUE(draft()->fields[0].isSensitive);
    EXPECT_EQ(footer(), strings.say("modelAnswered"));

    // The model's fields are plain text, and saving still guesses their types.
    hud->edit().commitEdit();
    const SharedCard saved = hud->presenter().openCard();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->fields.size(), 2u);
    // The password stays plain text, while the address turns the second field into an email one.
    EXPECT_EQ(saved->fields[0].type, FieldType::text);
    EXPECT_EQ(saved->fields[1].type, FieldType::email);
}

TEST_F(HUDControllerCaptureTest, WithoutAModelTheRequestOnlySaysWhy)
{
    // Set before the request, which must stop at this check: no read begins and the model is sent
    // nothing.
    model.setAvailability(LanguageModelProvider::Availability::modelNotReady);
    capture(QStringLiteral("Wifi: hunter2"));
    hud->edit().structureCaptureWithModel();
    EXPECT_FALSE(state().isModelReading());
    EXPECT_EQ(footer(), strings.say("modelDownloading"));
    EXPECT_TRUE(model.requests().empty());
}

} // namespace

} // namespace hudControllerCaptureTest
