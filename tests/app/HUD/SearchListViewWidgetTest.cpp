/*
 * Runs the search list as a widget, first on its own and at the end inside the whole panel.
 * Changes go into HUDState, the view follows them directly or on the next turn of the manual
 * queue, and clicks come back as recorded action calls whose order is checked. Rows are reached by
 * their index in the list, whether they stand in the scrolling body or in the pinned block. Much
 * of the testing is about reuse: which row views are built, shown, resized or filled again when
 * the list, the scroll position or the selection changes.
 */
#include "app/HUD/SearchListView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/FieldRowView.h"
#include "app/HUD/HUDRootView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/HoverRow.h"
#include "app/HUD/LinkRowView.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/SectionHeaderView.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Model/RecentFile.h"
#include "app/Platform/KeyboardLayouts.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/ManualOnboarding.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingHUDActions.h"
#include "tests/doubles/app/RecordingKeyActions.h"
#include "tests/doubles/app/RecordingListActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"

#include <QCursor>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <string>
#include <vector>

namespace pelk::searchListViewWidgetTest {
namespace {

using test::ManualMainQueue;
using test::RecordingHUDActions;

// Each call makes new identifiers, so two lists with the same texts still hold different fields,
// and nothing can be matched between them by ID.
HUDRow fieldRow(const std::string& name, const std::string& value, bool sensitive = false)
{
    StashField field;
    field.id = Uuid::random();
    field.name = name;
    field.value = value;
    field.isSensitive = sensitive;
    return HUDRow{HUDRow::Field{Uuid::random(), field}};
}

// The header takes index 0, so the list has count + 1 rows and "Name i" stands at index i + 1.
HUDRows manyFields(std::size_t count)
{
    HUDRows rows;
    rows.push_back(HUDRow{HUDRow::SectionHeader{QStringLiteral("Fields")}});
    for (std::size_t i = 0; i < count; ++i)
        rows.push_back(fieldRow("Name " + std::to_string(i), "value " + std::to_string(i)));
    return rows;
}

// Takes a copy and appends the links at the end, where the view expects the rows it pins. The
// first link lands on the old size of the list.
HUDRows withLinks(HUDRows rows)
{
    rows.push_back(HUDRow{HUDRow::AllCardsLink{12}});
    rows.push_back(HUDRow{HUDRow::TrashLink{3}});
    return rows;
}

// Every kind of row the list draws: a header, fields, a card, an
// attachment, a file of this computer and the links.
HUDRows everyKindOfRow()
{
    HUDRows rows;
    rows.push_back(HUDRow{HUDRow::SectionHeader{QStringLiteral("Fields")}});
    rows.push_back(fieldRow("E-mail", "anna@example.org"));
    rows.push_back(fieldRow("Password", "correct horse", true));
    auto card = std::make_shared<StashCard>();
    card->title = "Bank";
    card->fields.resize(2);
    rows.push_back(HUDRow{HUDRow::Card{card}});
    StashAttachment scan;
    scan.id = Uuid::random();
    scan.fileName = "scan.pdf";
    rows.push_back(HUDRow{HUDRow::Attachment{Uuid::random(), scan}});
    RecentFile file;
    file.url = "/home/ann/report.pdf";
    file.name = "report.pdf";
    rows.push_back(HUDRow{HUDRow::ExternalFile{file}});
    return withLinks(rows);
}

// Builds a shown list with real preferences and recorded actions. The members are set up in the
// order they are declared, not in the order of the initialiser list: preferences need defaults,
// layouts and settingsTexts, and context needs services and onboarding. `root` comes after all of
// them, so the view, its child, is destroyed while they still exist.
struct ListFixture {
    explicit ListFixture(HUDRows rows, bool withOnboarding = false, double scale = 1.0)
        : width(int(std::ceil(520 * scale)))
        , state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), scale, AppLanguage::english})
        , layouts(KeyboardLayouts::compiled({}))
        , preferences(defaults, *layouts, settingsTexts, {QStringLiteral("en-US")})
        , onboarding(preferences)
        , services(queue, strings)
        , context(services.context({.onboarding = withOnboarding ? &onboarding : nullptr}))
    {
        state.setScreen(HUDScreen::search);
        state.setRows(HUDRowList(std::move(rows)));
        state.setSelectedIndex(1);
        // Closes the loop from a click back to the state; the recorder alone would leave the
        // selected index as it was.
        actions.onSelect = [this](int index) { state.setSelectedIndex(index); };
        // Lets a clicked hint replay its chord into the same recorder, so selections and keys
        // appear in one list in the order they happened.
        context.performShortcut = [this](const ShortcutChord& chord) { actions.performShortcut(chord); };
        DesignContext::attach(&root)->setScale(scale);
        view = new SearchListView(state, actions, actions, context, &root);
        root.resize(width, 700);
        root.show();
        fit();
    }

    // Stands in for the parent's layout: gives the view the height it asks for, delivers the
    // posted events and lets it settle. Tests call it again after changing the rows, since the
    // wanted height changes with them.
    void fit()
    {
        view->setGeometry(0, 0, width, view->heightForWidth(width));
        QCoreApplication::sendPostedEvents();
        view->settle();
    }

    int width;
    ManualMainQueue queue;
    HUDState state;
    test::MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts;
    Strings settingsTexts{AppLanguage::english};
    Preferences preferences;
    test::ManualOnboarding onboarding;
    // The list's roles, and the keys its hints replay through.
    test::RecordingActions<test::RecordingListActions, test::RecordingPanelActions, test::RecordingKeyActions> actions;
    Strings strings{AppLanguage::english};
    test::ViewServices services;
    HUDContext context;
    QWidget root;
    SearchListView* view = nullptr;
};

TEST(SearchListViewWidgetTest, LinksArePinnedUnderTheBodyWhichGetsWhatIsLeft)
{
    ListFixture f(withLinks(manyFields(3)));
    const auto& shape = f.view->shape();
    // A header and three fields scroll, so the links have indices 4 and 5. The first of them alone
    // carries the space that sets the block apart.
    EXPECT_EQ(shape.scrollEnd, 4u);
    auto* allCards = qobject_cast<LinkRowView*>(f.view->rowView(4));
    auto* trash = qobject_cast<LinkRowView*>(f.view->rowView(5));
    ASSERT_TRUE(allCards && trash);
    EXPECT_EQ(allCards->parentWidget(), f.view->pinnedBlock());
    EXPECT_TRUE(allCards->model().spacerAbove > 0);
    EXPECT_FALSE(trash->model().spacerAbove > 0);
    const double pinned = f.view->pinnedBlock()->height();
    EXPECT_GT(pinned, 0);
    EXPECT_DOUBLE_EQ(f.view->body()->logic().maxHeight(), f.state.maxBodyHeight() - pinned);

    // A pinned block taller than the limit leaves the body no height.
    f.state.setMaxBodyHeight(pinned / 2);
    EXPECT_EQ(f.view->body()->logic().maxHeight(), 0);

    // A click on a link selects it, then opens its screen.
    QTest::mouseClick(trash, Qt::LeftButton, {}, trash->rect().center());
    // The pinned links still take clicks when the body has no height. The selection has to come
    // first, so that the state already points at row 5 when its action runs.
    EXPECT_EQ(f.actions.calls, (std::vector<std::string>{"select(5)", "showTrash"}));
    // The selection on a pinned row scrolls nothing.
    EXPECT_FALSE(f.view->shape().scrollTarget.has_value());
}

// Each list lays its rows out at the scale of its own root, and a second
// list at another scale changes nothing in the first.
TEST(SearchListViewWidgetTest, RowsTakeTheScaleOfTheirOwnRoot)
{
    const std::size_t count = everyKindOfRow().size();
    ListFixture small(everyKindOfRow());
    // Measured before the second list exists and compared again afterwards: a scale kept in one
    // place for all lists would change these heights as soon as the larger list is made.
    std::vector<int> heights;
    for (std::size_t i = 0; i < count; ++i)
        heights.push_back(small.view->rowView(i)->sizeHint().height());
    test::saveScreenshot(test::grab(*small.view), QStringLiteral("search-list-every-row-1"));

    ListFixture large(everyKindOfRow(), false, 1.3);
    test::saveScreenshot(test::grab(*large.view), QStringLiteral("search-list-every-row-1.3"));
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(small.view->rowView(i)->sizeHint().height(), heights[i]);
        EXPECT_GT(large.view->rowView(i)->sizeHint().height(), heights[i]);
    }
    const auto header = [](const ListFixture& f) { return qobject_cast<SectionHeaderView*>(f.view->rowView(0)); };
    const auto field = [](const ListFixture& f) { return qobject_cast<FieldRowView*>(f.view->rowView(1)); };
    ASSERT_TRUE(header(small) && header(large) && field(small) && field(large));
    EXPECT_DOUBLE_EQ(header(small)->model().paddingSide, 12);
    // Lengths are scaled without rounding: 12 * 1.3 = 15.6 for the header's padding and 110 * 1.3
    // = 143 for the label.
    EXPECT_DOUBLE_EQ(header(large)->model().paddingSide, 12 * 1.3);
    EXPECT_DOUBLE_EQ(field(small)->model().labelWidth, 110);
    EXPECT_DOUBLE_EQ(field(large)->model().labelWidth, 110 * 1.3);
}

TEST(SearchListViewWidgetTest, AnEmptyListSaysThereAreNoMatches)
{
    // The fixture still selects index 1, so this also covers a selection that points past the end
    // of the list.
    ListFixture f({});
    EXPECT_EQ(f.view->pinnedBlock()->height(), 0);
    EXPECT_EQ(f.view->builtRowCount(), 0u);
    EXPECT_EQ(f.view->footerLeading(), f.strings.say("searchFooterNoMatches"));
    test::saveScreenshot(test::grab(*f.view), QStringLiteral("search-list-empty"));
}

TEST(SearchListViewWidgetTest, LongListsBuildOnlyTheRowsNearTheVisiblePart)
{
    // 40 rows after the movable sections: all built.
    ListFixture short40(HUDRows(manyFields(39)));
    EXPECT_FALSE(short40.view->shape().isLazy);
    EXPECT_EQ(short40.view->builtRowCount(), 40u);

    ListFixture f(withLinks(manyFields(2000)));
    ASSERT_TRUE(f.view->shape().isLazy);
    // The bounds are loose on purpose, as the exact number depends on the height of the rows; what
    // counts is that it stays far below the 2001 scrolling rows.
    const std::size_t built = f.view->builtRowCount();
    EXPECT_GT(built, 5u);
    EXPECT_LT(built, 60u);
    QScrollBar* bar = f.view->body()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Far down: the rows there are made, those at the top go back to the
    // pool and are reused, so no more views are made than a few screens.
    const std::size_t made = f.view->madeRowViews();
    bar->setValue(bar->maximum() / 2);
    const auto range = f.view->builtRange();
    ASSERT_TRUE(range);
    // Half of the way down is near row 1000, so a first built row above 500 shows that the range
    // has followed the scroll bar, without relying on exact heights.
    EXPECT_GT(range->first, 500u);
    const double visible = f.view->body()->viewport()->height();
    const double rowTop = f.view->rowView(range->first)->y();
    // Rows are kept ready above the visible part too, but by no more than one visible height and
    // 80 pixels.
    EXPECT_GE(rowTop, bar->value() - visible - 80);
    // A row that is not built has no view: rowView gives null for it, so callers have to check.
    EXPECT_EQ(f.view->rowView(1), nullptr);
    EXPECT_LE(f.view->madeRowViews(), made + 5);

    // Selecting a row far away scrolls to it and builds it.
    f.state.setSelectedIndex(1900);
    // Scrolling to the selection waits for the queue, unlike the scroll bar above, which rebuilt
    // the range at once.
    f.queue.advance(1);
    EXPECT_NE(f.view->rowView(1900), nullptr);
}

// A new list reuses the row views where they stand, showing none again
// (Qt asks the X server where the pointer is for each widget it shows under
// it), and the row under a resting pointer shows its hover in each new list.
TEST(SearchListViewWidgetTest, ANewListShowsNoRowAgainAndTheRowUnderThePointerHovers)
{
    ListFixture f(withLinks(manyFields(6)));
    const std::size_t shown = f.view->shownRowViews();
    QWidget* start = f.view->rowView(3);
    ASSERT_TRUE(start);
    // Kept in screen coordinates, because other rows will come to lie under this point as the
    // lists change.
    const QPoint global = start->mapToGlobal(start->rect().center());
    // Both are needed: setPos moves the real pointer, which a view can ask for later, and
    // mouseMove delivers the event to the row.
    QCursor::setPos(global);
    QTest::mouseMove(start, start->rect().center());
    QCoreApplication::processEvents();

    // No list here is longer than the first one with its six fields, so the views already made are
    // enough. With two fields, index 3 is no longer a field but the first link.
    for (std::size_t count : {5U, 6U, 2U, 4U}) {
        f.state.setRows(HUDRowList(withLinks(manyFields(count))));
        f.queue.advance(1);
        f.fit();
        QCoreApplication::sendPostedEvents();
        SCOPED_TRACE(count);
        int hovering = 0;
        int under = 0;
        for (std::size_t i = 0; i < f.state.rows().size(); ++i) {
            auto* row = qobject_cast<HoverRow*>(f.view->rowView(i));
            // Passes over rows without a view and those that do not react to the pointer.
            if (!row)
                continue;
            const bool isUnder = row->rect().contains(row->mapFromGlobal(global));
            EXPECT_EQ(row->isHovering(), isUnder) << "row " << i;
            hovering += row->isHovering() ? 1 : 0;
            under += isUnder ? 1 : 0;
        }
        EXPECT_EQ(under, 1);
        EXPECT_EQ(hovering, 1);
    }
    // An equal count after four new lists means that no view was shown a second time.
    EXPECT_EQ(f.view->shownRowViews(), shown);
}

// A moved selection fills again only the rows it left and reached; however
// the list changed in between (new rows, marks, a new query), exactly one
// row is drawn selected: the state's.
TEST(SearchListViewWidgetTest, OnlyTheSelectedRowIsDrawnSelectedAfterEachChange)
{
    ListFixture f(withLinks(manyFields(6)));
    // Compares each field row that is built with the state. Links are passed over, so while a link
    // is selected this demands that no field is drawn selected.
    auto check = [&f] {
        for (std::size_t i = 0; i < f.state.rows().size(); ++i) {
            if (auto* row = qobject_cast<FieldRowView*>(f.view->rowView(i))) {
                EXPECT_EQ(row->inputs().isSelected, int(i) == f.state.selectedIndex()) << "row " << i;
            }
        }
    };
    // The steps build on each other and must keep their order: after "new rows" the list has a
    // header and five fields, which makes index 5 the last field and index 6 the first link. The
    // random ID revealed further down belongs to no row; it changes the marks and leaves the rows
    // as they are.
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"down", [&f] { f.state.setSelectedIndex(4); }},
        {"up", [&f] { f.state.setSelectedIndex(2); }},
        {"new rows", [&f] { f.state.setRows(HUDRowList(withLinks(manyFields(5)))); }},
        {"after new rows", [&f] { f.state.setSelectedIndex(5); }},
        {"a link", [&f] { f.state.setSelectedIndex(6); }},
        {"back from the link", [&f] { f.state.setSelectedIndex(3); }},
        {"a query", [&f] { f.state.setQuery(QStringLiteral("name")); }},
        {"after the query", [&f] { f.state.setSelectedIndex(1); }},
        {"a field revealed", [&f] { f.state.reveal(Uuid::random(), 30); }},
        {"after the mark", [&f] { f.state.setSelectedIndex(2); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        f.fit();
        check();
    }
}

// A row view made for a new list is placed before it is shown: shown first,
// Qt would size it to its own hint on the way, laying its texts out for a
// size it never keeps.
TEST(SearchListViewWidgetTest, ANewRowViewIsShownAtItsPlace)
{
    ListFixture f(withLinks(manyFields(3)));
    // Notes each size a row is given on the way. Installed on the application, it also sees rows
    // that do not exist yet when the test begins, and returning false lets the events through
    // unchanged.
    struct Sizes final : QObject {
        std::vector<std::pair<QWidget*, QSize>> seen;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize)
                if (auto* widget = qobject_cast<HoverRow*>(watched))
                    seen.emplace_back(widget, static_cast<QResizeEvent*>(event)->size());
            return false;
        }
    } sizes;
    qApp->installEventFilter(&sizes);
    const std::size_t made = f.view->madeRowViews();
    f.state.setRows(HUDRowList(everyKindOfRow()));
    f.fit();
    qApp->removeEventFilter(&sizes);
    // Without a newly made view, or without any resize seen, the loop below would pass without
    // testing anything.
    ASSERT_GT(f.view->madeRowViews(), made);
    ASSERT_FALSE(sizes.seen.empty());
    // Each size noted must be the final one, so a row that was sized to its hint first and placed
    // afterwards fails here.
    for (const auto& [widget, size] : sizes.seen)
        EXPECT_EQ(size, widget->size()) << widget->metaObject()->className();
}

TEST(SearchListViewWidgetTest, AnActionClickSelectsBeforeReplayingItsChord)
{
    ListFixture f(manyFields(3));
    auto* row = qobject_cast<FieldRowView*>(f.view->rowView(2));
    ASSERT_TRUE(row);
    // Hovering is set before the model and the geometry are read, so that both describe the row in
    // the state in which it is clicked.
    row->setHovering(true);
    const auto model = row->model();
    const auto geometry = row->geometryNow();
    // Starts at the size, meaning not found, which the assertion after the loop catches. The same
    // index is then used for the geometry, so the two action lists must run in parallel.
    std::size_t edit = model.actions.size();
    for (std::size_t i = 0; i < model.actions.size(); ++i)
        if (model.actions[i].kind == FieldRowModel::Action::edit)
            edit = i;
    ASSERT_LT(edit, model.actions.size());
    QTest::mouseClick(row, Qt::LeftButton, {}, geometry.actions[edit].center().toPoint());
    EXPECT_EQ(f.actions.calls, (std::vector<std::string>{"select(2)", "handleKeyEquivalent(e,clicked)"}));
}

// Starts one pixel inside the text at half its height. The distance is measured from the left edge
// of the text and may reach past its end, which selects all of it.
void dragAcross(QWidget* row, QRectF text, double distance)
{
    const int y = int(text.center().y());
    test::drag(*row, QPoint(int(text.left()) + 1, y), QPoint(int(text.left() + distance), y));
}

TEST(SearchListViewWidgetTest, SelectingTextCopiesItTheValueAsTheFieldsCopy)
{
    HUDRows rows = manyFields(1);
    HUDRow secret = fieldRow("PIN", "4711-0815", true);
    const Uuid fieldID = std::get<HUDRow::Field>(secret.value).field.id;
    rows.push_back(secret);
    ListFixture f(rows, true);
    // A sensitive value has to be revealed before its text can be selected. Index 2 is the secret,
    // after the header and one plain field.
    f.state.reveal(fieldID, 10);
    auto* row = qobject_cast<FieldRowView*>(f.view->rowView(2));
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->model().value.selectable);

    dragAcross(row, row->geometryNow().value, 400);
    test::saveScreenshot(test::grab(*f.view), QStringLiteral("search-list-value-selected"));
    const std::string copied = "Copied";
    // The copy keeps the field's sensitive mark, and the use is recorded under the field's own ID,
    // as if the whole field had been copied. The onboarding is told as well, which is why the
    // fixture gets it here.
    EXPECT_EQ(f.actions.calls,
              (std::vector<std::string>{"select(2)", "copyText(4711-0815,sensitive)",
                                        "recordUse(" + fieldID.toString() + ")", "flash(" + copied + ",1.4)"}));
    EXPECT_EQ(f.onboarding.calls, (std::vector<std::string>{"copiedField"}));
    // The panel stays: nothing closes it.
    f.actions.calls.clear();
    f.onboarding.calls.clear();

    // From the name: plain text, no use, the lessons not told.
    dragAcross(row, row->geometryNow().name, 200);
    EXPECT_EQ(f.actions.calls, (std::vector<std::string>{"select(2)", "copyText(PIN,plain)", "flash(Copied,1.4)"}));
    EXPECT_TRUE(f.onboarding.calls.empty());
}

// Places the list in the real panel, made through the screen factory. `view` is declared last and
// so destroyed first, before the state, the actions and the factory it was given.
struct PanelFixture {
    explicit PanelFixture(bool dark, HUDRows rows, int selected)
        : appearance(dark), state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.0, AppLanguage::english})
    {
        state.setPanelRevealed(true);
        state.setScreen(HUDScreen::search);
        state.setRows(HUDRowList(std::move(rows)));
        state.setSelectedIndex(selected);
        // Must come before the root view is made, since the state already names the search screen
        // and the view looks it up in the factory.
        SearchListView::registerScreen(factory);
        view = std::make_unique<HUDRootView>(state, actions, factory, services.context({.appearance = &appearance}));
        view->resize(620, 640);
    }

    ManualMainQueue queue;
    test::FixedAppearance appearance;
    Strings strings{AppLanguage::english};
    test::ViewServices services{queue, strings};
    HUDState state;
    RecordingHUDActions actions;
    HUDScreenFactory factory;
    std::unique_ptr<HUDRootView> view;
};

TEST(SearchListViewWidgetTest, TheRegisteredScreenInThePanel)
{
    HUDRows rows;
    rows.push_back(HUDRow{HUDRow::SectionHeader{QStringLiteral("Favorites")}});
    rows.push_back(fieldRow("E-mail", "anna@example.org"));
    rows.push_back(fieldRow("Password", "correct horse", true));
    auto card = std::make_shared<StashCard>();
    card->title = "Bank";
    card->fields.resize(2);
    rows.push_back(HUDRow{HUDRow::SectionHeader{QStringLiteral("Recent")}});
    rows.push_back(HUDRow{HUDRow::Card{card}});
    rows.push_back(fieldRow("Account", "DE89 3704 0044 0532 0130 00"));
    rows = withLinks(rows);
    for (const bool dark : {false, true}) {
        PanelFixture f(dark, rows, 2);
        // The cast shows that the factory delivered this list for the search screen and not some
        // other body.
        auto* list = qobject_cast<SearchListView*>(f.view->screenBody());
        ASSERT_TRUE(list);
        test::saveScreenshot(test::grab(*f.view),
                             dark ? QStringLiteral("search-list-dark") : QStringLiteral("search-list-light"));
        // Two headers, three fields and a card make six scrolling rows; the links follow at 6 and
        // 7.
        EXPECT_EQ(list->shape().scrollEnd, 6u);
        EXPECT_NE(list->rowView(7), nullptr);
    }
    // A new panel with the trash link selected, to show the selection drawn in the pinned block.
    PanelFixture pinned(false, rows, 7);
    test::saveScreenshot(test::grab(*pinned.view), QStringLiteral("search-list-pinned-selected"));
}

} // namespace
} // namespace pelk::searchListViewWidgetTest
