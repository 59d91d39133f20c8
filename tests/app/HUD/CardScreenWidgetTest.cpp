/*
 * Checks what a card's screen shows and how it answers the mouse, with no real controller or vault
 * behind it. The footer and note texts are tested as plain functions of their inputs. The other
 * tests build a `CardScreen`, change its recorded controller answers, and then call `show()`,
 * which makes the view from them. Mouse events go in at window points, and the outcome is read
 * from the recorded calls, the shared `HUDState` and the geometry of the row views. After a later
 * change of rows, a test must call `fit()` itself before it reads heights.
 */
#include "app/HUD/CardScreenView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/State/CardScreenLogic.h"
#include "app/HUD/FieldRowView.h"
#include "app/HUD/FooterView.h"
#include "app/HUD/State/HUDActions.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/IntakeProgress.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/SoleImageView.h"
#include "app/HUD/AttachmentRowView.h"
#include "app/Services/DragOutContext.h"
#include "app/Services/DragOutMimeData.h"
#include "app/Services/DragOutOverlay.h"
#include "app/Services/DragOutStarter.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/app/support/WindowMouse.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingListActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace pelk::cardScreenWidgetTest {
namespace {

using Calls = std::vector<std::string>;

// Each call draws a fresh id, so two fields of the same name and value are still different fields.
// A test that wants the same field later must copy it, not make it again.
StashField makeField(const std::string& name, const std::string& value, FieldType type = FieldType::text,
                     bool sensitive = false)
{
    StashField field;
    field.id = Uuid::random();
    field.name = name;
    field.value = value;
    field.type = type;
    field.isSensitive = sensitive;
    return field;
}

StashAttachment makeAttachment(const std::string& fileName, const char* type)
{
    StashAttachment attachment;
    attachment.fileName = fileName;
    attachment.title = fileName;
    attachment.contentType = ContentType::fromIdentifier(type);
    attachment.byteSize = 1000;
    return attachment;
}

// Fields come first and attachments after them, so an attachment's index is the number of fields
// plus its own place. A card of three fields and one file has the file at 3; a fourth field pushes
// it to 4.
HUDRows rowsOf(const StashCard& card)
{
    HUDRows rows;
    for (const StashField& field : card.fields)
        rows.push_back(HUDRow{HUDRow::Field{card.id, field}});
    for (const StashAttachment& attachment : card.attachments)
        rows.push_back(HUDRow{HUDRow::Attachment{card.id, attachment}});
    return rows;
}

class CardScreenLogicTest : public ::testing::Test {
protected:
    Strings strings{AppLanguage::english};
};

TEST_F(CardScreenLogicTest, FooterHintsFollowTheCardTheRowAndItsSensitivityBeforeItsType)
{
    const HUDRow file{HUDRow::Attachment{Uuid::random(), makeAttachment("a.pdf", "com.adobe.pdf")}};
    const HUDRow text{HUDRow::Field{Uuid::random(), makeField("Note", "x")}};
    const HUDRow sensitiveUrl{HUDRow::Field{Uuid::random(), makeField("Site", "https://x", FieldType::url, true)}};
    const HUDRow url{HUDRow::Field{Uuid::random(), makeField("Site", "https://x", FieldType::url)}};
    const HUDRow mail{HUDRow::Field{Uuid::random(), makeField("Mail", "a@b", FieldType::email)}};
    const HUDRow phone{HUDRow::Field{Uuid::random(), makeField("Tel", "1", FieldType::phone)}};
    const HUDRow header{HUDRow::SectionHeader{QStringLiteral("Header")}};
    // A fraction of a second, so that the expected 30 in the sensitive case shows the text gets
    // whole seconds: 29.6 becomes 30.
    const HUDActions::ClipboardClearing on{true, 29.6};
    // The same 30 seconds, but switched off: the flag must win over the number, and the text then
    // names no delay.
    const HUDActions::ClipboardClearing off{false, 30};
    // Infinity has no whole number of seconds to round to, so it has to be caught before rounding.
    // It is expected to read like clearing that is off.
    const HUDActions::ClipboardClearing endless{true, std::numeric_limits<double>::infinity()};
    struct Case {
        const char* name;
        // In the order the cases fill it: whether a card is open, whether it is the scratch card,
        // the selected row or null, and the clipboard clearing.
        CardScreenLogic::FooterInputs in;
        QString leading;
    };
    // The cases fix the order of the decisions. Without an open card nothing else counts; the
    // scratch card comes next and answers even without a selection; then sensitivity beats type,
    // so a sensitive url offers the copy text and not the link action. A row that is neither a
    // field nor a file falls back to the text for fields.
    const std::vector<Case> cases = {
        {"no open card", {false, false, &text, on}, QString()},
        {"scratch file", {true, true, &file, on}, strings.say("scratchFooterOnFile")},
        {"scratch text", {true, true, &text, on}, strings.say("scratchFooterOnText")},
        {"scratch, no selection", {true, true, nullptr, on}, strings.say("scratchFooterOnText")},
        {"file", {true, false, &file, on}, strings.say("cardFooterOnFile")},
        {"sensitive url field", {true, false, &sensitiveUrl, on}, strings.cardFooterOnSensitiveField(30)},
        {"clearing off", {true, false, &sensitiveUrl, off}, strings.cardFooterOnSensitiveField(std::nullopt)},
        {"endless clearing", {true, false, &sensitiveUrl, endless}, strings.cardFooterOnSensitiveField(std::nullopt)},
        {"url", {true, false, &url, on}, strings.say("cardFooterOnOpenableField", strings.say("openLinkAction"))},
        {"mail", {true, false, &mail, on}, strings.say("cardFooterOnOpenableField", strings.say("composeMailAction"))},
        {"phone", {true, false, &phone, on}, strings.say("cardFooterOnOpenableField", strings.say("callAction"))},
        {"text", {true, false, &text, on}, strings.say("cardFooterFields")},
        {"no selection", {true, false, nullptr, on}, strings.say("cardFooterEmpty")},
        {"another row", {true, false, &header, on}, strings.say("cardFooterFields")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardScreenLogic::footerLeading(strings, c.in), c.leading);
    }
    EXPECT_EQ(CardScreenLogic::footerTrailing(strings, &sensitiveUrl), strings.say("revealHint", QStringLiteral("10")));
    // The cast gives the list one element type; a bare `nullptr` beside the row pointers would not
    // compile here. Null stands for no selection, which gets the plain hint like any row that
    // isn't sensitive.
    for (const HUDRow* other : {&text, &url, &file, static_cast<const HUDRow*>(nullptr)})
        EXPECT_EQ(CardScreenLogic::footerTrailing(strings, other), QStringLiteral("esc"));
}

TEST_F(CardScreenLogicTest, ASensitiveFieldsOldValueIsNeverShown)
{
    const Uuid id = Uuid::random();
    // Hiding needs both the sensitive flag and the overwritten part being the value. The next two
    // checks drop one condition each: a sensitive field's old name may be shown, and so may an
    // ordinary field's old value.
    EXPECT_EQ(CardScreenLogic::noteText(strings, true, {id, "value", "hunter2"}), strings.say("syncOverwrittenHidden"));
    EXPECT_EQ(CardScreenLogic::noteText(strings, true, {id, "name", "PIN"}),
              strings.say("syncOverwritten", QStringLiteral("PIN")));
    EXPECT_EQ(CardScreenLogic::noteText(strings, false, {id, "value", "old"}),
              strings.say("syncOverwritten", QStringLiteral("old")));
}

// A card screen over a recording controller whose selection moves the state.
struct CardScreen {
    // Leaves the state as if the controller had just opened the card, with the first row selected.
    // The selection callback holds `this`, so a `CardScreen` has to stay where it was made. The
    // design context is attached to the root before any view exists beneath it.
    explicit CardScreen(const StashCard& card)
        : state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.0, AppLanguage::english})
    {
        actions.openCardValue = std::make_shared<const StashCard>(card);
        state.setScreen(HUDScreen::card);
        state.setOpenCardID(card.id);
        state.setRows(HUDRowList(rowsOf(card)));
        state.setSelectedIndex(0);
        actions.onSelect = [this](int index) { state.setSelectedIndex(index); };
        DesignContext::attach(&root);
    }

    // The services context is put together here, so `dragOut` must be set before this call;
    // setting it afterwards changes nothing for the view. The one recorder is passed twice because
    // it plays both the list's and the panel's actions. The root owns the view, and the posted
    // events are delivered so that tests start from a settled layout.
    CardScreenView* show()
    {
        view = new CardScreenView(state, actions, actions,
                                  services.context({.activities = &activities, .dragOut = dragOut}), &root);
        root.resize(520, 800);
        fit();
        root.show();
        QCoreApplication::sendPostedEvents();
        return view;
    }

    // The root is given no layout, so nothing resizes the view when its content grows or shrinks.
    // The width stays at 520 and the height is asked for anew.
    void fit() { view->setGeometry(0, 0, 520, view->heightForWidth(520)); }

    // The order of these members matters. The queue, clock and strings come before what is built
    // from them, and the root comes after the state, actions and services, so it is destroyed
    // first and takes the view down while all it refers to is still alive.
    test::ManualMainQueue queue;
    test::ManualClock clock;
    Strings strings{AppLanguage::english};
    AttachmentActivities activities{queue, clock, strings};
    HUDState state;
    test::RecordingActions<test::RecordingListActions, test::RecordingPanelActions> actions;
    test::ViewServices services{queue, strings};
    // A drag out of the test's own; else one that never starts.
    DragOutContext* dragOut = nullptr;
    QWidget root;
    CardScreenView* view = nullptr;
};

// The id alone makes this the scratch card. The fields have no names, as only their values tell
// them apart, and a count of zero gives an empty card for a test to fill with files.
StashCard scratchCard(int fields)
{
    StashCard card;
    card.id = StashCard::scratchID();
    for (int i = 0; i < fields; ++i)
        card.fields.push_back(makeField("", "Scratch text " + std::to_string(i)));
    return card;
}

TEST(CardScreenWidgetTest, AScratchItemDraggedByItsHandleMovesByTheRowsItPassed)
{
    CardScreen s(scratchCard(5));
    s.actions.scratchRowsValue = HUDActions::RowRange{0, 5};
    CardScreenView* view = s.show();
    auto* row = qobject_cast<FieldRowView*>(view->row(1));
    ASSERT_TRUE(row);
    // Hover is set by hand, since the test rests no pointer on the row. The handle's place is read
    // only afterwards.
    row->setHovering(true);
    const QRectF handle = row->geometryNow().handle;
    ASSERT_FALSE(handle.isEmpty());
    // Taken in window coordinates once, before anything moves: the rows slide during the drag, and
    // a point relative to a row would slide with them.
    const QPointF at = row->mapTo(row->window(), handle.center());
    const double h = view->rowView(2)->height();
    const int below = view->rowView(4)->y();

    // The press selects as on any row; the drag's first change selects again.
    test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Drops the press's own selection, so that the next comparison sees just what the first move
    // caused.
    s.actions.calls.clear();
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, 1.6 * h), Qt::LeftButton);
    EXPECT_EQ(s.actions.calls, (Calls{"select(1)"}));
    ASSERT_TRUE(view->drag());
    // Rows 2 and 3 slide up by the dragged row's height; 4 stays.
    EXPECT_EQ(view->rowView(4)->y(), below);
    // Separates a row that slid from one that stayed. With rows 40 high, row 3 stands at `below` -
    // 40 and slides to `below` - 80; the limit of `below` - 42 lets only the second pass.
    EXPECT_LT(view->rowView(3)->y(), below - int(h) - 2);
    test::saveScreenshot(test::grab(*view), QStringLiteral("card-screen-scratch-drag"));

    // The move is of the dragged row, whatever was selected meanwhile.
    s.state.setSelectedIndex(3);
    // From here a recorded select no longer moves the state. The index still has to be 1 after the
    // release, with no second select in the calls, so the view must put the selection back in the
    // state itself. It needs to, because the move is named for the selected item and would
    // otherwise carry row 3.
    s.actions.onSelect = nullptr;
    s.actions.scratchItemMoves = true;
    test::mouseAt(*row, QEvent::MouseButtonRelease, at + QPointF(0, 1.6 * h), Qt::NoButton);
    EXPECT_EQ(s.state.selectedIndex(), 1);
    // 1.6 row heights count as two rows passed, so the item goes from index 1 to 3.
    EXPECT_EQ(s.actions.calls, (Calls{"select(1)", "moveSelectedScratchItem(2)"}));
    EXPECT_FALSE(view->drag());
}

TEST(CardScreenWidgetTest, OnlyTheScratchCardReordersAndAPressBesideTheHandleIsNoDrag)
{
    StashCard ordinary;
    ordinary.title = "Bank";
    ordinary.fields = {makeField("User", "me"), makeField("PIN", "1234", FieldType::text, true),
                       makeField("Note", "n")};
    CardScreen s(ordinary);
    // The controller offers a range to reorder even here, so the missing handle must come from the
    // card not being the scratch card, and not from an empty range.
    s.actions.scratchRowsValue = HUDActions::RowRange{0, 3};
    CardScreenView* view = s.show();
    auto* row = qobject_cast<FieldRowView*>(view->row(0));
    row->setHovering(true);
    EXPECT_TRUE(row->geometryNow().handle.isEmpty());
    const QPointF at = row->mapTo(row->window(), QRectF(row->rect()).center());
    test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, 200), Qt::LeftButton);
    test::mouseAt(*row, QEvent::MouseButtonRelease, at + QPointF(0, 200), Qt::NoButton);
    EXPECT_FALSE(view->drag());
    // The press may well select the row, so other calls are let through. Only the start of the
    // name is searched for, as a move by any distance would be wrong.
    for (const std::string& call : s.actions.calls)
        EXPECT_EQ(call.find("moveSelectedScratchItem"), std::string::npos);

    // A sensitive selected field: its hints.
    s.state.setSelectedIndex(1);
    // The recorder does not work out the selected row from the state; it has to be told after each
    // change of selection that a hint depends on.
    s.actions.selectedRowValue = s.state.selectedRow();
    EXPECT_EQ(view->trailingHint(), s.strings.say("revealHint", QStringLiteral("10")));
    test::saveScreenshot(test::grab(*view), QStringLiteral("card-screen"));
}

// The card's own rows come right after its screen is made over the rows of
// the screen before (a save comes back from the editor so): a view of the
// same kind at the same index is filled again instead of made anew, and
// starts as a new one would, without hover. Rows of another kind, and the
// rows of the scratch card, whose drags know their index, get new views.
TEST(CardScreenWidgetTest, NewRowsFillTheViewsOfTheirKindStandingAtTheirIndex)
{
    StashCard card;
    card.title = "Bank";
    card.fields = {makeField("User", "me"), makeField("PIN", "1234", FieldType::text, true), makeField("Note", "n")};
    card.attachments = {makeAttachment("scan.pdf", "com.adobe.pdf")};
    CardScreen s(card);
    CardScreenView* view = s.show();
    // Guarded pointers, because one of these views is going to be deleted and the test wants to
    // see it become null.
    std::vector<QPointer<QWidget>> before;
    for (std::size_t i = 0; i < 4; ++i)
        before.emplace_back(view->rowView(i));
    auto* user = qobject_cast<FieldRowView*>(view->row(0));
    auto* pin = qobject_cast<FieldRowView*>(view->row(1));
    ASSERT_TRUE(user && pin);
    user->setHovering(true);
    // The pointer rests on the second row.
    QCursor::setPos(pin->mapToGlobal(pin->rect().center()));
    QTest::mouseMove(pin, pin->rect().center());
    QCoreApplication::processEvents();

    // A copy keeps the ids of the card and its fields, as a save does. The rows become four fields
    // and then the file, so index 3 changes its kind while 0 to 2 keep theirs.
    StashCard saved = card;
    saved.fields[0].value = "you";
    saved.fields.push_back(makeField("Extra", "x"));
    s.actions.openCardValue = std::make_shared<const StashCard>(saved);
    s.state.setRows(HUDRowList(rowsOf(saved)));
    s.fit();
    QCoreApplication::sendPostedEvents();

    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(view->rowView(i), before[i].data()) << i;
    EXPECT_EQ(view->row(0), user);
    EXPECT_EQ(user->inputs().field.value, "you");
    // The hover on the first row was set by hand with no pointer behind it, so refilling clears
    // it. The second row has the pointer over it and must come out hovered, or the highlight would
    // vanish under a resting mouse.
    EXPECT_FALSE(user->isHovering());
    EXPECT_TRUE(pin->isHovering());
    // The attachment's entry gave way to a field's; the attachment moved on.
    EXPECT_TRUE(qobject_cast<FieldRowView*>(view->row(3)));
    EXPECT_TRUE(qobject_cast<AttachmentRowView*>(view->row(4)));
    // Deferred deletions are not carried out by a plain call to `sendPostedEvents`; they have to
    // be asked for by their type. Without this the replaced view would still be alive at the next
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before[3].isNull());
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_GT(view->rowView(i)->height(), 0) << i;

    // Again text fields at the same indexes, so by kind and place alone the views could be kept.
    // That they are replaced shows the scratch card's exception at work.
    const StashCard scratch = scratchCard(5);
    s.actions.openCardValue = std::make_shared<const StashCard>(scratch);
    s.state.setOpenCardID(scratch.id);
    s.state.setRows(HUDRowList(rowsOf(scratch)));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(view->rowView(i), before[i].data()) << i;
    EXPECT_TRUE(qobject_cast<FieldRowView*>(view->row(0))->inputs().hasReorder);
}

TEST(CardScreenWidgetTest, AnIntakeShowsItsLineOverTheFooterAndShortensTheBody)
{
    StashCard card;
    card.title = "Files";
    for (int i = 0; i < 30; ++i)
        card.fields.push_back(makeField("Field " + std::to_string(i), "value"));
    CardScreen s(card);
    // Thirty fields are meant to fill the body, so that its height limit decides where the parts
    // beneath it stand.
    s.state.setMaxBodyHeight(300);
    CardScreenView* view = s.show();
    EXPECT_FALSE(view->hasIntake());
    EXPECT_TRUE(view->intakeLine()->isHidden());
    EXPECT_EQ(view->body()->logic().maxHeight(), 300);

    const Uuid intake = Uuid::random();
    s.activities.beginIntake(AttachmentActivities::makeActivity(intake, std::nullopt, QStringLiteral("scan.pdf"),
                                                                std::filesystem::path("/tmp/scan.pdf"), 100, nullptr));
    // The view has already followed, though the test has not run the main queue in between.
    EXPECT_TRUE(view->hasIntake());
    // The line takes its 26 scaled units from the body, so the limit goes from 300 to 274 at the
    // scale of 1 used here.
    EXPECT_EQ(view->body()->logic().maxHeight(), 300 - 26 * s.state.uiScale());
    s.fit();
    EXPECT_FALSE(view->intakeLine()->isHidden());
    EXPECT_EQ(view->intakeLine()->y(), view->body()->height());
    EXPECT_EQ(view->footer()->y(), view->intakeLine()->geometry().bottom() + 1);
    test::saveScreenshot(test::grab(*view), QStringLiteral("card-screen-intake"));

    // Progress of the same intake changes nothing; its end removes the line.
    s.activities.insert(AttachmentActivities::makeActivity(Uuid::random(), Uuid::random(), QStringLiteral("x.png"),
                                                           std::nullopt, 10, nullptr));
    // The count went to 1 when the intake began, and an activity put in with `insert` leaves it
    // there. Only `endIntake` takes it to 2.
    EXPECT_EQ(view->intakeChanges(), 1);
    s.activities.endIntake(intake);
    EXPECT_FALSE(view->hasIntake());
    EXPECT_EQ(view->intakeChanges(), 2);
    EXPECT_TRUE(view->intakeLine()->isHidden());
    EXPECT_EQ(view->body()->logic().maxHeight(), 300);
}

TEST(CardScreenWidgetTest, ACardOfOneImageShowsItLargeInAFixedFrame)
{
    StashCard card;
    card.title = "Passport";
    card.attachments = {makeAttachment("passport.png", "public.png")};
    // Settles first that the card itself counts as one of a single image, so a failure below is
    // the view's.
    ASSERT_TRUE(card.soleImage());
    CardScreen s(card);
    s.state.setSelectedIndex(0);
    CardScreenView* view = s.show();
    auto* image = qobject_cast<SoleImageView*>(view->soleImage());
    ASSERT_TRUE(image);
    // The frame is 28 narrower than the view's 520, and its height does not depend on the picture.
    EXPECT_EQ(image->frameRect().size(), QSizeF(492, 240));
    EXPECT_TRUE(image->inputs().isSelected);
    EXPECT_FALSE(image->ring()->isHidden());
    // The ring is a widget and can only sit on whole pixels, so it takes the smallest whole
    // rectangle that holds the frame.
    EXPECT_EQ(image->ring()->geometry(), image->frameRect().toAlignedRect());
    // The trash button sits 6 in from the frame's corner, shown under the pointer.
    EXPECT_EQ(image->trashRect().topRight(), image->frameRect().topRight());
    EXPECT_EQ(image->trashRect().width(), 34);
    EXPECT_FALSE(image->trashShows());

    // Adding a field makes it a card of rows.
    StashCard grown = card;
    grown.fields.push_back(makeField("Number", "X123"));
    s.actions.openCardValue = std::make_shared<const StashCard>(grown);
    s.state.setRows(HUDRowList(rowsOf(grown)));
    EXPECT_EQ(view->soleImage(), nullptr);
    EXPECT_TRUE(qobject_cast<FieldRowView*>(view->row(0)));

    // The scratch card holding one image stays a list.
    StashCard scratch;
    // Same attachment, different id: the id is all that turns the large image back into a list.
    scratch.id = StashCard::scratchID();
    scratch.attachments = card.attachments;
    CardScreen t(scratch);
    EXPECT_EQ(t.show()->soleImage(), nullptr);
}

// The platform's drag, answered at once: nobody took the file.
struct RefusedDrag final : DragOutStarter {
    int runs = 0;
    // The data belongs to this call and is freed when it returns. `Qt::IgnoreAction` is Qt's
    // answer for a drop that no target accepted.
    Qt::DropAction run(QWidget*, std::unique_ptr<DragOutMimeData>, const QImage&, QPoint) override
    {
        ++runs;
        return Qt::IgnoreAction;
    }
};

TEST(CardScreenWidgetTest, AScratchFileDraggedOutOfThePanelMovesNothingAndLeavesNoPlate)
{
    StashCard scratch = scratchCard(0);
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        scratch.attachments.push_back(makeAttachment(name, "com.adobe.pdf"));
    CardScreen s(scratch);
    RefusedDrag starter;
    DragOutContext dragOut(s.queue, s.activities, starter);
    // The panel's edge in screen coordinates, which is how the drag can tell that it has left. The
    // root is 800 high, so a move of 2000 down is outside wherever it began.
    dragOut.setVisiblePanel([&s] { return QRect(s.root.mapToGlobal(QPoint()), s.root.size()); });
    s.dragOut = &dragOut;
    s.actions.scratchRowsValue = HUDActions::RowRange{0, 3};
    CardScreenView* view = s.show();
    auto* row = qobject_cast<AttachmentRowView*>(view->row(0));
    ASSERT_TRUE(row && row->dragOutOverlay());
    // On a file's row the mouse goes to this overlay rather than to the row, so both the
    // reordering and the drag-out have to start from it.
    DragOutOverlay* overlay = row->dragOutOverlay();
    const QPointF at = overlay->mapTo(overlay->window(), QRectF(overlay->rect()).center());
    const double h = view->rowView(1)->height();
    const int first = view->rowView(0)->y();

    test::mouseAt(*overlay, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Still inside the panel, and 1.2 row heights pass one row, so this begins as an ordinary
    // reordering.
    test::mouseAt(*overlay, QEvent::MouseMove, at + QPointF(0, 1.2 * h), Qt::LeftButton);
    ASSERT_TRUE(view->drag());
    // The second file slides up into the first's place.
    EXPECT_EQ(view->rowView(1)->y(), first);
    // Out of the panel: the preview ends, and the drag-out takes over (with
    // no drawer here it has nothing to carry).
    test::mouseAt(*overlay, QEvent::MouseMove, at + QPointF(0, 2000), Qt::LeftButton);
    test::mouseAt(*overlay, QEvent::MouseButtonRelease, at + QPointF(0, 2000), Qt::NoButton);
    EXPECT_FALSE(view->drag());
    // The release is far below the last row, yet it must not count as a move to the end of the
    // list.
    for (const std::string& call : s.actions.calls)
        EXPECT_EQ(call.find("moveSelectedScratchItem"), std::string::npos) << call;
    // The preview had put the second file in the first one's place; now it is directly beneath it
    // again, and the dragged row keeps no effect from the drag.
    EXPECT_EQ(view->rowView(1)->y(), view->rowView(0)->y() + view->rowView(0)->height());
    EXPECT_FALSE(view->rowView(0)->graphicsEffect());
}

TEST(CardScreenWidgetTest, WithoutAnOpenCardOnlyTheFooterShows)
{
    CardScreen s(scratchCard(2));
    // The state still holds two rows and the card's id. The view has to go by the controller's
    // card, and without one it makes no row views and gives no leading hint.
    s.actions.openCardValue = nullptr;
    CardScreenView* view = s.show();
    EXPECT_EQ(view->rowView(0), nullptr);
    EXPECT_EQ(view->leadingHint(), QString());
}

} // namespace
} // namespace pelk::cardScreenWidgetTest
