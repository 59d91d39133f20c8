#include "app/HUD/Roles/HUDController.h"

#include "app/Design/Strings.h"
#include "app/HUD/Roles/DropCatcher.h"
#include "app/HUD/Roles/TopEdgeTrigger.h"
#include "app/HUD/State/HUDState.h"
#include "core/Model/VaultTextLimits.h"

#include "tests/app/Model/StoreFixture.h"
#include "tests/doubles/app/ControllerDesktop.h"
#include "tests/doubles/app/RecordingDropPanels.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace hudControllerDropTest {

using namespace pelk;
using namespace pelk::test;

namespace {

const ScreenInfo mainScreen{QStringLiteral("DP-1"), QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 970)};
using Destination = PendingDrop::Destination;

// The drop intake of the controller over a real drawer and store; the
// desktop, the panel window and the drag panels are doubles, and time moves
// only by hand.
class HUDControllerDropTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(open());
        store.setCaptureSessionValidity([] { return [] { return true; }; });
        ClientWindow other;
        other.id = 0x400;
        other.pid = 900;
        other.desktop = 0;
        desktop.focus.clientList = {other};
    }
    void TearDown() override
    {
        hud.reset();
        StoreFixture::TearDown();
    }

    HUDController& make()
    {
        hud = std::make_unique<HUDController>(store, *desktop.lock, desktop.noLessons,
                                              desktop.environment(strings, mainQueue, clock, &panels));
        hud->drops().setOnScratchpadTextLanded([this](const std::vector<Uuid>& ids) { landed.push_back(ids); });
        mainQueue.runUntilIdle();
        return *hud;
    }

    void advance(double seconds)
    {
        const double start = clock.now().secondsSince1970;
        const int steps = std::max(1, static_cast<int>(std::ceil(seconds / 0.05)));
        for (int i = 1; i <= steps; ++i) {
            clock.set(Date{start + seconds * i / steps});
            mainQueue.advance(seconds / steps);
        }
    }
    // The intake's copies run, then the main thread settles them.
    void settle()
    {
        activities.drainIntakes();
        mainQueue.runUntilIdle();
    }
    void openAndSettle()
    {
        hud->showSearch(false);
        window.finishSlide();
        mainQueue.runUntilIdle();
    }

    SharedCard addCard(const std::string& title)
    {
        const SharedCard made = store.createCard(title);
        EXPECT_TRUE(made);
        return made;
    }
    std::filesystem::path file(const std::string& name, const std::string& bytes = "file bytes")
    {
        const auto path = dir / "files" / name;
        std::filesystem::create_directories(path.parent_path());
        writeFile(path, bytes);
        return path;
    }
    const std::optional<PendingDrop>& drop() const { return hud->state().pendingDrop(); }
    QString footer() const { return hud->state().footerMessage().value_or(QString()); }
    QString say(const char* key) const { return strings.say(key); }
    static std::string overLimit() { return std::string(1'100'000, 'x'); }
    std::size_t attachmentCount(const Uuid& cardID) const
    {
        const SharedCard held = store.card(cardID);
        return held ? held->attachments.size() : 0;
    }

    ControllerDesktop desktop{mainQueue};
    RecordingHUDWindow& window = desktop.window;
    ManualWindowFocus& focus = desktop.focus;
    Preferences& preferences = desktop.preferences;
    std::unique_ptr<AppLock>& appLock = desktop.lock;
    RecordingDropPanels panels;
    std::vector<std::vector<Uuid>> landed;
    std::unique_ptr<HUDController> hud;
};

} // namespace

// --- The wait, the intake and its refusals

TEST_F(HUDControllerDropTest, AnEmptyDropScreenClosesAfterSixSecondsAndKeepsTheFocusWhereItIs)
{
    HUDController& controller = make();
    controller.drops().prepareForDrop(mainScreen);
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(controller.state().screen(), HUDScreen::drop);
    EXPECT_FALSE(drop());
    advance(5.9);
    EXPECT_TRUE(controller.isShown());
    advance(0.2);
    window.finishSlide();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(controller.isShown());
    EXPECT_TRUE(focus.activated.empty());

    // A refused drop late in the wait starts it again, so its reason is
    // read before the screen goes.
    controller.drops().prepareForDrop(mainScreen);
    advance(5.5);
    EXPECT_FALSE(controller.drops().receiveDrop(DroppedItems{{}, {}, DroppedItems::Refusal::nothingArrived}));
    advance(5.5);
    EXPECT_TRUE(controller.isShown());
    advance(0.6);
    window.finishSlide();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(controller.isShown());

    // A drop arriving stops the wait.
    controller.drops().prepareForDrop(mainScreen);
    controller.drops().receiveDrop(QStringLiteral("kept"));
    advance(7);
    EXPECT_TRUE(controller.isShown());
}

TEST_F(HUDControllerDropTest, ItemsJoinTheDropWithFilesOnceAndTextsBlankLineApart)
{
    HUDController& controller = make();
    const auto a = file("a.pdf");
    const auto b = file("b.pdf");
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{a, a});
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{a, b});
    controller.drops().receiveDrop(QStringLiteral("  first \n"));
    controller.drops().receiveDrop(QStringLiteral(" \n\t"));
    controller.drops().receiveDrop(QStringLiteral("second"));
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{});
    ASSERT_TRUE(drop());
    std::vector<std::filesystem::path> sources;
    for (const auto& pending : drop()->attachments)
        sources.push_back(pending.sourceURL);
    // Repeats within one drag stay; a file already there is not added again.
    EXPECT_EQ(sources, (std::vector<std::filesystem::path>{a, a, b}));
    EXPECT_EQ(drop()->text, std::optional<std::string>("first\n\nsecond"));
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(controller.state().screen(), HUDScreen::drop);
}

TEST_F(HUDControllerDropTest, ANewDropIsAimedAtTheOpenCardElseTheFirstElseANewCard)
{
    HUDController& controller = make();
    controller.drops().receiveDrop(QStringLiteral("one"));
    EXPECT_EQ(drop()->destination, Destination::newCard());
    controller.presenter().dismiss(false, false);
    window.finishSlide();

    const SharedCard first = addCard("First");
    const SharedCard second = addCard("Second");
    controller.drops().receiveDrop(QStringLiteral("two"));
    EXPECT_EQ(drop()->destination, Destination::card(first->id));
    controller.presenter().dismiss(false, false);
    window.finishSlide();

    openAndSettle();
    controller.presenter().open(*second);
    controller.drops().prepareForDrop(mainScreen);
    controller.drops().receiveDrop(QStringLiteral("three"));
    EXPECT_EQ(drop()->destination, Destination::card(second->id));
}

TEST_F(HUDControllerDropTest, RefusedDropsSayWhyOrNothing)
{
    HUDController& controller = make();
    openAndSettle();
    controller.state().setDraft(EditDraft());
    controller.presenter().setScreen(HUDScreen::edit);
    controller.drops().receiveDrop(QStringLiteral("text"));
    EXPECT_EQ(footer(), say("finishWritingFirst"));
    EXPECT_FALSE(drop());
    // Files go to the open draft instead.
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("w.pdf")});
    EXPECT_EQ(controller.state().draft()->pendingAttachments.size(), 1u);
    EXPECT_EQ(controller.state().screen(), HUDScreen::edit);

    controller.state().setDraft(std::nullopt);
    controller.presenter().setScreen(HUDScreen::search);
    controller.list().setDraggingOut(true);
    controller.presenter().clearFooterMessage();
    controller.drops().receiveDrop(QStringLiteral("text"));
    EXPECT_FALSE(drop());
    EXPECT_EQ(footer(), QString());
    controller.list().setDraggingOut(false);

    appLock->lock(AppLock::ShutCause::byHand);
    mainQueue.runUntilIdle();
    controller.drops().receiveDrop(QStringLiteral("text"));
    EXPECT_EQ(footer(), say("lockedToDrop"));
    EXPECT_FALSE(drop());
}

TEST_F(HUDControllerDropTest, RemovingTheLastItemClearsTheDropAndTheScreenClosesLater)
{
    HUDController& controller = make();
    const auto a = file("a.pdf");
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{a});
    controller.drops().removeLastPendingItem();
    EXPECT_FALSE(drop());
    EXPECT_EQ(footer(), strings.say("removedFile", QStringLiteral("a.pdf")));
    advance(6.1);
    EXPECT_FALSE(controller.isShown());
}

// --- Saves

TEST_F(HUDControllerDropTest, SavingIntoACardAppendsTheTextTakesTheFilesAndClosesLater)
{
    HUDController& controller = make();
    const SharedCard bank = addCard("Bank");
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("a.pdf"), file("b.pdf")});
    controller.drops().receiveDrop(QStringLiteral("PIN: 4471"));
    const Uuid dropID = drop()->id;
    controller.drops().saveDrop();
    controller.drops().saveDrop(); // a quick second Return
    EXPECT_TRUE(drop()->isSaving);
    ASSERT_EQ(controller.drops().unappendedDrops().count(dropID), 1u);
    EXPECT_EQ(controller.drops().unappendedDrops().at(dropID).destination, "Bank");
    // While saving, nothing changes the drop.
    controller.drops().removeLastPendingItem();
    controller.drops().setDropQuery(QStringLiteral("x"));
    EXPECT_EQ(drop()->attachments.size(), 2u);
    EXPECT_EQ(drop()->cardQuery, QString());

    settle();
    EXPECT_EQ(attachmentCount(bank->id), 2u);
    EXPECT_EQ(store.card(bank->id)->fields.size(), 1u);
    EXPECT_TRUE(controller.drops().unappendedDrops().empty());
    EXPECT_EQ(footer(), strings.say("savedDrop.2", strings.say("files", Strings::Count{2}),
                                    strings.say("fields", Strings::Count{1}), QStringLiteral("Bank")));
    advance(0.5);
    EXPECT_TRUE(controller.isShown());
    advance(0.2);
    window.finishSlide();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(controller.isShown());
    EXPECT_FALSE(drop());
}

TEST_F(HUDControllerDropTest, ACardTrashedBeforeTheSaveClearsTheDestinationAndSavesNothing)
{
    HUDController& controller = make();
    const SharedCard bank = addCard("Bank");
    controller.drops().receiveDrop(QStringLiteral("note"));
    ASSERT_TRUE(store.deleteCard(bank->id));
    EXPECT_TRUE(controller.drops().dropDestinationIsGone());
    EXPECT_EQ(controller.drops().dropDestinationIndex(), std::nullopt);
    controller.drops().saveDrop();
    EXPECT_FALSE(drop()->destination);
    EXPECT_FALSE(drop()->isSaving);
    EXPECT_TRUE(controller.drops().dropDestinationIsGone());
    EXPECT_TRUE(controller.drops().unappendedDrops().empty());
}

TEST_F(HUDControllerDropTest, TextAloneForANewCardOpensADraftNamedInTheTitle)
{
    HUDController& controller = make();
    controller.drops().receiveDrop(QStringLiteral("user: anna\npassword: x"));
    controller.drops().setDropQuery(QStringLiteral("  Mail "));
    controller.drops().selectDropDestination(0); // no cards: the new card
    EXPECT_EQ(drop()->destination, Destination::newCard());

    // An open draft with typing refuses; the drop stays.
    EditDraft typed;
    typed.title = "half written";
    controller.state().setDraft(typed);
    controller.drops().saveDrop();
    EXPECT_EQ(footer(), say("finishWritingFirst"));
    ASSERT_TRUE(drop());

    // An untouched draft is replaced.
    controller.state().setDraft(EditDraft());
    controller.drops().saveDrop();
    EXPECT_FALSE(drop());
    ASSERT_TRUE(controller.state().draft());
    const EditDraft& draft = *controller.state().draft();
    EXPECT_TRUE(draft.isNew());
    EXPECT_EQ(draft.title, "Mail");
    EXPECT_EQ(draft.focus, EditFocus::title());
    EXPECT_FALSE(draft.fields.empty());
    EXPECT_EQ(controller.state().screen(), HUDScreen::edit);
    EXPECT_TRUE(store.cards()->empty());
}

TEST_F(HUDControllerDropTest, FilesForANewCardMakeItAndNameIt)
{
    HUDController& controller = make();
    // One file alone names the card after itself.
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("Lease.pdf")});
    controller.drops().saveDrop();
    settle();
    ASSERT_EQ(store.cards()->size(), 1u);
    const SharedCard made = store.cards()->front();
    EXPECT_EQ(made->title, "Lease");
    EXPECT_EQ(made->attachments.size(), 1u);
    EXPECT_EQ(footer(), strings.say("newCardNamed", QStringLiteral("Lease")));

    advance(1);
    window.finishSlide();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(hud->isShown());

    // A typed filter names it; the text becomes its fields.
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("scan.pdf")});
    controller.drops().receiveDrop(QStringLiteral("rent 900"));
    controller.drops().setDropQuery(QStringLiteral("Flat"));
    controller.drops().selectDropDestination(1); // the new card
    controller.drops().saveDrop();
    settle();
    ASSERT_EQ(store.cards()->size(), 2u);
    EXPECT_EQ(store.cards()->back()->title, "Flat");
    EXPECT_EQ(store.cards()->back()->fields.size(), 1u);
    EXPECT_EQ(footer(), strings.say("newCardNamed", QStringLiteral("Flat")));
}

TEST_F(HUDControllerDropTest, SavingToScratchPutsTextAndFilesThere)
{
    HUDController& controller = make();
    addCard("Bank");
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("a.pdf")});
    controller.drops().receiveDrop(QStringLiteral("loose note"));
    controller.drops().selectDropDestination(*controller.drops().scratchChipIndex());
    controller.drops().saveDrop();
    settle();
    const SharedCard scratch = store.scratch();
    ASSERT_TRUE(scratch);
    EXPECT_EQ(scratch->attachments.size(), 1u);
    EXPECT_EQ(scratch->fields.size(), 1u);
    EXPECT_EQ(footer(), strings.savedToScratch(1, 1));
}

// The scratch card refusing the text (over the text limit) must not take the
// files on their own and lose the text: nothing is taken, the drop stays.
TEST_F(HUDControllerDropTest, ScratchRefusingTheTextTakesNoFileAndKeepsTheWholeDrop)
{
    HUDController& controller = make();
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("a.pdf")});
    // A scratch-pad hand-over joins the drop unchecked (a dropped text over
    // the limit never gets in).
    controller.drops().keepScratchpadText(QString::fromStdString(overLimit()), Uuid::random(), [] {});
    controller.drops().saveDropToScratch();
    settle();
    ASSERT_TRUE(drop());
    EXPECT_FALSE(drop()->isSaving);
    EXPECT_EQ(drop()->attachments.size(), 1u);
    EXPECT_TRUE(drop()->text.has_value());
    EXPECT_EQ(footer(), say("couldNotPutInScratch"));
    EXPECT_EQ(attachmentCount(StashCard::scratchID()), 0u);
    advance(1);
    EXPECT_TRUE(controller.isShown());
}

// Files reaching the card while its text is refused: the files' outcome and
// why, the text kept for another try at that card.
TEST_F(HUDControllerDropTest, FilesSavedButTextRefusedKeepsTheTextAimedAtThatCard)
{
    HUDController& controller = make();
    const SharedCard bank = addCard("Bank");
    addCard("Mail");
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("a.pdf")});
    controller.drops().keepScratchpadText(QString::fromStdString(overLimit()), Uuid::random(), [] {});
    const Uuid dropID = drop()->id;
    controller.drops().saveDrop();
    settle();
    EXPECT_EQ(attachmentCount(bank->id), 1u);
    ASSERT_TRUE(drop());
    EXPECT_EQ(drop()->id, dropID);
    EXPECT_FALSE(drop()->isSaving);
    EXPECT_TRUE(drop()->attachments.empty());
    EXPECT_TRUE(drop()->text.has_value());
    EXPECT_EQ(drop()->destination, Destination::card(bank->id));
    EXPECT_EQ(footer(), strings.savedFiles(1, 1, QStringLiteral("Bank")) + QStringLiteral(" \u00B7 ")
                            + say("storageTextTooLarge"));
    advance(1);
    EXPECT_TRUE(controller.isShown());

    // The same after the panel closed: the notice waits for the next opening.
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("b.pdf")});
    controller.drops().saveDrop();
    controller.presenter().dismiss(false, false);
    window.finishSlide();
    settle();
    EXPECT_EQ(attachmentCount(bank->id), 2u);
    ASSERT_FALSE(controller.presenter().deferredIntakeFailures().empty());
    EXPECT_EQ(controller.presenter().deferredIntakeFailures().back(), say("storageTextTooLarge"));
}

// Every drop that is not taken says why on the panel and answers so, which
// the drag's source is told; the pending drop stays as it was.
TEST_F(HUDControllerDropTest, EveryRefusedDropSaysWhyAndIsNotTaken)
{
    HUDController& controller = make();
    ASSERT_TRUE(controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("a.pdf")}));
    using Refusal = DroppedItems::Refusal;
    const QString tooMany = strings.say("dropTooManyFiles", Strings::Count{DroppedItems::largestFileCount});
    EXPECT_TRUE(tooMany.contains(QStringLiteral("1000")) || tooMany.contains(QStringLiteral("1,000")));
    const struct {
        const char* name;
        DroppedItems items;
        QString said;
    } cases[] = {
        {"text over the limit", DroppedItems{{}, {}, Refusal::textTooLarge}, say("storageTextTooLarge")},
        {"an address list over the bound", DroppedItems{{}, {}, Refusal::tooManyFiles}, tooMany},
        {"a text that never arrived", DroppedItems{{}, {}, Refusal::nothingArrived}, say("dropDidNotArrive")},
        {"nothing to take", DroppedItems{{}, {}, Refusal::nothingToTake}, say("dropHoldsNothing")},
        {"text of spaces alone", DroppedItems{{}, QStringLiteral("\u3000\u2029"), {}}, say("dropHoldsNothing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.presenter().clearFooterMessage();
        EXPECT_FALSE(controller.drops().receiveDrop(c.items));
        EXPECT_EQ(footer(), c.said);
        ASSERT_TRUE(drop());
        EXPECT_EQ(drop()->attachments.size(), 1u);
        EXPECT_FALSE(drop()->text);
    }

    // Files joining the drop past what one drop holds: none of them.
    std::vector<std::filesystem::path> many;
    for (qsizetype i = 0; i < DroppedItems::largestFileCount; ++i)
        many.push_back(dir / "files" / ("n" + std::to_string(i)));
    EXPECT_FALSE(controller.drops().receiveDrop(many));
    EXPECT_EQ(footer(), tooMany);
    EXPECT_EQ(drop()->attachments.size(), 1u);
    many.pop_back();
    EXPECT_TRUE(controller.drops().receiveDrop(many));
    EXPECT_EQ(drop()->attachments.size(), std::size_t(DroppedItems::largestFileCount));
}

// A dropped text is held to the capture box's limit before it is kept,
// parsed or copied into a card, with the capture box's message.
TEST_F(HUDControllerDropTest, TextOverTheCaptureLimitIsRefusedBeforeItIsParsed)
{
    HUDController& controller = make();
    const std::string atLimit(VaultTextLimits::encodedStringBytes - 2, 'x');
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("a.pdf")});

    // Alone, or joining the drop's text past the limit: refused, the drop
    // as it was.
    DroppedItems tooLarge;
    tooLarge.refusal = DroppedItems::Refusal::textTooLarge;
    EXPECT_FALSE(controller.drops().receiveDrop(tooLarge));
    EXPECT_EQ(footer(), say("storageTextTooLarge"));
    controller.drops().receiveDrop(QString::fromStdString(overLimit()));
    EXPECT_EQ(footer(), say("storageTextTooLarge"));
    EXPECT_FALSE(drop()->text);
    controller.drops().receiveDrop(QString::fromStdString("  " + atLimit + "\n"));
    ASSERT_TRUE(drop()->text);
    EXPECT_EQ(drop()->text->size(), atLimit.size());
    controller.drops().receiveDrop(QStringLiteral("one more"));
    EXPECT_EQ(drop()->text->size(), atLimit.size());
    EXPECT_EQ(drop()->attachments.size(), 1u);

    // A hand-over past the limit never becomes a draft's fields.
    controller.drops().removePendingFile(drop()->attachments.front());
    controller.drops().removePendingText();
    controller.drops().keepScratchpadText(QString::fromStdString(overLimit()), Uuid::random(), [] {});
    ASSERT_TRUE(drop());
    controller.drops().selectDropDestination(0); // the new card
    controller.drops().saveDrop();
    EXPECT_EQ(footer(), say("storageTextTooLarge"));
    EXPECT_FALSE(controller.state().draft());
    EXPECT_TRUE(store.cards()->empty());
}

TEST_F(HUDControllerDropTest, ASaveFinishingAfterTheCloseQueuesItsFailures)
{
    HUDController& controller = make();
    addCard("Bank");
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{dir / "gone" / "missing.pdf"});
    controller.drops().saveDrop();
    controller.presenter().dismiss(false, false);
    window.finishSlide();
    settle();
    EXPECT_FALSE(controller.presenter().deferredIntakeFailures().empty());
    EXPECT_EQ(footer(), QString());
}

// --- Chips, the filter and the scratch section

TEST_F(HUDControllerDropTest, ChipOrderFromOutsideAndFromTheScratchSection)
{
    HUDController& controller = make();
    addCard("Bank");
    addCard("Mail");
    addCard("Visa");
    ASSERT_TRUE(store.putInScratch("loose", false));
    controller.drops().receiveDrop(QStringLiteral("x"));
    EXPECT_EQ(controller.drops().dropChipOrder(), (std::vector<int>{4, 0, 1, 2, 3}));
    EXPECT_EQ(controller.drops().dropChoices(), (std::vector<int>{4, 0, 1, 2, 3}));
    // A stale chip names a new card.
    controller.drops().selectDropDestination(17);
    EXPECT_EQ(drop()->destination, Destination::newCard());
    controller.presenter().dismiss(false, false);
    window.finishSlide();

    // Ctrl+S on a scratch row: that item goes to a card; no scratch chip.
    openAndSettle();
    const auto section = controller.list().scratchSectionRows();
    ASSERT_TRUE(section);
    controller.list().select(static_cast<int>(section->lower));
    controller.list().keepScratchItemInCard();
    ASSERT_TRUE(drop());
    EXPECT_TRUE(drop()->fromScratch);
    EXPECT_EQ(drop()->text, std::optional<std::string>("loose"));
    EXPECT_EQ(controller.drops().dropChipOrder(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(controller.drops().scratchChipIndex(), std::nullopt);
    // The item alone cannot be removed with Ctrl+Backspace.
    controller.drops().removeLastPendingItem();
    EXPECT_TRUE(drop()->text.has_value());
}

TEST_F(HUDControllerDropTest, TypingAFilterChoosesTheFirstMatchAndClearingKeepsIt)
{
    HUDController& controller = make();
    const SharedCard visa = addCard("Visa");
    const SharedCard alibaba = addCard("Alibaba");
    const SharedCard bank = addCard("Bank");
    controller.drops().receiveDrop(QStringLiteral("x"));
    controller.drops().setDropQuery(QStringLiteral("ba"));
    EXPECT_EQ(controller.drops().dropChoices(), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(drop()->destination, Destination::card(bank->id));
    controller.drops().setDropQuery(QStringLiteral("bazz"));
    EXPECT_EQ(controller.drops().dropChoices(), (std::vector<int>{3}));
    // Only the new card is offered, and it is chosen as the first match.
    EXPECT_EQ(drop()->destination, Destination::newCard());
    controller.drops().setDropQuery(QStringLiteral("vi"));
    controller.drops().setDropQuery(QString());
    EXPECT_EQ(drop()->destination, Destination::card(visa->id));
    EXPECT_EQ(controller.drops().dropDestinationIndex(), 0);
    (void)alibaba;
}

TEST_F(HUDControllerDropTest, ScratchItemsMoveOnlyWhereTheSectionShows)
{
    HUDController& controller = make();
    addCard("Bank");
    ASSERT_TRUE(store.putInScratch("one", false));
    advance(60);
    ASSERT_TRUE(store.putInScratch("two", false));
    openAndSettle();
    const auto section = controller.list().scratchSectionRows();
    ASSERT_TRUE(section);
    ASSERT_EQ(section->upper - section->lower, 2u);
    controller.list().select(static_cast<int>(section->lower));
    const QString top = controller.list().selectedRow()->id();
    EXPECT_TRUE(controller.list().canMoveSelectedScratchItem());

    // Up from the top: refused, the selection stays.
    controller.list().moveSelectedScratchItem(-1);
    EXPECT_EQ(controller.list().selectedRow()->id(), top);
    // Down: the selection follows the item.
    controller.list().moveSelectedScratchItem(1);
    EXPECT_EQ(controller.list().selectedIndex(), static_cast<int>(section->lower) + 1);
    EXPECT_EQ(controller.list().selectedRow()->id(), top);

    controller.presenter().setQuery(QStringLiteral("one"));
    mainQueue.runUntilIdle();
    EXPECT_FALSE(controller.list().scratchSectionRows());
    EXPECT_FALSE(controller.list().canMoveSelectedScratchItem());
}

TEST_F(HUDControllerDropTest, ScratchpadHandOversReplaceALoneTextAndAppendOtherwise)
{
    HUDController& controller = make();
    const SharedCard bank = addCard("Bank");
    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    int refusals = 0;
    controller.drops().keepScratchpadText(QStringLiteral("first"), first, [&] { ++refusals; });
    controller.drops().keepScratchpadText(QStringLiteral("second"), second, [&] { ++refusals; });
    ASSERT_TRUE(drop());
    EXPECT_EQ(drop()->text, std::optional<std::string>("second"));
    EXPECT_EQ(drop()->scratchpadHandOvers, std::vector<Uuid>{second});

    controller.presenter().dismiss(false, false);
    window.finishSlide();
    controller.drops().keepScratchpadText(QStringLiteral("first"), first, [&] { ++refusals; });
    controller.drops().receiveDrop(std::vector<std::filesystem::path>{file("a.pdf")});
    controller.drops().keepScratchpadText(QStringLiteral("second"), second, [&] { ++refusals; });
    EXPECT_EQ(drop()->text, std::optional<std::string>("first\n\nsecond"));
    EXPECT_EQ(drop()->scratchpadHandOvers, (std::vector<Uuid>{first, second}));
    controller.drops().saveDrop();
    settle();
    EXPECT_EQ(landed, (std::vector<std::vector<Uuid>>{{first, second}}));
    EXPECT_EQ(store.card(bank->id)->fields.size(), 1u);
    EXPECT_EQ(refusals, 0);

    bool put = false;
    controller.drops().putScratchpadTextInScratch(
        QStringLiteral("  kept  "), [&] { ++refusals; }, [&](bool done) { put = done; });
    EXPECT_TRUE(put);
    ASSERT_TRUE(store.scratch());
    EXPECT_EQ(store.scratch()->fields.back().value, "  kept  ");
}

TEST_F(HUDControllerDropTest, PutInScratchHandsTheFilesBackFirstThenSaysWhatItDid)
{
    HUDController& controller = make();
    openAndSettle();
    ASSERT_TRUE(store.ensureScratch());
    struct Case {
        const char* name;
        std::filesystem::path file;
        bool attached;
    };
    const Case cases[] = {{"a file", file("lease.pdf"), true}, {"a missing file", dir / "nowhere.pdf", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool released = false;
        controller.drops().putInScratch({PendingAttachment::make(c.file, nullptr, *desktop.securityScopes)},
                                        QStringLiteral("lease.pdf"), [&] {
                                            // The intake is done with the copy when it is handed back.
                                            released = true;
                                        });
        settle();
        EXPECT_TRUE(released);
        if (c.attached)
            EXPECT_EQ(footer(), strings.say("copiedToScratch", QStringLiteral("lease.pdf")));
        else
            EXPECT_NE(footer(), strings.say("copiedToScratch", QStringLiteral("lease.pdf")));
    }
    EXPECT_EQ(attachmentCount(StashCard::scratchID()), 1u);
}

TEST_F(HUDControllerDropTest, PuttingAScratchRowInScratchSaysItIsThere)
{
    HUDController& controller = make();
    ASSERT_TRUE(store.putInScratch("loose", false));
    openAndSettle();
    controller.list().select(static_cast<int>(controller.list().scratchSectionRows()->lower));
    controller.list().putSelectionInScratch();
    EXPECT_EQ(footer(), say("alreadyInScratch"));
}

// --- The catcher and the top edge, as the controller wires them

TEST_F(HUDControllerDropTest, TopEdgeAndCatcherFeedTheDropScreen)
{
    HUDController& controller = make();
    auto topEdge = panels.live(DropPanels::Role::topEdge);
    ASSERT_EQ(topEdge.size(), 1u);
    EXPECT_TRUE(topEdge[0]->visible);

    QMimeData text;
    text.setText(QStringLiteral("from the edge"));
    EXPECT_TRUE(topEdge[0]->enter(text));
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(controller.state().screen(), HUDScreen::drop);
    EXPECT_TRUE(topEdge[0]->drop(text));
    EXPECT_EQ(drop()->text, std::optional<std::string>("from the edge"));

    // Laid out while shown: the catcher covers the panel up to the screen's top.
    controller.presenter().setPanelContentHeight(300);
    controller.presenter().updateFrame();
    DropCatcher* catcher = controller.drops().dropCatcher();
    ASSERT_TRUE(catcher && catcher->panel());
    EXPECT_TRUE(catcher->panel()->isVisible());
    EXPECT_EQ(catcher->panel()->frame().top(), 0);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(file("c.pdf").string()))});
    auto* catcherPanel = panels.live(DropPanels::Role::catcher).front();
    EXPECT_TRUE(catcherPanel->enter(files));
    EXPECT_TRUE(catcherPanel->drop(files));
    EXPECT_EQ(drop()->attachments.size(), 1u);

    controller.presenter().dismiss(false, false);
    window.finishSlide();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(catcher->panel()->isVisible());
    EXPECT_TRUE(controller.watch().topEdgeTrigger()->isEnabled());

    preferences.setTopEdgeEnabled(false);
    EXPECT_FALSE(topEdge[0]->visible);
}

// The wait is for a drag that passed by: one held over the panel keeps it
// (closed, the drop would land on the window below), however slow the user
// is to let go; let go elsewhere, the empty drop screen goes after the wait,
// as it does when the panel heard of no end but no button is down.
TEST_F(HUDControllerDropTest, ADragHeldOverThePanelKeepsItOpenPastTheWait)
{
    HUDController& controller = make();
    controller.drops().prepareForDrop(mainScreen);
    window.finishSlide();
    mainQueue.runUntilIdle();
    const DropPanel::Handlers panelTarget = controller.drops().panelDropHandlers();
    QMimeData text;
    text.setText(QStringLiteral("note"));

    desktop.screens.setPressedButtons(Qt::LeftButton);
    EXPECT_TRUE(panelTarget.entered(text));
    advance(20);
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(controller.state().screen(), HUDScreen::drop);
    EXPECT_TRUE(panelTarget.dropped(text));
    ASSERT_TRUE(drop());
    EXPECT_EQ(drop()->text, std::optional<std::string>("note"));

    controller.drops().removePendingText();
    EXPECT_TRUE(panelTarget.entered(text));
    advance(8);
    EXPECT_TRUE(controller.isShown());
    panelTarget.left();
    desktop.screens.setPressedButtons(Qt::NoButton);
    advance(6.1);
    window.finishSlide();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(controller.isShown());
    EXPECT_TRUE(focus.activated.empty());

    // The drag's end never reached the panel.
    controller.drops().prepareForDrop(mainScreen);
    window.finishSlide();
    mainQueue.runUntilIdle();
    EXPECT_TRUE(panelTarget.entered(text));
    advance(6.1);
    window.finishSlide();
    mainQueue.runUntilIdle();
    EXPECT_FALSE(controller.isShown());
}

// The catcher and the panel's own target follow one set of rules: a drag
// moving from one onto the other within 0.1 s has not left, and the drop
// screen stays; a real exit returns to the screen shown before the drag.
TEST_F(HUDControllerDropTest, LeavingTheCatcherForThePanelIsNoExit)
{
    HUDController& controller = make();
    openAndSettle();
    controller.presenter().setPanelContentHeight(300);
    controller.presenter().updateFrame();
    auto* catcherPanel = panels.live(DropPanels::Role::catcher).front();
    const DropPanel::Handlers panelTarget = controller.drops().panelDropHandlers();
    QMimeData text;
    text.setText(QStringLiteral("note"));

    EXPECT_TRUE(catcherPanel->enter(text));
    EXPECT_EQ(controller.state().screen(), HUDScreen::drop);
    catcherPanel->leave();
    advance(0.05);
    EXPECT_TRUE(panelTarget.entered(text));
    advance(0.2);
    EXPECT_EQ(controller.state().screen(), HUDScreen::drop);

    panelTarget.left();
    advance(0.2);
    EXPECT_EQ(controller.state().screen(), HUDScreen::search);

    // Refused while locked: no copy on the panel either.
    appLock->lock(AppLock::ShutCause::byHand);
    mainQueue.runUntilIdle();
    EXPECT_FALSE(panelTarget.entered(text));
    EXPECT_FALSE(panelTarget.dropped(text));
    EXPECT_FALSE(drop());
}

} // namespace hudControllerDropTest
