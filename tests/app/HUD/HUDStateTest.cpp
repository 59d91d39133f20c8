/*
 * Drives a HUDState through its setters and checks three things: when its signals and card-context
 * hook fire, what withdraws an armed confirmation, and how timed reveals end. Cases built on the
 * shared fixture get a fresh state tied to a hand-driven queue, so time passes only where a case
 * advances it. Arming spans several values, namely a snapshot of the content, the armed footer and
 * the footer message. The cases therefore set these together and then check that an edit, a disarm
 * or a selection move clears them.
 */
#include "app/HUD/State/HUDState.h"

#include "tests/doubles/ManualMainQueue.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace hudStateTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Goes into both the armed footer and the footer message. Disarming takes the message down when
// the two match, and leaves it when another text has replaced it.
const QString armedText = QStringLiteral("Press Esc again to discard");

// Holds the state, its queue and a counter for the card-context hook. GoogleTest builds a new
// fixture for each case, so counts, armed values and timers never carry over.
class HUDStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed after construction, so the counter covers changes made by the case and not the
        // initial values.
        state.setOnCardContextChange([this] { ++contextChanges; });
    }

    // Arms the capture discard the way the controller does: the text at the
    // first Escape, and its warning as the sticky footer message.
    void armCaptureDiscard()
    {
        // Comes first because disarming clears the very values set below; run last, it would undo
        // them.
        state.disarm();
        // The armed value is the text itself and not a flag, which lets a later write be compared
        // with what was armed.
        state.setCaptureDiscardArmed(state.capture());
        state.setArmedFooter(armedText);
        state.setFooterMessage(armedText);
    }

    bool captureDiscardIsArmed() const
    {
        // True only while all three parts stand, so one check shows that nothing was withdrawn.
        // Cases that expect a withdrawal look at the parts one by one, since false here would not
        // say which are gone.
        return state.captureDiscardArmed().has_value() && state.armedFooter().has_value()
               && state.footerMessage().has_value();
    }

    static PendingAttachment file(const char* path)
    {
        // Name and size are the same for every file, so the path is what tells two attachments
        // apart.
        return PendingAttachment{.sourceURL = path, .fileName = "f", .byteSize = 1};
    }

    static EditDraft draftOf(std::string title)
    {
        EditDraft draft(StashCard{.title = std::move(title), .fields = {StashField{.name = "PIN", .value = "1234"}}});
        // Taken from the finished draft, so it starts out equal to what it was opened as.
        draft.openedAs = draft.content();
        return draft;
    }

    // Declared before the state, which is handed the queue at construction. Members are destroyed
    // in reverse order, so the queue outlives the state and its timers.
    ManualMainQueue queue;
    HUDState state{
        queue, {.shortcutHint = QStringLiteral("Alt+Super+Space"), .uiScale = 1.15, .language = AppLanguage::japanese}};
    int contextChanges = 0;
};

TEST_F(HUDStateTest, ANewStateStartsFromItsPresentation)
{
    EXPECT_EQ(state.screen(), HUDScreen::idle);
    EXPECT_EQ(state.templatesCameFrom(), HUDScreen::search);
    EXPECT_EQ(state.shortcutHint(), QStringLiteral("Alt+Super+Space"));
    EXPECT_DOUBLE_EQ(state.uiScale(), 1.15);
    // The limit follows the scale given at construction: 620 * 1.15 = 713.
    EXPECT_DOUBLE_EQ(state.maxBodyHeight(), 620 * 1.15);
    EXPECT_EQ(state.language(), AppLanguage::japanese);
    EXPECT_TRUE(state.rows().empty());
    EXPECT_EQ(state.selectedIndex(), 0);
}

TEST_F(HUDStateTest, TheCardContextHookRunsOncePerRealChange)
{
    QSignalSpy screenSignals(&state, &HUDState::screenChanged);

    state.setScreen(HUDScreen::idle); // the value it has
    EXPECT_EQ(contextChanges, 0);
    EXPECT_EQ(screenSignals.count(), 0) << "a write of the value held is no change";
    state.setScreen(HUDScreen::search);
    state.setScreen(HUDScreen::card);
    EXPECT_EQ(contextChanges, 2);

    contextChanges = 0;
    state.setQuery(QStringLiteral("bank"));
    state.setQuery(QString::fromUtf8("ban") + QChar(u'k')); // the same text, built apart
    EXPECT_EQ(contextChanges, 1);

    contextChanges = 0;
    const Uuid card = Uuid::random();
    state.setOpenCardID(std::nullopt); // none and none
    EXPECT_EQ(contextChanges, 0);
    state.setOpenCardID(card);
    // The id goes through its lower-case text and back, giving a separate but equal object.
    // Equality of value decides, so the two writes count as one change.
    state.setOpenCardID(*Uuid::parse(card.lower()));
    EXPECT_EQ(contextChanges, 1);
    state.setOpenCardID(std::nullopt);
    EXPECT_EQ(contextChanges, 2);

    // Nothing else is card context.
    state.setSelectedIndex(3);
    // The count is still 2 from the open-card writes above, so neither of these two writes may add
    // to it.
    state.setCapture(QStringLiteral("x"));
    EXPECT_EQ(contextChanges, 2);
}

// Each listener redoes its work on a signal (a list fills its rows, the
// footer lays itself out): a write of the value a property holds announces
// nothing, a write of another value announces it once.
TEST_F(HUDStateTest, OnlyAChangedValueIsAnnounced)
{
    const Uuid id = Uuid::random();
    const auto rows = std::make_shared<const HUDRowList>(HUDRows{HUDRow{HUDRow::TrashLink{1}}});
    struct Case {
        const char* name;
        void (HUDState::*signal)();
        // Runs three times per case and must write an equal value each time. That is why the id
        // and the row list are made once outside and captured; a random id made inside would be a
        // new value on every call.
        std::function<void(HUDState&)> write; // to a value other than the first
    };
    const std::vector<Case> cases = {
        {"screen", &HUDState::screenChanged, [](HUDState& s) { s.setScreen(HUDScreen::card); }},
        {"query", &HUDState::queryChanged, [](HUDState& s) { s.setQuery(QStringLiteral("bank")); }},
        {"rows", &HUDState::rowsChanged, [rows](HUDState& s) { s.setRows(rows); }},
        {"selection", &HUDState::selectedIndexChanged, [](HUDState& s) { s.setSelectedIndex(2); }},
        {"open card", &HUDState::openCardIDChanged, [id](HUDState& s) { s.setOpenCardID(id); }},
        {"footer", &HUDState::footerMessageChanged, [](HUDState& s) { s.setFooterMessage(QStringLiteral("Saved")); }},
        {"armed footer", &HUDState::armedFooterChanged, [](HUDState& s) { s.setArmedFooter(armedText); }},
        {"purge", &HUDState::purgeArmedChanged, [id](HUDState& s) { s.setPurgeArmed(id); }},
        {"empty trash", &HUDState::emptyTrashArmedChanged, [](HUDState& s) { s.setEmptyTrashArmed(true); }},
        {"attachment", &HUDState::attachmentDeleteArmedChanged, [id](HUDState& s) { s.setAttachmentDeleteArmed(id); }},
        {"field", &HUDState::fieldDeleteArmedChanged, [id](HUDState& s) { s.setFieldDeleteArmed(id); }},
        {"capture", &HUDState::captureChanged, [](HUDState& s) { s.setCapture(QStringLiteral("note")); }},
        {"capture files", &HUDState::capturePendingChanged, [](HUDState& s) { s.setCapturePending({file("/a")}); }},
        {"model", &HUDState::isModelReadingChanged, [](HUDState& s) { s.setModelReading(true); }},
        {"drag", &HUDState::fileDragOverDraftChanged, [](HUDState& s) { s.setFileDragOverDraft(true); }},
        {"notch", &HUDState::notchWidthChanged, [](HUDState& s) { s.setNotchWidth(180); }},
        {"hint", &HUDState::shortcutHintChanged, [](HUDState& s) { s.setShortcutHint(QStringLiteral("Alt+J")); }},
        {"revealed", &HUDState::isPanelRevealedChanged, [](HUDState& s) { s.setPanelRevealed(true); }},
        {"height", &HUDState::maxBodyHeightChanged, [](HUDState& s) { s.setMaxBodyHeight(300); }},
        {"scale", &HUDState::uiScaleChanged, [](HUDState& s) { s.setUiScale(1.3); }},
        {"language", &HUDState::languageChanged, [](HUDState& s) { s.setLanguage(AppLanguage::english); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one state and their writes pile up, so the spy is created just before
        // the write and hears one signal only.
        QSignalSpy heard(&state, c.signal);
        c.write(state);
        EXPECT_EQ(heard.count(), 1) << "a new value";
        c.write(state);
        c.write(state);
        EXPECT_EQ(heard.count(), 1) << "the value held, written again";
    }

    // Nothing shown in clear: concealing all changes nothing.
    QSignalSpy revealed(&state, &HUDState::revealedFieldIDsChanged);
    state.concealAll();
    EXPECT_EQ(revealed.count(), 0);
    state.reveal(id, 10);
    state.concealAll();
    // One signal for the reveal and one for the concealment that had something to hide.
    EXPECT_EQ(revealed.count(), 2);

    // The draft changes in place: every write of it is announced.
    QSignalSpy drafts(&state, &HUDState::draftChanged);
    state.setDraft(draftOf("Bank"));
    // An edit that does nothing still counts, giving two signals with the assignment above.
    state.updateDraft([](EditDraft&) {});
    EXPECT_EQ(drafts.count(), 2);
}

TEST_F(HUDStateTest, SignalsFireAfterTheValueIsStored)
{
    QString seen;
    // The slot runs during the emit and reads the state back. A signal sent before the store would
    // leave the old, empty query in seen.
    QObject::connect(&state, &HUDState::queryChanged, [&] { seen = state.query(); });
    state.setQuery(QStringLiteral("mail"));
    EXPECT_EQ(seen, QStringLiteral("mail"));
}

TEST_F(HUDStateTest, TypingWithdrawsAnArmedCaptureDiscard)
{
    state.setCapture(QStringLiteral("abc"));
    armCaptureDiscard();

    state.setCapture(QStringLiteral("abc")); // an equal write
    EXPECT_TRUE(captureDiscardIsArmed());

    state.setCapture(QStringLiteral("abcd"));
    EXPECT_EQ(state.captureDiscardArmed(), std::nullopt);
    EXPECT_EQ(state.armedFooter(), std::nullopt);
    EXPECT_EQ(state.footerMessage(), std::nullopt);

    // The text equals the armed snapshot again, but the snapshot was dropped at "abcd", so there
    // is nothing left to match.
    state.setCapture(QStringLiteral("abc")); // back as it was: nothing re-arms
    EXPECT_EQ(state.captureDiscardArmed(), std::nullopt);
}

TEST_F(HUDStateTest, ACaptureTextIsComparedByCanonicalEquivalence)
{
    state.setCapture(QString::fromUtf8("caf\u00E9")); // é composed
    armCaptureDiscard();
    // The two spellings differ in length, four UTF-16 units against five, so a plain comparison
    // would take this for an edit and withdraw the discard.
    state.setCapture(QString::fromUtf8("cafe\u0301")); // e and a combining acute
    EXPECT_TRUE(captureDiscardIsArmed());
}

TEST_F(HUDStateTest, AddingAFileWithdrawsAnArmedCaptureDiscardAndRemovingOneKeepsIt)
{
    state.setCapture(QStringLiteral("notes"));
    state.setCapturePending({file("/tmp/a.pdf"), file("/tmp/b.pdf")});
    armCaptureDiscard();

    state.setCapturePending({file("/tmp/a.pdf")});
    EXPECT_TRUE(captureDiscardIsArmed());
    state.setCapturePending({file("/tmp/a.pdf")});
    EXPECT_TRUE(captureDiscardIsArmed());

    // The list goes from one file to two, the same number as when the discard was armed. A
    // comparison with the count at arming would miss this addition; it has to be made against the
    // list held just before.
    state.setCapturePending({file("/tmp/a.pdf"), file("/tmp/c.pdf")});
    EXPECT_EQ(state.captureDiscardArmed(), std::nullopt);
    EXPECT_EQ(state.armedFooter(), std::nullopt);
    EXPECT_EQ(state.footerMessage(), std::nullopt);
}

TEST_F(HUDStateTest, EditingTheDraftWithdrawsAnArmedDiscard)
{
    state.setDraft(draftOf("Bank"));
    state.updateDraft([](EditDraft& draft) {
        draft.title = "Bank 2";
        // The snapshot is taken after the title is set, so it matches the content this update
        // leaves behind. In the other order the draft would already differ from what was armed.
        draft.discardArmed = draft.content(); // the first Escape
    });
    state.setArmedFooter(armedText);
    state.setFooterMessage(armedText);

    // Writes that leave the content alone keep it.
    state.updateDraft([](EditDraft& draft) { draft.focus = EditFocus::keywords(); });
    // Neither the focus nor this flag belongs to the content that is compared with the snapshot.
    state.updateDraft([](EditDraft& draft) { draft.fields[0].typeIsSettled = false; });
    state.setDraft(state.draft());
    EXPECT_TRUE(state.draft()->discardArmed.has_value());
    EXPECT_EQ(state.armedFooter(), armedText);

    QSignalSpy draftSignals(&state, &HUDState::draftChanged);
    // The value goes from "1234" to "12345", so the content no longer equals the snapshot.
    state.updateDraft([](EditDraft& draft) { draft.fields[0].value = "12345"; });
    EXPECT_EQ(state.draft()->discardArmed, std::nullopt);
    EXPECT_EQ(state.armedFooter(), std::nullopt);
    EXPECT_EQ(state.footerMessage(), std::nullopt);
    EXPECT_EQ(draftSignals.count(), 2) << "the edit, then the discard taken back";

    // Without a draft there is nothing to update.
    state.setDraft(std::nullopt);
    bool ran = false;
    state.updateDraft([&](EditDraft&) { ran = true; });
    EXPECT_FALSE(ran);
}

TEST_F(HUDStateTest, DisarmingClearsEveryConfirmation)
{
    state.setDraft(draftOf("Bank"));
    state.updateDraft([](EditDraft& draft) {
        draft.deleteArmed = true;
        draft.discardArmed = draft.content();
    });
    state.setPurgeArmed(Uuid::random());
    state.setEmptyTrashArmed(true);
    state.setAttachmentDeleteArmed(Uuid::random());
    state.setFieldDeleteArmed(Uuid::random());
    state.setCaptureDiscardArmed(QStringLiteral("abc"));
    state.setArmedFooter(armedText);
    state.setFooterMessage(armedText);

    state.disarm();
    EXPECT_EQ(state.purgeArmed(), std::nullopt);
    EXPECT_FALSE(state.emptyTrashArmed());
    EXPECT_EQ(state.attachmentDeleteArmed(), std::nullopt);
    EXPECT_EQ(state.fieldDeleteArmed(), std::nullopt);
    EXPECT_FALSE(state.draft()->deleteArmed);
    EXPECT_EQ(state.draft()->discardArmed, std::nullopt);
    EXPECT_EQ(state.captureDiscardArmed(), std::nullopt);
    EXPECT_EQ(state.armedFooter(), std::nullopt);
    EXPECT_EQ(state.footerMessage(), std::nullopt);
}

TEST_F(HUDStateTest, DisarmingKeepsAnUnrelatedMessage)
{
    state.setArmedFooter(armedText);
    // Replaces the warning while the armed footer still holds it, so the two texts differ when
    // disarming compares them.
    state.setFooterMessage(QStringLiteral("Copied"));
    state.disarm();
    EXPECT_EQ(state.footerMessage(), QStringLiteral("Copied"));
    EXPECT_EQ(state.armedFooter(), std::nullopt);
}

TEST_F(HUDStateTest, MovingTheSelectionDisarmsEvenOnAnEmptyList)
{
    state.setEmptyTrashArmed(true);
    // No rows were set, so the index has nowhere to go; the disarming must not depend on a row
    // being found.
    state.moveSelection(+1);
    EXPECT_FALSE(state.emptyTrashArmed());
    EXPECT_EQ(state.selectedIndex(), 0);

    state.setPurgeArmed(Uuid::random());
    state.moveSection(+1);
    EXPECT_EQ(state.purgeArmed(), std::nullopt);
}

TEST_F(HUDStateTest, ARestartedRevealLeavesOneTimer)
{
    const Uuid pin = Uuid::random();
    state.reveal(pin, 10);
    queue.advance(5);
    state.reveal(pin, 10);
    // The second reveal replaces the first timer. Were both waiting, the older one would hide the
    // field at 10 s instead of 15 s.
    EXPECT_EQ(queue.waiting(), 1u);

    queue.advance(9.9); // 14.9 s after the first reveal
    EXPECT_TRUE(state.isRevealed(pin));
    // Attached after both reveals, so it counts the concealment alone, which comes at 15.1 s.
    QSignalSpy revealed(&state, &HUDState::revealedFieldIDsChanged);
    queue.advance(0.2);
    EXPECT_FALSE(state.isRevealed(pin));
    EXPECT_EQ(revealed.count(), 1);
    EXPECT_EQ(queue.waiting(), 0u);
}

TEST_F(HUDStateTest, EachFieldHasItsOwnRevealTimer)
{
    const Uuid pin = Uuid::random(), password = Uuid::random();
    state.reveal(pin, 10);
    queue.advance(4);
    state.reveal(password, 10);
    queue.advance(6);
    // The first field was due at 10 s, which is now; the second started at 4 s and is due at 14 s.
    // A timer runs when its due time is reached, not only once it is passed.
    EXPECT_EQ(state.revealedFieldIDs(), std::unordered_set<Uuid>{password});
    queue.advance(4);
    EXPECT_TRUE(state.revealedFieldIDs().empty());
}

TEST_F(HUDStateTest, ConcealingHidesEverythingAndStopsTheTimers)
{
    state.concealAll(); // with nothing revealed
    EXPECT_TRUE(state.revealedFieldIDs().empty());

    state.reveal(Uuid::random(), 10);
    state.reveal(Uuid::random(), 10);
    state.concealAll();
    EXPECT_TRUE(state.revealedFieldIDs().empty());
    // The timers are cancelled and not left to run out, so none can cut short a later reveal.
    EXPECT_EQ(queue.waiting(), 0u);

    // A field revealed afterwards gets a whole timer of its own.
    const Uuid pin = Uuid::random();
    state.reveal(pin, 10);
    queue.advance(9);
    EXPECT_TRUE(state.isRevealed(pin));
}

TEST_F(HUDStateTest, AStateThatIsGoneEndsNothingElse)
{
    // Shares the fixture's queue, which lives on after this state is destroyed with a timer still
    // pending.
    auto gone = std::make_unique<HUDState>(queue, HUDState::Presentation{});
    gone->reveal(Uuid::random(), 10);
    gone.reset();
    queue.advance(11); // no timer runs into the destroyed state
    EXPECT_EQ(queue.waiting(), 0u);
}

} // namespace

} // namespace hudStateTest
