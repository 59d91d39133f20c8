/*
 * Drives the all-cards, templates and trash screens with synthetic mouse events and checks the
 * calls they record, the places of their rows, and the texts and colours the rows show. A test
 * builds a Screen from a list of rows, shows one view over it and looks rows up by their index in
 * that list. A recorded select call is fed back into the state, so a press changes the selection
 * that the view then reads. Tests that scroll a long list or resize its body advance the manual
 * queue before they look at rows again.
 */
#include "app/HUD/AllCardsScreenView.h"
#include "app/HUD/TemplatesScreenView.h"
#include "app/HUD/TrashScreenView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/CardRowView.h"
#include "app/HUD/FooterView.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/State/HUDState.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/app/support/WindowMouse.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingEditActions.h"
#include "tests/doubles/app/RecordingListActions.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace pelk::listScreensWidgetTest {
namespace {

using test::ManualMainQueue;
using Calls = std::vector<std::string>;

// Builds a card with one field and fresh random ids. Cards are told apart by id and not by title,
// which is what lets a test arm exactly one of them for purging.
HUDRow cardRow(const std::string& title)
{
    StashCard card;
    card.id = Uuid::random();
    card.title = title;
    StashField field;
    field.id = Uuid::random();
    field.name = "Name";
    field.value = "value";
    card.fields.push_back(field);
    return HUDRow{HUDRow::Card{std::make_shared<const StashCard>(card)}};
}

// std::get throws if the row holds another kind, so the index a test passes in must be that of a
// card and not of a section header.
Uuid cardID(const HUDRow& row) { return std::get<HUDRow::Card>(row.value).card->id; }

// A panel state and a recording controller whose selection moves the state.
struct Screen {
    // The select handler captures this, so the Screen has to stay where it was built. Rows go in
    // before the selection, so that index 0 has something to refer to unless the list is empty.
    explicit Screen(HUDRows rows, HUDScreen screen)
        : state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.0, AppLanguage::english})
    {
        state.setScreen(screen);
        state.setRows(HUDRowList(std::move(rows)));
        state.setSelectedIndex(0);
        // Without this the log would show "select(2)" while the state stayed at index 0, and
        // checks of the selected look after a click would fail.
        actions.onSelect = [this](int index) { state.setSelectedIndex(index); };
        DesignContext::attach(&root);
    }

    // Builds the view under root, which owns it as its Qt parent, so callers must not delete the
    // pointer and it lives as long as the Screen. The extra arguments go to the constructor
    // between the context and the parent; the trash screen gets its clock that way.
    template <class View, class... Extra> View* show(Extra&... extra)
    {
        View* view = nullptr;
        // A template starts a card, which is the editor's; the other lists only list.
        if constexpr (std::is_same_v<View, TemplatesScreenView>)
            view = new View(state, actions, actions, context, extra..., &root);
        else
            view = new View(state, actions, context, extra..., &root);
        root.resize(520, 700);
        view->setGeometry(0, 0, 520, view->heightForWidth(520));
        root.show();
        // Delivers the events Qt has queued so far, so that the positions a test reads right after
        // show() are settled ones.
        QCoreApplication::sendPostedEvents();
        return view;
    }

    // The order of the members matters. The queue comes first because the state and the services
    // take it when they are built, and the context comes from the services. The root widget is
    // last, so it is destroyed first and takes its views along while the state, actions and
    // context they were given still exist.
    ManualMainQueue queue;
    HUDState state;
    test::RecordingActions<test::RecordingEditActions, test::RecordingListActions> actions;
    Strings strings{AppLanguage::english};
    test::ViewServices services{queue, strings};
    HUDContext context = services.context();
    QWidget root;
};

// The number in a title equals the row's index, until a test inserts a header among the cards. Two
// calls with the same count give the same titles but different ids.
HUDRows cards(int count)
{
    HUDRows rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(cardRow("Card " + std::to_string(i)));
    return rows;
}

// The pointer ends 2 across and 3 down from the press, a distance of about 3.6, so the gesture
// stays a click. The selection must be recorded first, since openSelectedCard carries no index of
// its own.
TEST(AllCardsScreenWidgetTest, AMovementUnderFourPointsIsAClickThatOpensTheCard)
{
    Screen s(cards(6), HUDScreen::allCards);
    auto* view = s.show<AllCardsScreenView>();
    QWidget* row = view->rowView(2);
    ASSERT_TRUE(row);
    // The point is taken in window coordinates. They stay meaningful while a drag moves the row
    // itself, which coordinates local to the row would not.
    const QPointF at = row->mapTo(row->window(), QRectF(row->rect()).center());
    test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(2, 3), Qt::LeftButton);
    // Qt leaves the released button out of the buttons held during a release event, hence NoButton
    // here and LeftButton on the move.
    test::mouseAt(*row, QEvent::MouseButtonRelease, at + QPointF(2, 3), Qt::NoButton);
    EXPECT_EQ(s.actions.calls, (Calls{"select(2)", "openSelectedCard"}));
    EXPECT_FALSE(view->drag());
}

// Drags row 2 of seven down by 2.4 row heights. That rounds to two whole rows, so rows 3 and 4
// make room by moving up and the card lands at 2 + 2 = 4.
TEST(AllCardsScreenWidgetTest, ADragLiftsTheRowShiftsItsNeighboursAndMovesTheCard)
{
    // Screen takes its rows by value; this copy stays behind so that the id of row 5 can still be
    // read for arming.
    HUDRows rows = cards(7);
    Screen s(rows, HUDScreen::allCards);
    s.state.setPurgeArmed(cardID(rows[5]));
    auto* view = s.show<AllCardsScreenView>();
    const double h = view->measuredRowHeight();
    ASSERT_GT(h, 0);
    QWidget* row = view->rowView(2);
    const QPointF at = row->mapTo(row->window(), QRectF(row->rect()).center());
    // Resting positions, read before the press, against which the later shifts are measured.
    std::vector<int> rest;
    for (std::size_t i = 0; i < 7; ++i)
        rest.push_back(view->rowView(i)->y());

    test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Ten points is past the range of a click, so this move starts the drag. Nothing but the
    // selection is recorded yet; the move of the card waits for the release.
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, 10), Qt::LeftButton);
    // The first change selects the row and disarms, before any move.
    EXPECT_EQ(s.actions.calls, (Calls{"select(2)"}));
    EXPECT_FALSE(s.state.purgeArmed());
    ASSERT_TRUE(view->drag());
    EXPECT_EQ(view->drag()->index, 2);

    // The row moved with the pointer: its own travel still counts from the press.
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, 2.4 * h - 10), Qt::LeftButton);
    // Two steps are sent so that the second is handled when the row has already travelled.
    // Counting from the row's current place instead of the press would give a distance far short
    // of 2.4 rows.
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, 2.4 * h), Qt::LeftButton);
    // The distance is kept in whole points: with a row height of 44, 2.4 * 44 = 105.6 becomes 106.
    // The row's own position below uses the same rounding.
    EXPECT_DOUBLE_EQ(view->drag()->distance, std::round(2.4 * h));
    // The rows passed over each give way by one full row height, however far the pointer is into
    // the next one. Row 5 lies beyond the landing place and row 1 above the start, so both stay.
    EXPECT_EQ(view->rowView(3)->y(), rest[3] - int(h));
    EXPECT_EQ(view->rowView(4)->y(), rest[4] - int(h));
    EXPECT_EQ(view->rowView(5)->y(), rest[5]);
    EXPECT_EQ(view->rowView(1)->y(), rest[1]);
    EXPECT_EQ(view->rowView(2)->y(), rest[2] + int(std::round(2.4 * h)));
    EXPECT_TRUE(qobject_cast<CardRowView*>(row)->inputs().isLifted);
    // Drawn last, so over the rows it passes.
    EXPECT_EQ(view->rowSpace()->children().last(), row);
    test::saveScreenshot(test::grab(*view), QStringLiteral("all-cards-drag"));

    test::mouseAt(*row, QEvent::MouseButtonRelease, at + QPointF(0, 2.4 * h), Qt::NoButton);
    // No openSelectedCard follows, since a drag does not end as a click.
    EXPECT_EQ(s.actions.calls, (Calls{"select(2)", "moveCard(2,4)"}));
    EXPECT_FALSE(view->drag());
    // The recorder only logs moveCard and leaves the state's rows in their old order, so the
    // neighbours come back to where they rested.
    EXPECT_EQ(view->rowView(3)->y(), rest[3]);
}

TEST(AllCardsScreenWidgetTest, AnAbandonedDragOrAShortOneMovesNothing)
{
    Screen s(cards(5), HUDScreen::allCards);
    auto* view = s.show<AllCardsScreenView>();
    const double h = view->measuredRowHeight();
    QWidget* row = view->rowView(1);
    const QPointF at = row->mapTo(row->window(), QRectF(row->rect()).center());

    // Less than half a row: nothing moves.
    test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // With a row height of 44 this is 20 points: too far for a click, so the card does not open,
    // yet it rounds to zero rows, so no moveCard is recorded. The selection made at the start of
    // the drag stands.
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, h / 2 - 2), Qt::LeftButton);
    test::mouseAt(*row, QEvent::MouseButtonRelease, at + QPointF(0, h / 2 - 2), Qt::NoButton);
    EXPECT_EQ(s.actions.calls, (Calls{"select(1)"}));

    // A lost grab clears the drag; the late release neither moves nor clicks.
    s.actions.calls.clear();
    test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, 3 * h), Qt::LeftButton);
    ASSERT_TRUE(view->drag());
    QEvent ungrab(QEvent::UngrabMouse);
    // Qt sends UngrabMouse when a widget loses the mouse in mid-press. sendEvent handles it before
    // returning, so the drag can be checked on the next line.
    QApplication::sendEvent(row, &ungrab);
    EXPECT_FALSE(view->drag());
    // Row 2 sits directly below row 1 again, which shows that both the lifted row and the
    // neighbour that gave way have gone back.
    EXPECT_EQ(view->rowView(2)->y(), view->rowView(1)->y() + view->rowView(1)->height());
    test::mouseAt(*row, QEvent::MouseButtonRelease, at + QPointF(0, 3 * h), Qt::NoButton);
    EXPECT_EQ(s.actions.calls, (Calls{"select(1)"}));
}

// The header goes in at index 1, so the cards sit at 0, 2 and 3. A header has no row view but
// still uses up its index, and the indexes in the state and the view agree only because of that.
TEST(AllCardsScreenWidgetTest, RowsOfOtherKindsKeepTheirIndexAndTheArmedMarkFollowsTheState)
{
    HUDRows rows = cards(3);
    rows.insert(rows.begin() + 1, HUDRow{HUDRow::SectionHeader{QStringLiteral("Other")}});
    Screen s(rows, HUDScreen::allCards);
    s.state.setPurgeArmed(cardID(rows[2]));
    auto* view = s.show<AllCardsScreenView>();
    EXPECT_EQ(view->rowView(1), nullptr);
    auto* armed = qobject_cast<CardRowView*>(view->rowView(2));
    auto* other = qobject_cast<CardRowView*>(view->rowView(3));
    ASSERT_TRUE(armed && other);
    EXPECT_TRUE(armed->inputs().isArmed);
    EXPECT_FALSE(other->inputs().isArmed);
    // The selection is changed on the state directly and no turn of the queue is run, so the row
    // has to show it at once.
    s.state.setSelectedIndex(3);
    EXPECT_TRUE(other->inputs().isSelected);
}

// The header at index 0 leaves no first card row to measure, so the measured height is 0 and a
// drag has no unit to turn its distance into rows. After 200 points of travel the row below has
// not shifted and the release records no move.
TEST(AllCardsScreenWidgetTest, WithoutAMeasuredFirstCardRowNothingShiftsOrMoves)
{
    HUDRows rows = cards(4);
    rows.insert(rows.begin(), HUDRow{HUDRow::SectionHeader{QStringLiteral("Other")}});
    Screen s(rows, HUDScreen::allCards);
    auto* view = s.show<AllCardsScreenView>();
    EXPECT_EQ(view->measuredRowHeight(), 0);
    QWidget* row = view->rowView(1);
    const int below = view->rowView(2)->y();
    const QPointF at = row->mapTo(row->window(), QRectF(row->rect()).center());
    test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, 200), Qt::LeftButton);
    EXPECT_EQ(view->rowView(2)->y(), below);
    test::mouseAt(*row, QEvent::MouseButtonRelease, at + QPointF(0, 200), Qt::NoButton);
    EXPECT_EQ(s.actions.calls, (Calls{"select(1)"}));
}

// A long list built again far down, as a move there has it, makes no first
// row; a drag there still lands by whole rows, not where it began.
TEST(AllCardsScreenWidgetTest, ADragLandsAfterTheListIsBuiltAgainFarDown)
{
    // The list is far longer than its 400 point body, so it makes views for a part of its rows
    // only.
    Screen s(cards(2000), HUDScreen::allCards);
    s.state.setMaxBodyHeight(400);
    auto* view = s.show<AllCardsScreenView>();
    s.state.setSelectedIndex(1500);
    s.queue.advance(2);
    // The new list has fresh random ids, so its rows are not the cards the view showed before,
    // while the selection is still far down.
    s.state.setRows(HUDRowList(cards(2000)));
    s.queue.advance(2);
    // The rest of the test depends on this: with a view for row 0 present, the drag would no
    // longer show what happens without one.
    ASSERT_FALSE(view->rowView(0));
    // A row made there, selected so that it is in sight.
    std::size_t held = 0;
    // Finds the first row that has a view. The bound ends the search if none was made, and the
    // check on the row below then fails the test.
    while (held < 2000 && !view->rowView(held))
        ++held;
    // Steps a few rows in from the edge of the range that was made, then selects that row to bring
    // it into sight.
    held += 5;
    s.state.setSelectedIndex(int(held));
    s.queue.advance(2);
    QWidget* row = view->rowView(held);
    ASSERT_TRUE(row);
    // The height comes from the held row itself, as there is no first row to take it from.
    const int h = row->height();
    const QPointF at = row->mapTo(row->window(), QRectF(row->rect()).center());
    // One pass up and one down. If the held row is 1490, the calls are moveCard(1490,1488) and
    // then moveCard(1490,1493). Both passes can start from the same point because the recorder
    // leaves the order alone and the row returns to its place.
    for (const int move : {-2, 3}) {
        SCOPED_TRACE(move);
        s.actions.calls.clear();
        test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
        test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, move * h), Qt::LeftButton);
        test::mouseAt(*row, QEvent::MouseButtonRelease, at + QPointF(0, move * h), Qt::NoButton);
        const std::string from = std::to_string(held);
        EXPECT_EQ(s.actions.calls,
                  (Calls{"select(" + from + ")", "moveCard(" + from + "," + std::to_string(int(held) + move) + ")"}));
    }
}

// A body squeezed while the list is built (the guide above it takes most of
// the panel) still makes every row of a short list: none is left as blank
// space once the body grows.
TEST(AllCardsScreenWidgetTest, AListBuiltInASqueezedBodyMakesEveryRowItWillShow)
{
    Screen s(cards(3), HUDScreen::allCards);
    s.state.setMaxBodyHeight(40);
    auto* view = s.show<AllCardsScreenView>();
    // The body grows only after the view has built its list at 40 points, so rows left out at that
    // size would show up here as missing.
    s.state.setMaxBodyHeight(400);
    s.queue.advance(2);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(view->rowView(i)) << "row " << i;
}

// Checks both ends of the range: at the top, row 0 has a view and row 500 has none; after the jump
// to 1500, row 3 near the top has none.
TEST(AllCardsScreenWidgetTest, ALongListMakesOnlyTheRowsNearTheVisiblePart)
{
    Screen s(cards(2000), HUDScreen::allCards);
    s.state.setMaxBodyHeight(400);
    auto* view = s.show<AllCardsScreenView>();
    EXPECT_TRUE(view->rowView(0));
    EXPECT_FALSE(view->rowView(500));
    EXPECT_GT(view->measuredRowHeight(), 0);
    // A selection far down scrolls there and makes its rows.
    s.state.setSelectedIndex(1500);
    s.queue.advance(2);
    EXPECT_TRUE(view->rowView(1500));
    EXPECT_FALSE(view->rowView(3));
    // A drag far down the list still lands by whole rows.
    QWidget* row = view->rowView(1500);
    const QPointF at = row->mapTo(row->window(), QRectF(row->rect()).center());
    test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Two row heights up from 1500 lands at 1498. The height measured at the top of the list has
    // to remain known after scrolling away from it.
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, -2 * view->measuredRowHeight()), Qt::LeftButton);
    test::mouseAt(*row, QEvent::MouseButtonRelease, at + QPointF(0, -2 * view->measuredRowHeight()), Qt::NoButton);
    EXPECT_EQ(s.actions.calls.back(), "moveCard(1500,1498)");
}

HUDRow templateRow(CardTemplate cardTemplate) { return HUDRow{HUDRow::Template{std::move(cardTemplate)}}; }

// A template without fields gets a sentence of its own instead of an empty line, and its aliases
// are not used for it. Otherwise the field names are joined with a middle dot, and a single name
// stands without one.
TEST(TemplatesScreenWidgetTest, DetailNamesTheFieldsOrTheBlankCard)
{
    const Strings strings{AppLanguage::english};
    CardTemplate blank;
    blank.aliases = {QStringLiteral("empty"), QStringLiteral("leer")};
    CardTemplate one;
    one.fields = {TemplateField{QStringLiteral("IBAN")}};
    CardTemplate three;
    three.fields = {TemplateField{QStringLiteral("Name")}, TemplateField{QStringLiteral("Street")},
                    TemplateField{QStringLiteral("City")}};
    EXPECT_EQ(TemplateRowView::detail(strings, blank), strings.say("templateBlankDetail"));
    EXPECT_EQ(TemplateRowView::detail(strings, one), QStringLiteral("IBAN"));
    EXPECT_EQ(TemplateRowView::detail(strings, three), QStringLiteral("Name · Street · City"));
}

TEST(TemplatesScreenWidgetTest, OneClickSelectsTheRowAndStartsACardFromItsTemplate)
{
    const Strings strings{AppLanguage::english};
    HUDRows rows;
    for (const CardTemplate& cardTemplate : CardTemplate::all(strings))
        rows.push_back(templateRow(cardTemplate));
    // With the header at index 1, list index 3 is the third template and not the fourth. The
    // expected id is therefore read from rows[3] and not from the template list.
    rows.insert(rows.begin() + 1, HUDRow{HUDRow::SectionHeader{QStringLiteral("Other")}});
    Screen s(rows, HUDScreen::templates);
    auto* view = s.show<TemplatesScreenView>();
    EXPECT_EQ(view->rowView(1), nullptr);
    auto* row = qobject_cast<TemplateRowView*>(view->rowView(3));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isSelected());
    // Colours are compared as members of Palette, so the check is about the role a text has and
    // holds whatever shade the role is drawn in.
    EXPECT_EQ(row->texts().title.color, &Palette::muted);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    const CardTemplate expected = std::get<HUDRow::Template>(rows[3].value).cardTemplate;
    EXPECT_EQ(s.actions.calls, (Calls{"select(3)", "beginCard(" + expected.id.toStdString() + ")"}));
    EXPECT_TRUE(row->isSelected());
    EXPECT_EQ(row->texts().title.color, &Palette::onSelectionMuted);
    EXPECT_EQ(row->texts().trailing.color, &Palette::hintOnSelection);
    test::saveScreenshot(test::grab(*view), QStringLiteral("templates-screen"));
}

// The time of deletion is passed in, so that a test can set an entry's age against its own manual
// clock.
HUDRow trashedRow(const std::string& title, Date deletedAt)
{
    TrashedCard entry;
    entry.card.id = Uuid::random();
    entry.card.title = title;
    entry.deletedAt = deletedAt;
    return HUDRow{HUDRow::Trashed{std::make_shared<const TrashedCard>(entry)}};
}

// The ages are set back from one fixed reading of the clock: 3 * 86400 seconds gives "3 days ago".
// The armed row drops its age for the warning, and being the selected row as well it shows that
// only the trailing text leaves the selection's colours.
TEST(TrashScreenWidgetTest, RowsSayWhenTheCardWentAndAnArmedOneWarnsInAccent)
{
    test::ManualClock clock(Date{1'750'000'000});
    const Date now = clock.now();
    HUDRows rows = {trashedRow("Bank", now.addingSeconds(-3 * 86400)), trashedRow("Mail", now.addingSeconds(-60)),
                    trashedRow("Gym", now.addingSeconds(-7200))};
    Screen s(rows, HUDScreen::trash);
    s.state.setSelectedIndex(1);
    s.state.setPurgeArmed(std::get<HUDRow::Trashed>(rows[1].value).trashed->id());
    auto* view = s.show<TrashScreenView>(clock);
    auto* first = qobject_cast<TrashRowView*>(view->rowView(0));
    auto* armed = qobject_cast<TrashRowView*>(view->rowView(1));
    ASSERT_TRUE(first && armed);
    EXPECT_EQ(first->texts().trailing.text, s.strings.say("deletedAgo", QStringLiteral("3 days ago")));
    EXPECT_EQ(first->texts().trailing.color, &Palette::footerHint);
    EXPECT_EQ(armed->texts().trailing.text, s.strings.say("armedToPurge"));
    EXPECT_EQ(armed->texts().trailing.color, &Palette::accent);
    // Armed or not, title and plate follow the selection.
    EXPECT_EQ(armed->texts().title.color, &Palette::onSelectionMuted);
    EXPECT_TRUE(armed->isSelected());
    test::saveScreenshot(test::grab(*view), QStringLiteral("trash-screen"));

    // The phrases follow the clock when the rows are drawn again.
    clock.advance(86400);
    // The picture is thrown away; only the drawing matters. With the clock a day further on, the
    // same row widget goes from 3 to 4 days.
    test::grab(*view);
    EXPECT_EQ(first->texts().trailing.text, s.strings.say("deletedAgo", QStringLiteral("4 days ago")));
}

TEST(TrashScreenWidgetTest, ThePhrasesGoOnCountingWhileShown)
{
    // Nothing else draws the rows again: the screen itself keeps the
    // phrases in step with the clock while it shows.
    test::ManualClock clock(Date{1'750'000'000});
    Screen s({trashedRow("Bank", clock.now().addingSeconds(-14))}, HUDScreen::trash);
    auto* view = s.show<TrashScreenView>(clock);
    auto* row = qobject_cast<TrashRowView*>(view->rowView(0));
    ASSERT_TRUE(row);
    QApplication::processEvents();
    EXPECT_EQ(row->texts().trailing.text, s.strings.say("deletedAgo", QStringLiteral("14 seconds ago")));
    clock.advance(8);
    const QString later = s.strings.say("deletedAgo", QStringLiteral("22 seconds ago"));
    // The wait runs the real event loop for up to ten seconds, but the age comes from the manual
    // clock. That stands still at 14 + 8 = 22 seconds, so a slow machine cannot carry the text
    // past the expected one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->texts().trailing.text == later; }, 10000))
        << row->texts().trailing.text.toStdString();
}

// Unlike a template, a trashed card does not act on one click; restoring takes the second.
TEST(TrashScreenWidgetTest, ADoubleClickSelectsAndRestoresASingleClickOnlySelects)
{
    test::ManualClock clock(Date{1'750'000'000});
    Screen s({trashedRow("Bank", clock.now()), trashedRow("Mail", clock.now())}, HUDScreen::trash);
    auto* view = s.show<TrashScreenView>(clock);
    QWidget* row = view->rowView(1);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_EQ(s.actions.calls, (Calls{"select(1)"}));
    s.actions.calls.clear();
    QWidget* other = view->rowView(0);
    // A double click arrives as several mouse events, and its first half may already select the
    // row. So only the last two calls are checked: the selection has to come just before the
    // restore, which carries no index.
    QTest::mouseDClick(other, Qt::LeftButton, {}, other->rect().center());
    ASSERT_FALSE(s.actions.calls.empty());
    EXPECT_EQ(s.actions.calls.back(), "restoreSelection");
    EXPECT_EQ(s.actions.calls[s.actions.calls.size() - 2], "select(0)");
}

TEST(ListScreensWidgetTest, AnEmptyListDrawsAnEmptyBodyAboveTheFooter)
{
    test::ManualClock clock(Date{1'750'000'000});
    Screen s({}, HUDScreen::trash);
    auto* view = s.show<TrashScreenView>(clock);
    // The height is rounded up to whole points: 14 at a scale of 1.0, and 18.2 becomes 19 at 1.3.
    // The footer then starts exactly where the body ends.
    EXPECT_EQ(view->body()->sizeHint().height(), int(std::ceil(14 * s.state.uiScale())));
    EXPECT_EQ(view->footer()->y(), view->body()->height());
}

} // namespace
} // namespace pelk::listScreensWidgetTest
