/*
 * Drags rows of a real SearchListView with synthetic mouse events and checks which actions come
 * out and in what order. The recording actions supply the ranges of rows that may move, and a test
 * sets them before show() builds the view. A drag selects its row first and reports the move on
 * release; until then the neighbours only shift on screen. Sections bound each drag, and a lost
 * mouse grab cancels it.
 */
#include "app/HUD/SearchListView.h"

#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/FieldRowView.h"
#include "app/HUD/RowPainting.h"
#include "app/HUD/State/HUDActions.h"
#include "app/HUD/State/HUDState.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/app/support/WindowMouse.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingListActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk::searchListReorderWidgetTest {
namespace {

using Calls = std::vector<std::string>;

HUDRow fieldRow(const std::string& name, const Uuid& cardID = Uuid::random())
{
    StashField field;
    field.id = Uuid::random();
    field.name = name;
    field.value = "value of " + name;
    field.isFavorite = true;
    return HUDRow{HUDRow::Field{cardID, field}};
}

// The default list: a header over `section` rows, then a header over three
// more fields.
HUDRows defaultList(int section, const Uuid& cardID = Uuid::random())
{
    HUDRows rows{HUDRow{HUDRow::SectionHeader{QStringLiteral("Section")}}};
    for (int i = 0; i < section; ++i)
        rows.push_back(fieldRow("Item " + std::to_string(i), cardID));
    rows.push_back(HUDRow{HUDRow::SectionHeader{QStringLiteral("Recent")}});
    for (int i = 0; i < 3; ++i)
        rows.push_back(fieldRow("Recent " + std::to_string(i)));
    return rows;
}

// Holds a list view with what it depends on. `root` is declared after the state, the actions and
// the context, so it is destroyed before them and takes its child view along while they still
// exist.
struct List {
    explicit List(HUDRows rows)
        : state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.0, AppLanguage::english})
    {
        state.setScreen(HUDScreen::search);
        state.setRows(HUDRowList(std::move(rows)));
        state.setSelectedIndex(1);
        // The recorder by itself only notes a selection; this hook also writes it to the state.
        actions.onSelect = [this](int index) { state.setSelectedIndex(index); };
        DesignContext::attach(&root);
    }

    SearchListView* show()
    {
        view = new SearchListView(state, actions, actions, context, &root);
        root.resize(520, 700);
        root.show();
        // The view gets its full height for this width. Posted events are then delivered by hand,
        // as no event loop runs here, so that the rows have their final places before a test
        // measures them.
        view->setGeometry(0, 0, 520, view->heightForWidth(520));
        QCoreApplication::sendPostedEvents();
        view->settle();
        return view;
    }

    // Drags the row at `index` by its handle `rows` row heights (negative:
    // up) and lets go; the calls made by the drag alone.
    Calls drag(std::size_t index, double rows, bool release = true)
    {
        auto* row = qobject_cast<FieldRowView*>(view->rowView(index));
        EXPECT_TRUE(row);
        // ASSERT_TRUE cannot be used in a function that returns a value, hence the check followed
        // by an early return.
        if (!row)
            return {};
        // Both points are taken in window coordinates before the press, so the row moving under
        // the pointer does not shift the target.
        const QPointF at = row->mapTo(row->window(), row->geometryNow().handle.center());
        const QPointF to = at + QPointF(0, rows * row->height());
        test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
        // Cleared after the press: the selection seen in the results therefore comes from the move
        // that starts the drag, not from the click.
        actions.calls.clear();
        test::mouseAt(*row, QEvent::MouseMove, to, Qt::LeftButton);
        if (release)
            test::mouseAt(*row, QEvent::MouseButtonRelease, to, Qt::NoButton);
        return actions.calls;
    }

    test::ManualMainQueue queue;
    HUDState state;
    test::RecordingActions<test::RecordingListActions, test::RecordingPanelActions> actions;
    Strings strings{AppLanguage::english};
    test::ViewServices services{queue, strings};
    HUDContext context = services.context();
    QWidget root;
    SearchListView* view = nullptr;
};

TEST(SearchListReorderWidgetTest, AFavouriteDraggedFromThirdToFirstMovesThere)
{
    List list(defaultList(4));
    list.actions.favoriteRowsValue = HUDActions::RowRange{1, 5};
    list.show();
    // Selection uses the index in the list, the move uses places within the section: row 3 is
    // place 2 there, and two rows up is place 0.
    EXPECT_EQ(list.drag(3, -2), (Calls{"select(3)", "moveFavorite(2,0)"}));
    EXPECT_FALSE(list.view->drag());
}

TEST(SearchListReorderWidgetTest, ADraggedRowLiftsAndItsNeighboursMakeRoom)
{
    List list(defaultList(4));
    list.actions.favoriteRowsValue = HUDActions::RowRange{1, 5};
    list.show();
    const int second = list.view->rowView(2)->y();
    const int third = list.view->rowView(3)->y();
    const int fifth = list.view->rowView(5)->y();
    const int h = list.view->rowView(1)->height();
    // The counter is shared by all lists, so the test compares it with its value before the drag.
    const int madeShadows = RowPainting::madeLiftShadows;
    // One and a half rows down is enough to pass two neighbours: rows 2 and 3 move up by one row
    // height, and the header at 5 stays.
    list.drag(1, 1.5, false);
    ASSERT_TRUE(list.view->drag());
    EXPECT_EQ(list.view->rowView(2)->y(), second - h);
    EXPECT_EQ(list.view->rowView(3)->y(), third - h);
    EXPECT_EQ(list.view->rowView(5)->y(), fifth);
    test::saveScreenshot(test::grab(*list.view), QStringLiteral("search-list-favourite-drag"));
    // The lifted row's shadow is made once and drawn again as the row moves.
    test::grab(*list.view);
    EXPECT_EQ(RowPainting::madeLiftShadows, madeShadows + 1);
    // A lost grab: everything goes back and nothing moves.
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(list.view->rowView(1), &ungrab);
    EXPECT_FALSE(list.view->drag());
    EXPECT_EQ(list.view->rowView(2)->y(), second);
    EXPECT_EQ(list.actions.calls, (Calls{"select(1)"}));
}

TEST(SearchListReorderWidgetTest, AFavouriteNeverLeavesItsSection)
{
    List list(defaultList(2));
    list.actions.favoriteRowsValue = HUDActions::RowRange{1, 3};
    list.show();
    // Twenty rows down would end far below the list; the target stops at the section's last place,
    // 1.
    EXPECT_EQ(list.drag(1, 20), (Calls{"select(1)", "moveFavorite(0,1)"}));
    list.actions.calls.clear();
    // Up from the first: the first step leaves the section.
    EXPECT_EQ(list.drag(1, -3), (Calls{"select(1)"}));
}

TEST(SearchListReorderWidgetTest, AScratchItemDraggedTwoRowsDownIsSelectedThenMoved)
{
    List list(defaultList(4, StashCard::scratchID()));
    list.actions.scratchRowsValue = HUDActions::RowRange{1, 5};
    list.show();
    list.state.setSelectedIndex(4);
    // Without the hook the test no longer writes the selection to the state itself, so the index 2
    // checked at the end must come from the drag. The order matters because the move acts on the
    // selected item, which was 4 before. Its argument is a distance: row 2 is place 1 and would
    // land on place 3, yet 2 is reported.
    list.actions.onSelect = nullptr;
    EXPECT_EQ(list.drag(2, 2), (Calls{"select(2)", "moveSelectedScratchItem(2)"}));
    EXPECT_EQ(list.state.selectedIndex(), 2);
}

TEST(SearchListReorderWidgetTest, RowsOutsideTheMovableSectionsHaveNoHandle)
{
    // The fields are marked as favourites, but no movable range is set: the handle depends on the
    // ranges the actions give, not on the mark.
    List list(defaultList(2));
    list.show();
    auto* row = qobject_cast<FieldRowView*>(list.view->rowView(1));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->geometryNow().handle.isEmpty());
    const QPointF at = row->mapTo(row->window(), QRectF(row->rect()).center());
    test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, 100), Qt::LeftButton);
    EXPECT_FALSE(list.view->drag());
}

} // namespace
} // namespace pelk::searchListReorderWidgetTest
