/*
 * Follows unsaved work through a lock: what gets stored, and where it goes when the panel opens
 * again. Tests edit through hud->edit() and state(), lock and unlock the session, then call
 * openPanel(), which takes an item back if the place it needs is free and removes it from the
 * stored files. storedItems() counts what a lock has written, while stashed() asks the editor what
 * it would hand over right now, without locking. The steps have to come in this order, because a
 * lock also empties the editor and the capture.
 */
#include "tests/app/HUD/EditingFixture.h"

#include "app/HUD/State/DraftStashItem.h"

#include "core/Vault/VaultDrafts.h"

#include <gtest/gtest.h>

#include <future>

namespace hudControllerStashTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class HUDControllerStashTest : public EditingFixture {
protected:
    // An app-lock lock and the unlock after it, a second later.
    void lockAndUnlock(LockReason reason = LockReason::appLock)
    {
        // Work is stored during the lock. The clock then moves on, so two rounds in one test don't
        // lock at the same moment.
        session->lock(reason);
        clock.advance(1);
        ASSERT_OK(session->unlock(true));
    }
    // Opens the panel, which takes the stashed work back.
    void openPanel()
    {
        hud->showSearch(false);
        window.finishSlide();
    }
    void closePanel()
    {
        hud->presenter().dismiss(false, false);
        window.finishSlide();
        // Work queued by the dismissal is finished here, so the next opening starts from a settled
        // panel.
        mainQueue.runUntilIdle();
    }
    std::size_t storedItems()
    {
        auto files = session->drafts()->files();
        // A failed read is recorded as a test failure, so the 0 returned for it can't pass as an
        // empty store.
        EXPECT_OK(files);
        return files.ok() ? files->size() : 0;
    }
    std::vector<DraftStashItem> stashed()
    {
        auto documents = hud->edit().stashedWork();
        EXPECT_OK(documents);
        std::vector<DraftStashItem> items;
        // The conditional yields a temporary copy of the list, which the range-for keeps alive for
        // the whole loop. Each document is decoded again, so the written form is tested along with
        // its content.
        for (const std::string& document : documents.ok() ? *documents : std::vector<std::string>{}) {
            auto item = DraftStashItem::fromDocument(document);
            EXPECT_OK(item);
            if (item.ok())
                items.push_back(*item);
        }
        return items;
    }
    void newDraftTitled(const std::string& title)
    {
        hud->edit().beginBlankCard();
        typeTitle(title);
    }
};

TEST_F(HUDControllerStashTest, ALockKeepsTheDraftCaptureWaitingFilesAndRunningIntakes)
{
    const SharedCard card = addCard("Bank", {field("PIN", "1234")});
    hud->presenter().open(*card);
    hud->edit().beginEditingOpenCard();
    // A changed value makes this a real edit; an unchanged draft would not be stored as a draft.
    state().updateDraft([](EditDraft& d) { d.fields[0].value = "9999"; });
    hud->edit().addWaitingFiles({file("shared.txt")});
    state().setCapture(QStringLiteral("free text"));
    // "shared.txt" also waits in the draft above, to show that the message names it once.
    state().setCapturePending({PendingAttachment::make(file("shared.txt"), nullptr, *securityScopes),
                               PendingAttachment::make(file("own.txt"), nullptr, *securityScopes)});

    // Intakes held behind a job that waits: their names are taken.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The job blocks the intake queue, so the five files attached below are still being taken in
    // when the lock comes. Their names are out of order on purpose, as the message has to sort
    // them.
    activities.intakeQueue().async([released] { released.wait(); });
    const std::vector<std::string> running = {"delta.txt", "alpha.txt", "echo.txt", "charlie.txt", "bravo.txt"};
    std::vector<PendingAttachment> intake;
    for (const std::string& name : running)
        intake.push_back(PendingAttachment::make(file(name), nullptr, *securityScopes));
    hud->edit().attachWaitingFiles(intake, card->id, false);
    ASSERT_EQ(store.intakeNames().size(), running.size());
    EXPECT_TRUE(session->hasUnsavedWork()());

    session->lock(LockReason::appLock);
    // The release must follow the lock, or the intakes could finish before it. It must also
    // precede drainIntakes(), which would otherwise wait for a job that can't end.
    release.set_value();
    activities.drainIntakes();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(draft());
    EXPECT_EQ(state().capture(), QString());
    EXPECT_FALSE(session->hasUnsavedWork()());
    clock.advance(1);
    ASSERT_OK(session->unlock(true));
    // Four kinds of work were open, namely the draft, the capture, the waiting files and the
    // running intakes, and four items are stored.
    EXPECT_EQ(storedItems(), 4u);

    openPanel();
    EXPECT_EQ(state().screen(), HUDScreen::edit);
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->cardID, card->id);
    EXPECT_EQ(draft()->fields[0].value, "9999");
    EXPECT_EQ(state().capture(), QStringLiteral("free text"));
    ASSERT_TRUE(footer());
    // Running intakes sorted, waiting files once each in their order.
    EXPECT_TRUE(footer()->contains(strings.interruptedIntake(
        {QStringLiteral("alpha.txt"), QStringLiteral("bravo.txt"), QStringLiteral("charlie.txt"),
         QStringLiteral("delta.txt"), QStringLiteral("echo.txt")})));
    EXPECT_TRUE(
        footer()->contains(strings.interruptedIntake({QStringLiteral("shared.txt"), QStringLiteral("own.txt")})));
    // What was taken back is removed from the store, so a later opening can't bring it in twice.
    EXPECT_EQ(storedItems(), 0u);
}

TEST_F(HUDControllerStashTest, OfTwoStoredDraftsTheOlderFillsTheEditorAndTheNewerWaits)
{
    newDraftTitled("Older");
    lockAndUnlock();
    newDraftTitled("Newer");
    lockAndUnlock();
    // The first lock cleared the editor, so the second draft started fresh and was stored beside
    // the first instead of replacing it.
    ASSERT_EQ(storedItems(), 2u);

    openPanel();
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->title, "Older");
    EXPECT_EQ(storedItems(), 1u);

    // Offered again at every opening, used once the editor is free.
    closePanel();
    openPanel();
    EXPECT_EQ(draft()->title, "Older");
    // Discarding frees the editor but takes nothing in by itself; "Newer" comes with the next
    // opening.
    hud->edit().discardEdit();
    closePanel();
    openPanel();
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->title, "Newer");
    EXPECT_EQ(storedItems(), 0u);
}

TEST_F(HUDControllerStashTest, ADraftOfACardTrashedMeanwhileComesBackAsANewCard)
{
    const SharedCard card = addCard("Trashed", {field("Code", "1")});
    hud->presenter().open(*card);
    hud->edit().beginEditingOpenCard();
    state().updateDraft([](EditDraft& d) { d.fields[0].value = "2"; });
    lockAndUnlock();
    // Trashed after the draft was stored, so the stored item still names a card that is no longer
    // live when it is read back.
    ASSERT_TRUE(store.deleteCard(card->id));

    openPanel();
    ASSERT_TRUE(draft());
    EXPECT_TRUE(draft()->isNew());
    EXPECT_FALSE(draft()->openedCard);
    // The field gets a new id, so the new card doesn't share it with the card in the trash, while
    // the typed value and the title are kept.
    EXPECT_NE(draft()->fields[0].id, card->fields[0].id);
    EXPECT_EQ(draft()->fields[0].value, "2");
    EXPECT_EQ(draft()->title, "Trashed");
}

TEST_F(HUDControllerStashTest, ADraftOfALiveCardGetsItsCurrentAttachments)
{
    const SharedCard card = addCard("Kept", {field("Code", "1")});
    hud->presenter().open(*card);
    hud->edit().beginEditingOpenCard();
    state().updateDraft([](EditDraft& d) { d.fields[0].value = "2"; });
    lockAndUnlock();
    // This file reaches the card after the draft was stored, so the draft can't know of it. The
    // attachment count of 1 below must come from the live card.
    hud->edit().attachWaitingFiles({PendingAttachment::make(file("later.txt"), nullptr, *securityScopes)}, card->id,
                                   false);
    settleIntakes();

    openPanel();
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->cardID, card->id);
    EXPECT_EQ(draft()->attachments.size(), 1u);
    EXPECT_EQ(draft()->openedFieldIDs, std::unordered_set<Uuid>{card->fields[0].id});
}

TEST_F(HUDControllerStashTest, AQuitLockWritesNothing)
{
    newDraftTitled("Unsaved");
    state().setCapture(QStringLiteral("text"));
    // A lock for termination stores neither the draft nor the capture, although the same work
    // would be kept by an app lock.
    lockAndUnlock(LockReason::termination);
    EXPECT_EQ(storedItems(), 0u);
}

TEST_F(HUDControllerStashTest, ADraftFromTheCaptureStillShownCarriesItsText)
{
    hud->edit().beginNewCard();
    state().setCapture(QStringLiteral("Router\nWifi: pw"));
    // The text becomes a draft but also stays in the capture. Both have to travel in one item; as
    // two items, the text would come back once as a draft and once as separate work.
    hud->edit().structureCapture();
    std::vector<DraftStashItem> items = stashed();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].draft);
    EXPECT_EQ(items[0].capture, "Router\nWifi: pw");

    lockAndUnlock();
    openPanel();
    EXPECT_EQ(state().screen(), HUDScreen::edit);
    EXPECT_EQ(draft()->capturedFrom, "Router\nWifi: pw");
    EXPECT_EQ(state().capture(), QStringLiteral("Router\nWifi: pw"));
}

TEST_F(HUDControllerStashTest, WhatIsNotStashed)
{
    // Names alone in a new draft are no typing.
    hud->edit().beginCard(
        CardTemplate{.id = QStringLiteral("t"), .fields = {{QStringLiteral("User"), FieldType::text, false}}});
    EXPECT_FALSE(hud->edit().unsavedDraft());
    EXPECT_TRUE(stashed().empty());

    // An unchanged stored card's draft: only the names of its waiting files.
    const SharedCard card = addCard("Same", {field("A", "1")});
    hud->presenter().open(*card);
    hud->edit().beginEditingOpenCard();
    hud->edit().addWaitingFiles({file("w.txt")});
    // The editor counts as unsaved because of the waiting file, yet the item holds no draft, just
    // the file's name: the card's content can be read from the store again.
    EXPECT_TRUE(hud->edit().unsavedDraft());
    std::vector<DraftStashItem> items = stashed();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].draft);
    EXPECT_EQ(items[0].interruptedFiles, std::vector<std::string>{"w.txt"});
    hud->edit().discardEdit();

    // A scratch text left as it was; changed, it goes with its edit.
    ASSERT_TRUE(store.putInScratch("scratch", false));
    const StashField item = store.scratch()->fields.front();
    hud->presenter().open(*store.scratch());
    // The row is looked up by its id, so the test doesn't depend on where the scratch item is
    // listed.
    state().setSelectedIndex(
        static_cast<int>(*state().rows().indexOf(HUDRow{HUDRow::Field{StashCard::scratchID(), item}}.id())));
    hud->edit().editScratchText();
    EXPECT_TRUE(stashed().empty());
    // From here the text differs from the stored scratch item, so it is worth keeping. The item
    // must carry the edit too, or the text would come back as a plain capture and lose its link to
    // the field.
    state().setCapture(QStringLiteral("scratch!"));
    items = stashed();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items[0].scratchEdit);
    EXPECT_TRUE(items[0].scratchEdit->cameFromScratch);

    lockAndUnlock();
    openPanel();
    EXPECT_EQ(state().screen(), HUDScreen::capture);
    EXPECT_EQ(state().capture(), QStringLiteral("scratch!"));
    ASSERT_TRUE(state().scratchEdit());
    EXPECT_EQ(state().scratchEdit()->fieldID, item.id);
}

TEST_F(HUDControllerStashTest, AnItemNeedingAFilledPlaceIsLeftAlone)
{
    DraftStashItem item;
    // The item needs both the editor and the capture. Just the capture is taken, and that is
    // enough to leave the whole item alone: filling the free editor would split it.
    item.draft = DraftStashItem::Draft(EditDraft{});
    item.capture = "waiting text";
    state().setCapture(QStringLiteral("busy"));
    auto taken = hud->edit().readStashedWork(item.document());
    ASSERT_OK(taken);
    // A success holding false means the item was readable but not used, which is different from
    // the error below for a document that can't be decoded.
    EXPECT_FALSE(*taken);
    EXPECT_FALSE(draft());
    EXPECT_EQ(state().capture(), QStringLiteral("busy"));

    // A document that does not decode changes nothing and says so.
    const auto unreadable = hud->edit().readStashedWork(R"({"capture":"x"})");
    EXPECT_FALSE(unreadable.ok());
    EXPECT_EQ(state().capture(), QStringLiteral("busy"));
}

} // namespace

} // namespace hudControllerStashTest
