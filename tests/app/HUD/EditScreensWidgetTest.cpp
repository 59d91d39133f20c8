/*
 * Checks the edit and capture screens on their own, with recording actions standing in for the
 * controller. A test puts a draft or capture text into the state, shows one screen over it, and
 * reads back what the widgets show. Typed text is checked in the state, where the screens write
 * it, while requests to the controller are checked as strings in the recorded calls. Those lists
 * are compared whole, so an extra call or a different order fails, and tests clear them before the
 * step they look at.
 */
#include "app/HUD/CaptureScreenView.h"
#include "app/HUD/EditScreenView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/AttachmentRowView.h"
#include "app/HUD/EditorFieldRow.h"
#include "app/HUD/RowTrashButton.h"
#include "app/HUD/FooterView.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/IntakeProgress.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/MultilineTextView.h"
#include "app/HUD/QueryFieldView.h"
#include "app/HUD/ValueEditorView.h"
#include "app/HUD/WaitingFileRow.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/HUD/EditScreensTesting.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/app/support/WindowMouse.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingEditActions.h"
#include "tests/doubles/app/RecordingListActions.h"
#include "tests/doubles/app/RecordingWatchActions.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace pelk::editScreensWidgetTest {
namespace {

using test::ManualMainQueue;
using Calls = std::vector<std::string>;

// The draft gets a copy with the same id, so a test can keep its own field and use that id to find
// the row or set the focus.
DraftField field(const std::string& name, const std::string& value)
{
    DraftField f = DraftField::blank();
    f.name = name;
    f.value = value;
    return f;
}

// Spells a focus request as the recorder is expected to log it: the kind as a number, a comma,
// then the id. For a kind numbered 2 the text is "setEditFocus(2," followed by the id and a
// closing bracket.
std::string focusCall(const EditFocus& focus)
{
    return "setEditFocus(" + std::to_string(int(focus.kind())) + "," + focus.id().toString() + ")";
}

// A panel state and a recording controller under one of the two screens.
struct Screen {
    Screen() : state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.0, AppLanguage::english})
    {
        DesignContext::attach(&root);
    }

    // The view is a child of root and goes with it, so tests never delete it. The window is made
    // active before settling, because a widget has the keyboard focus only in an active window.
    template <class View> View* show(HUDScreen screen)
    {
        state.setScreen(screen);
        auto* view = test::makeEditScreen<View>(state, actions, context, &root);
        test::showActive(root, *view);
        settle();
        return view;
    }

    void settle() { test::settleScreens(queue); }

    // The order of the members matters: the state is built on the queue, and the context on the
    // services. Root comes last and is therefore destroyed first, taking the view with it while
    // everything the view was given still exists.
    ManualMainQueue queue;
    HUDState state;
    test::RecordingActions<test::RecordingEditActions, test::RecordingListActions, test::RecordingWatchActions> actions;
    Strings strings{AppLanguage::english};
    test::ViewServices services{queue, strings};
    HUDContext context = services.context();
    QWidget root;
};

// Without a second argument the title has the focus, so no field row starts out focused. The title
// is "Bank" in each draft made here, which the typing test builds on.
EditDraft draftOf(std::vector<DraftField> fields, EditFocus focus = EditFocus::title())
{
    EditDraft draft;
    draft.title = "Bank";
    draft.fields = std::move(fields);
    draft.focus = focus;
    return draft;
}

TEST(EditScreenWidgetTest, RowsFollowTheDraft)
{
    Screen s;
    auto* view = s.show<EditScreenView>(HUDScreen::edit);
    // Without a draft only the footer.
    EXPECT_EQ(view->body(), nullptr);
    EXPECT_EQ(view->footer()->content().leading, s.strings.say("editFooter"));

    // A draft without fields is enough to bring up the body with its title and keywords rows.
    s.state.setDraft(draftOf({}));
    s.settle();
    ASSERT_NE(view->body(), nullptr);
    EXPECT_FALSE(view->showsAttachments());
    EXPECT_TRUE(view->waitingRows().empty());
    EXPECT_EQ(view->titleRow()->field()->text(), QStringLiteral("Bank"));
    EXPECT_TRUE(view->titleRow()->isFocused());
    EXPECT_FALSE(view->keywordsRow()->isFocused());

    // A waiting file brings the second divider and its row.
    s.state.updateDraft([](EditDraft& d) {
        PendingAttachment file;
        file.sourceURL = "/tmp/scan.pdf";
        file.fileName = "scan.pdf";
        d.pendingAttachments.push_back(file);
    });
    s.settle();
    EXPECT_TRUE(view->showsAttachments());
    EXPECT_EQ(view->waitingRows().size(), 1u);

    // Fields keep their rows across writes.
    const DraftField first = field("User", "ann");
    // The field and the focus on it go in with one write, so the focus never names a field the
    // draft doesn't hold.
    s.state.updateDraft([&](EditDraft& d) {
        d.fields = {first};
        d.focus = EditFocus::fieldValue(first.id);
    });
    s.settle();
    EditorFieldRow* row = view->fieldRow(first.id);
    ASSERT_NE(row, nullptr);
    s.state.updateDraft([](EditDraft& d) { d.fields[0].value = "anne"; });
    s.settle();
    // The same pointer means the row was updated in place. A row built anew would lose the cursor
    // and selection of someone typing in it.
    EXPECT_EQ(view->fieldRow(first.id), row);
    EXPECT_EQ(row->valueEditor()->toPlainText(), QStringLiteral("anne"));
    EXPECT_EQ(view->footer()->content().leading, s.strings.say("editFooterOnValue"));
    EXPECT_EQ(view->scrollRequest().position, 0);
    test::saveScreenshot(test::grab(s.root), QStringLiteral("edit-screen"));

    // Files dragged over the draft: the overlay covers the scroll area only.
    EXPECT_FALSE(view->dropOverlay()->isVisibleTo(view));
    // No settle() here: the overlay has to follow the state at once.
    s.state.setFileDragOverDraft(true);
    EXPECT_TRUE(view->dropOverlay()->isVisibleTo(view));
    EXPECT_EQ(view->dropOverlay()->geometry(), view->body()->geometry());
    // QRect's bottom() is the last row inside the rectangle, so an overlay 500 high at the top
    // ends at 499, above a footer that starts at 500.
    EXPECT_LE(view->dropOverlay()->geometry().bottom(), view->footer()->geometry().top());
    s.state.setFileDragOverDraft(false);

    s.state.setDraft(std::nullopt);
    s.settle();
    EXPECT_EQ(view->body(), nullptr);
}

TEST(EditScreenWidgetTest, TypingWritesTheDraftAndNotesActivityOnlyForChanges)
{
    Screen s;
    // Set before the screen is shown, since the title row is used straight away and there is no
    // body without a draft.
    s.state.setDraft(draftOf({}));
    auto* view = s.show<EditScreenView>(HUDScreen::edit);
    QueryFieldView* title = view->titleRow()->field();
    title->setFocus();
    // Typing goes in at the cursor, so it is put at the end for "er" to turn "Bank" into "Banker".
    title->setCursorPosition(int(title->text().size()));
    QTest::keyClicks(title, QStringLiteral("er"));
    EXPECT_EQ(s.state.draft()->title, "Banker");
    // One note for each key that changed the text, "e" and "r".
    EXPECT_EQ(s.actions.activityNotes, 2);
    // A write from elsewhere shows, and notes nothing.
    s.state.updateDraft([](EditDraft& d) { d.title = "Savings"; });
    s.settle();
    EXPECT_EQ(title->text(), QStringLiteral("Savings"));
    EXPECT_EQ(s.actions.activityNotes, 2);
}

TEST(EditScreenWidgetTest, NameAndValueEditors)
{
    Screen s;
    // The name starts empty, so after the paste it holds nothing but the pasted text.
    const DraftField user = field("", "ann");
    s.state.setDraft(draftOf({user}, EditFocus::fieldName(user.id)));
    auto* view = s.show<EditScreenView>(HUDScreen::edit);
    EditorFieldRow* row = view->fieldRow(user.id);
    ASSERT_NE(row, nullptr);

    // A pasted two-line name arrives on one line.
    QApplication::clipboard()->setText(QStringLiteral("first\nsecond"));
    row->nameEditor()->setFocus();
    QTest::keyClick(row->nameEditor(), Qt::Key_V, Qt::ControlModifier);
    // The line break becomes a space rather than being dropped, which would run the two words
    // together.
    EXPECT_EQ(s.state.draft()->fields[0].name, "first second");

    // Return in a name goes to the controller, which moves on.
    s.actions.calls.clear();
    s.actions.editFieldCommandHandled = true;
    QTest::keyClick(row->nameEditor(), Qt::Key_Return);
    EXPECT_EQ(s.actions.calls,
              (Calls{"handleEditFieldCommand(" + std::to_string(int(FieldCommand::Selector::returnKey)) + ")"}));

    // In a value Return breaks the line; Up and Down never reach the controller.
    s.actions.calls.clear();
    ValueEditorView* value = row->valueEditor();
    value->setFocus();
    // From the end of "ann", Return gives "ann" and a line break, and "x" lands on the second
    // line. Up and Down then move the cursor and leave the text as it is.
    value->moveCursor(QTextCursor::End);
    QTest::keyClick(value, Qt::Key_Return);
    QTest::keyClicks(value, QStringLiteral("x"));
    QTest::keyClick(value, Qt::Key_Up);
    QTest::keyClick(value, Qt::Key_Down);
    EXPECT_EQ(s.state.draft()->fields[0].value, "ann\nx");
    // Only the focus the click-in reported; no command.
    EXPECT_EQ(s.actions.calls, (Calls{focusCall(EditFocus::fieldValue(user.id))}));
}

// The toggle calls name no field, so the focus call has to come before them to say which row is
// meant. A badge on the row that already has the focus sends its own call alone.
TEST(EditScreenWidgetTest, BadgesFocusTheirRowFirst)
{
    Screen s;
    DraftField a = field("A", "1");
    DraftField b = field("B", "2");
    // Both flags are set so that B's badges show, and can be clicked, while the focus is on A.
    b.isFavorite = true;
    b.isSensitive = true;
    s.state.setDraft(draftOf({a, b}, EditFocus::fieldName(a.id)));
    auto* view = s.show<EditScreenView>(HUDScreen::edit);
    EditorFieldRow* rowA = view->fieldRow(a.id);
    EditorFieldRow* rowB = view->fieldRow(b.id);
    // The type pill shows on the focused row, or for a type other than text.
    EXPECT_TRUE(rowA->typePill()->isVisibleTo(rowA));
    EXPECT_FALSE(rowB->typePill()->isVisibleTo(rowB));
    EXPECT_TRUE(rowB->sensitivePill()->isVisibleTo(rowB));
    EXPECT_FALSE(rowA->favoriteMark()->isVisibleTo(rowA));
    // The grip keeps its place when hidden.
    EXPECT_FALSE(rowB->gripShows());
    EXPECT_GT(rowB->grip()->width(), 0);

    auto click = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };
    s.actions.calls.clear();
    click(rowB->favoriteMark());
    EXPECT_EQ(s.actions.calls, (Calls{focusCall(EditFocus::fieldName(b.id)), "toggleFavoriteSelection(false)"}));
    s.actions.calls.clear();
    // A still has the focus in the draft, because the click on B's mark only recorded a request.
    // That is why no focus call is expected here, and why the next click on B sends one again.
    click(rowA->typePill());
    EXPECT_EQ(s.actions.calls, (Calls{"cycleDraftFieldType(1)"}));
    s.actions.calls.clear();
    click(rowB->sensitivePill());
    EXPECT_EQ(s.actions.calls, (Calls{focusCall(EditFocus::fieldName(b.id)), "toggleDraftSensitive"}));
}

TEST(EditScreenWidgetTest, HoverAndSensitiveCopy)
{
    Screen s;
    DraftField a = field("A", "1");
    DraftField b = field("PIN", "4321");
    b.isSensitive = true;
    s.state.setDraft(draftOf({a, b}));
    auto* view = s.show<EditScreenView>(HUDScreen::edit);
    EditorFieldRow* rowA = view->fieldRow(a.id);
    EditorFieldRow* rowB = view->fieldRow(b.id);

    // B's enter arrives before A's leave: B stays hovered.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    // The hover goes to A, then to B. The leave that follows comes from a row that no longer holds
    // it and must change nothing; clearing the hover on any leave would hide B's grip under the
    // pointer. The events live on the stack, as sendEvent() delivers them at once and doesn't take
    // ownership.
    QApplication::sendEvent(rowA, &enter);
    QApplication::sendEvent(rowB, &enter);
    QApplication::sendEvent(rowA, &leave);
    EXPECT_EQ(view->hoveredField(), b.id);
    EXPECT_TRUE(rowB->gripShows());
    EXPECT_FALSE(rowA->gripShows());

    // A sensitive value's copy goes to the clipboard service, marked.
    EXPECT_TRUE(rowB->valueEditor()->isDiverting());
    EXPECT_FALSE(rowA->valueEditor()->isDiverting());
    // The copy takes the selection, so the whole value is selected to get "4321" in the recorded
    // call.
    rowB->valueEditor()->selectAll();
    s.actions.calls.clear();
    rowB->valueEditor()->copyText();
    EXPECT_EQ(s.actions.calls, (Calls{"copyText(4321,sensitive)"}));
}

TEST(EditScreenWidgetTest, GripDragMovesTheFieldAndDisarmsOnce)
{
    Screen s;
    const DraftField a = field("A", "1"), b = field("B", "2"), c = field("C", "3");
    s.state.setDraft(draftOf({a, b, c}));
    auto* view = s.show<EditScreenView>(HUDScreen::edit);
    // Armed after the screen is shown, so the checks below can tell that the drag withdrew it.
    s.state.setArmedFooter(QStringLiteral("armed"));
    QWidget* grip = view->fieldRow(a.id)->grip();
    const double pitch = view->fieldHeights().at(b.id) + 2 * s.state.uiScale();
    // Each move is measured from this one press position, so 3 is the whole distance of the first
    // move and not a step added to the next.
    const QPointF at = grip->mapTo(grip->window(), QRectF(grip->rect()).center());
    // Under 4 points: no drag, nothing withdrawn.
    test::mouseAt(*grip, QEvent::MouseButtonPress, at, Qt::LeftButton);
    test::mouseAt(*grip, QEvent::MouseMove, at + QPointF(0, 3), Qt::LeftButton);
    EXPECT_FALSE(view->drag());
    EXPECT_TRUE(s.state.armedFooter().has_value());
    // With a row height of 30 at scale 1 the pitch is 32 and the distance 32 + 16 + 1 = 49. The
    // rows start at 0, 32 and 64, so A's top passes 48, halfway between the last two places, and A
    // is due at index 2.
    const double distance = pitch + pitch / 2 + 1;
    test::mouseAt(*grip, QEvent::MouseMove, at + QPointF(0, distance), Qt::LeftButton);
    ASSERT_TRUE(view->drag());
    EXPECT_FALSE(s.state.armedFooter().has_value());
    EXPECT_TRUE(view->fieldRow(a.id)->inputs().lifted);
    // Read during the drag, when B has moved up to fill A's place. The recorder leaves the draft
    // in its old order, so after the release B has to be lower again.
    const int bTop = view->fieldRow(b.id)->y();
    s.actions.calls.clear();
    test::mouseAt(*grip, QEvent::MouseButtonRelease, at + QPointF(0, distance), Qt::NoButton);
    EXPECT_FALSE(view->drag());
    EXPECT_EQ(s.actions.calls, (Calls{"moveDraftField(0,2)"}));
    // The rows return to their places.
    EXPECT_GT(view->fieldRow(b.id)->y(), bTop);
}

TEST(EditScreenWidgetTest, AddFieldAndStoredAttachments)
{
    Screen s;
    EditDraft draft = draftOf({});
    StashAttachment scan;
    scan.title = "scan";
    scan.fileName = "scan.pdf";
    // The draft takes a copy; the local one keeps the id used for the focus and the expected calls
    // below.
    draft.attachments.push_back(scan);
    s.state.setDraft(draft);
    auto* view = s.show<EditScreenView>(HUDScreen::edit);
    auto click = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };

    click(view->addFieldRow());
    // Nothing was cleared before this, so showing the screen must not have recorded a call of its
    // own.
    EXPECT_EQ(s.actions.calls, (Calls{"addDraftField"}));

    ASSERT_EQ(view->attachmentRows().size(), 1u);
    EXPECT_TRUE(view->showsAttachments());
    // Kept across the focus change below, which therefore has to update this row rather than
    // replace it.
    AttachmentRowView* row = view->attachmentRows()[0];
    // Selected by the focus; its discard focuses it, then asks to delete.
    s.state.updateDraft([&](EditDraft& d) { d.focus = EditFocus::attachment(scan.id); });
    s.settle();
    EXPECT_TRUE(row->inputs().isSelected);
    EXPECT_EQ(view->footer()->content().leading, s.strings.say("editFooterOnFile"));
    s.actions.calls.clear();
    s.state.setAttachmentDeleteArmed(scan.id);
    EXPECT_TRUE(row->inputs().isDiscardArmed);
    ASSERT_NE(row->trashButton(), nullptr);
    // Shown by hand, since the test never moves the pointer over the row and a hidden button can't
    // be clicked.
    row->trashButton()->show();
    click(row->trashButton());
    EXPECT_EQ(s.actions.calls,
              (Calls{focusCall(EditFocus::attachment(scan.id)), "deleteDraftAttachment(" + scan.id.toString() + ")"}));
}

TEST(CaptureScreenWidgetTest, CommandsAndFooter)
{
    Screen s;
    auto* view = s.show<CaptureScreenView>(HUDScreen::capture);
    EXPECT_EQ(view->footer()->content().leading, s.strings.say("captureFooterEmpty"));
    // There is nothing to save while the text is empty, so the screen offers no action at all.
    EXPECT_FALSE(view->saveAction().has_value());
    EXPECT_EQ(view->boxHeight(), 132 * s.state.uiScale());

    MultilineTextView* text = view->textView();
    EXPECT_TRUE(text->hasFocus());
    QTest::keyClicks(text, QStringLiteral("note"));
    EXPECT_EQ(s.state.capture(), QStringLiteral("note"));
    const int typed = s.actions.activityNotes;
    // One note for each letter of "note".
    EXPECT_EQ(typed, 4);
    QTest::keyClick(text, Qt::Key_Return);
    // Return breaks the line in a note and doesn't save it; saving goes through the save action.
    EXPECT_EQ(s.state.capture(), QStringLiteral("note\n"));
    EXPECT_TRUE(view->saveAction().has_value());
    s.actions.calls.clear();
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_EQ(s.actions.calls, (Calls{"cancelCapture"}));

    // While the model reads: read-only, no save.
    s.state.setModelReading(true);
    EXPECT_TRUE(text->isReadOnly());
    // The text is still there, so it is the reading and not an empty note that takes the action
    // away.
    EXPECT_FALSE(view->saveAction().has_value());
}

TEST(CaptureScreenWidgetTest, HeightReportsAndComposition)
{
    Screen s;
    // Sets the limit for the box: 600 less 150 scaled, which is 450 at scale 1. The sixty lines
    // below are meant to run past it.
    s.state.setMaxBodyHeight(600);
    auto* view = s.show<CaptureScreenView>(HUDScreen::capture);
    MultilineTextView* text = view->textView();
    const double empty = view->textHeight();
    EXPECT_EQ(empty, text->contentHeight());
    QString tall;
    for (int i = 0; i < 60; ++i)
        tall += QStringLiteral("line\n");
    s.state.setCapture(tall);
    s.settle();
    // The text height reports the full content even when the box is capped, so the two differ for
    // a long note.
    EXPECT_EQ(view->textHeight(), text->contentHeight());
    EXPECT_EQ(view->boxHeight(), 600 - 150 * s.state.uiScale());

    // A composition keeps the view's text until it is committed.
    s.state.setCapture(QStringLiteral("abc"));
    s.settle();
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    // The composed "ka" isn't part of the plain text, which stays "abc". Replacing the text now
    // would pull it away from under the input method.
    QApplication::sendEvent(text, &preedit);
    ASSERT_TRUE(text->hasMarkedText());
    s.state.setCapture(QStringLiteral("elsewhere"));
    s.settle();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("abc"));
    QInputMethodEvent commit;
    // An empty commit ends the composition without adding a character.
    commit.setCommitString(QString());
    QApplication::sendEvent(text, &commit);
    // Written once more after the composition has ended, and this time the view has to take it.
    s.state.setCapture(QStringLiteral("elsewhere"));
    s.settle();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("elsewhere"));
    test::saveScreenshot(test::grab(s.root), QStringLiteral("capture-screen"));
}

} // namespace
} // namespace pelk::editScreensWidgetTest
