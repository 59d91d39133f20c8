/*
 * Runs the HUD's card editor from opening a card to saving, cancelling or trashing it. Edits go
 * into the draft through `updateDraft` or the editor's own commands, then `commitEdit`,
 * `cancelEdit` or `deleteAtEditFocus` decides what becomes of it. The results are read back from
 * the draft, the screen, the footer text and the store, which share one state. Order matters: a
 * card has to be open before `beginEditingOpenCard`, and work put off to the main queue or to a
 * file intake shows only after the queue is advanced or the intakes are settled.
 */
#include "tests/app/HUD/EditingFixture.h"

#include "app/Model/CardTemplate.h"

#include "core/Model/VaultTextLimits.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace hudControllerEditingTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Adds shorthands for steps that the editing tests repeat. Two of them use `ASSERT_` macros, so
// they have to return void, and a failure there leaves only the helper, not the test that called
// it.
class HUDControllerEditingTest : public EditingFixture {
protected:
    // Opens the card on the card screen and starts editing it.
    void edit(const SharedCard& card)
    {
        // The card screen has to come first, because `beginEditingOpenCard` takes no card and
        // works on the one that is open.
        hud->presenter().open(*card);
        hud->edit().beginEditingOpenCard();
        ASSERT_TRUE(draft());
        ASSERT_EQ(state().screen(), HUDScreen::edit);
    }
    // Changes the text of one draft field in place, leaving its id and the focus alone. The index
    // is not checked, so the draft must already have that many fields. Since it goes through
    // `updateDraft`, it also counts as a keystroke and disarms an armed discard.
    void setValue(std::size_t index, const std::string& value)
    {
        state().updateDraft([&](EditDraft& d) { d.fields[index].value = value; });
    }
    // Puts the selection on the row with this id.
    void selectRow(const QString& id)
    {
        // Looks the row up by id, so a test need not know where the list puts it. The id must be
        // among the rows shown now, or the assertion fails before the selection is touched.
        const auto index = state().rows().indexOf(id);
        ASSERT_TRUE(index);
        state().setSelectedIndex(static_cast<int>(*index));
    }
};

// A save is a merge by field, not an overwrite. A value changed only in the draft wins, one
// changed only in the store is kept, and a field added in the store survives.
TEST_F(HUDControllerEditingTest, SavingMergesWithChangesMadeElsewhere)
{
    const SharedCard card = addCard("Bank", {field("User", "ann"), field("PIN", "1234"), field("Note", "old")});
    edit(card);
    // The user changes the PIN and blanks the note.
    setValue(1, "9999");
    // A value of nothing but white space counts as blank, and the save drops such a field. Note is
    // therefore missing from the values expected below.
    setValue(2, " \n");
    // Meanwhile a sync adds a field and changes the untouched user name.
    StashCard synced = *store.card(card->id);
    // `synced` is a copy of the stored card, so neither `card` nor the draft sees this change
    // until the save merges the two.
    synced.fields[0].value = "bob";
    synced.fields.push_back(field("Added", "elsewhere"));
    ASSERT_TRUE(store.save(synced));

    hud->edit().commitEdit();
    EXPECT_FALSE(draft());
    EXPECT_EQ(state().screen(), HUDScreen::card);
    EXPECT_EQ(footer(), strings.say("saved", QStringLiteral("Bank")));
    const SharedCard saved = store.card(card->id);
    ASSERT_TRUE(saved);
    std::vector<std::pair<std::string, std::string>> values;
    for (const StashField& f : saved->fields)
        values.emplace_back(f.name, f.value);
    // User comes from the store (ann to bob), PIN from the draft (1234 to 9999), Note is gone, and
    // Added follows the fields that were there before. The vector comparison checks the order as
    // well.
    EXPECT_EQ(values, (std::vector<std::pair<std::string, std::string>>{
                          {"User", "bob"}, {"PIN", "9999"}, {"Added", "elsewhere"}}));
}

// The editor follows its draft until it is retired; a draft that ended
// while the editor was still the screen would have it take every field
// down on the frame of the save, just before it goes whole.
TEST_F(HUDControllerEditingTest, TheDraftEndsOnlyOnceTheSavedCardIsTheScreen)
{
    // Both kinds of draft are run in one test, on the same controller. The second round starts
    // with the card saved by the first still open, and `edit` then opens another in its place.
    for (const bool isNew : {false, true}) {
        SCOPED_TRACE(isNew ? "a new card" : "a stored card");
        if (isNew) {
            hud->edit().beginBlankCard();
            state().updateDraft([](EditDraft& d) { d.title = "Fresh"; });
        } else {
            edit(addCard("Bank", {field("PIN", "1234")}));
            setValue(0, "9999");
        }
        ASSERT_EQ(state().screen(), HUDScreen::edit);
        std::vector<HUDScreen> screensWhenTheDraftEnded;
        // `draftChanged` also comes for changes to a draft that goes on, so the handler notes the
        // screen only when no draft is left.
        const QMetaObject::Connection watch = QObject::connect(&state(), &HUDState::draftChanged, [&] {
            if (!state().draft())
                screensWhenTheDraftEnded.push_back(state().screen());
        });

        hud->edit().commitEdit();
        // The handler holds a reference to a vector that lives for one round of the loop, so it
        // has to be disconnected before the round ends.
        QObject::disconnect(watch);
        EXPECT_FALSE(draft());
        // Comparing with a list of one entry checks two things: the card screen was already up
        // when the draft ended, and the draft ended just once.
        EXPECT_EQ(screensWhenTheDraftEnded, std::vector<HUDScreen>{HUDScreen::card});
    }
}

// The card screen is made when the screen changes: made while the state
// still held the rows of the card as it was before the edit, it filled its
// rows with them and again with the saved card's right after.
TEST_F(HUDControllerEditingTest, TheCardScreenASaveShowsIsMadeFromTheSavedCardsRows)
{
    edit(addCard("Bank", {field("PIN", "1234")}));
    setValue(0, "9999");
    std::vector<std::string> valuesWhenTheCardScreenCame;
    // A connection to a plain lambda runs directly inside the signal, so it reads the rows as they
    // stand at the moment the screen changes, not after the commit has finished.
    const QMetaObject::Connection watch = QObject::connect(&state(), &HUDState::screenChanged, [&] {
        if (state().screen() != HUDScreen::card)
            return;
        for (const HUDRow& row : state().rows().toVector())
            if (const auto* shown = row.as<HUDRow::Field>())
                valuesWhenTheCardScreenCame.push_back(shown->field.value);
    });
    // The spy is set up after the draft was changed, so it counts only the row changes that the
    // commit itself makes.
    QSignalSpy lists(&state(), &HUDState::rowsChanged);

    hud->edit().commitEdit();
    QObject::disconnect(watch);
    EXPECT_EQ(valuesWhenTheCardScreenCame, std::vector<std::string>{"9999"});
    // One change means the saved card's rows were put in once. A count of two would mean the old
    // rows had been shown first and then replaced.
    EXPECT_EQ(lists.count(), 1);
}

// The search's index follows the cards on its first use after a change:
// left to the next search keystroke, its update held that frame up. It is
// brought up to the saved card a moment after the save; the index it
// replaced is then let go.
TEST_F(HUDControllerEditingTest, TheSearchIndexCatchesUpWithASaveAfterItsFrame)
{
    edit(addCard("Bank", {field("PIN", "1234")}));
    // Asking for the index here brings it up to the newly added card. The weak pointer does not
    // keep that data alive, so `expired()` tells when its last owner has let it go.
    const std::weak_ptr<const CardSearch::Index::Data> before = store.searchIndex().data();
    setValue(0, "9999");

    hud->edit().commitEdit();
    EXPECT_FALSE(before.expired()) << "not on the save's own frame";
    // Advancing the queue by the editor's own delay runs the catch-up without a search having been
    // made, and the old data is released with it.
    mainQueue.advance(EditController::indexCatchUpSeconds);
    EXPECT_TRUE(before.expired());
}

// Saving over a card that has since been deleted takes two commits. The first saves nothing but
// turns the draft into one for a new card and says so; the second creates that card.
TEST_F(HUDControllerEditingTest, ACardDeletedElsewhereLeavesANewCardDraftThatSavesAsCreated)
{
    const SharedCard card = addCard("Gone", {field("Code", "42")});
    edit(card);
    // Copied before the commit, because the draft is then changed to carry new field ids.
    const Uuid oldField = draft()->fields.front().id;
    setValue(0, "43");
    ASSERT_TRUE(store.deleteCard(card->id));

    hud->edit().commitEdit();
    ASSERT_TRUE(draft());
    EXPECT_TRUE(draft()->isNew());
    // The text typed is carried over but the field's identity is not, so the new card shares no
    // field id with the deleted one.
    EXPECT_NE(draft()->fields.front().id, oldField);
    EXPECT_EQ(draft()->fields.front().value, "43");
    EXPECT_EQ(footer(), strings.say("cardDeletedElsewhere"));
    // Sticky: still there after the usual time.
    mainQueue.advance(5);
    EXPECT_EQ(footer(), strings.say("cardDeletedElsewhere"));

    hud->edit().commitEdit();
    EXPECT_FALSE(draft());
    EXPECT_EQ(footer(), strings.say("created", QStringLiteral("Gone")));
    const SharedCard opened = hud->presenter().openCard();
    ASSERT_TRUE(opened);
    // The card gets a new id as well: it is a separate card with the same title, not the deleted
    // one brought back.
    EXPECT_NE(opened->id, card->id);
    EXPECT_EQ(opened->fields.front().value, "43");
}

// A save that fails because the vault is locked must not be treated like one whose card was
// deleted. The draft stays tied to its card, so it can still be saved to it later.
TEST_F(HUDControllerEditingTest, AFailedSaveWhileLockedKeepsTheDraftAsItWas)
{
    const SharedCard card = addCard("Locked", {field("Code", "42")});
    edit(card);
    setValue(0, "43");
    // The draft outlives the lock here as it would a save already under way.
    session->setOnClose({});
    appLock->lock(AppLock::ShutCause::byHand);
    ASSERT_TRUE(draft());
    // A copy, not a reference, so that it still holds the old state if the commit changes the
    // draft.
    const EditDraft before = *draft();

    hud->edit().commitEdit();
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->cardID, card->id);
    EXPECT_EQ(draft()->fields, before.fields);
    EXPECT_EQ(footer(), strings.say("couldNotSaveCard"));
}

// Two refusals that differ in what they do to the focus: a missing title moves it to the title,
// while text that is too large leaves it where it was.
TEST_F(HUDControllerEditingTest, ChecksBeforeSavingKeepTheDraft)
{
    hud->edit().beginBlankCard();
    state().updateDraft([](EditDraft& d) {
        // Spaces and tabs alone do not make a title. The focus is put on a field value first, so
        // that its move to the title can be seen.
        d.title = " \t ";
        d.fields[0].value = "x";
        d.focus = EditFocus::fieldValue(d.fields[0].id);
    });
    hud->edit().commitEdit();
    EXPECT_EQ(footer(), strings.say("cardNeedsTitle"));
    EXPECT_EQ(draft()->focus, EditFocus::title());

    state().updateDraft([](EditDraft& d) {
        d.title = "Big";
        // Each letter takes one byte, so this value alone is as long as the limit for the encoded
        // text, and the save is already refused at that length.
        d.fields[0].value = std::string(VaultTextLimits::encodedStringBytes, 'a');
        d.focus = EditFocus::keywords();
    });
    hud->edit().commitEdit();
    EXPECT_EQ(footer(), strings.say("storageTextTooLarge"));
    EXPECT_EQ(draft()->focus, EditFocus::keywords());
    // A store that has no card list yet counts as empty here, so the null case is checked before
    // the list is read.
    EXPECT_TRUE(!store.cards() || store.cards()->empty());
}

// Escape closes an unchanged draft at once. With changes, the first press only arms the discard
// and the second carries it out, provided nothing was typed in between.
TEST_F(HUDControllerEditingTest, EscapeArmsAKeystrokeDisarmsASecondEscapeDiscards)
{
    const SharedCard card = addCard("Mail", {field("User", "ann")});
    edit(card);
    // Unchanged: one Escape leaves for the card.
    hud->edit().cancelEdit();
    EXPECT_FALSE(draft());
    EXPECT_EQ(state().screen(), HUDScreen::card);

    hud->edit().beginEditingOpenCard();
    setValue(0, "an");
    hud->edit().cancelEdit();
    EXPECT_EQ(state().armedFooter(), strings.say("armDiscardChanges"));
    EXPECT_TRUE(draft()->discardArmed);

    // Any new text withdraws the warning, because it was given for the earlier text. Both the flag
    // in the draft and the armed footer have to go, or the next Escape would discard without
    // asking.
    setValue(0, "ann2");
    EXPECT_FALSE(draft()->discardArmed);
    EXPECT_FALSE(state().armedFooter());

    hud->edit().cancelEdit(); // arms again for the new text
    ASSERT_TRUE(draft());
    hud->edit().cancelEdit();
    EXPECT_FALSE(draft());
    EXPECT_EQ(state().screen(), HUDScreen::card);
    // The discarded texts "an" and "ann2" never reached the store.
    EXPECT_EQ(store.card(card->id)->fields.front().value, "ann");
}

// A draft made from a capture leaves the capture in place until it is saved, so cancelling loses
// neither the text nor the waiting files.
TEST_F(HUDControllerEditingTest, ADraftMadeFromACaptureGoesBackToItOrEmptiesItWhenSaved)
{
    hud->edit().beginNewCard();
    state().setCapture(QStringLiteral("Router\nWifi: hunter2\n"));
    hud->edit().addWaitingFiles({file("photo.jpg")});
    ASSERT_EQ(state().capturePending().size(), 1u);

    // The first line of the capture becomes the title, and the focus goes to the first field's
    // name. The waiting file is now listed in the draft's pending attachments.
    hud->edit().structureCapture();
    ASSERT_TRUE(draft());
    EXPECT_TRUE(draft()->isNew());
    EXPECT_EQ(draft()->title, "Router");
    EXPECT_EQ(draft()->focus, EditFocus::fieldName(draft()->fields.front().id));
    EXPECT_EQ(draft()->pendingAttachments.size(), 1u);

    // Leaving returns to the capture with its text and files.
    state().updateDraft([](EditDraft& d) { d.title = "Home router"; });
    // The new title counts as a change, so the first call arms the discard and the second leaves.
    hud->edit().cancelEdit();
    hud->edit().cancelEdit();
    EXPECT_EQ(state().screen(), HUDScreen::capture);
    EXPECT_EQ(state().capture(), QStringLiteral("Router\nWifi: hunter2\n"));
    EXPECT_EQ(state().capturePending().size(), 1u);

    // Saving with the capture unchanged empties it and takes the file in.
    hud->edit().structureCapture();
    // The draft was structured again from the capture that was kept, so its title is "Router" once
    // more and not the discarded "Home router".
    hud->edit().commitEdit();
    EXPECT_EQ(state().capture(), QString());
    EXPECT_TRUE(state().capturePending().empty());
    // The card is saved before its file has been taken in. The attachment can be counted only
    // after the intake is settled.
    settleIntakes();
    const SharedCard saved = hud->presenter().openCard();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "Router");
    EXPECT_EQ(saved->attachments.size(), 1u);
}

// Deleting a stored attachment takes two presses and acts on the store at once, without a commit.
// With no attachment left to move to, the focus goes to the value of the last field, here B.
TEST_F(HUDControllerEditingTest, DeletingTheLastStoredAttachmentMovesTheFocusToTheLastValue)
{
    const SharedCard card = addCard("Scan", {field("A", "1"), field("B", "2")});
    hud->edit().attachWaitingFiles({PendingAttachment::make(file("scan.pdf"), nullptr, *securityScopes)}, card->id,
                                   false);
    settleIntakes();
    ASSERT_EQ(store.card(card->id)->attachments.size(), 1u);
    const StashAttachment attachment = store.card(card->id)->attachments.front();

    // Read from the store again, since `card` is the card as it was before the file was attached.
    hud->presenter().open(*store.card(card->id));
    hud->edit().beginEditingOpenCard(EditFocus::attachment(attachment.id));
    ASSERT_EQ(draft()->focus, EditFocus::attachment(attachment.id));
    EXPECT_TRUE(hud->edit().editFocusIsAttachment());

    hud->edit().deleteAtEditFocus();
    // The first press only notes which attachment is armed; the file is still on the stored card.
    EXPECT_EQ(state().attachmentDeleteArmed(), attachment.id);
    EXPECT_EQ(footer(), strings.say("armDeleteFile", QString::fromStdString(attachment.fileName)));
    EXPECT_EQ(store.card(card->id)->attachments.size(), 1u);

    hud->edit().deleteAtEditFocus();
    EXPECT_TRUE(store.card(card->id)->attachments.empty());
    EXPECT_TRUE(draft()->attachments.empty());
    EXPECT_EQ(draft()->focus, EditFocus::fieldValue(draft()->fields.back().id));
    EXPECT_EQ(footer(), strings.say("deletedFile", QString::fromStdString(attachment.fileName)));
}

// With the focus on the title, the delete key means the whole card. The first press arms and the
// second moves the card to the trash, ends the draft and returns to the search.
TEST_F(HUDControllerEditingTest, TrashingFromTheTitleTakesTwoPresses)
{
    const SharedCard card = addCard("Old", {field("A", "1")});
    hud->presenter().backToSearch(std::nullopt, std::nullopt);
    edit(card);
    hud->edit().setEditFocus(EditFocus::title());
    hud->edit().deleteAtEditFocus();
    EXPECT_EQ(state().armedFooter(), strings.say("armMoveThisCardToTrash"));
    EXPECT_TRUE(store.card(card->id));
    hud->edit().deleteAtEditFocus();
    // A card in the trash is no longer found by `store.card`, so null here does not mean that it
    // was erased.
    EXPECT_FALSE(store.card(card->id));
    EXPECT_FALSE(draft());
    EXPECT_EQ(state().screen(), HUDScreen::search);
    EXPECT_EQ(footer(), strings.say("movedToTrash", QStringLiteral("Old")));

    // On a new card the same key is Escape.
    hud->edit().beginBlankCard();
    // A blank card has no changes to lose, so a single press closes it.
    hud->edit().deleteAtEditFocus();
    EXPECT_FALSE(draft());
}

// What the command opens depends on the selection: a scratch note opens in the capture screen, a
// card's field in the editor, and no selection leads to the templates.
TEST_F(HUDControllerEditingTest, CtrlEGoesToTheScratchTextOrTheTemplates)
{
    ASSERT_TRUE(store.putInScratch("loose note", false));
    hud->presenter().backToSearch(std::nullopt, std::nullopt);
    const StashField note = store.scratch()->fields.front();
    // The row is built only for its id. It must name the scratch card and the note's field, just
    // as the row in the list does.
    selectRow(HUDRow{HUDRow::Field{StashCard::scratchID(), note}}.id());
    hud->edit().editSelectionOrNewCard();
    EXPECT_FALSE(draft());
    EXPECT_EQ(state().screen(), HUDScreen::capture);
    ASSERT_TRUE(state().scratchEdit());
    EXPECT_EQ(state().scratchEdit()->fieldID, note.id);
    EXPECT_EQ(state().capture(), QStringLiteral("loose note"));

    hud->edit().discardCapture();
    // An index far past the last row stands for nothing selected.
    state().setSelectedIndex(10'000); // no selection
    hud->edit().editSelectionOrNewCard();
    EXPECT_EQ(state().screen(), HUDScreen::templates);
    EXPECT_EQ(state().rows().size(), CardTemplate::all(strings).size());

    // A field row of a card opens its editor on that value.
    const SharedCard card = addCard("Site", {field("User", "ann"), field("Pass", "pw")});
    hud->presenter().open(*card);
    selectRow(HUDRow{HUDRow::Field{card->id, card->fields[1]}}.id());
    hud->edit().editSelectionOrNewCard();
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->focus, EditFocus::fieldValue(card->fields[1].id));
}

// The focus of a new draft goes to the first thing left to fill in: the title if the template has
// none, otherwise the value of the first field.
TEST_F(HUDControllerEditingTest, TemplatesAndBlankCardsStartNewDrafts)
{
    hud->edit().beginCard(CardTemplate{.id = QStringLiteral("empty")});
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->fields.size(), 1u);
    EXPECT_EQ(draft()->title, "");
    EXPECT_EQ(draft()->focus, EditFocus::title());

    const CardTemplate login{.id = QStringLiteral("login"),
                             .title = QStringLiteral("Login"),
                             .aliases = {QStringLiteral("account"), QStringLiteral("site")},
                             .fields = {{QStringLiteral("User"), FieldType::text, false},
                                        {QStringLiteral("Password"), FieldType::text, true}}};
    // Starting from another template replaces the draft that is still open. The aliases are joined
    // with a comma and a space to make the keywords.
    hud->edit().beginCard(login);
    EXPECT_EQ(draft()->title, "Login");
    EXPECT_EQ(draft()->keywords, "account, site");
    ASSERT_EQ(draft()->fields.size(), 2u);
    EXPECT_TRUE(draft()->fields[1].isSensitive);
    // A type that comes from a template does not count as the user's choice; cycling the type by
    // hand does.
    EXPECT_FALSE(draft()->fields[1].typeIsSettled);
    EXPECT_EQ(draft()->focus, EditFocus::fieldValue(draft()->fields[0].id));

    // A card without fields opens with one blank field.
    const SharedCard bare = addCard("Bare");
    hud->presenter().open(*bare);
    hud->edit().beginEditingOpenCard();
    EXPECT_EQ(draft()->fields.size(), 1u);
    EXPECT_EQ(draft()->fields[0].value, "");
}

// The types form a ring: one step back from text gives identifier, and one step forward from there
// gives text again. Cycling also marks the type as settled, even when it ends where it began.
TEST_F(HUDControllerEditingTest, TypeCycleWrapsBothWaysAndSettlesTheType)
{
    hud->edit().beginBlankCard();
    const Uuid id = draft()->fields[0].id;
    state().updateDraft([&](EditDraft& d) {
        d.title = "Links";
        d.fields[0].value = "https://example.org";
        d.focus = EditFocus::fieldValue(id);
    });
    hud->edit().cycleDraftFieldType(-1);
    EXPECT_EQ(draft()->fields[0].type, FieldType::identifier);
    EXPECT_EQ(footer(), strings.say("fieldTypeIsNow", strings.fieldTypeName(FieldType::identifier)));
    hud->edit().cycleDraftFieldType(1);
    EXPECT_EQ(draft()->fields[0].type, FieldType::text);
    EXPECT_TRUE(draft()->fields[0].typeIsSettled);

    // Cycled back to text, it stays text although it looks like a link.
    hud->edit().commitEdit();
    EXPECT_EQ(hud->presenter().openCard()->fields[0].type, FieldType::text);
}

// A draft never drops to zero fields this way: deleting the only one puts a blank field with a new
// id in its place.
TEST_F(HUDControllerEditingTest, RemovingFieldsKeepsOneAndMovesTheFocus)
{
    hud->edit().beginBlankCard();
    const Uuid only = draft()->fields[0].id;
    state().updateDraft([&](EditDraft& d) { d.focus = EditFocus::fieldValue(only); });
    hud->edit().deleteAtEditFocus();
    ASSERT_EQ(draft()->fields.size(), 1u);
    EXPECT_NE(draft()->fields[0].id, only);
    EXPECT_EQ(draft()->focus, EditFocus::fieldName(draft()->fields[0].id));

    hud->edit().addDraftField();
    hud->edit().addDraftField();
    // With three fields now in the draft, the last is deleted, so the focus should land on the
    // name of the one before it, at index 1.
    const Uuid second = draft()->fields[1].id;
    hud->edit().setEditFocus(EditFocus::fieldName(draft()->fields[2].id));
    hud->edit().deleteAtEditFocus();
    EXPECT_EQ(draft()->fields.size(), 2u);
    EXPECT_EQ(draft()->focus, EditFocus::fieldName(second));
}

// Moving the focus wraps at both ends, while moving a field stops at the ends. The focus is held
// by field id, so it stays with a field that changes place.
TEST_F(HUDControllerEditingTest, TabWrapsAndMovingFieldsFollowsTheRules)
{
    const SharedCard card = addCard("Order", {field("A", "1"), field("B", "2")});
    edit(card);
    const Uuid a = card->fields[0].id;
    const Uuid b = card->fields[1].id;
    // Opened from its card screen, the editor stands on the selected field.
    EXPECT_EQ(draft()->focus, EditFocus::fieldValue(a));
    hud->edit().setEditFocus(EditFocus::title());
    // The title is the first stop and the last field's value the final one, so a step back from
    // the title lands on B and a step forward returns.
    hud->edit().moveEditFocus(-1);
    EXPECT_EQ(draft()->focus, EditFocus::fieldValue(b));
    hud->edit().moveEditFocus(1);
    EXPECT_EQ(draft()->focus, EditFocus::title());
    EXPECT_TRUE(hud->edit().handleEditFieldCommand(FieldCommand::Selector::returnKey));
    EXPECT_EQ(draft()->focus, EditFocus::keywords());
    // False tells the caller that the editor did not take the command; Return above was taken and
    // moved the focus from the title to the keywords.
    EXPECT_FALSE(hud->edit().handleEditFieldCommand(FieldCommand::Selector::moveUp));

    // Moving the first field up changes nothing; down swaps.
    hud->edit().setEditFocus(EditFocus::fieldValue(a));
    hud->edit().moveDraftField(-1);
    EXPECT_EQ(draft()->fields[0].id, a);
    // The order goes from A, B to B, A, and the focus is still on A's value.
    hud->edit().moveDraftField(1);
    EXPECT_EQ(draft()->fields[1].id, a);
    EXPECT_EQ(draft()->focus, EditFocus::fieldValue(a));
    // Dragging a field without the focus moves the focus to its name.
    hud->edit().moveDraftField(0, 1);
    EXPECT_EQ(draft()->fields[1].id, b);
    EXPECT_EQ(draft()->focus, EditFocus::fieldName(b));
}

// The argument of `toggleDraftFavorite` chooses the target: false follows the focus, true means
// the whole card wherever the focus is.
TEST_F(HUDControllerEditingTest, FavouriteAndSensitiveFollowTheFocus)
{
    hud->edit().beginBlankCard();
    hud->edit().toggleDraftFavorite(false); // focus on the title: the whole card
    EXPECT_TRUE(draft()->isFavorite);
    EXPECT_EQ(footer(), strings.say("favoriteOnSave"));
    hud->edit().toggleDraftSensitive(); // nothing on the title
    // The footer still shows the earlier message, so the call on the title neither did nor said
    // anything.
    EXPECT_EQ(footer(), strings.say("favoriteOnSave"));

    hud->edit().setEditFocus(EditFocus::fieldValue(draft()->fields[0].id));
    hud->edit().toggleDraftFavorite(false);
    EXPECT_TRUE(draft()->fields[0].isFavorite);
    EXPECT_EQ(footer(), strings.say("fieldFavoriteOnSave"));
    // The card was made a favourite above, so this call turns it off again although the focus is
    // on a field.
    hud->edit().toggleDraftFavorite(true);
    EXPECT_FALSE(draft()->isFavorite);
    hud->edit().toggleDraftSensitive();
    EXPECT_TRUE(draft()->fields[0].isSensitive);
    EXPECT_EQ(footer(), strings.say("hiddenByDefault"));
}

// Only a real move of the focus disarms a discard. Setting the focus that is already there must
// leave the armed state alone.
TEST_F(HUDControllerEditingTest, SettingTheSameFocusKeepsAnArmedDiscard)
{
    hud->edit().beginBlankCard();
    // The title gives the draft something to lose; without it, Escape would close the blank card
    // at once and nothing would be armed.
    typeTitle("x");
    hud->edit().cancelEdit();
    ASSERT_TRUE(draft()->discardArmed);
    hud->edit().setEditFocus(EditFocus::title());
    EXPECT_TRUE(draft()->discardArmed);
    hud->edit().setEditFocus(EditFocus::keywords());
    EXPECT_FALSE(draft()->discardArmed);
    EXPECT_FALSE(state().armedFooter());
}

} // namespace

} // namespace hudControllerEditingTest
